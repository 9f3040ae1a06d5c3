#pragma once

#include "app/UpdateFlow.h"
#include "core/ErrorReporter.h"

#include <QObject>

#include <memory>

namespace notara::app {

class AboutDialog;
class Dialogs;
class LinkOpener;
class UpdateNoticeServer;

// The Help menu's and the pictures' small features: the About window, the
// check for updates and its notice from another program, and the shop links
// behind the two note pictures.
class HelpActions final : public QObject {
    Q_OBJECT
public:
    HelpActions(Dialogs& dialogs, LinkOpener& links, ErrorReporter report, QObject* parent = nullptr);
    ~HelpActions() override;

    void showAbout();
    void checkForUpdates();
    // Another program's notice that its check has finished.
    void onUpdateDone();
    void openShopFront();
    void openShopItem();

    // From now on other programs may send the notice.
    void listenForUpdateNotice(const QString& serverName);
    // Frees the name for the next copy of Notara, which may start as soon as
    // this one gives up its instance lock.
    void stopListeningForUpdateNotice();

    AboutDialog* aboutDialog() const { return m_about.get(); }
    const UpdateFlow& updateFlow() const { return m_update; }

private:
    UpdateFlow m_update;
    LinkOpener& m_links;
    ErrorReporter m_report;
    std::unique_ptr<AboutDialog> m_about;
    std::unique_ptr<UpdateNoticeServer> m_updateNotice;
};

} // namespace notara::app
