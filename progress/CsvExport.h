#pragma once

#include <QString>
#include <QStringList>

namespace notara::progress {

// One field as RFC 4180 writes it: quoted, with its quotes doubled, when it
// holds a comma, a quote, a line break or leading or trailing spaces.
QString csvField(const QString& value);
// The fields joined by commas, ended by CR LF.
QString csvLine(const QStringList& fields);

} // namespace notara::progress
