// A birder's eBird download brought into a log through the Import Records wizard, with the free
// fields of a new log named for it (chkNameFields), then exported back to eBird; the data files are
// checked with plain SQL afterwards.
#include "../records/WindowTestKit.h"
#include "EbirdHistoryKit.h"
#include "ImportTestKit.h"
#include "core/exchange/EbirdExport.h"
#include "exchange/FormImportRecords.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTextBrowser>

using namespace windowtest;

namespace {

// Writes the checklists as an eBird download in the program's folder and returns the path; every
// line, the last one included, ends in CRLF, and the text is UTF-8.
QString writeDownload(const Program& program, const QString& name, const QList<ebirdhistory::Checklist>& lists)
{
    const QString path = program.folder + QLatin1Char('/') + name;
    QFile out(path);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    out.write((ebirdhistory::downloadLines(lists).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    return path;
}

// The wizard's buttons are found by the object name Command1(i); the tests use index 1 to go on
// (Next, Import, Close). findChild gives null when no such button exists.
QPushButton* wizardButton(FormImportRecords* wizard, int i)
{
    return wizard->findChild<QPushButton*>(QStringLiteral("Command1(%1)").arg(i));
}

// Runs File > Import Records... on `path` up to the summary, where `atSummary` looks and decides,
// then imports; the report the import gave.
exchange::ImportReport importThroughWizard(Program& program, const QString& path,
                                           const std::function<void(FormImportRecords*, QCheckBox*)>& atSummary)
{
    exchange::ImportReport report;
    // Shared with the handler so the test can tell afterwards whether the wizard ever came up; it
    // stays false if the modal never opened.
    auto done = std::make_shared<bool>(false);
    // whenModal registers this handler for when the wizard shows, and the handler runs inside the
    // trigger() call below. The steps are: type the path, then Next, then past the duplicates page
    // if there is one, then the summary hook, then Import, then reject.
    whenModal<FormImportRecords>([&, done](FormImportRecords* wizard) {
        wizard->findChild<QLineEdit*>(QStringLiteral("txtFile"))->setText(path);
        wizardButton(wizard, 1)->click();
        // The duplicates page appears only when checklists in the file are already in the log, as
        // on a second import of the same download. One more Next passes it.
        if (wizard->currentPage() == FormImportRecords::DuplicatesPage)
            wizardButton(wizard, 1)->click();
        EXPECT_EQ(wizard->currentPage(), FormImportRecords::SummaryPage);
        // Guarded so that a failed expectation above does not press Import on some other page.
        if (wizard->currentPage() == FormImportRecords::SummaryPage) {
            atSummary(wizard, wizard->findChild<QCheckBox*>(QStringLiteral("chkNameFields")));
            wizardButton(wizard, 1)->click(); // Import
            EXPECT_EQ(wizard->currentPage(), FormImportRecords::ReportPage);
            // When report() is null the default ImportReport is returned, and the count checks in
            // the tests fail plainly.
            if (wizard->report())
                report = *wizard->report();
        }
        *done = true;
        // Closes the modal so that trigger() returns to the test.
        wizard->reject();
    });
    program.siteAction("mFImportRecords")->trigger();
    EXPECT_TRUE(*done);
    return report;
}

// Reads the settings f1-1name through f1-7name from VARS, in order, so the result lines up with
// kNamed.
QStringList siteLabels(const Program& program)
{
    QStringList labels;
    for (int n = 1; n <= 7; ++n)
        labels << program.files
                      .scalar(QStringLiteral("SELECT VAL FROM VARS WHERE VAR = ?"),
                              {QStringLiteral("f1-%1name").arg(n)})
                      .toString();
    return labels;
}

// The seven names the free site fields get from an eBird download, in slot order 1 to 7.
const QStringList kNamed{"Location", "County", "State/Province", "Time", "Duration", "Distance", "Observers"};

} // namespace

TEST(ImportRecordsWizard, EbirdHistoryGoesIntoANewLogWithNamedFieldsAndBackOut)
{
    Program program;
    program.openQuietly(program.files.path());
    const QList<ebirdhistory::Checklist> lists = ebirdhistory::checklists();
    const QString path = writeDownload(program, QStringLiteral("MyEBirdData.csv"), lists);

    const exchange::ImportReport report = importThroughWizard(program, path, [](FormImportRecords*, QCheckBox* box) {
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        // A log with no records offers the naming already ticked.
        EXPECT_TRUE(box->isChecked()); // a log without records
        EXPECT_TRUE(box->text().contains(QStringLiteral("Location, County, State/Province, Time")));
    });
    // Each checklist becomes one site.
    EXPECT_EQ(report.sitesAdded, lists.size());
    EXPECT_TRUE(report.cuts.isEmpty()); // no comment cut, nothing lost
    // Named through the settings the Configure dialog writes, and shown at once.
    EXPECT_EQ(siteLabels(program), kNamed);
    EXPECT_EQ(program.site->label(1)->text(), QStringLiteral("Location"));
    EXPECT_EQ(program.site->label(7)->text(), QStringLiteral("Observers"));

    // One row per site, in record order, with the site fields f1 to f8 followed by the eBird
    // extras kept in EBIRD_SITE.
    const auto sites = program.files.query(
        QStringLiteral("SELECT s.f1, s.f2, s.f3, s.f4, s.f5, s.f6, s.f7, s.f8, e.CHECKLIST_ID, e.PROTOCOL, "
                       "e.LATITUDE, e.LONGITUDE, e.COMMENTS FROM SITLOG s JOIN EBIRD_SITE e ON e.SITE = s.RECNO "
                       "ORDER BY s.RECNO"));
    ASSERT_EQ(sites.size(), lists.size());
    for (int i = 0; i < lists.size(); ++i) {
        const ebirdhistory::Checklist& c = lists[i];
        SCOPED_TRACE(c.id.toStdString());
        // The expected values show where each part goes. f4 holds the time in 24-hour form through
        // time24. f8 holds the comments cut to 255 characters, while EBIRD_SITE.COMMENTS keeps
        // them whole.
        const QStringList expected{c.location, c.county,   c.state,     exchange::ebird::time24(c.time),
                                   c.duration, c.distance, c.observers, c.comments.left(255),
                                   c.id,       c.protocol, c.latitude,  c.longitude,
                                   c.comments};
        for (int k = 0; k < expected.size(); ++k)
            EXPECT_EQ(sites[i][k].toString(), expected[k]) << "column " << k;
    }

    // A second import of the same download adds nothing.
    const exchange::ImportReport again = importThroughWizard(program, path, [](FormImportRecords*, QCheckBox* box) {
        // After the first import every free field has a name, so the box is hidden.
        EXPECT_FALSE(box->isVisible()); // no free fields left
    });
    // The sum is zero only if neither sites nor birds were added.
    EXPECT_EQ(again.sitesAdded + again.birdsAdded, 0);
    EXPECT_EQ(program.files.count(QStringLiteral("SITLOG")), lists.size());

    // Export to eBird: every checklist holds an ID, so none goes unless asked for.
    const exchange::FieldRoles roles = exchange::FieldRoles::load(*program.app->VarsRs);
    const QString out = program.folder + QStringLiteral("/ebird.csv");
    exchange::EbirdExportOptions options;
    // By default the export leaves out checklists that carry an ID. Every site here came from
    // eBird with an ID, so all of them are counted as left out.
    EXPECT_EQ(exchange::exportToEbird(*program.app->DataDb, nullptr, roles, out, options).submittedLeftOut,
              lists.size());
    options.includeSubmitted = true;
    const exchange::EbirdExportResult all = exchange::exportToEbird(*program.app->DataDb, nullptr, roles, out, options);
    EXPECT_EQ(all.checklists, lists.size());
    EXPECT_EQ(all.rows, ebirdhistory::birdRows());

    // Into another new log, where the Record Format's columns get named fields too.
    itest::Fixture other;
    other.matcher = exchange::SpeciesMatcher({{"Mallard", "Anas platyrhynchos"}, {"Robin", "Erithacus rubecula"}});
    const exchange::ImportFile file = exchange::detectImportFile(out);
    exchange::ImportOptions otherOptions;
    // fieldsToName picks the free fields for the file's columns, and withNamedFields adds those
    // names to the roles before the import uses them.
    exchange::useRoles(otherOptions, exchange::withNamedFields(exchange::FieldRoles::load(*other.store),
                                                               exchange::fieldsToName(file, *other.db, *other.store)));
    EXPECT_EQ(other.import(out, otherOptions).sitesAdded, lists.size());
    // Per bird: date, first site field, name, count, protocol folded to T or S, comments and
    // details. The LEFT JOIN keeps birds that have no EBIRD_BIRD row.
    const QString rows = QStringLiteral(
        "SELECT s.f0, s.f1, b.f0, b.f4, CASE WHEN e.PROTOCOL LIKE '%Travel%' THEN 'T' ELSE 'S' END, e.COMMENTS, "
        "d.DETAILS FROM SITLOG s JOIN BIRDS b ON b.LINK = s.RECNO JOIN EBIRD_SITE e ON e.SITE = s.RECNO "
        "LEFT JOIN EBIRD_BIRD d ON d.BIRD = b.RECNO ORDER BY b.RECNO");
    // The round trip is whole only if both logs give the same rows.
    EXPECT_EQ(other.file.query(rows), program.files.query(rows));
}

TEST(ImportRecordsWizard, ALogWithRecordsKeepsItsFieldsUnlessTheBoxIsTicked)
{
    Program program;
    // One record written before the file is opened, so the log counts as having records.
    program.files.exec(QStringLiteral("INSERT INTO SITLOG (f0, f8) VALUES ('01/02/22', 'an old outing')"));
    program.openQuietly(program.files.path());
    const QList<ebirdhistory::Checklist> lists = ebirdhistory::checklists();
    const QString first = writeDownload(program, QStringLiteral("first.csv"), lists.mid(0, 3));
    const QString second = writeDownload(program, QStringLiteral("second.csv"), lists.mid(3));
    // The labels before any import, kept to show they are left alone.
    const QStringList unnamed = siteLabels(program);

    importThroughWizard(program, first, [](FormImportRecords*, QCheckBox* box) {
        EXPECT_TRUE(box->isVisible());
        EXPECT_FALSE(box->isChecked()); // the log has records
    });
    EXPECT_EQ(siteLabels(program), unnamed);
    // Unticked, no site gets anything in f1.
    EXPECT_EQ(program.files.scalar(QStringLiteral("SELECT count(*) FROM SITLOG WHERE f1 IS NOT NULL")).toInt(), 0);

    // Ticked, the summary tells the import anew, and the fields are named.
    importThroughWizard(program, second, [](FormImportRecords* wizard, QCheckBox* box) {
        const QString before = wizard->findChild<QTextBrowser*>(QStringLiteral("txtSummary"))->toPlainText();
        // Ticking the box rebuilds the summary text; the expectation checks only that the text
        // changed.
        box->setChecked(true);
        EXPECT_EQ(wizard->findChild<QTextBrowser*>(QStringLiteral("txtSummary"))->toPlainText() == before, false);
    });
    EXPECT_EQ(siteLabels(program), kNamed);
    // Only the sites from the second file, all but the first three checklists, fill f1.
    EXPECT_EQ(program.files.scalar(QStringLiteral("SELECT count(*) FROM SITLOG WHERE f1 IS NOT NULL")).toInt(),
              lists.size() - 3);

    // Named by the birder now: never renamed.
    program.app->PutVariable(QStringLiteral("f1-2name"), QStringLiteral("Weather"));
    importThroughWizard(program, first, [](FormImportRecords*, QCheckBox* box) { EXPECT_FALSE(box->isVisible()); });
}
