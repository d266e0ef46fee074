#include "EbirdExport.h"

#include "EbirdStore.h"

#include "core/engine/Database.h"
#include "core/engine/Dates.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace exchange {

namespace {

using ebird::Kind;
using ebird::Level;

constexpr int kSiteFields = 9;
constexpr int kBirdFields = 6;

struct Bird {
    QString slots[kBirdFields];
    ebirdstore::Values stored; // what the eBird table keeps of it
    const QString& english() const { return slots[0]; }
    const QString& latin() const { return slots[1]; }
    const QString& number() const { return slots[4]; }
};

// A site record with its bird records, as the export reads them.
struct Site {
    qint64 recno = -1;
    QList<engine::Value> values; // RECNO, then slots 0..8
    QList<Bird> birds;
    ebirdstore::Values stored; // what the eBird table keeps of it

    QString slot(int n) const { return n < 0 ? QString() : values.at(1 + n).toText().trimmed(); }
    QString dateText() const { return values.at(1).toText(); }
};

// The files of one export: each written beside the destination and put in place at the end.
class FileSet {
public:
    explicit FileSet(const QString& path) : m_path(path) {}

    QString pathOf(int n) const
    {
        if (n == 1)
            return m_path;
        const QFileInfo info(m_path);
        const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
        return info.dir().filePath(info.completeBaseName() + QStringLiteral("-%1").arg(n) + suffix);
    }

    // The file to write `bytes` more into: a new one when the current one would pass `limit`.
    csv::Writer* writerFor(qint64 bytes, qint64 limit, QString* error)
    {
        if (m_files.empty() || (m_written > 0 && m_written + bytes > limit)) {
            auto file = std::make_unique<SafeCsvFile>(pathOf(int(m_files.size()) + 1), false);
            if (!file->open()) {
                *error = file->error();
                return nullptr;
            }
            m_files.push_back(std::move(file));
            m_written = 0;
        }
        m_written += bytes;
        return &m_files.back()->writer();
    }

    // All or nothing: every file is written out and checked before any takes its name, so that a
    // failure leaves none of the set and the files of the same names as they were.
    bool commit(QStringList* paths, QString* error)
    {
        for (size_t i = 0; i < m_files.size(); ++i) {
            if (!m_files[i]->finish()) {
                *error = m_files[i]->error();
                cancel();
                return false;
            }
        }
        for (size_t i = 0; i < m_files.size(); ++i) {
            if (!m_files[i]->commit()) {
                *error = m_files[i]->error();
                cancel();
                return false;
            }
            *paths << pathOf(int(i) + 1);
        }
        return true;
    }

    void cancel()
    {
        for (auto& file : m_files)
            file->cancel();
    }

private:
    QString m_path;
    std::vector<std::unique_ptr<SafeCsvFile>> m_files;
    qint64 m_written = 0;
};

// What a site record and its birds become: the checklist's values, each bird's row.
class Exporter {
public:
    Exporter(engine::Database* reference, const FieldRoles& roles, const EbirdExportOptions& options)
        : m_reference(reference)
        , m_roles(roles)
        , m_options(options)
    {
    }

    // Uploaded before (it holds an eBird checklist ID) and not asked for.
    bool leftOut(const Site& site) const
    {
        return !m_options.includeSubmitted && !checklistValue(site, Role::ChecklistId).isEmpty();
    }

    // Why the site record cannot be a checklist; empty when it can.
    QString refusal(const Site& site) const
    {
        if (!engine::dates::parseUserDate(site.dateText()))
            return QStringLiteral("the date \"%1\" is not a date").arg(site.dateText());
        if (ebird::clean(site.slot(m_roles.siteSlotOf(Role::Location))).isEmpty())
            return QStringLiteral("no location");
        if (site.birds.isEmpty())
            return QStringLiteral("no bird records");
        return QString();
    }

    // One row a bird, the columns in the Record Format's order.
    QList<QStringList> rows(const Site& site)
    {
        const QDate date = *engine::dates::parseUserDate(site.dateText());
        const QHash<Role, QString> checklist = checklistValues(site);
        QList<QStringList> rows;
        for (const Bird& bird : site.birds) {
            const auto [genus, species] = ebird::genusAndSpecies(latinOf(bird));
            QStringList row;
            for (const ebird::RecordColumn& column : ebird::recordColumns()) {
                if (column.kind == Kind::Common || column.kind == Kind::Genus || column.kind == Kind::Species)
                    row << ebird::clean(column.kind == Kind::Common  ? bird.english()
                                        : column.kind == Kind::Genus ? genus
                                                                     : species);
                else if (column.kind == Kind::Count)
                    row << ebird::count(bird.number());
                else if (column.kind == Kind::Date)
                    row << ebird::recordDate(date);
                else
                    row << ebird::toFile(column.kind, column.level == Level::Row ? birdSlot(bird, column.role)
                                                                                 : checklist.value(column.role));
            }
            rows << row;
        }
        return rows;
    }

private:
    // A value of the checklist: its field's when the birder changed it, else what the eBird table
    // keeps (ebirdstore::preferred).
    QString checklistValue(const Site& record, Role role) const
    {
        const QString field = record.slot(m_roles.siteSlotOf(role));
        const QString column = ebirdstore::columnOf(Level::Checklist, role);
        return column.isEmpty() ? field : ebirdstore::preferred(field, record.stored.value(column));
    }

    QString birdSlot(const Bird& bird, Role role) const
    {
        const int slot = m_roles.birdSlotOf(role);
        const QString field = slot < 0 ? QString() : bird.slots[slot];
        const QString column = ebirdstore::columnOf(Level::Row, role);
        return column.isEmpty() ? field : ebirdstore::preferred(field, bird.stored.value(column));
    }

    // The checklist's values by role, before their column's converter: what the slots hold, else
    // the defaults of Exchange Fields.
    QHash<Role, QString> checklistValues(const Site& record) const
    {
        QHash<Role, QString> values;
        for (const ebird::RecordColumn& column : ebird::recordColumns()) {
            if (column.level == Level::Checklist && column.role != Role::None)
                values.insert(column.role, checklistValue(record, column.role));
        }
        QString prefixCountry;
        QString state = values.value(Role::State);
        if (state.isEmpty())
            state = m_roles.defaultState();
        values[Role::State] = ebird::stateCode(state, &prefixCountry);
        QString& country = values[Role::Country];
        if (country.isEmpty())
            country = prefixCountry.isEmpty() ? m_roles.defaultCountry() : prefixCountry;
        if (values.value(Role::Observers).isEmpty())
            values[Role::Observers] = m_roles.defaultObservers();
        const QString complete = values.value(Role::Complete);
        values[Role::Complete] = complete.isEmpty()
                                     ? (m_roles.defaultComplete() ? QStringLiteral("Y") : QStringLiteral("N"))
                                     : ebird::yesNo(complete);
        values[Role::Protocol] = protocol(values);
        return values;
    }

    // The checklist's protocol: Stationary and Traveling counts need their effort; without it the
    // outing is Historical.
    QString protocol(const QHash<Role, QString>& values) const
    {
        QString protocol = ebird::protocolName(values.value(Role::Protocol));
        if (protocol.isEmpty())
            protocol = ebird::protocolName(m_roles.defaultProtocol());
        const QString lower = protocol.toLower();
        const bool timed = !ebird::time24(values.value(Role::Time)).isEmpty()
                           && !values.value(Role::Duration).isEmpty();
        const bool travelled = !ebird::kmToMiles(values.value(Role::Distance)).isEmpty();
        if ((lower.startsWith(QLatin1String("stationary")) && !timed)
            || (lower.startsWith(QLatin1String("travel")) && !(timed && travelled)))
            return QStringLiteral("Historical");
        return protocol;
    }

    QString latinOf(const Bird& bird)
    {
        if (!bird.latin().trimmed().isEmpty() || !m_reference || bird.english().isEmpty())
            return bird.latin();
        const auto known = m_latin.constFind(bird.english());
        if (known != m_latin.constEnd())
            return known.value();
        QString latin;
        m_reference->forEachSqliteRow(QStringLiteral("SELECT LATIN FROM BIRDS WHERE ENGLISH = ?"),
                                      {engine::Value(bird.english())}, [&latin](const QList<engine::Value>& values) {
                                          latin = values.at(0).toText();
                                          return false;
                                      });
        m_latin.insert(bird.english(), latin);
        return latin;
    }

    engine::Database* m_reference;
    const FieldRoles& m_roles;
    const EbirdExportOptions& m_options;
    QHash<QString, QString> m_latin;
};

// Passes each site record with its bird records to `take`, in RECNO order, until it returns false.
void forEachSite(engine::Database& data, const std::function<bool(const Site&)>& take)
{
    const QHash<qint64, ebirdstore::Values> storedSites = ebirdstore::readSites(data);
    const QHash<qint64, ebirdstore::Values> storedBirds = ebirdstore::readBirds(data);
    Site site;
    bool going = true;
    data.forEachSqliteRow(
        QStringLiteral("SELECT SITLOG.RECNO, SITLOG.F0, SITLOG.F1, SITLOG.F2, SITLOG.F3, SITLOG.F4, SITLOG.F5, "
                       "SITLOG.F6, SITLOG.F7, SITLOG.F8, BIRDS.RECNO, BIRDS.F0, BIRDS.F1, BIRDS.F2, BIRDS.F3, "
                       "BIRDS.F4, BIRDS.F5 FROM SITLOG LEFT JOIN BIRDS ON BIRDS.LINK = SITLOG.RECNO "
                       "ORDER BY SITLOG.RECNO, BIRDS.RECNO"),
        {}, [&](const QList<engine::Value>& values) {
            const qint64 recno = values.at(0).toInteger();
            if (recno != site.recno) {
                if (site.recno >= 0 && !(going = take(site)))
                    return false;
                site.recno = recno;
                site.values = values.mid(0, 1 + kSiteFields);
                site.stored = storedSites.value(recno);
                site.birds.clear();
            }
            if (!values.at(1 + kSiteFields).isNull()) {
                Bird bird;
                for (int i = 0; i < kBirdFields; ++i)
                    bird.slots[i] = values.at(2 + kSiteFields + i).toText().trimmed();
                bird.stored = storedBirds.value(values.at(1 + kSiteFields).toInteger());
                site.birds << bird;
            }
            return true;
        });
    if (going && site.recno >= 0)
        take(site);
}

// One export: each site record is chosen or not, refused or written, one checklist at a time into
// the file that has room for it.
class EbirdRun {
public:
    EbirdRun(engine::Database* reference, const FieldRoles& roles, const QString& path,
             const EbirdExportOptions& options, const ExportProgress& progress, qint64 total)
        : m_roles(roles)
        , m_options(options)
        , m_progress(progress)
        , m_total(total)
        , m_files(path)
        , m_exporter(reference, roles, options)
    {
    }

    // False when the export stops: a file failed, or the user cancelled.
    bool take(const Site& site)
    {
        ++m_sitesDone;
        if (chosen(site) && !exportSite(site))
            return false;
        if (m_progress && m_sitesDone % 100 == 0 && !m_progress(m_sitesDone, m_total)) {
            m_stopped = true;
            return false;
        }
        return true;
    }

    EbirdExportResult finish()
    {
        if (m_stopped) {
            m_files.cancel();
            m_result.state = ExportOutcome::State::Cancelled;
            return m_result;
        }
        if (m_error.isEmpty() && m_result.checklists > 0)
            m_files.commit(&m_result.files, &m_error);
        if (m_error == QLatin1String("write")) {
            m_files.commit(&m_result.files, &m_error); // gives the file's own sentence, and removes the files
            m_result.files.clear();
        }
        if (!m_error.isEmpty())
            return failed(m_error);
        return m_result;
    }

    EbirdExportResult failed(const QString& error)
    {
        m_files.cancel();
        m_result.state = ExportOutcome::State::Failed;
        m_result.error = error;
        m_result.files.clear();
        return m_result;
    }

private:
    bool chosen(const Site& site) const
    {
        if (m_options.scope == EbirdExportOptions::Scope::Records)
            return m_options.records.contains(site.recno);
        if (m_options.scope == EbirdExportOptions::Scope::DateRange) {
            const auto date = engine::dates::parseUserDate(site.dateText());
            return !date || (*date >= m_options.from && *date <= m_options.to);
        }
        return true;
    }

    // False when a file failed.
    bool exportSite(const Site& site)
    {
        if (m_exporter.leftOut(site)) {
            ++m_result.submittedLeftOut;
            return true;
        }
        if (const QString why = m_exporter.refusal(site); !why.isEmpty()) {
            const int slot = m_roles.siteSlotOf(Role::Location);
            m_result.refused << RefusedRecord{site.recno, site.dateText(),
                                              slot < 0 ? QString() : site.values.at(1 + slot).toText(), why};
            return true;
        }
        return write(m_exporter.rows(site));
    }

    // The rows of one checklist are measured, then written whole into the file that has room.
    bool write(const QList<QStringList>& rows)
    {
        qint64 bytes = 0;
        for (const QStringList& row : rows)
            bytes += csv::Writer::rowBytes(row);
        csv::Writer* writer = m_files.writerFor(bytes, m_options.maxFileBytes, &m_error);
        if (!writer)
            return false;
        for (const QStringList& row : rows)
            writer->writeRow(row);
        if (!writer->ok()) {
            m_error = QStringLiteral("write");
            return false;
        }
        m_result.rows += rows.size();
        ++m_result.checklists;
        return true;
    }

    const FieldRoles& m_roles;
    const EbirdExportOptions& m_options;
    const ExportProgress& m_progress;
    qint64 m_total;
    FileSet m_files;
    Exporter m_exporter;
    EbirdExportResult m_result;
    qint64 m_sitesDone = 0;
    bool m_stopped = false;
    QString m_error;
};

} // namespace

SlotsLeftOut recordFormatLeavesOut(const FieldRoles& roles)
{
    // The roles that have a column of their own in the Record Format.
    QList<Role> siteCarried, birdCarried;
    for (const ebird::RecordColumn& column : ebird::recordColumns()) {
        if (column.role != Role::None)
            (column.level == Level::Checklist ? siteCarried : birdCarried) << column.role;
    }
    SlotsLeftOut out;
    for (int slot = 1; slot < FieldRoles::kSiteSlots; ++slot) {
        if (!siteCarried.contains(roles.siteRole(slot)))
            out.site << slot;
    }
    for (int slot = 0; slot < FieldRoles::kBirdSlots; ++slot) {
        if (FieldRoles::isFreeBirdSlot(slot) && !birdCarried.contains(roles.birdRole(slot)))
            out.bird << slot;
    }
    return out;
}

EbirdExportResult exportToEbird(engine::Database& data, engine::Database* reference, const FieldRoles& roles,
                                const QString& path, const EbirdExportOptions& options, const ExportProgress& progress)
{
    std::unique_ptr<EbirdRun> run;
    try {
        run = std::make_unique<EbirdRun>(reference, roles, path, options, progress,
                                         data.sqliteValue(QStringLiteral("SELECT Count(*) FROM SITLOG")).toInteger());
        forEachSite(data, [&run](const Site& site) { return run->take(site); });
    } catch (const std::exception& failure) {
        if (!run) {
            EbirdExportResult result;
            result.state = ExportOutcome::State::Failed;
            result.error = QString::fromUtf8(failure.what());
            return result;
        }
        return run->failed(QString::fromUtf8(failure.what()));
    }
    return run->finish();
}

} // namespace exchange
