#include "EbirdExport.h"

#include "core/engine/Database.h"
#include "core/engine/Dates.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <exception>
#include <memory>
#include <vector>

namespace exchange {

namespace ebird {

QString clean(const QString& value)
{
    QString text = value;
    text.replace(QLatin1Char('"'), QLatin1Char('\''));
    for (QChar& c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    }
    return text.trimmed();
}

QPair<QString, QString> genusAndSpecies(const QString& latin)
{
    static const QRegularExpression brackets(QStringLiteral("\\([^)]*\\)|\\[[^\\]]*\\]"));
    QString name = latin;
    name.remove(brackets);
    const QStringList words = name.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2)
        return {};
    return {words.at(0), words.at(1)};
}

QString count(const QString& number)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(number.trimmed(), &ok);
    if (!ok || value <= 0)
        return QStringLiteral("X");
    return QString::number(qint64(std::llround(value)));
}

QString time24(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("^\\s*(\\d{1,2}):?(\\d{2})(?::\\d{2})?\\s*([AaPp]\\.?[Mm]\\.?)?\\s*$"));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return QString();
    int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    const QString half = match.captured(3).toUpper();
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12)
            return QString();
        hour = hour % 12 + (half.startsWith(QLatin1Char('P')) ? 12 : 0);
    }
    if (hour > 23 || minute > 59)
        return QString();
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

namespace {
QString converted(const QString& text, double factor)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || value < 0)
        return QString();
    QString out = QString::number(value * factor, 'f', 3);
    while (out.contains(QLatin1Char('.')) && (out.endsWith(QLatin1Char('0')) || out.endsWith(QLatin1Char('.'))))
        out.chop(1);
    return out;
}
} // namespace

QString kmToMiles(const QString& km)
{
    return converted(km, 1.0 / 1.609344);
}

QString hectaresToAcres(const QString& hectares)
{
    return converted(hectares, 1.0 / 0.40468564224);
}

QString stateCode(const QString& state, QString* country)
{
    static const QRegularExpression prefixed(QStringLiteral("^([A-Za-z]{2})-(\\w+)$"));
    const QString text = state.trimmed();
    const auto match = prefixed.match(text);
    if (!match.hasMatch())
        return text;
    if (country)
        *country = match.captured(1).toUpper();
    return match.captured(2);
}

QString yesNo(const QString& flag)
{
    const QString text = flag.trimmed().toLower();
    static const QStringList yes = {"y", "yes", "1", "-1", "true", "complete", "x"};
    return yes.contains(text) ? QStringLiteral("Y") : QStringLiteral("N");
}

} // namespace ebird

namespace {

constexpr int kSiteFields = 9;

struct Bird {
    QString english;
    QString latin;
    QString number;
    QString slots[6];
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

    bool commit(QStringList* paths, QString* error)
    {
        for (size_t i = 0; i < m_files.size(); ++i) {
            if (!m_files[i]->commit()) {
                *error = m_files[i]->error();
                for (size_t j = i + 1; j < m_files.size(); ++j)
                    m_files[j]->cancel();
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

class Exporter {
public:
    Exporter(engine::Database* reference, const FieldRoles& roles, const EbirdExportOptions& options)
        : m_reference(reference)
        , m_roles(roles)
        , m_options(options)
    {
    }

    QString site(const QList<engine::Value>& values, Role role) const
    {
        const int slot = m_roles.siteSlotOf(role);
        return slot < 0 ? QString() : values.at(1 + slot).toText().trimmed();
    }

    QString birdSlot(const Bird& bird, Role role) const
    {
        const int slot = m_roles.birdSlotOf(role);
        return slot < 0 ? QString() : bird.slots[slot];
    }

    QString latinOf(const Bird& bird)
    {
        if (!bird.latin.trimmed().isEmpty() || !m_reference || bird.english.isEmpty())
            return bird.latin;
        const auto known = m_latin.constFind(bird.english);
        if (known != m_latin.constEnd())
            return known.value();
        QString latin;
        m_reference->ForEachRow(QStringLiteral("SELECT LATIN FROM BIRDS WHERE ENGLISH = ?"),
                                {engine::Value(bird.english)}, [&latin](const QList<engine::Value>& values) {
                                    latin = values.at(0).toText();
                                    return false;
                                });
        m_latin.insert(bird.english, latin);
        return latin;
    }

    // The rows of one checklist, or the reason it is refused; empty rows and reason: left out.
    QString checklist(const QList<engine::Value>& siteValues, const QList<Bird>& birds, QList<QStringList>& rows,
                      bool& leftOut)
    {
        leftOut = false;
        rows.clear();
        if (!m_options.includeSubmitted && !site(siteValues, Role::ChecklistId).isEmpty()) {
            leftOut = true;
            return QString();
        }
        const QString location = ebird::clean(site(siteValues, Role::Location));
        const QString dateText = siteValues.at(1).toText();
        const auto date = engine::dates::parseUserDate(dateText);
        if (!date)
            return QStringLiteral("the date \"%1\" is not a date").arg(dateText);
        if (location.isEmpty())
            return QStringLiteral("no location");
        if (birds.isEmpty())
            return QStringLiteral("no bird records");

        QString country = site(siteValues, Role::Country);
        QString prefixCountry;
        QString state = site(siteValues, Role::State);
        if (state.isEmpty())
            state = m_roles.defaultState();
        state = ebird::stateCode(state, &prefixCountry);
        if (country.isEmpty())
            country = prefixCountry;
        if (country.isEmpty())
            country = m_roles.defaultCountry();

        const QString time = ebird::time24(site(siteValues, Role::Time));
        QString duration = site(siteValues, Role::Duration);
        const QString distance = ebird::kmToMiles(site(siteValues, Role::Distance));
        const QString area = ebird::hectaresToAcres(site(siteValues, Role::Area));
        QString protocol = site(siteValues, Role::Protocol);
        if (protocol.isEmpty())
            protocol = m_roles.defaultProtocol();
        // Stationary and Traveling counts need their effort; without it the outing is Historical.
        const QString lower = protocol.toLower();
        if ((lower.startsWith(QLatin1String("stationary")) && (time.isEmpty() || duration.isEmpty()))
            || (lower.startsWith(QLatin1String("travel"))
                && (time.isEmpty() || duration.isEmpty() || distance.isEmpty())))
            protocol = QStringLiteral("Historical");
        QString observers = site(siteValues, Role::Observers);
        if (observers.isEmpty())
            observers = m_roles.defaultObservers();
        const QString completeText = site(siteValues, Role::Complete);
        const QString complete = completeText.isEmpty()
                                     ? (m_roles.defaultComplete() ? QStringLiteral("Y") : QStringLiteral("N"))
                                     : ebird::yesNo(completeText);
        const QString checklistComments = ebird::clean(site(siteValues, Role::Comments));
        const QString latitude = ebird::clean(site(siteValues, Role::Latitude));
        const QString longitude = ebird::clean(site(siteValues, Role::Longitude));

        for (const Bird& bird : birds) {
            const auto [genus, species] = ebird::genusAndSpecies(latinOf(bird));
            rows << QStringList{ebird::clean(bird.english),
                                ebird::clean(genus),
                                ebird::clean(species),
                                ebird::count(bird.number),
                                ebird::clean(birdSlot(bird, Role::Comments)),
                                location,
                                latitude,
                                longitude,
                                date->toString(QStringLiteral("MM/dd/yyyy")),
                                time,
                                ebird::clean(state),
                                ebird::clean(country),
                                ebird::clean(protocol),
                                ebird::clean(observers),
                                ebird::clean(duration),
                                complete,
                                distance,
                                area,
                                checklistComments};
        }
        return QString();
    }

private:
    engine::Database* m_reference;
    const FieldRoles& m_roles;
    const EbirdExportOptions& m_options;
    QHash<QString, QString> m_latin;
};

} // namespace

SlotsLeftOut recordFormatLeavesOut(const FieldRoles& roles)
{
    // The roles that have a column of their own in the Record Format.
    static const QList<Role> carried{Role::Location, Role::Latitude, Role::Longitude, Role::Time,     Role::State,
                                     Role::Country,  Role::Protocol, Role::Observers, Role::Duration, Role::Complete,
                                     Role::Distance, Role::Area,     Role::Comments};
    SlotsLeftOut out;
    for (int slot = 1; slot < FieldRoles::kSiteSlots; ++slot) {
        if (!carried.contains(roles.siteRole(slot)))
            out.site << slot;
    }
    for (int slot = 0; slot < FieldRoles::kBirdSlots; ++slot) {
        if (FieldRoles::isFreeBirdSlot(slot) && roles.birdRole(slot) != Role::Comments)
            out.bird << slot;
    }
    return out;
}

EbirdExportResult exportToEbird(engine::Database& data, engine::Database* reference, const FieldRoles& roles,
                                const QString& path, const EbirdExportOptions& options, const ExportProgress& progress)
{
    EbirdExportResult result;
    FileSet files(path);
    Exporter exporter(reference, roles, options);
    QString error;
    bool stopped = false;

    qint64 total = 0;
    data.ForEachRow(QStringLiteral("SELECT Count(*) FROM SITLOG"), {}, [&total](const QList<engine::Value>& values) {
        total = values.at(0).toInteger();
        return false;
    });

    qint64 sitesDone = 0;
    qint64 currentSite = -1;
    QList<engine::Value> siteValues;
    QList<Bird> birds;
    QList<QStringList> rows;

    // One checklist at a time: its rows are measured, then written whole into the file that has
    // room for them.
    auto finishSite = [&]() -> bool {
        if (currentSite < 0)
            return true;
        ++sitesDone;
        const QString dateText = siteValues.at(1).toText();
        bool chosen = true;
        if (options.scope == EbirdExportOptions::Scope::Records)
            chosen = options.records.contains(currentSite);
        else if (options.scope == EbirdExportOptions::Scope::DateRange) {
            const auto date = engine::dates::parseUserDate(dateText);
            chosen = !date || (*date >= options.from && *date <= options.to);
        }
        if (chosen) {
            bool leftOut = false;
            const QString why = exporter.checklist(siteValues, birds, rows, leftOut);
            if (leftOut) {
                ++result.submittedLeftOut;
            } else if (!why.isEmpty()) {
                const int slot = roles.siteSlotOf(Role::Location);
                result.refused << RefusedRecord{currentSite, dateText,
                                                slot < 0 ? QString() : siteValues.at(1 + slot).toText(), why};
            } else {
                qint64 bytes = 0;
                for (const QStringList& row : rows)
                    bytes += csv::Writer::rowBytes(row);
                csv::Writer* writer = files.writerFor(bytes, options.maxFileBytes, &error);
                if (!writer)
                    return false;
                for (const QStringList& row : rows)
                    writer->writeRow(row);
                if (!writer->ok()) {
                    error = QStringLiteral("write");
                    return false;
                }
                result.rows += rows.size();
                ++result.checklists;
            }
        }
        if (progress && sitesDone % 100 == 0 && !progress(sitesDone, total)) {
            stopped = true;
            return false;
        }
        return true;
    };

    try {
        data.ForEachRow(
            QStringLiteral("SELECT SITLOG.RECNO, SITLOG.F0, SITLOG.F1, SITLOG.F2, SITLOG.F3, SITLOG.F4, SITLOG.F5, "
                           "SITLOG.F6, SITLOG.F7, SITLOG.F8, BIRDS.RECNO, BIRDS.F0, BIRDS.F1, BIRDS.F2, BIRDS.F3, "
                           "BIRDS.F4, BIRDS.F5 FROM SITLOG LEFT JOIN BIRDS ON BIRDS.LINK = SITLOG.RECNO "
                           "ORDER BY SITLOG.RECNO, BIRDS.RECNO"),
            {}, [&](const QList<engine::Value>& values) {
                const qint64 recno = values.at(0).toInteger();
                if (recno != currentSite) {
                    if (!finishSite())
                        return false;
                    currentSite = recno;
                    siteValues = values.mid(0, 1 + kSiteFields);
                    birds.clear();
                }
                if (!values.at(10).isNull()) {
                    Bird bird;
                    for (int i = 0; i < 6; ++i)
                        bird.slots[i] = values.at(11 + i).toText().trimmed();
                    bird.english = bird.slots[0];
                    bird.latin = bird.slots[1];
                    bird.number = bird.slots[4];
                    birds << bird;
                }
                return true;
            });
        if (error.isEmpty() && !stopped)
            finishSite();
    } catch (const std::exception& failure) {
        files.cancel();
        result.state = ExportOutcome::State::Failed;
        result.error = QString::fromUtf8(failure.what());
        return result;
    }
    if (stopped) {
        files.cancel();
        result.state = ExportOutcome::State::Cancelled;
        return result;
    }
    if (error.isEmpty() && result.checklists > 0)
        files.commit(&result.files, &error);
    if (error == QLatin1String("write")) {
        files.commit(&result.files, &error); // gives the file's own sentence, and removes the files
        result.files.clear();
    }
    if (!error.isEmpty()) {
        files.cancel();
        result.state = ExportOutcome::State::Failed;
        result.error = error;
        result.files.clear();
    }
    return result;
}

} // namespace exchange
