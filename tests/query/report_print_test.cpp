// Printing from the Query Report window to a PDF file, read back with pdftotext: the date and the
// header on the first page only, every record once, page breaks, the "Text too wide" refusal, and
// the printer font kept in the data file.

#include "QueryTestKit.h"

#include "core/engine/Database.h"
#include "query/ReportPrint.h"
#include "query/ReportWindow.h"

#include <QAction>
#include <QDate>
#include <QFile>
#include <QFontDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>

using namespace querytest;

namespace {

// A tool of poppler-utils on the PDF file, its standard output.
QString poppler(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pageCount(const QString& pdf)
{
    const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    return pages.match(poppler(QStringLiteral("pdfinfo"), {pdf})).captured(1).toInt();
}

QString pageText(const QString& pdf, int page)
{
    const QString number = QString::number(page);
    return poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), number,
                                                 QStringLiteral("-l"), number, pdf, QStringLiteral("-")});
}

class ReportPrintTest : public ::testing::Test {
public:
    testsupport::AppWithDataFile data;
    App& app = *data.app;
    std::unique_ptr<ReportWindow> window;
    QString pdf = data.file.filePath(QStringLiteral("report.pdf"));

    void SetUp() override
    {
        QPrinter& printer = reportprint::printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
    }

    // `count` bird records "bird 001" ..., each with a number, at one site.
    void addBirds(int count)
    {
        data.file.exec(QStringLiteral(
            "INSERT INTO SITLOG (RECNO, f0) VALUES (1, 'Pond');"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO BIRDS (LINK, f0, f4) SELECT 1, printf('bird %03d', i), i FROM n").arg(count));
    }

    void open(const QString& statement)
    {
        app.ReportRs = app.DataDb->OpenRecordset(statement);
        window = std::make_unique<ReportWindow>(app);
        window->load();
        window->show();
    }

    // Print with the print dialog answered: accepted, or cancelled.
    void print(bool accept = true)
    {
        auto shown = std::make_shared<QString>();
        whenModal<QPrintDialog>([shown, accept](QPrintDialog* dialog) {
            *shown = dialog->windowTitle();
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
        window->action(QStringLiteral("mFPrint"))->trigger();
        EXPECT_EQ(*shown, "Print Report");
    }

    QString setting(const char* key) { return app.GetVariable(QLatin1String(key)).toText(); }
};

} // namespace

TEST_F(ReportPrintTest, PrintsEveryRecordOnceWithDateAndHeaderOnTheFirstPageOnly)
{
    addBirds(150);
    open(QStringLiteral("select f0 as Bird, f4 as Number, f5 as Note from BIRDS order by RECNO"));
    window->vs1()->setValue(1);
    window->hs1()->setValue(1); // the printout does not follow the grid
    print();
    ASSERT_TRUE(QFile::exists(pdf));
    const int pages = pageCount(pdf);
    ASSERT_GE(pages, 2);

    const QString date = QDate::currentDate().toString(QStringLiteral("MM/dd/yy"));
    QString all;
    for (int page = 1; page <= pages; ++page) {
        const QString text = pageText(pdf, page);
        SCOPED_TRACE(page);
        EXPECT_EQ(text.contains(date), page == 1);
        const QRegularExpression header(QStringLiteral("^\\s*Bird\\s+Number\\s+Note\\s*$"),
                                        QRegularExpression::MultilineOption);
        EXPECT_EQ(text.contains(header), page == 1);
        all += text;
    }
    // Each record once, on its own line, in order, with its value in the next column.
    for (int i = 1; i <= 150; ++i) {
        const QString bird = QStringLiteral("bird %1").arg(i, 3, 10, QLatin1Char('0'));
        EXPECT_EQ(all.count(bird), 1) << bird.toStdString();
        const QRegularExpression line(QStringLiteral("^\\s*%1\\s+%2\\s*$").arg(bird).arg(i),
                                      QRegularExpression::MultilineOption);
        EXPECT_TRUE(all.contains(line)) << bird.toStdString();
    }
    EXPECT_LT(all.indexOf(QStringLiteral("bird 001")), all.indexOf(QStringLiteral("bird 150")));
    // A later page starts with records at its top.
    EXPECT_TRUE(pageText(pdf, 2).trimmed().startsWith(QStringLiteral("bird ")));
}

TEST_F(ReportPrintTest, OneRecordPrintsDateEmptyLineHeaderAndTheRecord)
{
    addBirds(1);
    open(QStringLiteral("select f0, f5 from BIRDS"));
    print();
    EXPECT_EQ(pageCount(pdf), 1);
    QStringList lines = pageText(pdf, 1).split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.simplified();
    lines.removeAll(QString(QLatin1Char('\f')));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    while (!lines.isEmpty() && lines.first().isEmpty())
        lines.removeFirst();
    EXPECT_EQ(lines, QStringList({QDate::currentDate().toString(QStringLiteral("MM/dd/yy")), QString(),
                                  QStringLiteral("f0 f5"), QStringLiteral("bird 001")}));
}

TEST_F(ReportPrintTest, CancelInThePrintDialogPrintsNothing)
{
    addBirds(3);
    open(QStringLiteral("select * from BIRDS"));
    print(false);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(ReportPrintTest, ALineWiderThanThePaperIsRefusedAndNothingIsPrinted)
{
    addBirds(2);
    QStringList fields;
    for (int i = 0; i < 30; ++i)
        fields << QStringLiteral("f0 AS [a rather long field name %1]").arg(i);
    open(QStringLiteral("select %1 from BIRDS").arg(fields.join(QStringLiteral(", "))));
    auto box = answerMessageBox();
    print();
    EXPECT_TRUE(box->shown);
    EXPECT_EQ(box->title, "Printer Error");
    EXPECT_EQ(box->text, "Text too wide for paper.\r\n\r\n"
                         "Too many fields to print.  Try setting the printer \r\n"
                         "to portrait, reconfigure the width of the fields, \r\n"
                         "changing the font, or removing some fields.");
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(ReportPrintTest, PrinterFontIsStoredAndUsedByTheNextPrint)
{
    addBirds(2);
    open(QStringLiteral("select f0 from BIRDS"));
    const struct {
        QString family;
        double size;
        bool bold;
        bool italic;
        const char* sizeText;
        const char* pdfFont;
    } choices[] = {
        {QStringLiteral("DejaVu Sans Mono"), 11, true, false, "11", "DejaVuSansMono-Bold"},
        {QStringLiteral("DejaVu Serif"), 12, false, true, "12", "DejaVuSerif-Italic"},
    };
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.sizeText);
        auto title = std::make_shared<QString>();
        whenModal<QFontDialog>([&choice, title](QFontDialog* dialog) {
            *title = dialog->windowTitle();
            QFont font(choice.family);
            font.setPointSizeF(choice.size);
            font.setBold(choice.bold);
            font.setItalic(choice.italic);
            dialog->setCurrentFont(font);
            dialog->accept();
        });
        window->action(QStringLiteral("mFFont"))->trigger();
        EXPECT_EQ(*title, "Printer Fonts");
        EXPECT_EQ(setting("fontName"), choice.family);
        EXPECT_EQ(setting("fontSize"), choice.sizeText);
        EXPECT_EQ(setting("fontBold"), choice.bold ? "True" : "False");
        EXPECT_EQ(setting("fontItalic"), choice.italic ? "True" : "False");

        QFile::remove(pdf);
        print();
        EXPECT_TRUE(poppler(QStringLiteral("pdffonts"), {pdf}).contains(QLatin1String(choice.pdfFont)));
    }

    // The font belongs to the data file: it is still there after the file is opened again.
    data.reopen();
    EXPECT_EQ(setting("fontName"), "DejaVu Serif");
    EXPECT_EQ(reportprint::storedFont(app).pointSizeF(), 12);
    EXPECT_TRUE(reportprint::storedFont(app).italic());
}

TEST_F(ReportPrintTest, CancelInTheFontDialogStoresNothing)
{
    addBirds(1);
    open(QStringLiteral("select f0 from BIRDS"));
    whenModal<QFontDialog>([](QFontDialog* dialog) { dialog->reject(); });
    window->action(QStringLiteral("mFFont"))->trigger();
    EXPECT_EQ(setting("fontName"), "Courier");
    EXPECT_EQ(setting("fontSize"), "6");
    EXPECT_EQ(setting("fontBold"), "False");
    EXPECT_EQ(setting("fontItalic"), "False");
}

TEST(ReportFontText, SizesAreStoredInTheirShortestDecimalText)
{
    const struct {
        double size;
        const char* text;
    } sizes[] = {{8, "8"}, {10.5, "10.5"}, {10.3, "10.3"}, {10.3f, "10.3"}, {72, "72"}, {7.25, "7.25"}};
    for (const auto& s : sizes)
        EXPECT_EQ(reportprint::sizeText(s.size), s.text) << s.size;
}

TEST_F(ReportPrintTest, PrintPreviewShowsThePagesWithoutPrinting)
{
    addBirds(150);
    open(QStringLiteral("select f0, f4 from BIRDS"));
    ASSERT_EQ(window->action(QStringLiteral("mFPreview"))->text(), "Print Pre&view");
    auto pages = std::make_shared<int>(-1);
    whenModal<QPrintPreviewDialog>([pages](QPrintPreviewDialog* dialog) {
        if (auto* view = dialog->findChild<QPrintPreviewWidget*>())
            *pages = view->pageCount();
        dialog->reject();
    });
    window->action(QStringLiteral("mFPreview"))->trigger();
    EXPECT_GE(*pages, 2);
    EXPECT_FALSE(QFile::exists(pdf));
}
