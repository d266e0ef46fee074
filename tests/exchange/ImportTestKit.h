#pragma once

// A data file with its settings store open through the engine, a small reference list and files to
// import, for the tests of importing records. Header only.

#include "core/data/Settings.h"
#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/engine/Recordset.h"
#include "core/exchange/RecordImport.h"
#include "support/TempDataFile.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <memory>

namespace itest {

// The reference species the tests match against.
inline QList<species::Species> referenceSpecies()
{
    return {
        {"Rock Pigeon", "Columba livia"},
        {"Australian Magpie", "Gymnorhina tibicen"},
        {"Golden Whistler", "Pachycephala pectoralis"},
        {"Western Yellow Wagtail", "Motacilla flava"},
        {"Black-bellied Whistling Duck", "Dendrocygna autumnalis"},
        {"Gray Fantail", "Rhipidura fuliginosa"},
        {"Eastern Cattle Egret", "Bubulcus coromandus"},
        {"Mallard", "Anas platyrhynchos"},
        {"Northern Cardinal", "Cardinalis cardinalis"},
        {"Carolina Wren", "Thryothorus ludovicianus"},
    };
}

// Roles in the slots the tests use: location 1, state 2, time 3, checklist ID 4, country 5,
// protocol 6, complete 7, checklist comments in the note; breeding code in bird slot 2, species
// comments in the bird note.
inline int testSiteSlot(exchange::Role role)
{
    using exchange::Role;
    switch (role) {
    case Role::Location:
        return 1;
    case Role::State:
        return 2;
    case Role::Time:
        return 3;
    case Role::ChecklistId:
        return 4;
    case Role::Country:
        return 5;
    case Role::Protocol:
        return 6;
    case Role::Complete:
        return 7;
    case Role::Comments:
        return 8;
    default:
        return -1;
    }
}
inline int testBirdSlot(exchange::Role role)
{
    using exchange::Role;
    switch (role) {
    case Role::BreedingCode:
        return 2;
    case Role::Comments:
        return 5;
    default:
        return -1;
    }
}

inline exchange::ImportOptions testOptions()
{
    exchange::ImportOptions options;
    options.siteSlotOf = testSiteSlot;
    options.birdSlotOf = testBirdSlot;
    return options;
}

inline const QString kDownloadHeader = QStringLiteral(
    "Submission ID,Common Name,Scientific Name,Taxonomic Order,Count,State/Province,County,Location ID,Location,"
    "Latitude,Longitude,Date,Time,Protocol,Duration (Min),All Obs Reported,Distance Traveled (km),"
    "Area Covered (ha),Number of Observers,Breeding Code,Observation Details,Checklist Comments,ML Catalog Numbers");

// Rows of a query as texts, a Null as an empty text.
inline QList<QStringList> texts(const QList<QVariantList>& rows)
{
    QList<QStringList> result;
    for (const QVariantList& row : rows) {
        QStringList texts;
        for (const QVariant& value : row)
            texts << value.toString();
        result << texts;
    }
    return result;
}

// A data file, open through the engine with its default settings, and a folder for files to import.
class Fixture {
public:
    Fixture() : file(QStringLiteral("log.mdb")), matcher(referenceSpecies()) { open(); }
    ~Fixture() { close(); }

    void open()
    {
        db = engine::OpenDatabase(file.path());
        store = db->OpenRecordset(QStringLiteral("VARS"));
        store->SetIndex(QStringLiteral("IVAR"));
        if (store->RecordCount() < 1)
            settings::writeDefaultSettings(*db, *store, settings::ScreenMetrics{});
    }
    void close()
    {
        store.reset();
        if (db)
            db->Close();
        db.reset();
    }

    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = file.filePath(name);
        QFile out(path);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes);
        return path;
    }
    QString writeLines(const QString& name, const QStringList& lines) const
    {
        return write(name, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    }

    // Analyses and imports `path`; the analysis, and the preview the summary shows before the
    // import, are returned through `analysis` and `preview` when asked.
    exchange::ImportReport import(const QString& path, exchange::ImportOptions options = testOptions(),
                                  exchange::ImportAnalysis* analysis = nullptr, const engine::Progress& progress = {},
                                  exchange::ImportReport* preview = nullptr)
    {
        const exchange::ImportFile f = exchange::detectImportFile(path);
        exchange::ImportAnalysis a = exchange::analyseImport(f, *db, *store, matcher, options);
        if (analysis)
            *analysis = a;
        if (!a.error.isEmpty())
            throw std::runtime_error(a.error.toStdString());
        if (preview)
            *preview = exchange::previewImport(f, *db, *store, matcher, options);
        return exchange::importRecords(f, *db, *store, matcher, options, progress);
    }

    qint64 count(const char* table) const { return file.count(QString::fromLatin1(table)); }

    testsupport::TempDataFile file;
    std::shared_ptr<engine::Database> db;
    std::unique_ptr<engine::Recordset> store;
    exchange::SpeciesMatcher matcher;
};

} // namespace itest
