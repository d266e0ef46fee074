// Printing from the Query Report window to a PDF file, read back with the poppler tools: the title,
// the header and the page number on every page, every record once across the page breaks, the
// margins of the page layout, numbers right-aligned, the "Text too wide" refusal and its advice,
// the default font on a five-column report, and the printer font kept in the data file.

#include "QueryTestKit.h"

#include "core/engine/Database.h"
#include "query/ReportPrint.h"
#include "query/ReportWindow.h"

#include <QAction>
#include <QDate>
#include <QFile>
#include <QFontDialog>
#include <QLabel>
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

// The paper of the first page in points, as wide x high.
QSizeF paperSize(const QString& pdf)
{
    const QRegularExpression size(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    const auto match = size.match(poppler(QStringLiteral("pdfinfo"), {pdf}));
    return QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble());
}

QString pageText(const QString& pdf, int page)
{
    const QString number = QString::number(page);
    return poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), number,
                                                 QStringLiteral("-l"), number, pdf, QStringLiteral("-")});
}

// The lines of a page with their runs of blanks made one, without the empty lines around them.
QStringList pageLines(const QString& pdf, int page)
{
    QStringList lines = pageText(pdf, page).split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.remove(QLatin1Char('\f')).simplified();
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    while (!lines.isEmpty() && lines.first().isEmpty())
        lines.removeFirst();
    return lines;
}

// A word of the PDF and its box in points from the top left corner of its page.
struct Word {
    int page = 0;
    QString text;
    QRectF box;
};

QList<Word> words(const QString& pdf)
{
    const QString html = poppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    const QRegularExpression pageTag(QStringLiteral("<page "));
    const QRegularExpression wordTag(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> found;
    const QStringList pages = html.split(pageTag);
    for (int p = 1; p < pages.size(); ++p) {
        for (const auto& m : wordTag.globalMatch(pages[p])) {
            const double x0 = m.captured(1).toDouble(), y0 = m.captured(2).toDouble();
            found << Word{p, m.captured(5),
                          QRectF(QPointF(x0, y0), QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))};
        }
    }
    return found;
}

constexpr double kPointsPerMm = 72 / 25.4;

class ReportPrintTest : public ::testing::Test {
public:
    testsupport::AppWithDataFile data;
    App& app = *data.app;
    std::unique_ptr<ReportWindow> window;
    QString pdf = data.file.filePath(QStringLiteral("report.pdf"));
    QString date = QDate::currentDate().toString(QStringLiteral("MM/dd/yy"));

    void SetUp() override
    {
        QPrinter& printer = reportprint::printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    }

    // `count` bird records "bird 001" ..., each with a number, at one site.
    void addBirds(int count)
    {
        data.file.exec(QStringLiteral("INSERT INTO SITLOG (RECNO, f0) VALUES (1, 'Pond');"
                                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                      "INSERT INTO BIRDS (LINK, f0, f4) SELECT 1, printf('bird %03d', i), i FROM n")
                           .arg(count));
    }

    void open(const QString& statement, const QString& query = QStringLiteral("Year list"))
    {
        app.ReportRs = app.DataDb->OpenRecordset(statement);
        window = std::make_unique<ReportWindow>(app);
        window->QueryName = query;
        window->load();
        window->show();
    }

    // Print with the print dialog answered: accepted (with `orientation` chosen, if given), or
    // cancelled.
    void print(bool accept = true, std::optional<QPageLayout::Orientation> orientation = {})
    {
        auto shown = std::make_shared<QString>();
        whenModal<QPrintDialog>([shown, accept, orientation](QPrintDialog* dialog) {
            *shown = dialog->windowTitle();
            if (orientation)
                dialog->printer()->setPageOrientation(*orientation);
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
        window->action(QStringLiteral("mFPrint"))->trigger();
        EXPECT_EQ(*shown, "Print Report");
    }

    // The pages Print Preview shows, and in which orientation; the preview is closed unprinted.
    struct Previewed {
        int pages = -1;
        QPageLayout::Orientation orientation = QPageLayout::Portrait;
        QString note; // the note under the pages, when there is one
    };
    std::shared_ptr<Previewed> preview()
    {
        auto seen = std::make_shared<Previewed>();
        whenModal<QPrintPreviewDialog>([seen](QPrintPreviewDialog* dialog) {
            if (auto* view = dialog->findChild<QPrintPreviewWidget*>()) {
                seen->pages = view->pageCount();
                seen->orientation = view->orientation();
            }
            if (auto* note = dialog->findChild<QLabel*>(QStringLiteral("lblTurned")); note && note->isVisible())
                seen->note = note->text();
            dialog->reject();
        });
        window->action(QStringLiteral("mFPreview"))->trigger();
        return seen;
    }

    // The records one page holds in the current font: the record lines of page 1 of a long report.
    int recordsPerPage()
    {
        addBirds(500);
        open(QStringLiteral("select f0 from BIRDS order by RECNO"));
        print();
        int records = 0;
        for (const QString& line : pageLines(pdf, 1))
            records += line.startsWith(QStringLiteral("bird ")) ? 1 : 0;
        window.reset();
        app.ReportRs.reset();
        data.file.exec(QStringLiteral("DELETE FROM BIRDS; DELETE FROM SITLOG"));
        QFile::remove(pdf);
        return records;
    }

    QString setting(const char* key) { return app.GetVariable(QLatin1String(key)).toText(); }
};

} // namespace

TEST_F(ReportPrintTest, EveryPageHoldsTitleHeaderAndPageNumberAndEveryRecordOnce)
{
    const int perPage = recordsPerPage();
    ASSERT_GT(perPage, 20);
    // Three pages: the last with one record, or all three full (and no empty fourth page).
    for (int count : {2 * perPage + 1, 3 * perPage}) {
        SCOPED_TRACE(count);
        addBirds(count);
        open(QStringLiteral("select f0 as Bird, f4 as Number, f5 as Note from BIRDS order by RECNO"));
        window->vs1()->setValue(1);
        window->hs1()->setValue(1); // the printout does not follow the grid
        print();
        ASSERT_TRUE(QFile::exists(pdf));
        ASSERT_EQ(pageCount(pdf), 3);

        QStringList records;
        for (int page = 1; page <= 3; ++page) {
            SCOPED_TRACE(page);
            const QStringList lines = pageLines(pdf, page);
            ASSERT_GE(lines.size(), 5);
            // The title: the query, the data file and the print date.
            EXPECT_EQ(lines[0], QStringLiteral("Year list test.mdb %1").arg(date));
            EXPECT_EQ(lines[1], "");
            EXPECT_EQ(lines[2], "Bird Number Note");
            EXPECT_EQ(lines.last(), QStringLiteral("Page %1 of 3").arg(page));
            int onPage = 0;
            for (const QString& line : lines.mid(3, lines.size() - 4)) {
                if (!line.isEmpty()) {
                    records << line;
                    ++onPage;
                }
            }
            EXPECT_EQ(onPage, page < 3 ? perPage : count - 2 * perPage);
        }
        // Each record once, on its own line, in order, with its value in the next column.
        QStringList expected;
        for (int i = 1; i <= count; ++i)
            expected << QStringLiteral("bird %1 %2").arg(i, 3, 10, QLatin1Char('0')).arg(i);
        EXPECT_EQ(records, expected);

        window.reset();
        app.ReportRs.reset();
        data.file.exec(QStringLiteral("DELETE FROM BIRDS; DELETE FROM SITLOG"));
        QFile::remove(pdf);
    }
}

TEST_F(ReportPrintTest, OneRecordIsOnePageOfTitleHeaderRecordAndFooter)
{
    addBirds(1);
    open(QStringLiteral("select f0, f5 from BIRDS"), QString());
    print();
    EXPECT_EQ(pageCount(pdf), 1);
    // Without a saved query's name the title names the data file and the date.
    QStringList lines = pageLines(pdf, 1);
    lines.removeAll(QString());
    EXPECT_EQ(lines, QStringList({QStringLiteral("test.mdb %1").arg(date), QStringLiteral("f0 f5"),
                                  QStringLiteral("bird 001"), QStringLiteral("Page 1 of 1")}));
}

// The text keeps inside the margins of the page layout, whatever they are, and reaches them: the
// title starts at the left margin and the footer stands at the bottom one.
TEST_F(ReportPrintTest, TextStaysInsideTheMarginsOfThePageLayout)
{
    addBirds(200);
    open(QStringLiteral("select f0, f4 from BIRDS"));
    const struct {
        QPageLayout::Orientation orientation;
        QMarginsF margins; // in mm
    } layouts[] = {
        {QPageLayout::Portrait, {10, 10, 10, 10}},
        {QPageLayout::Portrait, {25, 40, 15, 30}},
        {QPageLayout::Landscape, {20, 15, 30, 25}},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.margins.left());
        QFile::remove(pdf);
        reportprint::printer().setPageOrientation(layout.orientation);
        reportprint::printer().setPageMargins(layout.margins, QPageLayout::Millimeter);
        print();
        const QSizeF paper = paperSize(pdf);
        EXPECT_EQ(paper.width() > paper.height(), layout.orientation == QPageLayout::Landscape);
        const QRectF inside(QPointF(layout.margins.left() * kPointsPerMm, layout.margins.top() * kPointsPerMm),
                            QPointF(paper.width() - layout.margins.right() * kPointsPerMm,
                                    paper.height() - layout.margins.bottom() * kPointsPerMm));
        const QList<Word> all = words(pdf);
        ASSERT_FALSE(all.isEmpty());
        double left = paper.width(), bottom = 0;
        for (const Word& word : all) {
            EXPECT_TRUE(inside.adjusted(-0.5, -0.5, 0.5, 0.5).contains(word.box))
                << word.text.toStdString() << " on page " << word.page;
            left = qMin(left, word.box.left());
            bottom = qMax(bottom, word.box.bottom());
        }
        EXPECT_NEAR(left, inside.left(), 2);
        EXPECT_NEAR(bottom, inside.bottom(), 6);
    }
}

TEST_F(ReportPrintTest, NumbersAreRightAlignedAndTextsLeftAligned)
{
    data.file.exec(QStringLiteral("INSERT INTO SITLOG (RECNO, f0) VALUES (1, 'Pond');"
                                  "INSERT INTO BIRDS (LINK, f0, f4) VALUES (1, 'Coot', 1), (1, 'Mute Swan', 22),"
                                  " (1, 'Heron', 333), (1, 'Black-headed Gull', 4444), (1, 'Teal', 2.5)"));
    open(QStringLiteral("select f0 as Bird, f4 as Seen from BIRDS order by RECNO"));
    print();
    // The first of each word: the records come before the footer's "1".
    QMap<QString, QRectF> box;
    for (const Word& word : words(pdf))
        if (!box.contains(word.text))
            box.insert(word.text, word.box);
    for (const char* number : {"1", "22", "333", "4444", "2.5", "Seen"}) {
        SCOPED_TRACE(number);
        ASSERT_TRUE(box.contains(QLatin1String(number)));
        EXPECT_NEAR(box[QLatin1String(number)].right(), box[QStringLiteral("4444")].right(), 0.5);
    }
    for (const char* text : {"Coot", "Mute", "Heron", "Black-headed", "Teal", "Bird"}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(box.contains(QLatin1String(text)));
        EXPECT_NEAR(box[QLatin1String(text)].left(), box[QStringLiteral("Coot")].left(), 0.5);
    }
    // The numbers stand in their own column, after the longest name.
    EXPECT_GT(box[QStringLiteral("1")].left(), box[QStringLiteral("Gull")].right());
}

// A report of date, site, observers, bird and count, each text as long as its field holds, fits
// the page in portrait in the printer font a new data file starts with.
TEST_F(ReportPrintTest, AFiveColumnReportFitsAPortraitPageInTheDefaultFont)
{
    const QString site = QStringLiteral("Point Reyes National Seashore, Drakes Be");
    const QString observers = QStringLiteral("A. Birder, B. Birder, C. Birder, D. Bird");
    // As long as the longest English names of the reference list (its own ";" would end the
    // statement here).
    const QString bird = QStringLiteral("Clicking shrike babbler, Hume's shrike b");
    ASSERT_EQ(site.size(), 40);
    ASSERT_EQ(observers.size(), 40);
    ASSERT_EQ(bird.size(), 40);
    data.file.exec(QStringLiteral("INSERT INTO SITLOG (RECNO, f0, f1, f2) VALUES (1, '05/14/26', '%1', '%2');"
                                  "INSERT INTO BIRDS (LINK, f0, f4) VALUES (1, '%3', 1200)")
                       .arg(site, observers, QString(bird).replace(QLatin1Char('\''), QStringLiteral("''"))));
    EXPECT_EQ(setting("fontName"), "Courier");
    EXPECT_EQ(setting("fontSize"), "6");
    open(QStringLiteral("select s.f0 as [Date], s.f1 as Site, s.f2 as Observers, b.f0 as Bird, b.f4 as [Count] "
                        "from SITLOG s inner join BIRDS b on s.RECNO = b.LINK"));
    for (QPageSize::PageSizeId paper : {QPageSize::A4, QPageSize::Letter}) {
        SCOPED_TRACE(int(paper));
        QFile::remove(pdf);
        QPrinter& printer = reportprint::printer();
        printer.setPageSize(QPageSize(paper));
        // Printed as the report window prints, without its dialog: a refusal would stand in a box.
        ASSERT_EQ(reportprint::render(printer, reportprint::storedFont(app),
                                      reportprint::titleFor(app, window->QueryName), *app.ReportRs, window->ColChars()),
                  reportprint::Outcome::Printed);
        ASSERT_TRUE(QFile::exists(pdf));
        const QSizeF size = paperSize(pdf);
        EXPECT_LT(size.width(), size.height());
        EXPECT_TRUE(pageLines(pdf, 1).contains(QStringLiteral("05/14/26 %1 %2 %3 1200").arg(site, observers, bird)));
    }
}

// The window measures only the rows it has shown; the printout measures every record, so a value
// longer than any shown gets its whole column and the next column starts after it.
TEST_F(ReportPrintTest, ALongValueTheGridNeverShowedGetsItsWholeColumn)
{
    addBirds(50);
    data.file.exec(QStringLiteral("UPDATE BIRDS SET f0 = 'Black-crowned Night Heron' WHERE f4 = 2"));
    for (const bool viaPreview : {true, false}) {
        SCOPED_TRACE(viaPreview);
        open(QStringLiteral("select f0 as Bird, f4 as Number from BIRDS order by RECNO"));
        ASSERT_EQ(window->ColChars().value(0), 8); // "bird 050", the widest shown
        if (viaPreview)
            EXPECT_GE(preview()->pages, 1);
        else
            print();
        EXPECT_EQ(window->ColChars().value(0), 25);
    }
    ASSERT_TRUE(QFile::exists(pdf));
    const QList<Word> found = words(pdf);
    const auto wordOf = [&found](const QString& text) {
        for (const Word& word : found)
            if (word.text == text)
                return word;
        return Word{};
    };
    const Word heron = wordOf(QStringLiteral("Heron"));
    const Word number = wordOf(QStringLiteral("Number"));
    ASSERT_EQ(heron.page, 1);
    ASSERT_EQ(number.page, 1);
    EXPECT_LT(heron.box.right(), number.box.left());
}

// Too wide for a portrait page but not for the page turned: it is printed on landscape pages by
// itself, and the printer keeps the orientation chosen for the next report.
TEST_F(ReportPrintTest, ALineTooWideForPortraitIsPrintedInLandscape)
{
    addBirds(2);
    QStringList fields;
    for (int i = 0; i < 6; ++i)
        fields << QStringLiteral("f0 AS [a rather long field name %1]").arg(i, 2, 10, QLatin1Char('0'));
    open(QStringLiteral("select %1 from BIRDS").arg(fields.join(QStringLiteral(", "))));
    reportprint::printer().setPageOrientation(QPageLayout::Portrait);
    {
        testsupport::NoModalExpected quiet(testsupport::NoModalExpected::FileDialogs::AnsweredByTest);
        print();
    }
    ASSERT_TRUE(QFile::exists(pdf));
    const QSizeF size = paperSize(pdf);
    EXPECT_GT(size.width(), size.height());
    EXPECT_TRUE(pageText(pdf, 1).contains(QStringLiteral("a rather long field name 05")));
    EXPECT_EQ(reportprint::printer().pageLayout().orientation(), QPageLayout::Portrait);
}

// Too wide even for the page turned: nothing is printed and the message says so.
TEST_F(ReportPrintTest, ALineWiderThanThePaperIsRefusedWithAdviceThatHelps)
{
    const QString landscape = QStringLiteral("Text too wide for paper.\r\n\r\n"
                                             "Too many fields to print.  Try setting the printer \r\n"
                                             "to landscape, reconfigure the width of the fields, \r\n"
                                             "changing the font, or removing some fields.");
    EXPECT_EQ(reportprint::tooWideText(true), landscape);
    const QString noTurn = QStringLiteral("Text too wide for paper.\r\n\r\n"
                                          "Too many fields to print, even in landscape.  Try \r\n"
                                          "reconfiguring the width of the fields, changing \r\n"
                                          "the font, or removing some fields.");
    const struct {
        int fields; // of 28 characters each
        QPageLayout::Orientation orientation;
        QString advice;
    } cases[] = {
        {30, QPageLayout::Portrait, noTurn},
        {30, QPageLayout::Landscape, noTurn},
    };
    addBirds(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        QStringList fields;
        for (int i = 0; i < c.fields; ++i)
            fields << QStringLiteral("f0 AS [a rather long field name %1]").arg(i, 2, 10, QLatin1Char('0'));
        open(QStringLiteral("select %1 from BIRDS").arg(fields.join(QStringLiteral(", "))));
        reportprint::printer().setPageOrientation(c.orientation);
        auto box = answerMessageBox();
        print();
        EXPECT_TRUE(box->shown);
        EXPECT_EQ(box->title, "Printer Error");
        EXPECT_EQ(box->text, c.advice);
        EXPECT_FALSE(QFile::exists(pdf));
    }

    // The way out: landscape chosen in the print dialog.
    QStringList fields;
    for (int i = 0; i < 6; ++i)
        fields << QStringLiteral("f0 AS [a rather long field name %1]").arg(i, 2, 10, QLatin1Char('0'));
    open(QStringLiteral("select %1 from BIRDS").arg(fields.join(QStringLiteral(", "))));
    reportprint::printer().setPageOrientation(QPageLayout::Portrait);
    print(true, QPageLayout::Landscape);
    ASSERT_TRUE(QFile::exists(pdf));
    const QSizeF size = paperSize(pdf);
    EXPECT_GT(size.width(), size.height());
    EXPECT_TRUE(pageText(pdf, 1).contains(QStringLiteral("a rather long field name 05")));
}

// A font so large that no record fits under the title and the header is an error, not an endless
// run of pages.
TEST_F(ReportPrintTest, AFontTooLargeForThePageIsAnErrorAndNothingIsPrinted)
{
    addBirds(3);
    app.PutVariable(QStringLiteral("fontSize"), QStringLiteral("100"));
    open(QStringLiteral("select f4 from BIRDS"));
    reportprint::printer().setPageOrientation(QPageLayout::Landscape);
    auto box = answerMessageBox();
    print();
    EXPECT_TRUE(box->shown);
    EXPECT_EQ(box->title, "Error");
    EXPECT_TRUE(box->text.contains(QStringLiteral("printer font is too large"))) << box->text.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(ReportPrintTest, CancelInThePrintDialogPrintsNothing)
{
    addBirds(3);
    open(QStringLiteral("select * from BIRDS"));
    print(false);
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

// The preview shows the pages that print, without printing them.
TEST_F(ReportPrintTest, PrintPreviewShowsThePagesThatPrintWithoutPrinting)
{
    addBirds(300);
    open(QStringLiteral("select f0, f4 from BIRDS"));
    ASSERT_EQ(window->action(QStringLiteral("mFPreview"))->text(), "Print Pre&view");
    for (auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        SCOPED_TRACE(int(orientation));
        reportprint::printer().setPageOrientation(orientation);
        auto previewed = preview();
        EXPECT_FALSE(QFile::exists(pdf));
        print();
        EXPECT_GE(previewed->pages, 2);
        EXPECT_EQ(previewed->pages, pageCount(pdf));
        EXPECT_EQ(previewed->orientation, orientation);
        QFile::remove(pdf);
    }
}

// A report too wide for portrait that fits landscape: the preview shows the pages turned and says
// so, without a message; one too wide for either shows the message and no preview.
TEST_F(ReportPrintTest, PrintPreviewOfATooWideReportShowsItTurnedWhereThatFits)
{
    addBirds(2);
    for (int count : {6, 30}) {
        SCOPED_TRACE(count);
        QStringList fields;
        for (int i = 0; i < count; ++i)
            fields << QStringLiteral("f0 AS [a rather long field name %1]").arg(i, 2, 10, QLatin1Char('0'));
        open(QStringLiteral("select %1 from BIRDS").arg(fields.join(QStringLiteral(", "))));
        reportprint::printer().setPageOrientation(QPageLayout::Portrait);
        if (count == 6) {
            testsupport::NoModalExpected quiet(testsupport::NoModalExpected::FileDialogs::AnsweredByTest);
            auto previewed = preview();
            EXPECT_EQ(previewed->pages, 1);
            EXPECT_EQ(previewed->orientation, QPageLayout::Landscape);
            EXPECT_EQ(previewed->note, reportprint::turnedText());
            // The next report starts from the orientation chosen before.
            EXPECT_EQ(reportprint::printer().pageLayout().orientation(), QPageLayout::Portrait);
        } else {
            // No preview is shown: the command ends with the message.
            auto box = answerMessageBox();
            window->action(QStringLiteral("mFPreview"))->trigger();
            EXPECT_TRUE(box->shown);
            EXPECT_EQ(box->text, reportprint::tooWideText(false));
        }
        EXPECT_FALSE(QFile::exists(pdf));
    }
}
