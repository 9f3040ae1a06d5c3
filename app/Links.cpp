/*
 * Builds the addresses that the program's links lead to, and hands an address to the desktop only
 * if it passes isWebAddress. The check sits in the opener, so it also covers the maker's address,
 * which is made from text read back from a label.
 */
#include "app/Links.h"

#include "core/ProductSettings.h"

#include <QDesktopServices>
#include <QUrl>
#include <QUrlQuery>

namespace notara::app {

namespace {

constexpr char Asker[] = "Notara";

// The path and items replace whatever path and query site carries; for the item page the result
// ends in /item.htm?id=, the number, then &asker=Notara.
QString siteAddress(const char* site, const QString& path, const QList<std::pair<QString, QString>>& items)
{
    QUrl url(QString::fromUtf8(site));
    url.setPath(path);
    QUrlQuery query;
    for (const auto& [key, value] : items)
        query.addQueryItem(key, value);
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

bool isWebAddress(const QString& address)
{
    // Strict parsing, and no surrounding blanks that the tolerant parser
    // would quietly drop.
    if (address.isEmpty() || address.trimmed() != address)
        return false;
    const QUrl url(address, QUrl::StrictMode);
    // A file: address with three slashes can parse as valid but has no host, so it fails here,
    // before the scheme is looked at.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QString makerCaption() { return QString::fromUtf8(product::MakerWebAddress); }

QString makerAddress(const QString& caption)
{
    return caption + QStringLiteral("?asker=") + QLatin1String(Asker);
}

QString shopFrontAddress()
{
    return siteAddress(product::ShopSiteAddress, QStringLiteral("/"), {{QStringLiteral("asker"), QLatin1String(Asker)}});
}

QString shopItemAddress()
{
    return siteAddress(product::MarketplaceItemSite, QStringLiteral("/item.htm"),
                       {{QStringLiteral("id"), QString::fromUtf8(product::ShopItemNumber)},
                        {QStringLiteral("asker"), QLatin1String(Asker)}});
}

void DesktopLinkOpener::open(const QString& address)
{
    if (!isWebAddress(address))
        return;
    QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

} // namespace notara::app
