#include "ReportRows.h"

#include "core/engine/Database.h"
#include "core/engine/Dates.h"
#include "core/engine/Engine.h"
#include "core/engine/Recordset.h"
#include "core/exchange/CsvExport.h"
#include "gui/App.h"
#include "query/ReportPrint.h"
#include "query/ReportWindow.h"
#include "query/SavedQueries.h"
#include "query/WizardQuery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QTemporaryDir>

#include <stdexcept>

namespace bench {

namespace {

void require(bool condition, const char* what)
{
    if (!condition)
        throw std::runtime_error(what);
}

} // namespace

ReportRows::ReportRows(const DataFile& file) : m_file(file)
{
    // The data file open as the program holds it: the settings store and the saved queries.
    m_app = std::make_unique<App>(m_file.folder);
    m_app->DataDb = engine::OpenDatabase(m_file.path, engine::FileKind::DataFile);
    m_app->DataFilePath = m_file.path;
    m_app->VarsRs = m_app->DataDb->OpenRecordset(QStringLiteral("VARS"));
    m_app->VarsRs->SetIndex(QStringLiteral("IVAR"));
    m_app->QueryRs = m_app->DataDb->OpenRecordset(QStringLiteral("QUERY"));
    m_app->AppState = ProgramState::Data;
}

ReportRows::~ReportRows()
{
    m_app->closeFiles();
}

QList<InProcessRow> ReportRows::rows()
{
    const QString setup = shellOpenAndReadSchema(m_file.path);
    QList<InProcessRow> rows;

    // What Run Query does once the Query Name dialog has named the query: the result opened, the
    // report window loaded (the columns measured from the rows it shows) and shown with the last
    // records.
    InProcessRow run;
    run.operation = QStringLiteral("Run Query of \"select * from BIRDS\" until the report window shows");
    run.target = 1.5;
    run.program = [this](int) {
        m_app->ReportRs = m_app->DataDb->OpenRecordset(QStringLiteral("select * from BIRDS"));
        query::ReportWindow window(*m_app);
        window.load();
        window.show();
        QCoreApplication::processEvents();
        require(!window.cell(0, query::ReportWindow::kGridRows - 1)->text().isEmpty(),
                "The report window shows no record in its bottom row.");
    };
    run.shellSetup = setup;
    run.shell = [](int) { return ShellStep{{}, QStringLiteral("select * from BIRDS;")}; };
    rows << run;

    // A query the wizard writes for a range of dates, run as Run Query runs it: its statement opened
    // as ReportRs and every record read, as the report window's measuring walk reads them. Four
    // winter months of the eight years the generated sites span, across the year end at which the
    // stored dates change from two year digits to four.
    const QString wizardText = wizardquery::lines(
                                   QStringLiteral("Winter"), {QStringLiteral("SITLOG.F0"), QStringLiteral("SITLOG.F1")},
                                   {QStringLiteral("Date"), QStringLiteral("Place")}, wizardquery::Source::Site,
                                   wizardquery::Condition{wizardquery::kDateField, wizardquery::Comparison::Between,
                                                          QString(), QStringLiteral("12/01/29"),
                                                          QStringLiteral("03/31/2030")})
                                   .join(QString());
    InProcessRow range;
    range.operation = QStringLiteral("a wizard query of a date range (Dec 2029 to Mar 2030), every record read");
    range.target = 1.5;
    range.program = [this, wizardText](int) {
        m_app->ReportRs = m_app->DataDb->OpenRecordset(savedqueries::statement(wizardText));
        engine::Recordset& rs = *m_app->ReportRs;
        qint64 records = 0;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            for (int i = 0; i < rs.FieldCount(); ++i)
                rs.Fields(i).toText();
            ++records;
        }
        require(records > 0, "The date range holds no site record.");
    };
    range.shellSetup = setup;
    range.shell = [](int) {
        return ShellStep{{},
                         QStringLiteral("select f0, f1 from SITLOG where %1 between '2029-12-01' and '2030-03-31';")
                             .arg(engine::dates::sortKeySql(QStringLiteral("SITLOG.f0")))};
    };
    rows << range;

    // Printing a report of 10,000 records to a PDF file, as the print dialog's "Print to File"
    // does: the report window's column widths measured over every record, then the pages written,
    // each with its title, header and page number. The shell only writes the same rows out; there is no target, the
    // time is reported.
    InProcessRow print;
    print.operation = QStringLiteral("print a report of 10,000 records (LINK, f0, f1, f4 of BIRDS) to a PDF file");
    print.target = kNone;
    print.program = [this](int) {
        m_app->ReportRs = m_app->DataDb->OpenRecordset(QStringLiteral("select top 10000 LINK, f0, f1, f4 from BIRDS"));
        query::ReportWindow window(*m_app);
        window.load();
        window.measureEveryRecord();
        QTemporaryDir folder;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.filePath(QStringLiteral("report.pdf")));
        const reportprint::Title title = reportprint::titleFor(*m_app, QStringLiteral("Birds"));
        require(
            reportprint::render(printer, reportprint::storedFont(*m_app), title, *m_app->ReportRs, window.ColChars())
                == reportprint::Outcome::Printed,
            "The report was not printed.");
    };
    print.shellSetup = setup;
    print.shell = [](int) { return ShellStep{{}, QStringLiteral("select LINK, f0, f1, f4 from BIRDS limit 10000;")}; };
    rows << print;

    // Exporting every site record joined with its bird records to CSV for a spreadsheet, as Export
    // to eBird's spreadsheet choice writes it (read a row at a time, written through a temporary
    // file put in place at the end), against the shell writing the same joined select as CSV.
    InProcessRow exportCsv;
    exportCsv.operation = QStringLiteral("export every site and bird record joined to CSV");
    exportCsv.target = 1.5;
    exportCsv.program = [this](int) {
        QTemporaryDir folder;
        QStringList site;
        QStringList bird;
        const auto outcome = exchange::exportJoinedRecords(*m_app->DataDb, site, bird,
                                                           folder.filePath(QStringLiteral("all.csv")));
        require(outcome.state == exchange::ExportOutcome::State::Done, "The CSV export failed.");
    };
    exportCsv.shellSetup = setup;
    // The shell writes into the same temporary folder as the program.
    const QString shellOut = QDir::temp().filePath(QStringLiteral("avilog32-bench-export.csv"));
    exportCsv.after = [shellOut] { QFile::remove(shellOut); };
    exportCsv.shell = [shellOut](int) {
        return ShellStep{
            {},
            QStringLiteral(".headers on\n.mode csv\n.once ") + shellOut
                + QStringLiteral("\n"
                                 "SELECT SITLOG.F0, SITLOG.F1, SITLOG.F2, SITLOG.F3, SITLOG.F4, SITLOG.F5, "
                                 "SITLOG.F6, SITLOG.F7, SITLOG.F8, BIRDS.F0, BIRDS.F1, BIRDS.F2, BIRDS.F3, "
                                 "BIRDS.F4, BIRDS.F5 FROM SITLOG LEFT JOIN BIRDS ON BIRDS.LINK = SITLOG.RECNO "
                                 "ORDER BY SITLOG.RECNO, BIRDS.RECNO;\n.mode list")};
    };
    rows << exportCsv;

    return rows;
}

} // namespace bench
