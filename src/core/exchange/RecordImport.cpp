#include "RecordImport.h"

#include "EbirdStore.h"
#include "RecordFormat.h"
#include "ZipEntry.h"
#include "core/data/Characters.h"
#include "core/data/Settings.h"
#include "core/data/SlotKeys.h"
#include "core/engine/Database.h"
#include "core/engine/Dates.h"
#include "core/engine/Recordset.h"
#include "core/engine/Sentences.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <deque>
#include <limits>
#include <optional>
#include <stdexcept>

namespace exchange {

namespace {

constexpr int kSiteSlots = settings::SlotKeys::kSiteSlots;
constexpr int kBirdSlots = settings::SlotKeys::kBirdSlots;
constexpr int kFieldSize = 40;
constexpr int kNoteSize = 255;
constexpr int kSiteNote = 8;
constexpr int kBirdNote = 5;
constexpr int kBirdCount = 4;
constexpr int kLinesKept = 5;          // lines listed per unmatched name
constexpr qint64 kProgressMs = 100;    // between reports of progress, at most
constexpr qint64 kProgressRows = 2000; // likewise
constexpr int kRecordDateColumn = 8;   // of eBird's Record Format

// Settings of the import: "im-a" + 16 hex digits of a name's hash (its remembered choice), and
// "im-s<n>" / "im-b<n>" (the header name mapped to site or bird slot n of a generic file).
const QString kAliasPrefix = QStringLiteral("im-a");
const QString kSitePrefix = QStringLiteral("im-s");
const QString kBirdPrefix = QStringLiteral("im-b");
const QString kKeepValue = QStringLiteral("=");
const QString kSkipValue = QStringLiteral("-");

using ebird::Kind;
using ebird::Level;

struct FormatColumn {
    QStringList names; // the name and its aliases
    Level level;
    Kind kind;
    Role role = Role::None;
    QString store = QString(); // the eBird table's column, when its role names none
};

// eBird's personal download, by header name (the current 23 columns and the older 21).
const QList<FormatColumn>& downloadColumns()
{
    static const QList<FormatColumn> formatColumns{
        {{"Submission ID"}, Level::Checklist, Kind::Id, Role::ChecklistId},
        {{"Common Name", "English Name"}, Level::Row, Kind::Common},
        {{"Scientific Name", "Latin Name"}, Level::Row, Kind::Scientific},
        {{"Taxonomic Order"}, Level::Row, Kind::Drop},
        {{"Count", "Number"}, Level::Row, Kind::Count},
        {{"State/Province", "State", "State Province", "State/Province Code"},
         Level::Checklist,
         Kind::State,
         Role::State},
        {{"County"}, Level::Checklist, Kind::Text, Role::County},
        {{"Location ID"}, Level::Checklist, Kind::Text, Role::LocationId},
        {{"Location", "Location Name"}, Level::Checklist, Kind::Text, Role::Location},
        {{"Latitude"}, Level::Checklist, Kind::Text, Role::Latitude},
        {{"Longitude"}, Level::Checklist, Kind::Text, Role::Longitude},
        {{"Date", "Observation Date"}, Level::Checklist, Kind::Date},
        {{"Time", "Start Time"}, Level::Checklist, Kind::Time, Role::Time},
        {{"Protocol"}, Level::Checklist, Kind::Text, Role::Protocol},
        {{"Duration (Min)", "Duration", "Duration (Minutes)"}, Level::Checklist, Kind::Text, Role::Duration},
        {{"All Obs Reported", "All Observations Reported", "All observations reported?"},
         Level::Checklist,
         Kind::Complete,
         Role::Complete},
        {{"Distance Traveled (km)", "Distance Traveled", "Distance (km)"},
         Level::Checklist,
         Kind::Text,
         Role::Distance},
        {{"Area Covered (ha)", "Area Covered", "Area (ha)"}, Level::Checklist, Kind::Text, Role::Area},
        {{"Number of Observers", "Observers"}, Level::Checklist, Kind::Text, Role::Observers},
        {{"Breeding Code"}, Level::Row, Kind::Text, Role::BreedingCode},
        {{"Observation Details", "Species Comments"}, Level::Row, Kind::Text, Role::Comments},
        {{"Checklist Comments", "Submission Comments"}, Level::Checklist, Kind::Text, Role::Comments},
        {{"ML Catalog Numbers"}, Level::Row, Kind::Text, Role::None, ebirdstore::mediaColumn()},
    };
    return formatColumns;
}

// eBird's Record Format, by position.
const QList<FormatColumn>& recordColumns()
{
    static const QList<FormatColumn> formatColumns = [] {
        QList<FormatColumn> columns;
        for (const ebird::RecordColumn& column : ebird::recordColumns())
            columns.append({{column.name}, column.level, column.kind, column.role});
        return columns;
    }();
    return formatColumns;
}

// A column of the file as this import uses it.
struct Column {
    int index = -1;
    QString label;
    Level level = Level::Row;
    Kind kind = Kind::Text;
    int siteSlot = -1; // the slot it is written into
    int birdSlot = -1;
    bool toNote = false; // no slot: "label: value" is appended to the note of its level
    QString usual;       // ... unless the value is this, the data file's default for the column's role
    bool head = false;   // comments: the value opens the note of its level
    QString store;       // the column of the eBird table that keeps the value, if any
};

// The fields of a row up to its last that holds more than spaces.
qsizetype usedFields(const QStringList& row)
{
    qsizetype used = row.size();
    while (used > 0 && row.at(used - 1).trimmed().isEmpty())
        --used;
    return used;
}

// The fault of a row: thrown while reading, caught and turned into the analysis' sentence.
struct InputFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fault(qint64 line, const Column& column, const QString& what)
{
    throw InputFault(QStringLiteral("Line %1, column %2 (\"%3\"): %4 Nothing was imported.")
                         .arg(line)
                         .arg(column.index + 1)
                         .arg(column.label, what)
                         .toStdString());
}

QString hashKey(const QString& key)
{
    return kAliasPrefix
           + QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

struct Outing {
    std::array<std::optional<QString>, kSiteSlots> site;
    QString id;  // the checklist ID, empty when the file has none
    QString key; // the checklist within the file
    ebirdstore::Values stored;
    QString head;       // the comments, before the note's other values
    int keptInFull = 0; // the length of the note's start that the eBird table keeps whole
};

struct BirdRow {
    QString english, latin; // as given
    std::optional<double> count;
    std::array<std::optional<QString>, kBirdSlots> bird;
    ebirdstore::Values stored;
    QString head;
    int keptInFull = 0;
    bool hasName() const { return !english.isEmpty() || !latin.isEmpty(); }
};

void append(std::optional<QString>& field, const QString& text, const QString& separator = QStringLiteral("; "))
{
    if (text.isEmpty())
        return;
    if (!field || field->isEmpty())
        field = text;
    else
        *field += separator + text;
}

// The comments `head` put before the rest of the note; the length of what the eBird table keeps
// whole of it.
int openNote(std::optional<QString>& note, const QString& head, bool storedWhole)
{
    if (head.isEmpty())
        return 0;
    note = note && !note->isEmpty() ? head + QStringLiteral("; ") + *note : head;
    return storedWhole ? int(head.size()) : 0;
}

// Reads the rows of a file as the import sees them. `storing`: the data file has the eBird tables,
// which keep what the download says of a checklist and its birds.
class RowSource {
public:
    RowSource(const ImportFile& file, const ImportOptions& options, bool storing) : m_file(file), m_storing(storing)
    {
        QString error;
        m_device = openImportDevice(file.path, &error, file.entry);
        if (!m_device)
            throw InputFault(error.toStdString());
        m_reader = std::make_unique<csv::Reader>(m_device.get(), file.encoding, file.separator);
        if (file.hasHeader) {
            QStringList header;
            if (!m_reader->readRow(header))
                throw InputFault(headerError().toStdString());
        }
        plan(options);
    }

    bool next(QStringList& row)
    {
        while (m_reader->readRow(row)) {
            const bool blank = std::all_of(row.cbegin(), row.cend(), [](const QString& v) {
                return std::all_of(v.cbegin(), v.cend(), [](QChar c) { return c.isSpace(); });
            });
            if (!blank) {
                checkFieldCount(row);
                return true;
            }
        }
        if (!m_reader->errorString().isEmpty())
            throw InputFault(QString(m_reader->errorString() + QStringLiteral(" Nothing was imported.")).toStdString());
        return false;
    }
    qint64 line() const { return m_reader->lineNumber(); }

    // A row of another number of fields than the header would put its values under the wrong
    // columns (a separator outside quotes, a quote left open that swallowed the lines after it):
    // refused with its line. Empty fields past the last column lose nothing (spreadsheets write
    // them); eBird's Record Format may leave off the columns after the date.
    void checkFieldCount(const QStringList& row) const
    {
        const bool record = m_file.format == ImportFormat::EbirdRecord;
        const qsizetype columns = m_file.header.size();
        const qsizetype used = row.size() > columns ? std::max(columns, usedFields(row)) : row.size();
        const qsizetype least = record ? kRecordDateColumn + 1 : columns;
        if (used <= columns && used >= least)
            return;
        QString what = QStringLiteral("Line %1: this row has %2, ")
                           .arg(line())
                           .arg(sentences::counted(used, QStringLiteral("field"), QStringLiteral("fields")));
        if (!record)
            what += QStringLiteral("where the header has %1").arg(columns);
        else if (used > columns)
            what += QStringLiteral("where eBird's Record Format has %1").arg(columns);
        else
            what += QStringLiteral("where eBird's Record Format needs at least %1 (up to the date)").arg(least);
        what += QStringLiteral(", so its values would stand under the wrong columns. ");
        const csv::Reader::Position quote = m_reader->quoteOverLines();
        if (quote.line > 0)
            what += QStringLiteral("The quoted field that begins at line %1, column %2 runs over several lines: "
                                   "its closing quote may be missing. ")
                        .arg(quote.line)
                        .arg(quote.column);
        else if (used > columns)
            what += QStringLiteral("A field that holds the separator must stand in double quotes. ");
        throw InputFault(QString(what + QStringLiteral("Nothing was imported.")).toStdString());
    }

    double fraction() const
    {
        if (auto* zip = dynamic_cast<ZipEntryDevice*>(m_device.get()))
            return zip->fractionRead();
        const qint64 size = m_device->size();
        return size > 0 ? double(m_device->pos()) / double(size) : 0.0;
    }

    const QList<Column>& columns() const { return m_columns; }
    const QStringList& notKept() const { return m_notKept; }
    bool hasBirds() const { return m_hasBirds; }
    int countrySlot() const { return m_countrySlot; }

    // The checklist a row belongs to: its ID, or all its checklist columns.
    QString keyOf(const QStringList& row) const
    {
        QStringList keyParts;
        for (const Column& c : m_columns) {
            if (c.level != Level::Checklist)
                continue;
            const QString raw = c.index < row.size() ? row[c.index].trimmed() : QString();
            if (c.kind == Kind::Id) {
                if (!raw.isEmpty())
                    return QStringLiteral("id:") + raw;
            } else {
                keyParts << raw;
            }
        }
        return QStringLiteral("k:") + keyParts.join(QChar(0x1f));
    }

    // `rowOnly`: the checklist was met before, and only the row's own columns are converted.
    // Throws InputFault for a bad date or count.
    void convert(const QStringList& row, Outing& outing, BirdRow& bird, bool rowOnly = false) const
    {
        outing = Outing();
        bird = BirdRow();
        LatinWords latin;
        QStringList keyParts;
        for (const Column& c : m_columns) {
            // Dates are still checked: a bad one is refused wherever it stands.
            if (rowOnly && c.level == Level::Checklist && c.kind != Kind::Date)
                continue;
            const QString raw = c.index < row.size() ? row[c.index].trimmed() : QString();
            if (c.level == Level::Checklist && c.kind != Kind::Id)
                keyParts << raw;
            if (const std::optional<QString> value = fieldValue(c, raw, outing, bird, latin))
                place(c, *value, outing, bird);
        }
        if (!latin.genus.isEmpty() || !latin.species.isEmpty())
            bird.latin = QString(latin.genus + QLatin1Char(' ') + latin.species).trimmed();
        static const QString siteComments = ebirdstore::columnOf(Level::Checklist, Role::Comments);
        static const QString birdComments = ebirdstore::columnOf(Level::Row, Role::Comments);
        outing.keptInFull = openNote(outing.site[kSiteNote], outing.head, outing.stored.contains(siteComments));
        bird.keptInFull = openNote(bird.bird[kBirdNote], bird.head, bird.stored.contains(birdComments));
        outing.key = rowOnly               ? QString()
                     : outing.id.isEmpty() ? QStringLiteral("k:") + keyParts.join(QChar(0x1f))
                                           : QStringLiteral("id:") + outing.id;
    }

private:
    // The Record Format's Genus and Species columns, made into the Latin name at the row's end.
    struct LatinWords {
        QString genus, species;
    };

    // The field value a column's text gives; None for a column read into the names or the count,
    // or dropped.
    std::optional<QString> fieldValue(const Column& c, const QString& raw, Outing& outing, BirdRow& bird,
                                      LatinWords& latin) const
    {
        switch (c.kind) {
        case Kind::Drop:
            return std::nullopt;
        case Kind::Date:
            return storedDate(c, raw);
        case Kind::Count:
            if (!raw.isEmpty()) {
                bird.count = ebird::countFromFile(raw);
                if (!bird.count)
                    fault(line(), c,
                          QStringLiteral("\"%1\" is not a number of birds (a number from 0 to 1,000,000,000, or X).")
                              .arg(raw));
            }
            return std::nullopt;
        case Kind::Id:
            outing.id = raw;
            return raw;
        case Kind::Common:
        case Kind::Scientific:
        case Kind::Genus:
        case Kind::Species:
            *nameField(c.kind, bird, latin) = raw;
            return std::nullopt;
        case Kind::State:
            if (m_countrySlot >= 0 && raw.contains(QLatin1Char('-')))
                append(outing.site[m_countrySlot], raw.section(QLatin1Char('-'), 0, 0));
            return raw;
        default:
            return ebird::fromFile(c.kind, raw);
        }
    }

    // Where a column of the names goes.
    static QString* nameField(Kind kind, BirdRow& bird, LatinWords& latin)
    {
        return kind == Kind::Common       ? &bird.english
               : kind == Kind::Scientific ? &bird.latin
               : kind == Kind::Genus      ? &latin.genus
                                          : &latin.species;
    }

    // A date as the data file keeps it. The rows of one checklist repeat its date: read once.
    QString storedDate(const Column& c, const QString& raw) const
    {
        if (m_hasLastDate && raw == m_lastDateText)
            return m_lastDate;
        const std::optional<QDate> date = engine::dates::parseUserDate(raw);
        if (!date)
            fault(line(), c, QStringLiteral("\"%1\" is not a date.").arg(raw));
        if (!engine::dates::isRecordYear(*date))
            fault(line(), c,
                  QStringLiteral("%1 is outside the years a data file keeps (%2 to %3).")
                      .arg(raw)
                      .arg(engine::dates::kFirstRecordYear)
                      .arg(engine::dates::kLastRecordYear));
        m_lastDateText = raw;
        m_lastDate = engine::dates::storedDate(*date);
        m_hasLastDate = true;
        return m_lastDate;
    }

    // Puts a column's value into its slot, or "Label: value" into the note of its level (unless the
    // value is the data file's default for the column's role).
    static void place(const Column& c, const QString& value, Outing& outing, BirdRow& bird)
    {
        if (!c.store.isEmpty() && !value.isEmpty())
            (c.level == Level::Checklist ? outing.stored : bird.stored).insert(c.store, value);
        if (c.head) {
            QString& head = c.level == Level::Checklist ? outing.head : bird.head;
            if (!value.isEmpty())
                head = head.isEmpty() ? value : head + QStringLiteral("; ") + value;
            return;
        }
        if (c.siteSlot >= 0) {
            if (c.siteSlot == 0 || !value.isEmpty() || !outing.site[c.siteSlot])
                append(outing.site[c.siteSlot], value);
            if (!outing.site[c.siteSlot])
                outing.site[c.siteSlot] = QString();
        } else if (c.birdSlot >= 0) {
            append(bird.bird[c.birdSlot], value);
            if (!bird.bird[c.birdSlot])
                bird.bird[c.birdSlot] = QString();
        } else if (c.toNote && !value.isEmpty() && value.compare(c.usual, Qt::CaseInsensitive) != 0) {
            const QString text = c.label + QStringLiteral(": ") + value;
            if (c.level == Level::Checklist)
                append(outing.site[kSiteNote], text);
            else
                append(bird.bird[kBirdNote], text);
        }
    }

    QString headerError() const
    {
        if (!m_reader->errorString().isEmpty())
            return m_reader->errorString() + QStringLiteral(" Nothing was imported.");
        return QStringLiteral("Line 1: the file is empty. Nothing was imported.");
    }

    void plan(const ImportOptions& options)
    {
        auto site = [&](Role role) { return options.siteSlotOf && role != Role::None ? options.siteSlotOf(role) : -1; };
        auto bird = [&](Role role) { return options.birdSlotOf && role != Role::None ? options.birdSlotOf(role) : -1; };

        if (m_file.format == ImportFormat::Generic) {
            const ColumnMapping& map = options.mapping;
            m_hasBirds = map.bird[0] >= 0 || map.bird[1] >= 0;
            for (int i = 0; i < m_file.header.size(); ++i) {
                Column c;
                c.index = i;
                c.label = m_file.header[i].trimmed();
                if (c.label.isEmpty())
                    c.label = QStringLiteral("Column %1").arg(i + 1);
                for (int n = 0; n < kSiteSlots && c.siteSlot < 0 && c.birdSlot < 0; ++n)
                    if (map.site[n] == i)
                        c.siteSlot = n;
                for (int n = 0; n < kBirdSlots && c.siteSlot < 0 && c.birdSlot < 0; ++n)
                    if (map.bird[n] == i)
                        c.birdSlot = n;
                if (c.siteSlot >= 0) {
                    c.level = Level::Checklist;
                    c.kind = c.siteSlot == 0 ? Kind::Date : Kind::Text;
                } else if (c.birdSlot >= 0) {
                    c.level = Level::Row;
                    c.kind = c.birdSlot == 0            ? Kind::Common
                             : c.birdSlot == 1          ? Kind::Scientific
                             : c.birdSlot == kBirdCount ? Kind::Count
                                                        : Kind::Text;
                } else {
                    // Without bird columns every row is an outing of its own; with them, what no
                    // slot holds stays with its row, in the bird record's note.
                    c.level = m_hasBirds ? Level::Row : Level::Checklist;
                    c.toNote = true;
                }
                m_columns << c;
            }
            return;
        }

        const bool download = m_file.format == ImportFormat::EbirdDownload;
        const QList<FormatColumn>& formatColumns = download ? downloadColumns() : recordColumns();
        csv::HeaderMap header(m_file.header);
        QSet<int> known;
        bool hasCountry = false;
        for (int s = 0; s < formatColumns.size(); ++s) {
            const FormatColumn& column = formatColumns[s];
            Column c;
            c.index = download ? header.column(column.names) : s;
            if (c.index < 0)
                continue;
            known.insert(c.index);
            c.label = column.names.first();
            c.level = column.level;
            c.kind = column.kind;
            if (column.role == Role::Country)
                hasCountry = true;
            switch (column.kind) {
            case Kind::Date:
                c.siteSlot = 0;
                break;
            case Kind::Common:
            case Kind::Scientific:
            case Kind::Genus:
            case Kind::Species:
                break;
            case Kind::Count:
                c.birdSlot = kBirdCount;
                break;
            case Kind::Drop:
                m_notKept
                    << QStringLiteral("%1 (a sort number of one year's taxonomy, not a lasting key)").arg(c.label);
                break;
            default:
                if (column.level == Level::Checklist)
                    c.siteSlot = site(column.role);
                else
                    c.birdSlot = bird(column.role);
                if (c.siteSlot == 0 || c.birdSlot == 0 || c.birdSlot == 1 || c.birdSlot == kBirdCount)
                    c.siteSlot = c.birdSlot = -1; // those slots hold the date, the names and the count
                if (m_storing)
                    c.store = column.store.isEmpty() ? ebirdstore::columnOf(column.level, column.role) : column.store;
                // Comments open the note, in its slot or without one; what the eBird table keeps is
                // not noted again.
                c.head = column.role == Role::Comments
                         && ((c.siteSlot < 0 && c.birdSlot < 0) || c.siteSlot == kSiteNote || c.birdSlot == kBirdNote);
                if (c.head)
                    c.siteSlot = c.birdSlot = -1;
                c.toNote = c.siteSlot < 0 && c.birdSlot < 0 && !c.head && c.store.isEmpty();
                if (c.toNote && options.defaultOf && column.role != Role::None)
                    c.usual = options.defaultOf(column.role);
            }
            m_columns << c;
        }
        m_countrySlot = hasCountry ? -1 : site(Role::Country);
        if (m_countrySlot == 0)
            m_countrySlot = -1;
        m_hasBirds = true;
        // Columns the import does not know stay with their rows, in the bird record's note.
        for (int i = 0; download && i < m_file.header.size(); ++i) {
            if (known.contains(i) || m_file.header[i].trimmed().isEmpty())
                continue;
            Column c;
            c.index = i;
            c.label = m_file.header[i].trimmed();
            c.level = Level::Row;
            c.toNote = true;
            m_columns << c;
        }
    }

    const ImportFile& m_file;
    const bool m_storing;
    std::unique_ptr<QIODevice> m_device;
    std::unique_ptr<csv::Reader> m_reader;
    QList<Column> m_columns;
    QStringList m_notKept;
    bool m_hasBirds = false;
    int m_countrySlot = -1;
    mutable QString m_lastDateText; // the last date read, and its stored form
    mutable QString m_lastDate;
    mutable bool m_hasLastDate = false;
};

// What a cut lost, as listed: its start, and how much more there was. A field of a file may hold
// megabytes; a list of its cuts holds only what a reader can take in.
QString excerpt(const QString& lost)
{
    constexpr int kExcerpt = 200;
    const QString start = characters::first(lost, kExcerpt);
    if (start.size() == lost.size())
        return lost;
    const qsizetype more = characters::count(lost) - characters::count(start);
    return start
           + QStringLiteral("... (%1)")
                 .arg(sentences::counted(more, QStringLiteral("more character"), QStringLiteral("more characters")));
}

// Cuts texts longer than their field; each cut is listed with what was lost. The note's first
// `keptInFull` characters are kept whole in the eBird table: cut from the note, they are not lost.
template <std::size_t N>
void cutFields(std::array<std::optional<QString>, N>& fields, int noteSlot, qint64 line, const QStringList& labels,
               QList<Cut>* cuts, int keptInFull = 0)
{
    for (int n = 0; n < int(N); ++n) {
        if (!fields[n])
            continue;
        const int size = n == noteSlot ? kNoteSize : kFieldSize;
        const QString kept = characters::first(*fields[n], size);
        if (kept.size() == fields[n]->size())
            continue;
        QString lost = fields[n]->mid(kept.size());
        if (n == noteSlot && keptInFull > kept.size()) {
            lost = fields[n]->mid(keptInFull);
            if (lost.startsWith(QLatin1String("; ")))
                lost = lost.mid(2);
        }
        if (cuts && !lost.isEmpty())
            cuts->append({line, labels.value(n), kept, excerpt(lost)});
        fields[n] = kept;
    }
}

// The labels of the slots, "f1-3" for a slot without one.
QStringList slotLabels(engine::Recordset& store, const settings::SlotKeys& keys)
{
    QStringList labels = keys.names(settings::storeReader(store));
    for (int n = 0; n < labels.size(); ++n) {
        if (labels[n].isEmpty())
            labels[n] = keys.slotText(n);
    }
    return labels;
}

// What the data file already holds: the checklist IDs, and the outings by date, location and time.
struct HeldRecords {
    QHash<QString, qint64> ids;
    QHash<QString, qint64> outings;
    int locationSlot = -1;
    int timeSlot = -1;

    QString outingKey(const std::array<std::optional<QString>, kSiteSlots>& site) const
    {
        QStringList parts;
        if (locationSlot > 0) {
            parts << site[0].value_or(QString()) << site[locationSlot].value_or(QString())
                  << (timeSlot > 0 ? site[timeSlot].value_or(QString()) : QString());
        } else {
            for (const auto& f : site)
                parts << f.value_or(QString());
        }
        return parts.join(QChar(0x1f)).toLower();
    }

    void load(engine::Database& data, const ImportOptions& options)
    {
        auto slot = [&](Role role) {
            const int n = options.siteSlotOf ? options.siteSlotOf(role) : -1;
            return n > 0 && n < kSiteSlots ? n : -1;
        };
        const int idSlot = slot(Role::ChecklistId);
        locationSlot = slot(Role::Location);
        timeSlot = slot(Role::Time);
        static const QRegularExpression noteId(QStringLiteral("Submission ID: (\\S+?)(;|$)"));
        data.forEachSqliteRow(QStringLiteral("SELECT RECNO, f0, f1, f2, f3, f4, f5, f6, f7, f8 FROM SITLOG"), {},
                              [&](const QList<engine::Value>& values) {
                                  const qint64 recno = values.at(0).toInteger();
                                  std::array<std::optional<QString>, kSiteSlots> site;
                                  for (int n = 0; n < kSiteSlots; ++n) {
                                      if (!values.at(n + 1).isNull())
                                          site[n] = values.at(n + 1).toText();
                                  }
                                  if (idSlot > 0 && site[idSlot] && !site[idSlot]->isEmpty())
                                      ids.insert(*site[idSlot], recno);
                                  if (site[kSiteNote]) {
                                      const QRegularExpressionMatch m = noteId.match(*site[kSiteNote]);
                                      if (m.hasMatch())
                                          ids.insert(m.captured(1), recno);
                                  }
                                  outings.insert(outingKey(site), recno);
                                  return true;
                              });
        // The IDs the eBird table keeps.
        if (ebirdstore::hasTables(data)) {
            data.forEachSqliteRow(QStringLiteral("SELECT CHECKLIST_ID, SITE FROM EBIRD_SITE WHERE CHECKLIST_ID <> ''"),
                                  {}, [this](const QList<engine::Value>& values) {
                                      ids.insert(values.at(0).toText(), values.at(1).toInteger());
                                      return true;
                                  });
        }
    }
};

QString nameOfKey(const BirdRow& bird)
{
    return nameKey(bird.english, bird.latin);
}

// The names of the file, each matched once.
class NameBook {
public:
    NameBook(engine::Database& data, const SpeciesMatcher& matcher, const ImportOptions& options)
        : m_matcher(matcher)
        , m_options(options)
    {
        // The remembered choices, read at once rather than sought name by name.
        data.forEachSqliteRow(
            QStringLiteral("SELECT VAR, VAL FROM VARS WHERE VAR >= ? AND VAR < ? ORDER BY VAR, RECNO"),
            {engine::Value(kAliasPrefix), engine::Value(QStringLiteral("im-b"))},
            [this](const QList<engine::Value>& values) {
                const QString key = values.at(0).toText().toLower();
                if (!m_remembered.contains(key)) // the first of a repeated key, as a seek finds it
                    m_remembered.insert(key, values.at(1).toText());
                return true;
            });
    }

    struct Entry {
        NameMatch match;
        NameChoice choice; // for names not matched: the user's choice, or the remembered one
    };

    const Entry& lookup(const BirdRow& bird)
    {
        // Rows repeat a name just as the file spells it: found by its texts, without making its key.
        const auto spelt = m_bySpelling.constFind(std::pair(bird.english, bird.latin));
        if (spelt != m_bySpelling.cend())
            return *spelt.value();
        const QString key = nameOfKey(bird);
        Entry*& entry = m_byKey[key];
        if (!entry) {
            Entry made;
            const QString remembered = m_remembered.value(hashKey(key));
            const bool rememberedSpecies = !remembered.isEmpty() && remembered != kKeepValue
                                           && remembered != kSkipValue;
            made.match = m_matcher.match(bird.english, bird.latin, rememberedSpecies ? remembered : QString());
            if (remembered == kKeepValue)
                made.choice.kind = NameChoice::Kind::Keep;
            else if (remembered == kSkipValue)
                made.choice.kind = NameChoice::Kind::Skip;
            const auto chosen = m_options.names.constFind(key);
            if (chosen != m_options.names.cend() && chosen->kind != NameChoice::Kind::Undecided)
                made.choice = chosen.value();
            m_entries.push_back(made);
            entry = &m_entries.back();
        }
        m_bySpelling.insert(std::pair(bird.english, bird.latin), entry);
        return *entry;
    }

private:
    const SpeciesMatcher& m_matcher;
    const ImportOptions& m_options;
    QHash<QString, QString> m_remembered;                    // setting key -> value
    std::deque<Entry> m_entries;                             // stay where they are as more come
    QHash<QString, Entry*> m_byKey;                          // by nameKey
    QHash<std::pair<QString, QString>, Entry*> m_bySpelling; // by the texts of the file
};

void reportProgress(const engine::Progress& progress, double fraction)
{
    if (progress)
        progress(qBound(0.0, fraction, 1.0));
}

// Tells the progress how far the reading of the file has got at its first row, then every 2,000
// rows or tenth of a second, whichever comes first: rows of long fields would otherwise leave the
// window unanswered (and its Cancel unread) for seconds.
class ProgressTicker {
public:
    ProgressTicker(const engine::Progress& progress, const RowSource& source) : m_progress(progress), m_source(source)
    {
    }
    void row()
    {
        if (!m_progress)
            return;
        if (m_rows++ % kProgressRows == 0 || m_clock.hasExpired(kProgressMs)) {
            m_clock.restart();
            reportProgress(m_progress, std::min(0.99, m_source.fraction()));
        }
    }

private:
    const engine::Progress& m_progress;
    const RowSource& m_source;
    QElapsedTimer m_clock;
    qint64 m_rows = 0;
};

QString birdKey(const QString& english, const QString& latin)
{
    return (english + QChar(0x1f) + latin).toLower();
}

} // namespace

bool ColumnMapping::isEmpty() const
{
    for (int c : site)
        if (c >= 0)
            return false;
    for (int c : bird)
        if (c >= 0)
            return false;
    return true;
}

QString nameKey(const QString& english, const QString& latin)
{
    return english.trimmed().toLower() + QChar(0x1f) + latin.trimmed().toLower();
}

// The date column of a Record Format row: a date, or written as one though no such day exists
// (02/30/2023), which the import then reports at its line instead of taking the row for a header.
bool looksLikeRecordDate(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^\\s*[0-9]{1,2}/[0-9]{1,2}/[0-9]{2,4}\\s*$"));
    return engine::dates::parseUserDate(text).has_value() || shape.match(text).hasMatch();
}

std::unique_ptr<QIODevice> openImportDevice(const QString& path, QString* error, const QString& entry)
{
    std::unique_ptr<QIODevice> device;
    if (looksLikeZip(path))
        device = std::make_unique<ZipEntryDevice>(path, entry.isEmpty() ? QStringLiteral("MyEBirdData.csv") : entry);
    else
        device = std::make_unique<QFile>(path);
    if (!device->open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("\"%1\" cannot be read: %2")
                         .arg(QFileInfo(path).fileName(), sentences::deviceFailure(*device));
        return nullptr;
    }
    return device;
}

ImportFile detectImportFile(const QString& path, csv::Encoding encoding, char separator, const QString& entry)
{
    ImportFile file;
    file.path = path;
    file.encoding = encoding;
    QString error;
    auto device = openImportDevice(path, &error, entry);
    if (!device) {
        file.error = error;
        return file;
    }
    if (const auto* zip = dynamic_cast<const ZipEntryDevice*>(device.get()))
        file.entry = zip->entryName();
    // eBird's .zip holds its download, which is separated by commas.
    if (separator != 0)
        file.separator = separator;
    else if (!looksLikeZip(path))
        file.separator = csv::detectSeparator(device->peek(64 * 1024));
    csv::Reader reader(device.get(), encoding, file.separator);
    QStringList first;
    if (!reader.readRow(first)) {
        file.error = reader.errorString().isEmpty()
                         ? QStringLiteral("Line 1: the file is empty; there is nothing to import.")
                         : reader.errorString();
        return file;
    }
    file.encoding = reader.encoding();
    csv::HeaderMap header(first);
    if (header.column({QStringLiteral("Submission ID")}) >= 0) {
        file.format = ImportFormat::EbirdDownload;
        file.header = first;
    } else if (header.column({QStringLiteral("Common Name")}) >= 0
               && header.column({QStringLiteral("Scientific Name")}) >= 0
               && header.column({QStringLiteral("Date")}) >= 0) {
        // A download without its checklist IDs: checklists are told apart by their columns.
        file.format = ImportFormat::EbirdDownload;
        file.header = first;
    } else if (usedFields(first) <= ebird::recordColumns().size() && first.size() > kRecordDateColumn
               && looksLikeRecordDate(first.value(kRecordDateColumn))) {
        file.format = ImportFormat::EbirdRecord;
        file.hasHeader = false;
    } else if (first.size() == ebird::recordColumns().size() && header.column({QStringLiteral("Genus")}) == 1
               && header.column({QStringLiteral("Species")}) == 2) {
        file.format = ImportFormat::EbirdRecord; // the template's header row
    } else {
        file.format = ImportFormat::Generic;
        file.header = first;
    }
    if (file.format == ImportFormat::EbirdRecord) {
        for (const FormatColumn& column : recordColumns())
            file.header << column.names.first();
    }
    if (file.format == ImportFormat::EbirdDownload) {
        for (const QStringList& needed :
             {QStringList{"Date", "Observation Date"}, QStringList{"Location", "Location Name"}}) {
            if (header.column(needed) < 0) {
                file.error = QStringLiteral("Line 1: the header has no column \"%1\", which an eBird download needs; "
                                            "nothing was imported.")
                                 .arg(needed.first());
                return file;
            }
        }
        if (header.column({"Common Name", "English Name"}) < 0
            && header.column({"Scientific Name", "Latin Name"}) < 0) {
            file.error = QStringLiteral(
                "Line 1: the header has no column \"Common Name\" or \"Scientific Name\"; nothing was imported.");
            return file;
        }
    }
    return file;
}

QList<Role> checklistRolesOf(const ImportFile& file)
{
    QList<Role> roles;
    if (file.format == ImportFormat::Generic)
        return roles;
    const bool download = file.format == ImportFormat::EbirdDownload;
    const csv::HeaderMap header(file.header);
    for (const FormatColumn& column : download ? downloadColumns() : recordColumns()) {
        if (column.level == Level::Checklist && column.role != Role::None
            && (!download || header.column(column.names) >= 0) && !roles.contains(column.role))
            roles << column.role;
    }
    return roles;
}

void useRoles(ImportOptions& options, const FieldRoles& roles)
{
    options.siteSlotOf = [roles](Role role) { return roles.siteSlotOf(role); };
    options.birdSlotOf = [roles](Role role) { return roles.birdSlotOf(role); };
    options.defaultOf = [roles](Role role) {
        switch (role) {
        case Role::Country:
            return roles.defaultCountry();
        case Role::State:
            return roles.defaultState();
        case Role::Protocol:
            return roles.defaultProtocol();
        case Role::Observers:
            return roles.defaultObservers();
        case Role::Complete:
            return roles.defaultComplete() ? QStringLiteral("Y") : QStringLiteral("N");
        default:
            return QString();
        }
    };
}

void useSettingsRoles(ImportOptions& options, engine::Recordset& store)
{
    useRoles(options, FieldRoles::load(store));
}

QString rememberedAlias(engine::Recordset& store, const QString& key)
{
    const engine::Value v = settings::GetVariable(store, hashKey(key));
    return v.isNull() ? QString() : v.toText();
}

ColumnMapping rememberedMapping(engine::Recordset& store, const QStringList& header)
{
    ColumnMapping mapping;
    csv::HeaderMap map(header);
    for (int n = 0; n < kSiteSlots; ++n) {
        const engine::Value v = settings::GetVariable(store, kSitePrefix + QString::number(n));
        if (!v.isNull() && !v.toText().isEmpty())
            mapping.site[n] = map.column({v.toText()});
    }
    for (int n = 0; n < kBirdSlots; ++n) {
        const engine::Value v = settings::GetVariable(store, kBirdPrefix + QString::number(n));
        if (!v.isNull() && !v.toText().isEmpty())
            mapping.bird[n] = map.column({v.toText()});
    }
    return mapping;
}

void loadRememberedChoices(engine::Recordset& store, const ImportFile& file, ImportOptions& options,
                           const QList<UnmatchedName>& names)
{
    if (file.format == ImportFormat::Generic && options.mapping.isEmpty())
        options.mapping = rememberedMapping(store, file.header);
    for (const UnmatchedName& name : names) {
        if (options.names.contains(name.key))
            continue;
        const QString remembered = rememberedAlias(store, name.key);
        NameChoice choice;
        if (remembered == kKeepValue)
            choice.kind = NameChoice::Kind::Keep;
        else if (remembered == kSkipValue)
            choice.kind = NameChoice::Kind::Skip;
        if (choice.kind != NameChoice::Kind::Undecided)
            options.names.insert(name.key, choice);
    }
}

ImportAnalysis analyseImport(const ImportFile& file, engine::Database& data, engine::Recordset& store,
                             const SpeciesMatcher& matcher, const ImportOptions& options,
                             const engine::Progress& progress)
{
    ImportAnalysis analysis;
    if (!file.error.isEmpty()) {
        analysis.error = file.error;
        return analysis;
    }
    try {
        RowSource source(file, options, ebirdstore::hasTables(data));
        analysis.notKept = source.notKept();
        HeldRecords held;
        held.load(data, options);
        NameBook names(data, matcher, options);
        const QStringList siteLabels = slotLabels(store, settings::SlotKeys::site());
        QSet<QString> checklists;
        QHash<QString, int> unmatchedAt;
        QStringList row;
        Outing outing;
        BirdRow bird;
        ProgressTicker ticker(progress, source);
        while (source.next(row)) {
            ticker.row();
            ++analysis.rows;
            const qint64 line = source.line();
            const QString key = source.keyOf(row);
            const bool seen = checklists.contains(key);
            source.convert(row, outing, bird, seen);
            outing.key = key;
            if (!seen) {
                checklists.insert(outing.key);
                ++analysis.checklists;
                // Cut as they would be stored, so that a duplicate is found by the stored texts.
                cutFields(outing.site, kSiteNote, line, siteLabels, nullptr);
                if (!outing.id.isEmpty() && held.ids.contains(outing.id)) {
                    ++analysis.heldChecklists;
                } else if (outing.id.isEmpty()) {
                    if (held.outings.contains(held.outingKey(outing.site))) {
                        analysis.possibleDuplicates.append(
                            {outing.key, line, outing.site[0].value_or(QString()),
                             held.locationSlot > 0 ? outing.site[held.locationSlot].value_or(QString()) : QString(),
                             held.timeSlot > 0 ? outing.site[held.timeSlot].value_or(QString()) : QString()});
                    }
                }
            }
            if (source.hasBirds() && bird.hasName()) {
                const NameBook::Entry& entry = names.lookup(bird);
                if (entry.match.matched()) {
                    ++analysis.matchedRows;
                } else {
                    const QString unmatchedKey = nameOfKey(bird);
                    auto at = unmatchedAt.find(unmatchedKey);
                    if (at == unmatchedAt.end()) {
                        UnmatchedName name;
                        name.english = bird.english;
                        name.latin = bird.latin;
                        name.key = unmatchedKey;
                        name.notSpecies = entry.match.kind == MatchKind::NotSpecies;
                        name.suggestion = entry.match.suggestion;
                        analysis.unmatched.append(name);
                        at = unmatchedAt.insert(unmatchedKey, int(analysis.unmatched.size()) - 1);
                    }
                    UnmatchedName& name = analysis.unmatched[at.value()];
                    ++name.rows;
                    if (name.lines.size() < kLinesKept)
                        name.lines << line;
                }
            }
        }
        if (analysis.rows == 0)
            analysis.error = file.hasHeader ? QStringLiteral(
                                 "Line 2: the file has a header but no records; there is nothing to import.")
                                            : QStringLiteral("Line 1: the file is empty; there is nothing to import.");
    } catch (const InputFault& e) {
        analysis.error = QString::fromStdString(e.what());
    }
    reportProgress(progress, 1.0);
    return analysis;
}

namespace {

enum class Run { Write, Preview };

// The writing stage of an import: each row's checklist becomes a site record (or is found held, or
// skipped), and its bird, once its name is matched, a bird record of it. With Run::Preview the same
// steps write nothing, so the report is the one the import will give.
class RecordWriter {
public:
    RecordWriter(engine::Database& data, engine::Recordset& store, const SpeciesMatcher& matcher,
                 const ImportOptions& options, ImportReport& report, Run run)
        : m_data(data)
        , m_write(run == Run::Write)
        , m_options(options)
        , m_report(report)
        , m_names(data, matcher, options)
        , m_siteLabels(slotLabels(store, settings::SlotKeys::site()))
        , m_birdLabels(slotLabels(store, settings::SlotKeys::bird()))
        , m_storing(ebirdstore::hasTables(data))
    {
        m_held.load(data, options);
    }

    void take(const RowSource& source, const QStringList& row)
    {
        const qint64 line = source.line();
        // Map: the site columns of a checklist met before are not read again, its record is written.
        const QString key = source.keyOf(row);
        auto site = m_sites.constFind(key);
        source.convert(row, m_outing, m_bird, site != m_sites.cend());
        m_outing.key = key;
        if (site == m_sites.cend())
            site = m_sites.insert(key, siteRecord(line));
        const qint64 link = site.value();
        if (!source.hasBirds())
            return;
        if (link < 0) {
            ++m_report.rowsSkipped;
            return;
        }
        if (!m_bird.hasName()) {
            m_report.rejected.append({line, QStringLiteral("no species name")});
            return;
        }
        if (!matchName(line))
            return;
        // The cuts of a record count only when the record is written.
        QList<Cut> cuts;
        cutFields(m_bird.bird, kBirdNote, line, m_birdLabels, &cuts, m_bird.keptInFull);
        if (m_adding.contains(key) && alreadyHeld(link)) {
            ++m_report.rowsSkipped;
            return;
        }
        addBird(link);
        m_report.cuts << cuts;
    }

private:
    // The site record of the row's checklist, met for the first time: the one added, the one held
    // whose missing birds are added, or -1 when the checklist's rows are skipped.
    qint64 siteRecord(qint64 line)
    {
        QList<Cut> cuts;
        cutFields(m_outing.site, kSiteNote, line, m_siteLabels, &cuts, m_outing.keptInFull);
        if (!m_outing.id.isEmpty() && m_held.ids.contains(m_outing.id)) {
            ++m_report.checklistsSkipped;
            if (!m_options.addMissingBirds)
                return -1;
            m_adding.insert(m_outing.key);
            return m_held.ids.value(m_outing.id);
        }
        if (m_outing.id.isEmpty() && m_held.outings.contains(m_held.outingKey(m_outing.site))
            && !m_options.importAnyway.contains(m_outing.key)) {
            ++m_report.checklistsSkipped;
            return -1;
        }
        ++m_report.sitesAdded;
        m_report.cuts << cuts;
        if (!m_write)
            return m_previewKey--;
        QList<engine::Value> params;
        for (const auto& f : m_outing.site)
            params << (f ? engine::Value(*f) : engine::Value());
        m_data.executeSqlite(QStringLiteral("INSERT INTO SITLOG (f0, f1, f2, f3, f4, f5, f6, f7, f8) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                             params);
        const qint64 key = m_data.lastInsertKey();
        if (m_storing)
            ebirdstore::writeSite(m_data, key, m_outing.stored);
        return key;
    }

    // Match: the bird's names become those of the species matched or chosen, or stay as given.
    // False when the user chose to skip the name.
    bool matchName(qint64 line)
    {
        const NameBook::Entry& entry = m_names.lookup(m_bird);
        QString english = m_bird.english, latin = m_bird.latin;
        if (entry.match.matched()) {
            english = entry.match.species.english;
            latin = entry.match.species.latin;
        } else if (entry.choice.kind == NameChoice::Kind::Species) {
            english = entry.choice.species.english;
            latin = entry.choice.species.latin;
        } else if (entry.choice.kind == NameChoice::Kind::Skip) {
            m_report.rejected.append({line, QStringLiteral("the name \"%1\" was skipped")
                                                .arg(m_bird.english.isEmpty() ? m_bird.latin : m_bird.english)});
            return false;
        } else {
            ++m_report.keptUnmatched;
        }
        if (!m_bird.english.isEmpty() && m_bird.english.compare(english, Qt::CaseInsensitive) != 0)
            append(m_bird.bird[kBirdNote], QStringLiteral("Name in the file: ") + m_bird.english);
        m_bird.bird[0] = english;
        m_bird.bird[1] = latin;
        return true;
    }

    // A checklist held before: whether the site record `link` has the bird already (or got it from
    // an earlier row of the file).
    bool alreadyHeld(qint64 link)
    {
        auto birdsOf = m_heldBirds.find(link);
        if (birdsOf == m_heldBirds.end()) {
            QSet<QString> keys;
            m_data.forEachSqliteRow(QStringLiteral("SELECT f0, f1 FROM BIRDS WHERE LINK = ?"), {engine::Value(link)},
                                    [&keys](const QList<engine::Value>& values) {
                                        keys.insert(birdKey(values.at(0).toText(), values.at(1).toText()));
                                        return true;
                                    });
            birdsOf = m_heldBirds.insert(link, keys);
        }
        const QString thisBird = birdKey(*m_bird.bird[0], *m_bird.bird[1]);
        if (birdsOf->contains(thisBird))
            return true;
        birdsOf->insert(thisBird);
        return false;
    }

    void addBird(qint64 link)
    {
        ++m_report.birdsAdded;
        if (!m_write)
            return;
        QList<engine::Value> params{engine::Value(link)};
        for (int n = 0; n < kBirdSlots; ++n) {
            if (n == kBirdCount)
                params << (m_bird.count ? engine::Value(*m_bird.count) : engine::Value());
            else
                params << (m_bird.bird[n] ? engine::Value(*m_bird.bird[n]) : engine::Value());
        }
        m_data.executeSqlite(
            QStringLiteral("INSERT INTO BIRDS (LINK, f0, f1, f2, f3, f4, f5) VALUES (?, ?, ?, ?, ?, ?, ?)"), params);
        if (m_storing)
            ebirdstore::writeBird(m_data, m_data.lastInsertKey(), m_bird.stored);
    }

    engine::Database& m_data;
    const bool m_write;
    // The keys a preview gives the site records it would add: above any the data file holds.
    qint64 m_previewKey = std::numeric_limits<qint64>::max();
    const ImportOptions& m_options;
    ImportReport& m_report;
    HeldRecords m_held;
    NameBook m_names;
    const QStringList m_siteLabels;
    const QStringList m_birdLabels;
    const bool m_storing;           // the data file has the eBird tables
    QHash<QString, qint64> m_sites; // the site record of each checklist of the file, by its key
    QSet<QString> m_adding;         // checklists already held whose missing birds are added
    QHash<qint64, QSet<QString>> m_heldBirds;
    Outing m_outing;
    BirdRow m_bird;
};

// The user's choices of names, and the mapping of a generic file, are remembered for the next
// import.
void rememberChoices(engine::Recordset& store, const ImportFile& file, const ImportOptions& options)
{
    for (auto c = options.names.cbegin(); c != options.names.cend(); ++c) {
        switch (c->kind) {
        case NameChoice::Kind::Species:
            settings::PutVariable(store, hashKey(c.key()), characters::first(c->species.latin, kFieldSize));
            break;
        case NameChoice::Kind::Keep:
            settings::PutVariable(store, hashKey(c.key()), kKeepValue);
            break;
        case NameChoice::Kind::Skip:
            settings::PutVariable(store, hashKey(c.key()), kSkipValue);
            break;
        default:
            break;
        }
    }
    if (file.format != ImportFormat::Generic)
        return;
    for (int n = 0; n < kSiteSlots; ++n)
        settings::PutVariable(store, kSitePrefix + QString::number(n),
                              characters::first(file.header.value(options.mapping.site[n]), kFieldSize));
    for (int n = 0; n < kBirdSlots; ++n)
        settings::PutVariable(store, kBirdPrefix + QString::number(n),
                              characters::first(file.header.value(options.mapping.bird[n]), kFieldSize));
}

// The import, or with Run::Preview the same steps without a write: the report is the same.
ImportReport runImport(const ImportFile& file, engine::Database& data, engine::Recordset& store,
                       const SpeciesMatcher& matcher, const ImportOptions& options, const engine::Progress& progress,
                       Run run)
{
    if (!file.error.isEmpty())
        throw std::runtime_error(file.error.toStdString());
    ImportReport report;
    std::optional<engine::BulkCache> cache; // ended after the transaction
    std::optional<engine::Transaction> transaction;
    if (run == Run::Write) {
        cache.emplace(data);
        transaction.emplace(data);
    }
    try {
        // Read, map, match and write, one row at a time.
        RowSource source(file, options, ebirdstore::hasTables(data));
        RecordWriter writer(data, store, matcher, options, report, run);
        QStringList row;
        ProgressTicker ticker(progress, source);
        while (source.next(row)) {
            ticker.row();
            ++report.rowsRead;
            writer.take(source, row);
        }
        if (report.rowsRead == 0)
            throw InputFault("Line 1: the file is empty; there is nothing to import.");
        if (run == Run::Write)
            rememberChoices(store, file, options);
    } catch (const InputFault& e) {
        throw std::runtime_error(e.what());
    }
    if (transaction)
        transaction->commit();
    reportProgress(progress, 1.0);
    return report;
}

} // namespace

ImportReport importRecords(const ImportFile& file, engine::Database& data, engine::Recordset& store,
                           const SpeciesMatcher& matcher, const ImportOptions& options,
                           const engine::Progress& progress)
{
    return runImport(file, data, store, matcher, options, progress, Run::Write);
}

ImportReport previewImport(const ImportFile& file, engine::Database& data, engine::Recordset& store,
                           const SpeciesMatcher& matcher, const ImportOptions& options,
                           const engine::Progress& progress)
{
    return runImport(file, data, store, matcher, options, progress, Run::Preview);
}

QList<QStringList> reportRows(const ImportReport& report)
{
    QList<QStringList> rows;
    rows << QStringList{QStringLiteral("What"), QStringLiteral("Line"), QStringLiteral("Field"),
                        QStringLiteral("Detail")};
    auto count = [&](const QString& what, qint64 n) {
        rows << QStringList{what, QString(), QString(), QString::number(n)};
    };
    count(QStringLiteral("Rows read"), report.rowsRead);
    count(QStringLiteral("Site records added"), report.sitesAdded);
    count(QStringLiteral("Bird records added"), report.birdsAdded);
    count(QStringLiteral("Checklists already held"), report.checklistsSkipped);
    count(QStringLiteral("Rows skipped"), report.rowsSkipped);
    count(QStringLiteral("Names kept as given"), report.keptUnmatched);
    count(QStringLiteral("Texts cut"), report.cuts.size());
    count(QStringLiteral("Rows rejected"), report.rejected.size());
    for (const Cut& cut : report.cuts)
        rows << QStringList{QStringLiteral("Cut"), QString::number(cut.line), cut.column,
                            QStringLiteral("kept \"%1\", left out \"%2\"").arg(cut.kept, cut.lost)};
    for (const ImportReport::Rejected& r : report.rejected)
        rows << QStringList{QStringLiteral("Rejected"), QString::number(r.line), QString(), r.reason};
    return rows;
}

} // namespace exchange
