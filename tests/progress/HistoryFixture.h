#pragma once

#include "progress/HistoryDatabase.h"

#include <QDateTime>
#include <QString>
#include <cstdint>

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

// Whether the note's head in this staff picture sits on or beyond a ledger line.
bool onLedgerLine(const drill::NotePicture& picture);

} // namespace notara::testing
