#pragma once

#include "progress/HistoryQueries.h"
#include "progress/HistoryTypes.h"

#include <QString>
#include <vector>

namespace notara::progress {

// The line shown after a run beside the counts: the run's score (right
// answers in percent of the judged notes) against the median of the
// learner's earlier runs, its median answer time against theirs, and the
// run's weakest note by name: the one answered wrong most often, the slowest
// at equal counts. Empty for a run without answers.
//
// `run` is what the window handed to HistoryRecorder::recordAnswer() during
// the run; `earlierRuns` the learner's runs before it, e.g. HistoryQueries::
// runs() over all chapters and time read before the run was finished.
QString runSummary(const std::vector<AnswerRecord>& run, const std::vector<RunPoint>& earlierRuns);

} // namespace notara::progress
