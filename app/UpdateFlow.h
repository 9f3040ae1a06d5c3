#pragma once

#include <functional>

namespace notara::drill {
struct DrillState;
}

namespace notara::app {

class Dialogs;

// "Check for updates": marks the update as asked for, then starts the check
// unless one is already running.
void requestUpdateCheck(drill::DrillState& state, Dialogs& dialogs, const std::function<void()>& startCheck);

// The updater's notice that it has finished: tells the learner only when they
// asked for the check. Returns the notice's answer, always 1.
int answerUpdateDone(drill::DrillState& state, Dialogs& dialogs);

} // namespace notara::app
