#include "app/HelpActions.h"

#include "app/AboutDialog.h"
#include "app/Links.h"
#include "app/UpdateFlow.h"
#include "app/UpdateNotice.h"

namespace notara::app {

HelpActions::HelpActions(Dialogs& dialogs, LinkOpener& links, ErrorReporter report, QObject* parent)
    : QObject(parent)
    , m_update(dialogs)
    , m_links(links)
    , m_report(std::move(report))
{
}

HelpActions::~HelpActions() = default;

void HelpActions::showAbout()
{
    openAboutModally(m_about, m_links);
}

void HelpActions::checkForUpdates()
{
    // Notara has no update mechanism of its own; another program tells it
    // that a check has finished by sending the update notice.
    m_update.request([] {});
}

void HelpActions::onUpdateDone()
{
    m_update.answerDone();
}

void HelpActions::openShopFront()
{
    m_links.open(shopFrontAddress());
}

void HelpActions::openShopItem()
{
    m_links.open(shopItemAddress());
}

void HelpActions::listenForUpdateNotice(const QString& serverName)
{
    UpdateNoticeServer::Options options;
    options.serverName = serverName;
    m_updateNotice = std::make_unique<UpdateNoticeServer>(
        [this] { runReporting(m_report, [&] { onUpdateDone(); }); }, options);
    m_updateNotice->listen();
}

void HelpActions::stopListeningForUpdateNotice()
{
    m_updateNotice.reset();
}

} // namespace notara::app
