// The shell's small features in the main window: the About window, the
// links behind the two pictures and the update notice.
#include "app/MainWindow.h"

#include "app/Links.h"
#include "app/UpdateFlow.h"
#include "app/UpdateNotice.h"
#include "app/AboutDialog.h"

namespace notara::app {

void MainWindow::actAboutExecute()
{
    openAboutModally(m_about, *m_platform.links);
}

void MainWindow::N28Click()
{
    app::N28Click(m_state, *m_platform.dialogs, [this] { actCheckUpdateExecute(); });
}

void MainWindow::actCheckUpdateExecute()
{
    // Notara has no update mechanism of its own; another program tells it
    // that a check has finished by sending the update notice.
}

void MainWindow::WMUpdateDone()
{
    app::WMUpdateDone(m_state, *m_platform.dialogs);
}

void MainWindow::imgYinfuClick()
{
    m_platform.links->open(shopFrontAddress());
}

void MainWindow::imgNickClick()
{
    m_platform.links->open(shopItemAddress());
}

} // namespace notara::app
