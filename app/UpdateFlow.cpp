#include "app/UpdateFlow.h"

#include "app/Dialogs.h"
#include "drill/DrillState.h"

#include <QCoreApplication>

namespace notara::app {

void requestUpdateCheck(drill::DrillState& state, Dialogs& dialogs, const std::function<void()>& startCheck)
{
    state.updateRequested = true;
    if (state.updateRunning) {
        showPlainMessage(dialogs, QCoreApplication::translate("notara::app::UpdateFlow", "更新正在进行中..."));
        return;
    }
    if (startCheck)
        startCheck();
}

int answerUpdateDone(drill::DrillState& state, Dialogs& dialogs)
{
    if (state.updateRequested) {
        showPlainMessage(dialogs, QCoreApplication::translate("notara::app::UpdateFlow", "更新完成，已经是最新版本了！"));
        // Cleared only once the box is closed, as the request stands while
        // the learner reads the answer.
        state.updateRequested = false;
    }
    return 1;
}

} // namespace notara::app
