/*
 * Fills a history database with made-up practice for tests, through the same start, record and
 * finish calls for each run. One path draws notes and answers from a seeded generator, with
 * chances and times that shift as the runs go on; the other plays a given list of notes at a
 * steady pace. Both carry a clock forward from answer to answer and close the run at its last
 * value, so times within a run keep their order.
 */
#include "HistoryFixture.h"

#include "drill/NotePicker.h"
#include "core/Pitch.h"
#include "drill/RandomSource.h"

#include <algorithm>

namespace notara::testing {

namespace {

// Diatonic steps from C-1, counting an accidental on the letter it is drawn on.
int diatonicStep(int note, drill::Spelling spelling)
{
    // Indexed by the pitch within the octave. The black keys differ: note 61 is 5 * 7 + 0 = 35, on
    // the C, when spelled with a sharp, and 5 * 7 + 1 = 36, on the D, with a flat.
    static const int sharpLetter[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
    static const int flatLetter[12] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
    const bool flats = spelling == drill::Spelling::Flats;
    return (note / 12) * 7 + (flats ? flatLetter : sharpLetter)[note % 12];
}

} // namespace

bool onLedgerLine(const drill::NotePicture& picture)
{
    // Bottom lines: E4 in the treble clef, G2 in the bass clef.
    const int bottom = diatonicStep(picture.clef() == drill::Clef::Treble ? 64 : 43, drill::Spelling::Sharps);
    // Counted from the bottom line at 0, the top line is 8, and the spaces just outside, -1 and 9,
    // need no ledger line. In the treble clef the bottom is 37, so D4 gives 36 - 37 = -1 and C4
    // gives -2, the first on a ledger line.
    const int step = diatonicStep(picture.note, picture.spelling()) - bottom;
    return step < -1 || step > 9;
}

void writeRealisticHistory(progress::HistoryDatabase& db, const RealisticHistory& shape)
{
    drill::MersenneRandom random(shape.seed);
    // Whole hundreds count: 250 answers make two runs of 100. Fewer than 100 still make one run,
    // which is then stored as not completed.
    const int runs = std::max(1, shape.answers / 100);
    const QDateTime first = shape.now.addDays(-shape.days);
    // Stops an hour short of now, which leaves the last run room to finish before it.
    const qint64 spanMs = first.msecsTo(shape.now) - 3600 * 1000;
    for (int run = 0; run < runs; ++run) {
        // A single run would divide by zero; it counts as the end of the learner's progress
        // instead.
        const double progress = runs == 1 ? 1.0 : double(run) / (runs - 1);
        QDateTime at = first.addMSecs(qint64(progress * double(spanMs)));
        // Bass is asked first and wins where both patterns meet, as in run 19: 19 % 4 is 3 and 19
        // % 7 is 5.
        const drill::Chapter chapter = run % 4 == 3 ? drill::Chapter::BassNaturals
                                                    : (run % 7 == 5 ? drill::Chapter::WeakNotes : drill::Chapter::AllNotes);
        db.startRun({at, chapter, 4});
        const int notes = std::min(100, shape.answers - run * 100);
        for (int i = 0; i < notes; ++i) {
            const drill::NotePicture target = drill::pickTarget(chapter, random);
            // Rises from 0.78 to 0.98 over the runs. The deductions below add up, so a bass
            // accidental on a ledger line in the first run is right with a chance of 0.31.
            double chance = 0.78 + 0.2 * progress;
            double typicalMs = 2600 - 1100 * progress;
            if (onLedgerLine(target)) {
                chance -= 0.3;
                typicalMs *= 1.5;
            }
            if (target.clef() == drill::Clef::Bass) {
                chance -= 0.12;
                typicalMs *= 1.25;
            }
            if (!notara::isNatural(target.note))
                chance -= 0.05;
            progress::AnswerRecord answer;
            answer.note = target.note;
            answer.picture = target;
            answer.input = run % 3 == 0 ? notara::AnswerInput::Midi : notara::AnswerInput::Mouse;
            answer.responseMs = int(typicalMs * (0.6 + random.random(800) / 1000.0));
            if (random.random(1000) < chance * 1000) {
                answer.outcome = progress::AnswerOutcome::Right;
                answer.answeredNote = target.note;
            } else if (answer.responseMs > 3600) {
                // Taken when a missed answer was also slow. It gets the run's full four seconds
                // and no input, as no key was pressed.
                answer.outcome = progress::AnswerOutcome::TimeOut;
                answer.responseMs = 4000;
                answer.input.reset();
            } else {
                answer.outcome = progress::AnswerOutcome::Wrong;
                // One to three semitones off, kept within the range. At LowestNote a miss
                // downwards is clamped back onto the target, which would make a wrong answer of
                // the right note, so the next note up is used.
                const int miss = std::clamp(target.note + (random.random(2) ? 1 : -1) * (1 + random.random(3)),
                                            notara::LowestNote, notara::HighestNote);
                answer.answeredNote = miss == target.note ? target.note + 1 : miss;
            }
            at = at.addMSecs(answer.responseMs + 200);
            answer.answeredAt = at;
            db.recordAnswer(answer);
        }
        db.finishRun({at, notes == 100});
    }
}

void writeLineSession(progress::HistoryDatabase& db, const LineSession& session)
{
    progress::RunStart start;
    start.startedAt = session.startedAt;
    start.chapter = session.chapter;
    start.secondsPerNote = 0;
    start.mode = session.mode;
    start.key = KeySignature();
    db.startRun(start);
    QDateTime at = session.startedAt;
    // Moves the clock before it records, so the first answer comes msApart after the start and not
    // at it.
    auto play = [&](int target, int played, int position) {
        at = at.addMSecs(session.msApart);
        progress::LineAnswerRecord answer;
        answer.answeredAt = at;
        answer.note = target;
        answer.answeredNote = played;
        answer.right = played == target;
        answer.position = position;
        answer.msFromPrevious = session.msApart;
        answer.input = AnswerInput::Midi;
        db.recordLineAnswer(answer);
    };
    for (std::size_t i = 0; i < session.notes.size(); ++i) {
        const int target = session.notes[i];
        const int position = int(i % 8);
        // Applies each time the target turns up, and both keys share one position. Notes 60 and 62
        // with 62 missed are stored as 60, 63, 62, so the run ends three steps after its start.
        if (std::find(session.missed.begin(), session.missed.end(), target) != session.missed.end())
            play(target, target + 1, position);
        play(target, target, position);
    }
    db.finishRun({at, session.completed});
}

LineSession minuteTest(drill::Chapter chapter, const QDateTime& startedAt, int score, bool completed)
{
    LineSession test;
    test.mode = progress::RunMode::MinuteTest;
    test.chapter = chapter;
    test.startedAt = startedAt;
    test.notes.assign(std::size_t(score), 60);
    // Spreads the notes over the minute: 40 give 1500 ms each. Division rounds down, so 7 give
    // 8571 ms and end at 59997, still inside it. A score of 0 has no notes and must not divide.
    test.msApart = score > 0 ? 60000 / score : 1000;
    test.completed = completed;
    return test;
}

} // namespace notara::testing
