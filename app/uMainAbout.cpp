// The shell's small features in the main window: the About window, the
// links behind the two pictures and the update notice.
#include "app/uMain.h"

#include "app/Links.h"
#include "app/UpdateFlow.h"
#include "app/UpdateNotice.h"
#include "app/uAbout.h"

namespace notara::app {

void TMainForm::actAboutExecute()
{
    openAboutModally(m_about, *m_platform.links);
}

void TMainForm::N28Click()
{
    app::N28Click(m_state, *m_platform.dialogs, [this] { actCheckUpdateExecute(); });
}

void TMainForm::actCheckUpdateExecute()
{
    // Notara has no update mechanism of its own; another program tells it
    // that a check has finished by sending the update notice.
}

void TMainForm::WMUpdateDone()
{
    app::WMUpdateDone(m_state, *m_platform.dialogs);
}

void TMainForm::imgYinfuClick()
{
    m_platform.links->open(shopFrontAddress());
}

void TMainForm::imgNickClick()
{
    m_platform.links->open(shopItemAddress());
}

} // namespace notara::app
