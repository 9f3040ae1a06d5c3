#include "app/UpdateFlow.h"

#include "app/Dialogs.h"

#include <QCoreApplication>

namespace notara::app {

void UpdateFlow::request(const std::function<void()>& startCheck)
{
    m_requested = true;
    if (m_running) {
        showPlainMessage(m_dialogs, QCoreApplication::translate("notara::app::UpdateFlow", "更新正在进行中..."));
        return;
    }
    if (startCheck)
        startCheck();
}

int UpdateFlow::answerDone()
{
    if (m_requested) {
        showPlainMessage(m_dialogs, QCoreApplication::translate("notara::app::UpdateFlow", "更新完成，已经是最新版本了！"));
        // Cleared only once the box is closed, as the request stands while
        // the learner reads the answer.
        m_requested = false;
    }
    return 1;
}

} // namespace notara::app
