/*
 * Stores each error's text twice, as UTF-8 for what() and as the QString that message() returns.
 */
#include "core/Error.h"

#include <QCoreApplication>

namespace notara {

Error::Error(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

ResourceNotFound::ResourceNotFound(const QString& name)
    : Error(QCoreApplication::translate("notara::Error", "Resource %1 not found").arg(name))
{
}

QString errorBoxText(const QString& message)
{
    // An empty message becomes a lone full stop.
    return message.endsWith(QLatin1Char('.')) ? message : message + QLatin1Char('.');
}

} // namespace notara
