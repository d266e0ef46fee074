// An eBird history in and out: what eBird knows of a checklist and its birds is kept beside the
// records (the eBird tables), goes with them through pack, copy and import of data files, and comes
// back out in the export; free fields of a new log are named for the download's columns.
#include "EbirdHistoryKit.h"
#include "ImportTestKit.h"

#include "core/csv/Csv.h"
#include "core/engine/Dates.h"
#include "core/engine/Import.h"
#include "core/exchange/EbirdExport.h"
#include "core/exchange/EbirdStore.h"
#include "core/exchange/FieldNaming.h"
#include "core/maintenance/DataFileCopy.h"
#include "core/maintenance/Pack.h"

#include <QFile>

#include <gtest/gtest.h>

using exchange::Role;
using itest::Fixture;

namespace {

QList<species::Species> historySpecies()
{
    return {{"Mallard", "Anas platyrhynchos"}, {"Robin", "Erithacus rubecula"}};
}

// The options of a log as the wizard gives them: its roles, with the free fields named when `name`.
exchange::ImportOptions logOptions(Fixture& f, const exchange::ImportFile& file, bool name)
{
    exchange::FieldRoles roles = exchange::FieldRoles::load(*f.store);
    if (name) {
        const QList<exchange::FieldName> names = exchange::fieldsToName(file, *f.db, *f.store);
        for (const exchange::FieldName& n : names)
            settings::PutVariable(*f.store, settings::SlotKeys::site().name(n.slot), n.label);
        roles = exchange::withNamedFields(roles, names);
        roles.save(*f.store);
    }
    exchange::ImportOptions options;
    exchange::useRoles(options, roles);
    return options;
}

exchange::ImportReport importHistory(Fixture& f, const QString& path, bool name)
{
    f.matcher = exchange::SpeciesMatcher(historySpecies());
    return f.import(path, logOptions(f, exchange::detectImportFile(path), name));
}

QList<QStringList> readCsv(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    csv::Reader reader(&file);
    QList<QStringList> rows;
    QStringList row;
    while (reader.readRow(row))
        rows << row;
    return rows;
}

// The rows of a log as a birder compares two: date, location, species, count, protocol, checklist
// and species comments; the protocol by the Record Format's name, the location from its field.
QList<QStringList> comparable(const testsupport::TempDataFile& file)
{
    QList<QStringList> rows;
    for (const QVariantList& r : file.query(
             QStringLiteral("SELECT s.f0, s.f1, b.f0, b.f1, b.f4, e.PROTOCOL, e.COMMENTS, d.DETAILS FROM SITLOG s "
                            "JOIN BIRDS b ON b.LINK = s.RECNO LEFT JOIN EBIRD_SITE e ON e.SITE = s.RECNO "
                            "LEFT JOIN EBIRD_BIRD d ON d.BIRD = b.RECNO ORDER BY b.RECNO"))) {
        QStringList row;
        for (const QVariant& v : r)
            row << v.toString();
        row[5] = exchange::ebird::protocolName(row[5]);
        rows << row;
    }
    return rows;
}

} // namespace

TEST(EbirdHistory, ImportKeepsWhatEbirdKnowsBesideTheRecordsAndTheNotesTakeTheComments)
{
    Fixture f;
    const QString path = f.writeLines(QStringLiteral("MyEBirdData.csv"), ebirdhistory::downloadLines());
    const exchange::ImportReport report = importHistory(f, path, false);
    const QList<ebirdhistory::Checklist> lists = ebirdhistory::checklists();
    ASSERT_EQ(report.sitesAdded, lists.size());
    ASSERT_EQ(report.birdsAdded, ebirdhistory::birdRows());

    // One row per checklist, with its identity and effort as the download gives them.
    const auto sites = f.file.query(QStringLiteral(
        "SELECT CHECKLIST_ID, LOCATION_ID, LATITUDE, LONGITUDE, PROTOCOL, DURATION, DISTANCE, AREA, OBSERVERS, "
        "COMPLETE, COMMENTS FROM EBIRD_SITE ORDER BY SITE"));
    ASSERT_EQ(sites.size(), lists.size());
    for (int i = 0; i < lists.size(); ++i) {
        const ebirdhistory::Checklist& c = lists[i];
        const QStringList expected{c.id,       c.locationId, c.latitude, c.longitude, c.protocol,
                                   c.duration, c.distance,   c.area,     c.observers, c.complete == "1" ? "Y" : "N",
                                   c.comments};
        for (int k = 0; k < expected.size(); ++k)
            EXPECT_EQ(sites[i][k].toString(), expected[k]) << c.id.toStdString() << " column " << k;
    }
    // Each bird's details, breeding code and media.
    EXPECT_EQ(itest::texts(f.file.query(QStringLiteral("SELECT e.DETAILS, e.BREEDING_CODE, e.MEDIA FROM EBIRD_BIRD e "
                                                       "JOIN BIRDS b ON b.RECNO = e.BIRD WHERE b.LINK = 1 ORDER BY "
                                                       "b.RECNO"))),
              (QList<QStringList>{{"pair displaying near the reeds", "C", "ML5001 ML5002"},
                                  {"singing from the hedge", "", ""}}));

    // The notes: the comments first, then only what nothing else holds (no ID, no coordinates, no
    // effort); the bird's note opens with its details.
    const QString note = f.file.scalar(QStringLiteral("SELECT f8 FROM SITLOG WHERE RECNO = 1")).toString();
    EXPECT_TRUE(note.startsWith(QStringLiteral("Cool and clear.; "))) << note.toStdString();
    for (const char* part : {"County: Kent", "Location: Bombay Hook NWR, Shearness Pool", "Time: 07:15"})
        EXPECT_TRUE(note.contains(QLatin1String(part))) << part << " in " << note.toStdString();
    for (const char* part : {"S100000001", "39.2612", "Protocol", "Duration", "Observers"})
        EXPECT_FALSE(note.contains(QLatin1String(part))) << part << " in " << note.toStdString();
    EXPECT_TRUE(f.file.scalar(QStringLiteral("SELECT f5 FROM BIRDS WHERE RECNO = 1"))
                    .toString()
                    .startsWith(QStringLiteral("pair displaying near the reeds")));

    // The long comment fills the note and is kept whole beside it: only what followed it in the
    // note is lost, and that is reported.
    const QString longNote = f.file.scalar(QStringLiteral("SELECT f8 FROM SITLOG WHERE RECNO = 2")).toString();
    EXPECT_EQ(longNote, ebirdhistory::longComment().left(255));
    ASSERT_EQ(report.cuts.size(), 1);
    EXPECT_EQ(report.cuts[0].kept, longNote);
    EXPECT_TRUE(report.cuts[0].lost.startsWith(QStringLiteral("State/Province: US-DE; County: Kent")))
        << report.cuts[0].lost.toStdString();
    EXPECT_FALSE(report.cuts[0].lost.contains(QStringLiteral("Stop "))) << "the comment is not lost";

    // The same download again finds every checklist by the ID the table keeps.
    const exchange::ImportReport again = importHistory(f, path, false);
    EXPECT_EQ(again.sitesAdded + again.birdsAdded, 0);
    EXPECT_EQ(again.checklistsSkipped, lists.size());

    // A record deleted takes its row along; its birds' rows go with them.
    const qint64 birdsOfFirst = lists[0].birds.size();
    const qint64 birdRowsBefore = f.count("EBIRD_BIRD");
    f.db->Execute(QStringLiteral("DELETE FROM SITLOG WHERE RECNO = 1"));
    EXPECT_EQ(f.file.scalar(QStringLiteral("SELECT count(*) FROM EBIRD_SITE WHERE SITE = 1")).toInt(), 0);
    EXPECT_EQ(f.count("EBIRD_BIRD"), birdRowsBefore - birdsOfFirst);
    f.db->Execute(QStringLiteral("DELETE FROM BIRDS WHERE LINK = 2"));
    EXPECT_EQ(f.file
                  .scalar(QStringLiteral("SELECT count(*) FROM EBIRD_BIRD e LEFT JOIN BIRDS b ON b.RECNO = e.BIRD "
                                         "WHERE b.RECNO IS NULL"))
                  .toInt(),
              0);
}

TEST(EbirdHistory, FreeFieldsAreNamedForTheColumnsOfTheFile)
{
    const QStringList all{"Location", "County", "State/Province", "Time", "Duration", "Distance", "Observers"};
    const struct {
        const char* what;
        std::function<void(Fixture&)> prepare;
        bool recordFormat;
        QList<int> slots;
        QStringList labels;
    } cases[] = {
        {"a new log", [](Fixture&) {}, false, {1, 2, 3, 4, 5, 6, 7}, all},
        {"a field the birder labelled",
         [](Fixture& f) { settings::PutVariable(*f.store, QStringLiteral("f1-5name"), QStringLiteral("Weather")); },
         false,
         {},
         {}},
        {"a field with values",
         [](Fixture& f) { f.db->Execute(QStringLiteral("INSERT INTO SITLOG (f0, f2) VALUES ('01/01/23', 'x')")); },
         false,
         {1, 3, 4, 5, 6, 7},
         all.mid(0, 6)},
        {"a role held already",
         [](Fixture& f) {
             exchange::FieldRoles roles = exchange::FieldRoles::load(*f.store);
             roles.setSiteRole(7, Role::Location);
             roles.save(*f.store);
         },
         false,
         {1, 2, 3, 4, 5, 6},
         all.mid(1)},
        {"a file without counties",
         [](Fixture&) {},
         true,
         {1, 2, 3, 4, 5, 6},
         QStringList{"Location", "State/Province", "Time", "Duration", "Distance", "Observers"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        c.prepare(f);
        const QString path = c.recordFormat ? f.writeLines(
                                 QStringLiteral("r.csv"),
                                 {QStringLiteral("Mallard,Anas,platyrhynchos,2,,Pond,,,05/03/2021,07:30,NC,US,"
                                                 "Traveling,1,45,Y,1.5,,")})
                                            : f.writeLines(QStringLiteral("d.csv"), ebirdhistory::downloadLines());
        const QList<exchange::FieldName> names = exchange::fieldsToName(exchange::detectImportFile(path), *f.db,
                                                                        *f.store);
        QList<int> slots;
        QStringList labels;
        for (const exchange::FieldName& n : names) {
            slots << n.slot;
            labels << n.label;
        }
        EXPECT_EQ(slots, c.slots);
        EXPECT_EQ(labels, c.labels);
    }
}

// Export to eBird reads the tables: a checklist with an ID stays out unless asked for; then every one
// goes with its protocol, completeness, effort, coordinates and comments, a field the birder changed
// winning over what eBird said. The export, imported into another new log, gives the same rows.
TEST(EbirdHistory, ExportTakesWhatEbirdKnewAndARoundTripKeepsIt)
{
    Fixture f;
    const QString path = f.writeLines(QStringLiteral("MyEBirdData.csv"), ebirdhistory::downloadLines());
    const exchange::ImportReport report = importHistory(f, path, true);
    EXPECT_TRUE(report.cuts.isEmpty()); // the fields take what the notes could not
    const QList<ebirdhistory::Checklist> lists = ebirdhistory::checklists();
    const exchange::FieldRoles roles = exchange::FieldRoles::load(*f.store);
    EXPECT_EQ(roles.siteSlotOf(Role::Location), 1);

    const QString out = f.file.filePath(QStringLiteral("ebird.csv"));
    exchange::EbirdExportOptions options;
    exchange::EbirdExportResult result = exchange::exportToEbird(*f.db, nullptr, roles, out, options);
    EXPECT_EQ(result.checklists, 0);
    EXPECT_EQ(result.submittedLeftOut, lists.size());

    // The birder corrects one duration after the import: the field wins for that checklist.
    f.db->Execute(QStringLiteral("UPDATE SITLOG SET f5 = '95' WHERE RECNO = 1"));
    options.includeSubmitted = true;
    result = exchange::exportToEbird(*f.db, nullptr, roles, out, options);
    ASSERT_EQ(result.state, exchange::ExportOutcome::State::Done) << result.error.toStdString();
    EXPECT_EQ(result.checklists, lists.size());
    EXPECT_TRUE(result.refused.isEmpty());
    const QList<QStringList> rows = readCsv(out);
    ASSERT_EQ(rows.size(), ebirdhistory::birdRows());
    int r = 0;
    for (const ebirdhistory::Checklist& c : lists) {
        for (const ebirdhistory::Sighting& b : c.birds) {
            SCOPED_TRACE(c.id.toStdString() + " " + b.common.toStdString());
            const QStringList& row = rows[r++];
            ASSERT_EQ(row.size(), 19);
            EXPECT_EQ(row[4], b.details);
            EXPECT_EQ(row[5], c.location);
            EXPECT_EQ(row[6], c.latitude);
            EXPECT_EQ(row[7], c.longitude);
            EXPECT_EQ(row[10], c.state.mid(3));
            EXPECT_EQ(row[11], "US");
            EXPECT_EQ(row[12], c.protocol.contains("Traveling") ? "Traveling" : "Stationary");
            EXPECT_EQ(row[13], c.observers);
            EXPECT_EQ(row[14], c.id == "S100000001" ? "95" : c.duration);
            EXPECT_EQ(row[15], c.complete == "1" ? "Y" : "N");
            EXPECT_EQ(row[16], exchange::ebird::kmToMiles(c.distance));
            EXPECT_EQ(row[18], c.comments);
        }
    }

    Fixture again;
    const exchange::ImportReport back = importHistory(again, out, true);
    EXPECT_EQ(back.sitesAdded, lists.size());
    // The Record Format's country has no field there: after the long comment, it is what is lost.
    for (const exchange::Cut& cut : back.cuts)
        EXPECT_EQ(cut.lost, QStringLiteral("Country Code: US"));
    EXPECT_EQ(comparable(again.file), comparable(f.file));
}

// The tables come with the upgrade of an older file, and go with the records through pack, copy and
// the import of one data file into another (under the records' new keys).
TEST(EbirdHistory, TablesComeWithTheUpgradeAndGoWithPackCopyAndImport)
{
    {
        testsupport::TempDataFile old(QStringLiteral("old.mdb"));
        old.exec(QStringLiteral("DROP TABLE EBIRD_BIRD; DROP TABLE EBIRD_SITE; PRAGMA user_version = 3"));
        engine::OpenDatabase(old.path())->Close();
        EXPECT_EQ(old.scalar(QStringLiteral("PRAGMA user_version")).toInt(), engine::kSchemaVersion);
        EXPECT_EQ(old.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN ('EBIRD_SITE', "
                                            "'EBIRD_BIRD')"))
                      .toInt(),
                  2);
    }

    Fixture source;
    importHistory(source, source.writeLines(QStringLiteral("d.csv"), ebirdhistory::downloadLines()), false);
    const QString rows = QStringLiteral(
        "SELECT s.f0, b.f0, e.CHECKLIST_ID, e.COMMENTS, d.DETAILS, d.MEDIA FROM SITLOG s JOIN BIRDS b ON b.LINK = "
        "s.RECNO LEFT JOIN EBIRD_SITE e ON e.SITE = s.RECNO LEFT JOIN EBIRD_BIRD d ON d.BIRD = b.RECNO "
        "ORDER BY s.f0, b.f0, d.DETAILS");
    const auto before = source.file.query(rows);
    source.close();

    // Pack.
    maintenance::packDataFile(source.file.path());
    EXPECT_EQ(source.file.query(rows), before);

    // Import into a log that has records of its own: the rows follow their records' new keys.
    Fixture target;
    target.db->Execute(QStringLiteral("INSERT INTO SITLOG (f0) VALUES ('01/01/20')"));
    target.db->Execute(QStringLiteral("INSERT INTO BIRDS (LINK, f0) VALUES (1, 'Mallard')"));
    {
        auto from = engine::OpenDatabase(source.file.path());
        engine::importRecords(*target.db, *from);
        from->Close();
    }
    auto imported = target.file.query(rows);
    imported.removeIf([](const QVariantList& r) { return r[0].toString() == QLatin1String("01/01/20"); });
    EXPECT_EQ(imported, before);

    // Copy: the tables, without rows.
    const QString copy = target.file.filePath(QStringLiteral("copy.mdb"));
    maintenance::copyDataFile(source.file.path(), copy, {});
    EXPECT_EQ(target.file.queryFile(copy, QStringLiteral("SELECT (SELECT count(*) FROM EBIRD_SITE) + "
                                                         "(SELECT count(*) FROM EBIRD_BIRD)")),
              (QList<QVariantList>{{0}}));
}
