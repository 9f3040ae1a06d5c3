#pragma once

#include "drill/NotePicker.h"
#include "core/Pitch.h"
#include "progress/HistoryTypes.h"

#include <array>
#include <vector>

namespace notara::drill {
class RandomSource;
}

namespace notara::progress {

using NoteWeights = std::array<int, KeyCount>;

// The weak-note rule. For each note, over its recent answers (time-outs
// count as wrong):
//
//   error     = (wrong + 1) / (answers + 4)         a note seldom seen leans
//                                                    toward one wrong in four
//   slowness  = min(1, max(0, median / overall - 1)) how much slower than the
//                                                    learner's own typical
//                                                    time, overall being the
//                                                    median of the notes'
//                                                    medians
//   weight    = 100 * (1 + 12 * error + 3 * slowness), rounded
//
// So a note never answered weighs 400, one always right at the learner's
// usual pace about 150, one wrong half of twenty times 650; no weight is
// below 100, so every note keeps coming. With no history at all every
// weight is equal.
//
// The statistics are HistoryQueries::noteStats() over all chapters and all
// time (2 ms on 100,000 answers), read when a weak-note run starts and again
// after each of its turns, or kept up to date by the caller.
NoteWeights weakNoteWeights(const NoteStatsTable& stats);

bool hasHistory(const NoteStatsTable& stats);

// The next target of a weak-note run: the note by the weights, then a staff
// style uniformly, as the all-notes chapter shows it. With no history this is
// exactly the all-notes chapter's draw.
drill::NotePicture pickWeakNote(const NoteStatsTable& stats, drill::RandomSource& random);
int drawWeighted(const NoteWeights& weights, drill::RandomSource& random);

// The notes that the learner finds hardest, hardest first: at most `count`
// notes with at least `minimumAnswers` recent answers that are weak against
// the learner's own typical note among those, ranked by weight. A note is
// weak when its accuracy is below the middle of the notes' accuracies or its
// median time more than 20 % over the middle of their median times; when no
// note is, the list is empty.
std::vector<NoteStats> weakestNotes(const NoteStatsTable& stats, int count = 10, int minimumAnswers = 3);

} // namespace notara::progress
