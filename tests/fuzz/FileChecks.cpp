// The checks of files from outside: the CSV reader, the .zip reader and the import's analysis.
#include "FuzzChecks.h"

#include "core/csv/Csv.h"
#include "core/data/NameMatch.h"
#include "core/data/Schema.h"
#include "core/data/Settings.h"
#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/engine/Recordset.h"
#include "core/exchange/RecordImport.h"
#include "core/exchange/ZipEntry.h"
#include "support/Pipe.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <exception>
#include <memory>

namespace fuzzchecks {

namespace {

// The rows of one reading and the reader's error text afterwards; checkCsv compares two of these,
// and an empty error counts as a clean reading.
struct Rows {
    QList<QStringList> rows;
    QString error;
};

// Every row the reader gives, and its error; a check of what it tells along the way.
Rows readRows(QIODevice& device, csv::Encoding encoding, char separator, std::string& fault)
{
    Rows result;
    csv::Reader reader(&device, encoding, separator);
    QStringList row;
    qint64 lastLine = 0;
    while (reader.readRow(row)) {
        // Faults are only recorded and the reading goes on, so a later fault replaces an earlier
        // one and the last one is returned.
        if (row.isEmpty())
            fault = "a row without fields";
        if (reader.lineNumber() <= lastLine)
            fault = "a row begins on a line before the end of the row before it";
        lastLine = reader.lineNumber();
        const csv::Reader::Position quote = reader.quoteOverLines();
        if (quote.line != 0 && (quote.line < reader.lineNumber() || quote.column < 1))
            fault = "a quoted field over several lines is placed outside its row";
        result.rows << row;
    }
    // A reading that stops while the device still has data counts as a fault.
    if (!reader.atEnd())
        fault = "the reading stopped before the end without an error";
    result.error = reader.errorString();
    return result;
}

// A folder for the files of the checks, made once.
QTemporaryDir& folder()
{
    // Made on the first call and kept for the whole process, so every check and every input writes
    // into the same folder.
    static QTemporaryDir dir;
    return dir;
}

QString writeInput(const QString& name, const uint8_t* data, size_t size)
{
    const QString path = folder().filePath(name);
    QFile file(path);
    // The file is truncated, so each input replaces the one before it; if opening fails nothing is
    // written and the path is still returned.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

} // namespace

std::string checkCsv(const uint8_t* data, size_t size)
{
    // An empty input has no byte to choose the settings, so it passes.
    if (size == 0)
        return {};
    // The first byte chooses the separator and the encoding; the rest is the file.
    const char separators[] = {',', ';', '\t'};
    // For example a first byte of 7 chooses separators[7 % 3] = ';' and encoding (7 / 3) % 3 = 2.
    const char separator = separators[data[0] % 3];
    const auto encoding = csv::Encoding((data[0] / 3) % 3);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    std::string fault;
    // QBuffer needs an array it may change, so it gets a copy and bytes stays as it was for the
    // pipe.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    const Rows read = readRows(buffer, encoding, separator, fault);
    if (!fault.empty())
        return fault;
    // A device that cannot seek gives the same rows, up to an error it may meet later.
    testsupport::Pipe pipe(bytes);
    pipe.open(QIODevice::ReadOnly);
    const Rows piped = readRows(pipe, encoding, separator, fault);
    if (!fault.empty())
        return "sequential: " + fault;
    // The rows are compared only when neither reading reported an error.
    if (read.error.isEmpty() && piped.error.isEmpty() && piped.rows != read.rows)
        return "a file read through a pipe gives other rows";
    // Only a reading without an error is written and read again.
    if (!read.error.isEmpty())
        return {};
    // What was read, written and read again, is the same (a row of one empty field is a blank line).
    QByteArray written;
    QBuffer out(&written);
    out.open(QIODevice::WriteOnly);
    csv::Writer writer(&out, false);
    QList<QStringList> kept;
    for (const QStringList& row : read.rows) {
        // kept holds exactly the rows that were written, so the comparison below is against what
        // went out.
        if (row == QStringList{QString()})
            continue;
        writer.writeRow(row);
        kept << row;
    }
    out.close();
    // Reopening the buffer for reading starts at the first byte that was written; it is read back
    // as UTF-8 with a comma.
    out.open(QIODevice::ReadOnly);
    const Rows again = readRows(out, csv::Encoding::Utf8, ',', fault);
    if (!fault.empty())
        return "written back: " + fault;
    if (!again.error.isEmpty())
        return "its own file is refused: " + again.error.toStdString();
    if (again.rows != kept)
        return "written and read back, the rows differ";
    return {};
}

std::string checkZip(const uint8_t* data, size_t size)
{
    const QString path = writeInput(QStringLiteral("input.zip"), data, size);
    // The list of entries is not used; the call runs the archive's listing over every input.
    exchange::ZipEntryDevice::csvEntries(path);
    exchange::ZipEntryDevice device(path, QStringLiteral("MyEBirdData.csv"));
    // An archive may be refused, but only with a non-empty errorString.
    if (!device.open(QIODevice::ReadOnly))
        return device.errorString().isEmpty() ? "an archive refused without a sentence" : std::string();
    qint64 total = 0;
    char block[64 * 1024];
    for (;;) {
        const qint64 n = device.read(block, sizeof block);
        if (n < 0)
            return device.errorString().isEmpty() ? "a failed read without a sentence" : std::string();
        if (n == 0)
            break;
        total += n;
        // Checked at each block, so an entry that gives more bytes than declared is stopped at the
        // first block past its size and never read without end.
        if (total > device.entrySize())
            return "the entry gives more bytes than the archive declares";
    }
    // At the end, the count must equal the declared size exactly.
    if (total != device.entrySize())
        return "the entry ends before the size the archive declares, without an error";
    return {};
}

std::string checkImport(const uint8_t* data, size_t size)
{
    // An empty data file with its default settings, and a few species, made once.
    struct Log {
        std::shared_ptr<engine::Database> db;
        std::unique_ptr<engine::Recordset> store;
        // The three species that the matcher knows for every input.
        species::SpeciesMatcher matcher{{{"Mallard", "Anas platyrhynchos"},
                                         {"Northern Cardinal", "Cardinalis cardinalis"},
                                         {"Robin", "Erithacus rubecula"}}};
        Log()
        {
            const QString path = folder().filePath(QStringLiteral("log.mdb"));
            // The data file is created, then opened, and its VARS recordset is set to the IVAR
            // index before the default settings are written through them.
            schema::createDataFile(path);
            db = engine::OpenDatabase(path);
            store = db->OpenRecordset(QStringLiteral("VARS"));
            store->SetIndex(QStringLiteral("IVAR"));
            settings::writeDefaultSettings(*db, *store, settings::ScreenMetrics{});
        }
    };
    // Built on the first call and shared by all inputs, so the preview must leave the database as
    // it found it; a site record written once would fail every later input as well.
    static Log log;
    const QString path = writeInput(QStringLiteral("input.csv"), data, size);
    try {
        const exchange::ImportFile file = exchange::detectImportFile(path);
        // A file refused on detection, or by the analysis below, passes.
        if (!file.error.isEmpty())
            return {};
        exchange::ImportOptions options;
        // The options take their roles from the settings in the shared recordset.
        exchange::useSettingsRoles(options, *log.store);
        const exchange::ImportAnalysis analysis = exchange::analyseImport(file, *log.db, *log.store, log.matcher,
                                                                          options);
        if (!analysis.error.isEmpty())
            return {};
        // What the analysis took, the preview reads likewise, and writes nothing.
        const exchange::ImportReport preview = exchange::previewImport(file, *log.db, *log.store, log.matcher, options);
        // The preview must read as many rows as the analysis counted.
        if (preview.rowsRead != analysis.rows)
            return "the preview reads another number of rows than the analysis";
        // SITLOG must stay empty, since the preview writes nothing.
        if (log.db->sqliteValue(QStringLiteral("SELECT count(*) FROM SITLOG")).toInteger() != 0)
            return "the preview wrote a site record";
    } catch (const std::exception& e) {
        return std::string("an exception past the analysis: ") + e.what();
    }
    return {};
}

} // namespace fuzzchecks
