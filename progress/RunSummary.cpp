/*
 * Works out the line after a run in two separate passes over its answers, one for the score and
 * the median time, one grouped by note to name the weakest. Without earlier runs these figures
 * stand alone. Otherwise the earlier runs are boiled down to a usual score and a usual time, and
 * the wording follows from comparing against them. No state is kept between calls.
 */
#include "progress/RunSummary.h"

#include "progress/Median.h"
#include "progress/NoteName.h"

#include <QCoreApplication>
#include <cmath>
#include <map>

namespace notara::progress {

namespace {

QString seconds(int milliseconds)
{
    return QString::number(milliseconds / 1000.0, 'f', 1);
}

struct NoteTally {
    int wrong = 0;
    std::vector<int> times;
    std::optional<drill::NotePicture> picture;
};

QString weakestNoteName(const std::vector<AnswerRecord>& run)
{
    // A map rather than a hash, so notes are visited from low to high and a full tie below goes to
    // the lowest note.
    std::map<int, NoteTally> tallies;
    for (const AnswerRecord& answer : run) {
        NoteTally& tally = tallies[answer.note];
        // Whatever is not Right counts as wrong, time-outs included.
        tally.wrong += answer.outcome == AnswerOutcome::Right ? 0 : 1;
        tally.times.push_back(answer.responseMs);
        tally.picture = answer.picture;
    }
    int weakest = 0;
    // Starting below zero lets the first note win even with no wrong answers, so a faultless run
    // still names its slowest note.
    int weakestWrong = -1;
    int weakestTime = -1;
    for (const auto& [note, tally] : tallies) {
        const int time = median(tally.times);
        if (tally.wrong > weakestWrong || (tally.wrong == weakestWrong && time > weakestTime)) {
            weakest = note;
            weakestWrong = tally.wrong;
            weakestTime = time;
        }
    }
    return noteName(weakest, tallies[weakest].picture);
}

} // namespace

QString runSummary(const std::vector<AnswerRecord>& run, const std::vector<RunPoint>& earlierRuns)
{
    if (run.empty())
        return QString();
    int right = 0;
    std::vector<int> times;
    for (const AnswerRecord& answer : run) {
        right += answer.outcome == AnswerOutcome::Right ? 1 : 0;
        times.push_back(answer.responseMs);
    }
    // 1 right of 3 gives 33.3, shown as 33; 1 of 8 gives 12.5, shown as 13.
    const int score = static_cast<int>(std::lround(100.0 * right / static_cast<double>(run.size())));
    const int time = median(times);
    const QString weakest = weakestNoteName(run);

    if (earlierRuns.empty())
        return QCoreApplication::translate("notara::progress::RunSummary", "本次 %1 分，答题用时中位 %2 秒；最弱：%3").arg(score).arg(seconds(time), weakest);

    std::vector<int> scores;
    std::vector<int> medians;
    for (const RunPoint& point : earlierRuns) {
        // Rounded like this run's score, so two scores that read the same also compare as equal.
        scores.push_back(static_cast<int>(std::lround(point.scorePercent())));
        if (point.medianMs > 0)
            medians.push_back(point.medianMs);
    }
    const int usualScore = median(scores);
    const int usualTime = median(medians);
    QString comparison;
    if (score > usualScore)
        comparison = QCoreApplication::translate("notara::progress::RunSummary", "本次 %1 分，高于你平时的 %2 分").arg(score).arg(usualScore);
    else if (score < usualScore)
        comparison = QCoreApplication::translate("notara::progress::RunSummary", "本次 %1 分，低于你平时的 %2 分").arg(score).arg(usualScore);
    else
        comparison = QCoreApplication::translate("notara::progress::RunSummary", "本次 %1 分，与你平时持平").arg(score);
    const QString pace = usualTime > 0
        ? QCoreApplication::translate("notara::progress::RunSummary", "用时中位 %1 秒（平时 %2 秒）").arg(seconds(time), seconds(usualTime))
        : QCoreApplication::translate("notara::progress::RunSummary", "用时中位 %1 秒").arg(seconds(time));
    return QCoreApplication::translate("notara::progress::RunSummary", "%1；%2；最弱：%3").arg(comparison, pace, weakest);
}

} // namespace notara::progress
