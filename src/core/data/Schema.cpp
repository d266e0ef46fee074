#include "Schema.h"

#include "core/engine/Database.h"
#include "core/engine/Engine.h"

#include <QStringList>

namespace schema {

namespace {

// A text field: NOCASE so that comparisons, sorting and indexes ignore letter case; the size check
// is a named constraint ("size_<table>_<field>_<n>") that the engine turns into a sentence.
QString textField(const QString& table, const QString& field, int size)
{
    return QStringLiteral("%2 TEXT COLLATE NOCASE CONSTRAINT size_%1_%2_%3 CHECK (length(%2) <= %3)")
        .arg(table, field)
        .arg(size);
}

QString memoField(const QString& field)
{
    return QStringLiteral("%1 TEXT COLLATE NOCASE").arg(field);
}

// RECNO: numbered by the engine and never reused.
const QString kRecno = QStringLiteral("RECNO INTEGER PRIMARY KEY AUTOINCREMENT");

QString createTable(const QString& table, const QStringList& fields)
{
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(table, fields.join(QStringLiteral(", ")));
}

QString createIndex(const QString& table, const QString& index, const QString& field, bool unique = false)
{
    return QStringLiteral("CREATE %1INDEX %2_%3 ON %2 (%4)")
        .arg(unique ? QStringLiteral("UNIQUE ") : QString(), table, index, field);
}

} // namespace

void createDataFileSchema(engine::Database& db)
{
    QStringList statements;

    // SITLOG: one row per site record.
    QStringList sitlog{kRecno};
    for (int n = 0; n <= 7; ++n)
        sitlog << textField("SITLOG", QStringLiteral("f%1").arg(n), 40);
    sitlog << textField("SITLOG", "f8", 255);
    statements << createTable("SITLOG", sitlog);
    statements << createIndex("SITLOG", "IRECNO", "RECNO", true);
    // The date's index is on its sortable key, so that it lists in time order; the others on the text.
    statements << engine::siteDateIndexStatement();
    for (int n = 1; n <= 7; ++n)
        statements << createIndex("SITLOG", QStringLiteral("If%1").arg(n), QStringLiteral("f%1").arg(n));

    // BIRDS: one row per bird record, linked to its site record by relDeleteBirds.
    QStringList birds{kRecno, QStringLiteral("LINK INTEGER")};
    for (int n = 0; n <= 3; ++n)
        birds << textField("BIRDS", QStringLiteral("f%1").arg(n), 40);
    birds << QStringLiteral(
        "f4 REAL CONSTRAINT number_BIRDS_f4 CHECK (f4 IS NULL OR typeof(f4) IN ('real', 'integer'))");
    birds << textField("BIRDS", "f5", 255);
    birds << QStringLiteral("CONSTRAINT relDeleteBirds FOREIGN KEY (LINK) REFERENCES SITLOG (RECNO) ON DELETE CASCADE");
    statements << createTable("BIRDS", birds);
    statements << createIndex("BIRDS", "IRECNO", "RECNO", true);
    statements << createIndex("BIRDS", "ILINK", "LINK");
    for (int n = 0; n <= 2; ++n)
        statements << createIndex("BIRDS", QStringLiteral("If%1").arg(n), QStringLiteral("f%1").arg(n));

    // VARS: the settings store and the pick lists.
    statements << createTable("VARS", {kRecno, textField("VARS", "VAR", 20), textField("VARS", "VAL", 40)});
    statements << createIndex("VARS", "IRECNO", "RECNO", true);
    statements << createIndex("VARS", "IVAR", "VAR");

    // QUERY: saved queries.
    statements << createTable("QUERY", {kRecno, textField("QUERY", "NAME", 40), memoField("SQL")});
    statements << createIndex("QUERY", "IRECNO", "RECNO", true);
    statements << createIndex("QUERY", "INAME", "NAME");

    engine::Transaction transaction(db);
    for (const QString& sql : statements)
        db.Execute(sql);
    // What eBird knows of the records, beside them: SQLite's own statements, as the upgrade runs them.
    for (const QString& sql : engine::ebirdTableStatements())
        db.executeSqlite(sql);
    transaction.commit();
}

void createReferenceSchema(engine::Database& db)
{
    engine::Transaction transaction(db);
    // Beside the names, what the eBird taxonomy says of each taxon (empty for the user's own entries);
    // ORDER is a word of SQL, so it always stands in brackets.
    db.executeSqlite(createTable("BIRDS", {kRecno, textField("BIRDS", "ENGLISH", 40), textField("BIRDS", "LATIN", 40),
                                           textField("BIRDS", "CODE", 16), textField("BIRDS", "CATEGORY", 16),
                                           QStringLiteral("TAXON_ORDER INTEGER"), textField("BIRDS", "REPORT_AS", 16),
                                           QStringLiteral("[ORDER] TEXT COLLATE NOCASE"),
                                           QStringLiteral("FAMILY TEXT COLLATE NOCASE")}));
    db.executeSqlite(createIndex("BIRDS", "IRECNO", "RECNO", true));
    db.executeSqlite(createIndex("BIRDS", "IENGLISH", "ENGLISH"));
    db.executeSqlite(createIndex("BIRDS", "ILATIN", "LATIN"));
    transaction.commit();
}

void createDataFile(const QString& path)
{
    auto db = engine::CreateDatabase(path, engine::FileKind::DataFile);
    createDataFileSchema(*db);
    db->Close();
}

} // namespace schema
