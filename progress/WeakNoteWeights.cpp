#include "progress/WeakNoteWeights.h"

#include "drill/RandomSource.h"
#include "progress/Median.h"

#include <algorithm>
#include <cmath>

namespace notara::progress {

namespace {

constexpr int BaseWeight = 100;

int overallMedian(const NoteStatsTable& stats)
{
    std::vector<int> medians;
    for (const NoteStats& entry : stats) {
        if (entry.answers > 0)
            medians.push_back(entry.medianMs);
    }
    return median(medians);
}

int weightOf(const NoteStats& entry, int overall)
{
    const double error = double(entry.answers - entry.right + 1) / (entry.answers + 4);
    double slowness = 0.0;
    if (entry.answers > 0 && overall > 0)
        slowness = std::clamp(double(entry.medianMs) / overall - 1.0, 0.0, 1.0);
    return static_cast<int>(std::lround(BaseWeight * (1.0 + 12.0 * error + 3.0 * slowness)));
}

} // namespace

bool hasHistory(const NoteStatsTable& stats)
{
    return std::any_of(stats.begin(), stats.end(), [](const NoteStats& entry) { return entry.answers > 0; });
}

NoteWeights weakNoteWeights(const NoteStatsTable& stats)
{
    NoteWeights weights;
    if (!hasHistory(stats)) {
        weights.fill(BaseWeight);
        return weights;
    }
    const int overall = overallMedian(stats);
    for (int i = 0; i < KeyCount; ++i)
        weights[i] = weightOf(stats[i], overall);
    return weights;
}

int drawWeighted(const NoteWeights& weights, drill::RandomSource& random)
{
    int total = 0;
    for (const int weight : weights)
        total += std::max(weight, 1);
    int ticket = random.random(total);
    for (int i = 0; i < KeyCount; ++i) {
        ticket -= std::max(weights[i], 1);
        if (ticket < 0)
            return LowestNote + i;
    }
    return HighestNote;
}

drill::NotePicture pickWeakNote(const NoteStatsTable& stats, drill::RandomSource& random)
{
    if (!hasHistory(stats))
        return drill::pickTarget(drill::Chapter::AllNotes, random);
    drill::NotePicture target;
    target.note = drawWeighted(weakNoteWeights(stats), random);
    target.style = static_cast<drill::PictureStyle>(random.random(drill::PictureStyleCount));
    return target;
}

std::vector<NoteStats> weakestNotes(const NoteStatsTable& stats, int count, int minimumAnswers)
{
    std::vector<const NoteStats*> proven;
    for (const NoteStats& entry : stats) {
        if (entry.answers >= std::max(minimumAnswers, 1))
            proven.push_back(&entry);
    }
    if (proven.empty())
        return {};

    // The learner's typical note: the middle of the proven notes' accuracies
    // and of their median times. Accuracies are compared by cross-multiplying
    // the counts, so a note exactly at the typical accuracy is never below it
    // through rounding.
    std::vector<const NoteStats*> byAccuracy = proven;
    const auto middle = byAccuracy.begin() + static_cast<long>((byAccuracy.size() - 1) / 2);
    std::nth_element(byAccuracy.begin(), middle, byAccuracy.end(), [](const NoteStats* a, const NoteStats* b) {
        return qint64(a->right) * b->answers < qint64(b->right) * a->answers;
    });
    const NoteStats& typical = **middle;
    std::vector<int> medians;
    for (const NoteStats* entry : proven)
        medians.push_back(entry->medianMs);
    const int typicalMs = median(medians);

    const int overall = overallMedian(stats);
    std::vector<std::pair<int, NoteStats>> ranked;
    for (const NoteStats* entry : proven) {
        const bool lessAccurate = qint64(entry->right) * typical.answers < qint64(typical.right) * entry->answers;
        // A note's median over its last twenty answers strays from the
        // learner's usual time by up to about a tenth through chance alone, so
        // only more than a fifth over the typical time counts as slow: a note
        // answered at the usual pace is never listed for its time.
        const bool slow = typicalMs > 0 && qint64(entry->medianMs) * 5 > qint64(typicalMs) * 6;
        if (lessAccurate || slow)
            ranked.emplace_back(weightOf(*entry, overall), *entry);
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<NoteStats> result;
    for (const auto& [weight, entry] : ranked) {
        if (static_cast<int>(result.size()) >= count)
            break;
        result.push_back(entry);
    }
    return result;
}

} // namespace notara::progress
