#pragma once

#include "core/AnswerInput.h"
#include "core/Notation.h"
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

// What a stored run practised: single notes, reading lines, or the one-minute
// test (sixty seconds of lines).
enum class RunMode { Notes, Lines, MinuteTest };

struct RunStart {
    QDateTime startedAt;
    drill::Chapter chapter = drill::Chapter::AllNotes;
    int secondsPerNote = 4;     // 0 for lines, which have no time per note
    RunMode mode = RunMode::Notes;
    // The key of a session of lines, its first line's when the key changes
    // from line to line; none for single notes.
    std::optional<KeySignature> key = std::nullopt;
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

// A key played at the cursor of a line. Each is an answer of its own, so a
// wrong key and then the right one are two: the note's statistics count the
// miss, and the right one moves the cursor on.
struct LineAnswerRecord {
    QDateTime answeredAt;
    int note = 0;               // the target, MIDI number 36 to 96
    int answeredNote = 0;       // the key played
    bool right = false;
    int position = 0;           // the note's index in its line
    qint64 msFromPrevious = 0;  // since the key before, or since the line showed
    KeySignature key;           // the key of the note's line
    AnswerInput input = AnswerInput::Mouse;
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
    // The picture shown at the latest answer that showed one; none before
    // one, or when the history holds only numbers that name none (a note
    // played in a line has no picture).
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
QString modeName(RunMode mode);
bool parseInputName(const QString& name, AnswerInput& input);
bool parseOutcomeName(const QString& name, AnswerOutcome& outcome);

} // namespace notara::progress
