#pragma once

#include "core/AnswerInput.h"
#include "drill/Chapter.h"
#include "drill/NotePicture.h"
#include "core/Pitch.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <optional>

namespace notara::progress {

// How a turn closed: the last key answered was the target, another key, or
// no key before the answer time ran out.
enum class AnswerOutcome { Right, Wrong, TimeOut };

struct RunStart {
    QDateTime startedAt;
    drill::Chapter chapter = drill::Chapter::AllNotes;
    int secondsPerNote = 4;
};

struct AnswerRecord {
    QDateTime answeredAt;
    int note = 0;               // MIDI number 36 to 96
    drill::NotePicture picture; // the picture shown
    int answeredNote = 0;       // the key answered; 0 when none
    AnswerOutcome outcome = AnswerOutcome::TimeOut;
    int responseMs = 0;         // from the note's appearance to the answer
    // How the last key was given; none when the time ran out unanswered.
    std::optional<AnswerInput> input;
};

// A run's counts, median time and input are taken from its answers when it
// closes, so the chart, the after-run line and the export count the same
// turns.
struct RunEnd {
    QDateTime endedAt;
    bool completed = false;     // reached the 100th note
};

// What the learner's recent answers to one note say.
struct NoteStats {
    int note = 0;
    int answers = 0;
    int right = 0;
    int medianMs = 0;           // over the same answers, time-outs at their limit
    // The picture shown at the latest answer; none before one, or when the
    // history holds a number that names none.
    std::optional<drill::NotePicture> lastPicture;
    double accuracy() const { return answers > 0 ? double(right) / answers : 0.0; }
};

// Index i holds note 36 + i.
using NoteStatsTable = std::array<NoteStats, KeyCount>;

// Stored spellings, also used by the CSV export. A run answered with more
// than one input is stored as MixedInputName, one answered by none as
// NoInputName.
inline constexpr char MixedInputName[] = "mixed";
inline constexpr char NoInputName[] = "none";
QString inputName(AnswerInput input);
QString outcomeName(AnswerOutcome outcome);
bool parseInputName(const QString& name, AnswerInput& input);
bool parseOutcomeName(const QString& name, AnswerOutcome& outcome);

} // namespace notara::progress
