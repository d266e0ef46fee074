#include "CsvExport.h"

#include "core/data/SlotKeys.h"
#include "core/engine/CellText.h"
#include "core/engine/Database.h"
#include "core/engine/EngineError.h"
#include "core/engine/Recordset.h"
#include "core/engine/Sentences.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <exception>
#include <utility>

namespace exchange {

namespace {

constexpr qint64 kProgressEvery = 1000;

ExportOutcome failed(const QString& error)
{
    ExportOutcome outcome;
    outcome.state = ExportOutcome::State::Failed;
    outcome.error = error;
    return outcome;
}

ExportOutcome cancelled()
{
    ExportOutcome outcome;
    outcome.state = ExportOutcome::State::Cancelled;
    return outcome;
}

} // namespace

SafeCsvFile::SafeCsvFile(const QString& path, bool withBom, csv::Formulas formulas)
    : m_path(path)
    , m_withBom(withBom)
    , m_formulas(formulas)
    , m_file(path)
{
}

QString SafeCsvFile::failure(const QString& reason) const
{
    return QStringLiteral("%1 could not be written: %2. Nothing was written; choose another folder, or free some "
                          "space on the disk.")
        .arg(QDir::toNativeSeparators(m_path), reason);
}

QString SafeCsvFile::reason() const
{
    // The file's own message can be "Unknown error" for a write that found the disk full; the
    // disk itself tells. Asked while the unfinished file still takes its space.
    const QStorageInfo disk(QFileInfo(m_path).absolutePath());
    if (disk.isValid() && disk.isReady()) {
        if (disk.isReadOnly())
            return QStringLiteral("the disk is read-only");
        if (m_file.error() != QFileDevice::OpenError && disk.bytesAvailable() < 1024 * 1024)
            return QStringLiteral("the disk is full");
    }
    return sentences::deviceFailure(m_file);
}

bool SafeCsvFile::open()
{
    if (QFileInfo(m_path).isDir()) {
        m_error = failure(QStringLiteral("it is a folder"));
        return false;
    }
    if (!m_file.open(QIODevice::WriteOnly)) {
        m_error = failure(reason());
        return false;
    }
    m_writer = std::make_unique<csv::Writer>(&m_file, m_withBom, m_formulas);
    return true;
}

bool SafeCsvFile::finish()
{
    if (m_finished)
        return true;
    // The file writes through a buffer: its last bytes reach the disk only when it is flushed, and
    // QSaveFile::commit() flushes without looking at the result. So the flush is done and checked
    // here, before the file may take its name.
    if (!m_writer->ok() || !m_file.flush() || m_file.error() != QFileDevice::NoError) {
        m_error = failure(reason());
        m_file.cancelWriting();
        m_file.commit(); // removes the temporary file
        return false;
    }
    m_finished = true;
    return true;
}

bool SafeCsvFile::commit()
{
    if (!finish())
        return false;
    if (!m_file.commit()) {
        m_error = failure(reason());
        return false;
    }
    return true;
}

void SafeCsvFile::cancel()
{
    if (!m_file.isOpen())
        return;
    m_file.cancelWriting();
    m_file.commit();
}

namespace {

// Writes the one CSV file at `path` through a temporary file: `write` writes its rows, counting them
// in the outcome, and returns false when the user cancelled. Cancel or a failure leaves no file.
template <class Write>
ExportOutcome writeCsvFile(const QString& path, Write write)
{
    SafeCsvFile file(path, true, csv::Formulas::Defuse);
    if (!file.open())
        return failed(file.error());
    ExportOutcome outcome;
    try {
        if (!write(file.writer(), outcome)) {
            file.cancel();
            return cancelled();
        }
    } catch (const std::exception& error) {
        file.cancel();
        return failed(QString::fromUtf8(error.what()));
    }
    if (!file.commit())
        return failed(file.error());
    outcome.files << path;
    return outcome;
}

} // namespace

ExportOutcome exportRecordset(engine::Recordset& rs, const QString& path, const ExportProgress& progress)
{
    return writeCsvFile(path, [&](csv::Writer& writer, ExportOutcome& outcome) {
        const bool onRow = !rs.Eof() && !rs.Bof();
        const engine::Position remembered = onRow ? rs.Bookmark() : engine::Position{};
        const int count = rs.FieldCount();
        QStringList row;
        for (int i = 0; i < count; ++i)
            row << rs.FieldName(i);
        writer.writeRow(row);
        const qint64 total = rs.RecordCount();
        bool going = true;
        rs.MoveFirst();
        while (!rs.Eof()) {
            row.clear();
            // As the report grid shows them: date values in the stored form mm/dd/yy.
            for (int i = 0; i < count; ++i)
                row << engine::cellText(rs.Fields(i));
            writer.writeRow(row);
            if (!writer.ok())
                break;
            ++outcome.rows;
            going = !progress || outcome.rows % kProgressEvery != 0 || progress(outcome.rows, total);
            if (!going)
                break;
            rs.MoveNext();
        }
        if (remembered.isValid())
            rs.SetBookmark(remembered);
        return going;
    });
}

ExportOutcome exportJoinedRecords(engine::Database& db, const QStringList& siteLabels, const QStringList& birdLabels,
                                  const QString& path, const ExportProgress& progress)
{
    return writeCsvFile(path, [&](csv::Writer& writer, ExportOutcome& outcome) {
        QStringList header;
        for (const auto& [keys, labels] : {std::pair{&settings::SlotKeys::site(), &siteLabels},
                                           std::pair{&settings::SlotKeys::bird(), &birdLabels}}) {
            for (int n = 0; n < keys->count(); ++n)
                header << labels->value(n, keys->slotText(n));
        }
        writer.writeRow(header);
        const qint64 total =
            db.sqliteValue(QStringLiteral("SELECT Count(*) FROM SITLOG LEFT JOIN BIRDS ON BIRDS.LINK = SITLOG.RECNO"))
                .toInteger();
        QStringList row;
        bool going = true;
        db.forEachSqliteRow(
            QStringLiteral("SELECT SITLOG.F0, SITLOG.F1, SITLOG.F2, SITLOG.F3, SITLOG.F4, SITLOG.F5, SITLOG.F6, "
                           "SITLOG.F7, SITLOG.F8, BIRDS.F0, BIRDS.F1, BIRDS.F2, BIRDS.F3, BIRDS.F4, BIRDS.F5 "
                           "FROM SITLOG LEFT JOIN BIRDS ON BIRDS.LINK = SITLOG.RECNO "
                           "ORDER BY SITLOG.RECNO, BIRDS.RECNO"),
            {}, [&](const QList<engine::Value>& values) {
                row.clear();
                for (const engine::Value& value : values)
                    row << value.toText();
                writer.writeRow(row);
                if (!writer.ok())
                    return false;
                ++outcome.rows;
                going = !progress || outcome.rows % kProgressEvery != 0 || progress(outcome.rows, total);
                return going;
            });
        return going;
    });
}

} // namespace exchange
