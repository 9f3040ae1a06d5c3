#pragma once

namespace notara {

// How the learner gave an answer. The judge is told with each note, so the
// history never has to guess it from what happened around the call.
enum class AnswerInput { Mouse, ComputerKeyboard, Midi };

} // namespace notara
