#pragma once

#include "core/data/ProgramState.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>

#include <ostream>

// Failed comparisons of texts show the texts, not their characters as numbers.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// A failed comparison of program states shows the state's name.
inline void PrintTo(ProgramState state, std::ostream* out)
{
    *out << programStateText(state).toStdString();
}

namespace testsupport {

// A new data file (schema::createDataFile) in a temporary folder of its own, and plain SQL on it
// through Qt's QSQLITE driver, which is independent of the program's engine: tests check what the
// engine wrote with it, and set up files the engine would refuse to make.
class TempDataFile {
public:
    // Makes `name` in a new temporary folder; with makeFile false only the folder is made.
    explicit TempDataFile(const QString& name = QStringLiteral("test.mdb"), bool makeFile = true);

    const QString& path() const { return m_path; }
    // A path for another file in the same folder.
    QString filePath(const QString& name) const;

    // Plain SQL on the data file (or on `file`); each call opens and closes its own connection, so
    // nothing stays open between calls.
    QList<QVariantList> query(const QString& sql, const QVariantList& values = {}) const;
    QList<QVariantList> queryFile(const QString& file, const QString& sql, const QVariantList& values = {}) const;
    // The first column of the first row of query(); an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& values = {}) const;
    // Runs statements separated by ";" (no ";" inside them), in one connection.
    void exec(const QString& statements) const;
    void execFile(const QString& file, const QString& statements) const;
    qint64 count(const QString& table) const;

    // The whole file, to show that something was not written.
    static QByteArray bytes(const QString& file);

    // Another program writing to the file: holds its write lock (BEGIN IMMEDIATE) while it lives;
    // Exclusive: the lock of a program in the middle of writing its change (BEGIN EXCLUSIVE), which
    // keeps readers out too.
    class PlainLock {
    public:
        enum class Hold { Writing, Exclusive };
        explicit PlainLock(const QString& file, Hold hold = Hold::Writing);
        ~PlainLock();
        PlainLock(const PlainLock&) = delete;
        PlainLock& operator=(const PlainLock&) = delete;

    private:
        QString m_name;
    };

private:
    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace testsupport
