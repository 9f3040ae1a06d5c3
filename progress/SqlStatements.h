#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace notara::progress {

// Prepares the statement, binds the values in order and runs it; false on a
// failure of any step, with the error in query.lastError().
inline bool execPrepared(QSqlQuery& query, const QString& statement, const QVariantList& values)
{
    if (!query.prepare(statement))
        return false;
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query.exec();
}

} // namespace notara::progress
