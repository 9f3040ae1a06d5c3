/*
 * Builds CSV text from strings, quoting a field only where a reader could otherwise misread it.
 */
#include "progress/CsvExport.h"

namespace notara::progress {

QString csvField(const QString& value)
{
    const bool needsQuotes = value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"'))
        || value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))
        || (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
    if (!needsQuotes)
        return value;
    QString quoted = value;
    // Inner quotes are doubled before the outer pair goes on, so the outer pair stays single: a"b
    // becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString csvLine(const QStringList& fields)
{
    QStringList written;
    written.reserve(fields.size());
    for (const QString& field : fields)
        written.append(csvField(field));
    return written.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

} // namespace notara::progress
