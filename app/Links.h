#pragma once

#include <QString>
#include <QStringList>

namespace notara::app {

// Only http and https addresses with a host may reach the browser; anything
// else (file:, javascript:, relative or malformed text) could run or reveal
// something on this machine.
bool isWebAddress(const QString& address);

// The maker's web address as the About window shows it, ending in "/".
QString makerCaption();
// The shown caption with the asker appended right after its final "/".
QString makerAddress(const QString& caption = makerCaption());
// The shop's front page.
QString shopFrontAddress();
// The program's item page on the marketplace.
QString shopItemAddress();

class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // Opens a web address; refuses anything else silently and never reports
    // a failure, so a missing browser leaves the program carrying on.
    virtual void open(const QString& address) = 0;
};

class DesktopLinkOpener final : public LinkOpener {
public:
    void open(const QString& address) override;
};

class RecordingLinkOpener final : public LinkOpener {
public:
    void open(const QString& address) override
    {
        if (isWebAddress(address))
            opened.append(address);
    }
    QStringList opened;
};

} // namespace notara::app
