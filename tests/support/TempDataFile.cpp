/*
 * Implements TempDataFile. The constructor makes the temporary folder and, when asked, a new data
 * file in it. Every SQL call opens a connection of its own through PlainConnection, a QSQLITE
 * connection under a unique name that is closed and removed when the call returns. query and exec
 * pass the data file's path to queryFile and execFile, and scalar and count build on query.
 * PlainLock uses the same kind of named connection but keeps a transaction open until its
 * destructor rolls it back.
 */
#include "TempDataFile.h"

#include "core/data/Schema.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <stdexcept>

namespace testsupport {

namespace {

// Opens a QSQLITE connection for the length of one call.
class PlainConnection {
public:
    // A fresh UUID as the connection name keeps each call's connection apart from any other
    // registered at the same time, such as a PlainLock held on the same file.
    explicit PlainConnection(const QString& file) : m_name(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        if (!db.open())
            throw std::runtime_error(
                QString("plain SQL could not open " + file + ": " + db.lastError().text()).toStdString());
    }
    ~PlainConnection()
    {
        {
            // The handle lives in its own block so it is gone before removeDatabase, which expects
            // no handle of the connection to be left.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

} // namespace

TempDataFile::TempDataFile(const QString& name, bool makeFile)
{
    // QTemporaryDir can fail to make its folder; without one there is no path to give.
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    m_path = m_dir.filePath(name);
    if (makeFile)
        schema::createDataFile(m_path);
}

QString TempDataFile::filePath(const QString& name) const
{
    return m_dir.filePath(name);
}

QList<QVariantList> TempDataFile::query(const QString& sql, const QVariantList& values) const
{
    return queryFile(m_path, sql, values);
}

QList<QVariantList> TempDataFile::queryFile(const QString& file, const QString& sql, const QVariantList& values) const
{
    QList<QVariantList> rows;
    PlainConnection connection(file);
    {
        QSqlQuery query(connection.db());
        if (!query.prepare(sql))
            throw std::runtime_error(
                QString("plain SQL failed: " + sql + ": " + query.lastError().text()).toStdString());
        // Values bind in order to the "?" placeholders, the first value to the first "?".
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (!query.exec())
            throw std::runtime_error(
                QString("plain SQL failed: " + sql + ": " + query.lastError().text()).toStdString());
        while (query.next()) {
            QVariantList row;
            // Each row holds one value per column of the result.
            for (int i = 0; i < query.record().count(); ++i)
                row << query.value(i);
            rows << row;
        }
    }
    return rows;
}

QVariant TempDataFile::scalar(const QString& sql, const QVariantList& values) const
{
    const auto rows = query(sql, values);
    // Invalid only when no row (or no column) came back; a row holding NULL gives that row's value
    // instead.
    return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
}

void TempDataFile::exec(const QString& statements) const
{
    execFile(m_path, statements);
}

void TempDataFile::execFile(const QString& file, const QString& statements) const
{
    PlainConnection connection(file);
    QSqlQuery query(connection.db());
    // A ";" inside a quoted text or trigger body would split that statement in two. Pieces holding
    // only spaces or newlines, as after a final ";", are skipped below.
    for (const QString& statement : statements.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (statement.trimmed().isEmpty())
            continue;
        if (!query.exec(statement))
            throw std::runtime_error(
                QString("plain SQL failed: " + statement + ": " + query.lastError().text()).toStdString());
    }
}

qint64 TempDataFile::count(const QString& table) const
{
    // The table name is joined into the text, since SQL cannot bind a table name as a value.
    return scalar(QStringLiteral("SELECT count(*) FROM ") + table).toLongLong();
}

QByteArray TempDataFile::bytes(const QString& file)
{
    QFile f(file);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

TempDataFile::PlainLock::PlainLock(const QString& file, Hold hold) : m_name(QUuid::createUuid().toString())
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(file);
    if (!db.open())
        throw std::runtime_error(QString("plain SQL could not open " + file).toStdString());
    QSqlQuery query(db);
    // In SQLite, BEGIN IMMEDIATE lets other connections read but not write, and BEGIN EXCLUSIVE
    // keeps readers out as well.
    if (!query.exec(hold == Hold::Exclusive ? QStringLiteral("BEGIN EXCLUSIVE") : QStringLiteral("BEGIN IMMEDIATE")))
        throw std::runtime_error(QString("plain SQL could not lock " + file).toStdString());
}

TempDataFile::PlainLock::~PlainLock()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        {
            QSqlQuery query(db);
            // ROLLBACK ends the held transaction without writing. The query is destroyed in its
            // block before close, and the handle before removeDatabase.
            query.exec(QStringLiteral("ROLLBACK"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

} // namespace testsupport
