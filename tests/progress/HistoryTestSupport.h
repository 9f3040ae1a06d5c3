#pragma once

// What the history tests share: a fixed start time, one answer, a plain
// connection beside the one under test, a file of an older version and a
// file of garbage.
#include "progress/HistorySchema.h"
#include "progress/HistoryTypes.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace notara::testing {

inline const QDateTime Start = QDateTime::fromString(QStringLiteral("2026-03-01T10:00:00Z"), Qt::ISODate);

inline progress::AnswerRecord answer(int note, progress::AnswerOutcome outcome, int responseMs, int secondsIn = 0)
{
    progress::AnswerRecord record;
    record.answeredAt = Start.addSecs(secondsIn);
    record.note = note;
    record.picture = {drill::PictureStyle::SharpsLowSplit, note};
    record.answeredNote = outcome == progress::AnswerOutcome::TimeOut ? 0 : (outcome == progress::AnswerOutcome::Right ? note : note + 1);
    record.outcome = outcome;
    record.responseMs = responseMs;
    if (outcome != progress::AnswerOutcome::TimeOut)
        record.input = notara::AnswerInput::Midi;
    return record;
}

// A plain connection beside the one under test, as another program would hold.
class RawConnection {
public:
    explicit RawConnection(const QString& path)
        : m_name(QStringLiteral("raw-%1").arg(++s_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
    }
    ~RawConnection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QVariant value(const QString& sql)
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        if (!query.exec(sql) || !query.next())
            return {};
        return query.value(0);
    }
    bool exec(const QString& sql)
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        return query.exec(sql);
    }

private:
    static inline int s_count = 0;
    QString m_name;
};

// A file with the tables that the schema's steps up to `version` made, as an
// older copy of Notara left it; empty.
inline bool writeSchemaVersion(const QString& path, int version)
{
    const QString name = QStringLiteral("older-version");
    bool written = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        written = db.open();
        for (const progress::SchemaStep& step : progress::schemaSteps()) {
            QString error;
            if (written && step.version <= version)
                written = step.apply(db, error);
        }
        written = written && QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return written;
}

inline QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

inline void writeGarbage(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray bytes;
    for (int i = 0; i < 8192; ++i)
        bytes.append(char((i * 131 + 7) % 251));
    file.write(bytes);
}

} // namespace notara::testing
