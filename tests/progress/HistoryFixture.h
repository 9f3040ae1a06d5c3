#pragma once

#include "progress/HistoryDatabase.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

namespace notara::testing {

// A learner's history as it might really be: runs of 100 notes spread over
// `days` days up to `now`, improving day by day in accuracy and speed, weak
// on notes drawn on ledger lines and on the bass clef. The same seed gives
// the same history.
struct RealisticHistory {
    int days = 30;
    int answers = 3000;
    std::uint32_t seed = 1;
    QDateTime now = QDateTime::currentDateTime();
};
void writeRealisticHistory(progress::HistoryDatabase& db, const RealisticHistory& shape);

// A session of reading lines or a one-minute test, stored as LineRecorder
// stores one: for each target of `notes` in turn, a wrong key a semitone up
// first when the target is one of `missed`, then the right key, each key
// `msApart` after the one before, in lines of eight in C major.
struct LineSession {
    progress::RunMode mode = progress::RunMode::Lines;
    drill::Chapter chapter = drill::Chapter::AllNotes;
    QDateTime startedAt;
    std::vector<int> notes;
    std::vector<int> missed;
    int msApart = 1000;
    bool completed = true;
};
void writeLineSession(progress::HistoryDatabase& db, const LineSession& session);
// A test of `score` right notes, none missed.
LineSession minuteTest(drill::Chapter chapter, const QDateTime& startedAt, int score, bool completed = true);

// Whether the note's head in this staff picture sits on or beyond a ledger line.
bool onLedgerLine(const drill::NotePicture& picture);

} // namespace notara::testing
