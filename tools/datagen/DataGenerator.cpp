/*
 * Fills a new data file with made-up but repeatable site and bird records. generateDataFile takes
 * species names from a reference file or the built-in list and makes the file. fill then writes
 * site records in transactions of a set size, and after each site record a set number of bird
 * records linked to it by RECNO. Every value comes from one Random seeded from the options and
 * drawn in a fixed order, so the same options and species give the same records. If filling fails,
 * the new file and its SQLite side files are removed before the error goes on.
 */
#include "DataGenerator.h"

#include "core/data/Schema.h"
#include "core/engine/Database.h"
#include "core/engine/Dates.h"
#include "core/engine/Engine.h"
#include "core/engine/Recordset.h"

#include <QDate>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTime>

#include <array>
#include <random>
#include <stdexcept>
#include <utility>

namespace datagen {

namespace {

struct Species {
    QString english;
    QString latin;
};

// Used when no reference file is given.
const std::array<std::pair<const char*, const char*>, 24> kBuiltInSpecies{{
    {"Blackbird", "Turdus merula"},
    {"Blue Tit", "Cyanistes caeruleus"},
    {"Chaffinch", "Fringilla coelebs"},
    {"Chiffchaff", "Phylloscopus collybita"},
    {"Common Buzzard", "Buteo buteo"},
    {"Common Kingfisher", "Alcedo atthis"},
    {"Common Redshank", "Tringa totanus"},
    {"Common Sandpiper", "Actitis hypoleucos"},
    {"Dunnock", "Prunella modularis"},
    {"Eurasian Curlew", "Numenius arquata"},
    {"Eurasian Wren", "Troglodytes troglodytes"},
    {"Goldfinch", "Carduelis carduelis"},
    {"Great Crested Grebe", "Podiceps cristatus"},
    {"Great Tit", "Parus major"},
    {"Grey Heron", "Ardea cinerea"},
    {"Little Egret", "Egretta garzetta"},
    {"Mallard", "Anas platyrhynchos"},
    {"Mute Swan", "Cygnus olor"},
    {"Northern Lapwing", "Vanellus vanellus"},
    {"Peregrine Falcon", "Falco peregrinus"},
    {"Reed Warbler", "Acrocephalus scirpaceus"},
    {"Robin", "Erithacus rubecula"},
    {"Skylark", "Alauda arvensis"},
    {"Song Thrush", "Turdus philomelos"},
}};

const QStringList kLocalities{
    "Marsh Lane",    "Riverside Park", "Old Quarry",  "North Shore",      "Heath Common",  "Willow Pond",
    "Beacon Hill",   "Salt Flats",     "Pine Ridge",  "Mill Reservoir",   "Harbour Wall",  "Oak Wood",
    "Sewage Farm",   "Reed Beds",      "Cliff Top",   "Lighthouse Point", "Meadow Farm",   "Estuary Hide",
    "Canal Towpath", "Fen Drove",      "Gravel Pits", "Castle Moat",      "Church Meadow", "Dune Slack",
};
const QStringList kRegions{
    "Norfolk",  "Suffolk", "Kent",    "Cornwall", "Devon",  "Dorset",        "Yorkshire", "Northumberland",
    "Highland", "Fife",    "Gwynedd", "Antrim",   "Zürich", "Île-de-France", "Skåne",     "Friesland",
};
const QStringList kWeather{
    "Sunny", "Overcast", "Light rain", "Drizzle", "Fog", "Clear, cold", "Windy", "Snow showers", "Hazy", "Sunny spells",
};
const QStringList kObservers{
    "Anna", "Ben", "Carla", "David", "Eilidh", "Frank", "Greta", "Hugo", "Ines", "José", "Kate", "Lars",
};
const QStringList kHabitats{
    "Reedbed",    "Mixed woodland", "Farmland", "Coastal", "Moorland",
    "Lake shore", "Urban park",     "Scrub",    "Estuary", "Grassland",
};
const QStringList kWindDirections{"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
const QStringList kSiteNotes{
    "Early start; high tide at 08:15.",
    "Good passage of thrushes overhead.",
    "Access track flooded, walked the long way round.",
    "Hide closed for repairs.",
    "Very quiet after the rain stopped.",
    "Count made from the sea wall.",
    "Dog walkers flushed the roost twice.",
    "Heard a lot more than we saw.",
};
// Empty entries fill three of the ten places here, and two of ten in kBehaviour, so about 30% and
// 20% of birds leave that field blank.
const QStringList kSexAge{"", "", "", "male", "female", "pair", "adult", "juvenile", "immature", "1st winter"};
const QStringList kBehaviour{"",          "",        "feeding",    "singing",       "calling",
                             "in flight", "perched", "displaying", "nest building", "roosting"};
const QStringList kBirdNotes{
    "Ringed.",      "Colour-ringed, not read.",         "Photographed.",       "Heard only.", "First of the year.",
    "Seen by all.", "Distant views through the scope.", "With a mixed flock.",
};

// Draws from the seed alone: std::mt19937_64 is the same everywhere, and below() is plain
// arithmetic, so a seed gives the same file on any machine.
class Random {
public:
    explicit Random(quint64 seed) : m_engine(seed) {}
    // n must be greater than zero, or the modulo divides by zero. pick therefore needs a list that
    // is not empty.
    quint64 below(quint64 n) { return m_engine() % n; }
    // True when the draw from 0 to 99 is below percent, so chance(30) succeeds on 30 of the 100
    // values.
    bool chance(int percent) { return below(100) < quint64(percent); }
    const QString& pick(const QStringList& list) { return list.at(qsizetype(below(quint64(list.size())))); }

private:
    std::mt19937_64 m_engine;
};

// Rows come in RECNO order, so the indices drawn in fill stand for the same species each time the
// same reference file is used.
QList<Species> readSpecies(const QString& referencePath)
{
    QList<Species> species;
    if (referencePath.isEmpty()) {
        for (const auto& [english, latin] : kBuiltInSpecies)
            species.append({QString::fromUtf8(english), QString::fromUtf8(latin)});
        return species;
    }
    auto db = engine::OpenDatabase(referencePath, engine::FileKind::ReferenceFile);
    db->forEachSqliteRow(QStringLiteral("SELECT ENGLISH, LATIN FROM BIRDS ORDER BY RECNO"), {},
                         [&species](const QList<engine::Value>& values) {
                             species.append({values.at(0).toText(), values.at(1).toText()});
                             return true;
                         });
    db->Close();
    // An empty list would leave Random::below with zero in fill, so an empty reference file is
    // refused here.
    if (species.isEmpty())
        throw std::runtime_error(
            QStringLiteral("The reference file %1 holds no species.").arg(referencePath).toStdString());
    return species;
}

QString observers(Random& random)
{
    QStringList names;
    // Asks for 1 to 3 names. The loop always ends because kObservers holds 12 different names.
    const int count = 1 + int(random.below(3));
    while (names.size() < count) {
        const QString& name = random.pick(kObservers);
        if (!names.contains(name))
            names.append(name);
    }
    return names.join(QStringLiteral(", "));
}

// Writes options.sites site records numbered from 1, each followed by options.birdsPerSite bird
// records. Every draw comes from the one Random, so changing the order of draws changes the file a
// seed gives.
void fill(engine::Database& db, const QList<Species>& species, const Options& options)
{
    // Site records are dated over eight years, in the stored form of the date field: half of them
    // before 2030 ("mm/dd/yy"), half after ("mm/dd/yyyy"), so that both forms are sorted and read.
    const QDate firstDay(2026, 1, 1);
    // From 2026-01-01 to 2033-12-31: daysTo gives 2921, and the +1 makes 2922 days, so offsets 0
    // to 2921 reach the last day.
    const qint64 days = firstDay.daysTo(QDate(2033, 12, 31)) + 1;
    // A birder's own patch: most birds come from a few hundred species, the rest from anywhere.
    Random random(options.seed);
    // Draws may repeat, so the patch can hold fewer distinct species than draws. With the 24
    // built-in species, 24 indices are drawn.
    QList<qsizetype> local;
    for (qsizetype i = 0; i < qMin<qsizetype>(300, species.size()); ++i)
        local.append(qsizetype(random.below(quint64(species.size()))));

    const QString insertSite = QStringLiteral(
        "INSERT INTO SITLOG (RECNO, f0, f1, f2, f3, f4, f5, f6, f7, f8) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QString insertBird = QStringLiteral(
        "INSERT INTO BIRDS (LINK, f0, f1, f2, f3, f4, f5) VALUES (?, ?, ?, ?, ?, ?, ?)");
    // At least 1, so the loop advances even when sitesPerTransaction is zero or negative.
    const qint64 batch = qMax<qint64>(1, options.sitesPerTransaction);
    QList<qsizetype> seenHere;

    // With 250 sites and a batch of 100, the batches are 1–100, 101–200 and 201–250, the last one
    // cut short by qMin.
    for (qint64 first = 1; first <= options.sites; first += batch) {
        const qint64 last = qMin(options.sites, first + batch - 1);
        engine::Transaction transaction(db);
        for (qint64 recno = first; recno <= last; ++recno) {
            const QDate date = firstDay.addDays(qint64(random.below(quint64(days))));
            // Hours run from 5 to 19 and minutes from 0 to 55 in steps of 5.
            const QTime time(5 + int(random.below(15)), 5 * int(random.below(12)));
            QString note;
            if (random.chance(30)) {
                note = random.pick(kSiteNotes);
                if (random.chance(30)) {
                    const QString& more = random.pick(kSiteNotes);
                    // A second note is added only when it differs from the first, so a sentence
                    // never appears twice.
                    if (more != note)
                        note += QLatin1Char(' ') + more;
                }
            }
            // The values of a braced list are drawn left to right, which keeps a seed's file the same.
            // RECNO is given, so the birds below can name their site record without asking the
            // engine; in a new file it is the number the engine would have given.
            db.executeSqlite(
                insertSite,
                {recno, engine::dates::storedDate(date), random.pick(kLocalities), random.pick(kRegions),
                 random.pick(kWeather), observers(random), random.pick(kHabitats),
                 time.toString(QStringLiteral("HH:mm")),
                 QString(random.pick(kWindDirections) + QLatin1Char(' ') + QString::number(random.below(8))), note});

            // Each site's birds are different species while the list allows it.
            seenHere.clear();
            for (int b = 0; b < options.birdsPerSite; ++b) {
                qsizetype index = 0;
                // Up to 20 draws look for a species not yet on this site. If all 20 hit one
                // already seen, the last draw is kept anyway, so a site asking for more birds than
                // there are species still gets its full count.
                for (int attempt = 0; attempt < 20; ++attempt) {
                    // About 80% of birds come from the local patch, the rest from the whole list.
                    index = random.chance(80) ? local.at(qsizetype(random.below(quint64(local.size()))))
                                              : qsizetype(random.below(quint64(species.size())));
                    if (!seenHere.contains(index))
                        break;
                }
                seenHere.append(index);
                // 60% of counts are 1 to 3, the rest 1 to 50.
                const int number = random.chance(60) ? 1 + int(random.below(3)) : 1 + int(random.below(50));
                const QString birdNote = random.chance(10) ? random.pick(kBirdNotes) : QString();
                db.executeSqlite(insertBird, {recno, species.at(index).english, species.at(index).latin,
                                              random.pick(kSexAge), random.pick(kBehaviour), number, birdNote});
            }
        }
        transaction.commit();
        // Reports the number of the last site record written in this batch, e.g. 100, 200, then
        // 250.
        if (options.progress)
            options.progress(last);
    }
}

} // namespace

Result generateDataFile(const QString& path, const Options& options)
{
    if (options.sites < 0 || options.birdsPerSite < 0)
        throw std::invalid_argument("The numbers of site and bird records cannot be negative.");
    // Species are read before the file is made, so a bad reference file leaves nothing on disk.
    const QList<Species> species = readSpecies(options.referencePath);

    schema::createDataFile(path); // fails, touching nothing, if the file exists
    try {
        auto db = engine::OpenDatabase(path);
        fill(*db, species, options);
        db->Close();
    } catch (...) {
        // The empty suffix removes the data file itself. The others remove the rollback journal
        // and the WAL and shared-memory files that SQLite keeps beside it.
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
        throw;
    }
    // Site count, bird count and species count. The bird count is sites times birdsPerSite, e.g.
    // 250 × 4 = 1000.
    return {options.sites, options.sites * options.birdsPerSite, species.size()};
}

} // namespace datagen
