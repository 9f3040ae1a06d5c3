#pragma once

#include <functional>

namespace notara::drill {
struct DrillState;
}

namespace notara::app {

class Dialogs;

// "Check for updates": marks the update as asked for, then starts the check
// unless one is already running.
void N28Click(drill::DrillState& state, Dialogs& dialogs, const std::function<void()>& actCheckUpdateExecute);

// The updater's notice that it has finished: tells the learner only when they
// asked for the check. Returns the notice's answer, always 1.
int WMUpdateDone(drill::DrillState& state, Dialogs& dialogs);

} // namespace notara::app
