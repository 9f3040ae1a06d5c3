/*
 * Checks which addresses count as web addresses, that both openers obey that rule, and that the
 * addresses built from the product settings pass it. One table drives the check and the openers
 * together, so they cannot drift apart. The desktop opener is observed through Qt's URL handlers,
 * which are shared by the whole process: they are set before the first open and removed while the
 * catcher still exists.
 */
#include "app/Links.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <gtest/gtest.h>

using namespace notara::app;

namespace {

struct AddressCase {
    const char* address;
    bool web;
};

// The scheme is matched in any letter case, but a host is required, and a space before the address
// or inside the host spoils it.
const AddressCase AddressCases[] = {
    {"http://www.example.com/", true},
    {"https://shop.example.com/?asker=Notara", true},
    {"HTTPS://WWW.EXAMPLE.COM/", true},
    {"hTtP://example.com", true},
    {"file:///etc/passwd", false},
    {"javascript:alert(1)", false},
    {"ftp://x", false},
    {"example.com", false},
    {"/relative/page.htm", false},
    {"", false},
    {"http:", false},
    {"http://", false},
    {"https:///path-only", false},
    {" http://example.com", false},
    {"http://exa mple.com/", false},
    {"mailto:info@example.com", false},
};

// Takes the URLs QDesktopServices would hand to the system, so the real
// opener is tried without starting a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QStringList caught;
public slots:
    // Qt calls this slot by its name, so a rename must also change the string given to
    // setUrlHandler.
    void handle(const QUrl& url) { caught.append(url.toString()); }
};

// Refused schemes are caught too, so one opened by mistake is counted here and does not reach the
// system.
const char* const CaughtSchemes[] = {"http", "https", "file", "javascript", "ftp", "mailto"};

} // namespace

TEST(Links, OnlyHttpAndHttpsAddressesWithAHostAreOpened)
{
    UrlCatcher catcher;
    for (const char* scheme : CaughtSchemes)
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &catcher, "handle");

    DesktopLinkOpener desktop;
    RecordingLinkOpener recording;
    for (const AddressCase& c : AddressCases) {
        const QString address = QString::fromUtf8(c.address);
        SCOPED_TRACE(c.address);
        EXPECT_EQ(isWebAddress(address), c.web);

        catcher.caught.clear();
        recording.opened.clear();
        desktop.open(address);
        recording.open(address);
        // Only the count is compared, because QUrl turns the scheme and host to lower case; the
        // recording opener must keep the text exactly.
        EXPECT_EQ(catcher.caught.size(), c.web ? 1 : 0);
        EXPECT_EQ(recording.opened, c.web ? QStringList {address} : QStringList {});
    }

    for (const char* scheme : CaughtSchemes)
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

TEST(Links, AddressesFromTheProductSettings)
{
    EXPECT_EQ(makerCaption(), QStringLiteral("https://www.example.com/"));
    EXPECT_EQ(makerAddress(), QStringLiteral("https://www.example.com/?asker=Notara"));
    EXPECT_EQ(makerAddress(QStringLiteral("https://other.example.com/")),
              QStringLiteral("https://other.example.com/?asker=Notara"));
    EXPECT_EQ(shopFrontAddress(), QStringLiteral("https://shop.example.com/?asker=Notara"));
    // This address already has a query, so asker is joined with an ampersand and not a question
    // mark.
    EXPECT_EQ(shopItemAddress(), QStringLiteral("https://item.example.com/item.htm?id=100000&asker=Notara"));
    for (const QString& address : {makerAddress(), shopFrontAddress(), shopItemAddress()})
        EXPECT_TRUE(isWebAddress(address)) << address.toStdString();
}

#include "links_test.moc"
