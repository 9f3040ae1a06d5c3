// The weak-note draw: its weights from a learner's statistics and the draw
// over them, against the uniform draw of the all-notes chapter.
#include "HistoryFixture.h"
#include "drill/NotePicker.h"
#include "drill/RandomSource.h"
#include "progress/HistoryDatabase.h"
#include "progress/HistoryQueries.h"
#include "progress/WeakNoteWeights.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace notara;
using namespace notara::progress;

namespace {

using drill::NotePicture;
using drill::PictureStyle;

// Checks how a learner's statistics become draw weights, which notes the weighted draw returns,
// and which notes are listed as weakest. Most cases start from a table in which the notes are
// alike and overwrite a few entries, so a changed result can be traced to those entries. One case
// instead writes runs to a database file and reads the statistics back, covering the path from
// recorded answers to weights. Random draws use fixed seeds, so a failure repeats.
NotePicture sharps(int note) { return {PictureStyle::SharpsLowSplit, note}; }

// Every key gets 20 answers, 18 right, at 1500 ms, which makes 1500 the usual pace that the tests'
// changed entries are measured against. Entry i must hold note LowestNote + i, since lookups rely
// on that order.
NoteStatsTable steadyLearner()
{
    NoteStatsTable stats;
    for (int i = 0; i < notara::KeyCount; ++i)
        stats[i] = {notara::LowestNote + i, 20, 18, 1500, sharps(notara::LowestNote + i)};
    return stats;
}

// Returns a reference into the caller's table, so assigning to it changes that table. The note
// must be on the keyboard, because the index is not checked here.
NoteStats& of(NoteStatsTable& stats, int note) { return stats[note - notara::LowestNote]; }

} // namespace

TEST(WeakNoteWeights, WithoutHistoryTheDrawIsTheAllNotesChapters)
{
    const NoteStatsTable empty = [] {
        NoteStatsTable stats{};
        for (int i = 0; i < notara::KeyCount; ++i)
            stats[i].note = notara::LowestNote + i;
        return stats;
    }();
    const NoteWeights weights = weakNoteWeights(empty);
    EXPECT_TRUE(std::all_of(weights.begin(), weights.end(), [&](int w) { return w == weights[0]; }));

    // Equal seeds give both generators the same sequence. The draws can match 2000 times only if
    // both functions also take the same amount of randomness per note; otherwise the sequences
    // would drift apart.
    drill::FixedSeedRandom weak(99);
    drill::FixedSeedRandom plain(99);
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(pickWeakNote(empty, weak), drill::pickTarget(drill::Chapter::AllNotes, plain));
    }
}

TEST(WeakNoteWeights, WrongOrSlowWeighsMoreAndNothingWeighsNothing)
{
    struct Case {
        const char* name;
        int answers;
        int right;
        int medianMs;
    };
    // Each row is weaker than the one before.
    const Case rows[] = {
        {"always right, usual pace", 20, 20, 1500},
        {"never answered", 0, 0, 0},
        {"always right, twice as slow", 20, 20, 3000},
        {"wrong half the time", 20, 10, 1500},
        {"wrong half the time and slow", 20, 10, 3000},
        {"always wrong and slow", 20, 0, 6000},
    };
    // Starting at 0 makes the first row prove a positive weight; after that, each row must weigh
    // strictly more than the one before it. A note never answered thus ranks between one known
    // well and one known but slow.
    int previous = 0;
    for (const Case& row : rows) {
        // A fresh table for each row keeps note 60 the only entry that differs.
        NoteStatsTable stats = steadyLearner();
        of(stats, 60) = {60, row.answers, row.right, row.medianMs, sharps(60)};
        const NoteWeights weights = weakNoteWeights(stats);
        EXPECT_GT(weights[60 - notara::LowestNote], previous) << row.name;
        // The floor holds for the whole table, so even the best-known note keeps a share of the
        // draw.
        EXPECT_GE(*std::min_element(weights.begin(), weights.end()), 100) << row.name;
        previous = weights[60 - notara::LowestNote];
    }
}

TEST(WeakNoteWeights, ANoteWrongHalfTheTimeComesThreeTimesAsOftenAsOneAlwaysRightAndEveryNoteComes)
{
    NoteStatsTable stats = steadyLearner();
    // Note 45 is right in 10 of 20 answers at the usual pace; 72 is right in all 20 and faster, at
    // 900 ms. The other notes stay at 18 of 20.
    of(stats, 45) = {45, 20, 10, 1500, sharps(45)};
    of(stats, 72) = {72, 20, 20, 900, sharps(72)};
    drill::FixedSeedRandom random(20260315);
    std::array<int, notara::KeyCount> counts{};
    constexpr int Draws = 61000;
    for (int i = 0; i < Draws; ++i) {
        const NotePicture target = pickWeakNote(stats, random);
        // Must come before the count: a note off the keyboard would index outside the array, and
        // ASSERT leaves the test first.
        ASSERT_TRUE(notara::isKeyboardNote(target.note));
        ++counts[target.note - notara::LowestNote];
    }
    EXPECT_GE(counts[45 - notara::LowestNote], 3 * counts[72 - notara::LowestNote])
        << counts[45 - notara::LowestNote] << " against " << counts[72 - notara::LowestNote];
    for (int i = 0; i < notara::KeyCount; ++i)
        EXPECT_GT(counts[i], 0) << "note " << notara::LowestNote + i;
}

// The statistics read from a history: a note missed in reading lines weighs
// more, as one missed as a single note does.
TEST(WeakNoteWeights, ANoteMissedInLinesWeighsMore)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    // An hour back leaves room for sixty answers one second apart and a second session ten minutes
    // after the start, without dating the answers of the first run in the future.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-3600);
    std::vector<int> notes;
    for (int repeat = 0; repeat < 3; ++repeat) {
        for (int note = 60; note < 70; ++note)
            notes.push_back(note);
    }
    {
        // The enclosing block destroys the database object before the statistics are read from the
        // same path.
        progress::HistoryDatabase db(path);
        progress::RunStart run;
        run.startedAt = start;
        db.startRun(run);
        QDateTime at = start;
        for (int repeat = 0; repeat < 6; ++repeat) {
            for (int note = 60; note < 70; ++note) {
                progress::AnswerRecord answer;
                answer.note = note;
                answer.picture = sharps(note);
                answer.answeredNote = note;
                answer.outcome = progress::AnswerOutcome::Right;
                // Times run from 800 ms for note 60 to 890 ms for note 69, so before the line
                // session no note stands out by mistakes or by much in pace.
                answer.responseMs = 800 + 10 * (note - 60);
                answer.input = AnswerInput::Mouse;
                // Advancing first puts the first answer one second after the start and leaves the
                // last answer's time in at, which then ends the run.
                at = at.addSecs(1);
                answer.answeredAt = at;
                db.recordAnswer(answer);
            }
        }
        db.finishRun({at, false});
    }
    // Opens the history anew on each call, so the second call sees the session written in between.
    auto weights = [&path]() { return weakNoteWeights(progress::HistoryQueries(path).noteStats(HistoryFilter())); };
    const NoteWeights singleNotes = weights();
    {
        progress::HistoryDatabase db(path);
        notara::testing::writeLineSession(db, {progress::RunMode::Lines, drill::Chapter::AllNotes, start.addSecs(600),
                                               notes, {64}, 850, true});
    }
    const NoteWeights withLines = weights();

    const int missed = 64 - notara::LowestNote;
    EXPECT_GT(withLines[missed], singleNotes[missed]);
    for (int note = 60; note < 70; ++note) {
        const int i = note - notara::LowestNote;
        if (i != missed) {
            // The other notes may keep their weight or lose some, but one missed note must not
            // raise them.
            EXPECT_LE(withLines[i], singleNotes[i]) << note;
            // Multiplying before dividing keeps the factor at one and a half in whole numbers; 3 /
            // 2 on its own would be 1.
            EXPECT_GT(withLines[missed], withLines[i] * 3 / 2) << note;
        }
    }
}

TEST(WeakestNotes, RanksTheWeakFirstAndLeavesOutTheUnprovenAndTheMastered)
{
    NoteStatsTable stats = steadyLearner();
    // Removes the two mistakes each note starts with, so that only the entries changed below can
    // count as weak.
    for (NoteStats& entry : stats)
        entry.right = entry.answers;
    of(stats, 40) = {40, 20, 8, 1500, NotePicture{PictureStyle::FlatsLowSplit, 40}};
    of(stats, 41) = {41, 20, 14, 1500, sharps(41)};
    of(stats, 42) = {42, 20, 20, 3500, NotePicture{PictureStyle::SharpsHighSplit, 42}};
    // Both answers are wrong and slow, but two are fewer than the three asked for in the last
    // argument, so 43 must be left out.
    of(stats, 43) = {43, 2, 0, 4000, sharps(43)};
    const std::vector<NoteStats> weakest = weakestNotes(stats, 10, 3);
    ASSERT_EQ(weakest.size(), 3u);
    EXPECT_EQ(weakest[0].note, 40);
    EXPECT_EQ(weakest[0].lastPicture, (NotePicture{PictureStyle::FlatsLowSplit, 40}));
    EXPECT_EQ(weakest[1].note, 41);
    EXPECT_EQ(weakest[2].note, 42);
    // Three notes qualify, and the second argument cuts the list to two.
    EXPECT_EQ(weakestNotes(stats, 2, 3).size(), 2u);
}

TEST(WeakestNotes, ListsOnlyNotesWeakerThanTheLearnersTypicalNote)
{
    struct Case {
        const char* name;
        int usualRight;                  // of 20, for every note not changed
        std::vector<NoteStats> changed;
        std::vector<int> expected;       // hardest first
    };
    // The limits are relative. Against a middle pace near 800 ms, 940 is let pass and 1200 is
    // listed; 19 right of 20 is weak where the others have 20, but not where they have 18.
    const Case rows[] = {
        {"one note always missed", 20, {{50, 20, 0, 4000, sharps(50)}}, {50}},
        {"every note right at the usual pace", 20, {}, {}},
        {"a little slower than usual", 20, {{50, 20, 20, 940, sharps(50)}}, {}},
        {"clearly slower than usual", 20, {{50, 20, 20, 1200, sharps(50)}}, {50}},
        {"wrong once where every other note is right", 20, {{50, 20, 19, 800, sharps(50)}}, {50}},
        {"at the learner's usual accuracy", 18, {{50, 20, 19, 800, sharps(50)}}, {}},
        {"below the learner's usual accuracy", 18,
         {{50, 20, 16, 800, sharps(50)}, {51, 20, 17, 800, sharps(51)}, {52, 20, 20, 700, sharps(52)}}, {50, 51}},
        {"too few answers to tell", 20, {{50, 2, 0, 4000, sharps(50)}}, {}},
    };
    for (const Case& row : rows) {
        // Right at the usual pace, each note's median a little off the
        // middle one as real answers are: 0.76 s to 0.84 s.
        NoteStatsTable stats;
        // The step of 37 scatters the medians over the keys instead of letting them rise with
        // pitch: the first four are 760, 797, 834 and 790 ms.
        for (int i = 0; i < notara::KeyCount; ++i)
            stats[i] = {notara::LowestNote + i, 20, row.usualRight, 760 + (i * 37) % 81, sharps(notara::LowestNote + i)};
        for (const NoteStats& entry : row.changed)
            of(stats, entry.note) = entry;
        std::vector<int> listed;
        for (const NoteStats& entry : weakestNotes(stats, 10, 3))
            listed.push_back(entry.note);
        // Comparing whole vectors checks the order, hardest first, as well as the membership.
        EXPECT_EQ(listed, row.expected) << row.name;
    }
}
