// The Lists window (FormLists) on a small log: each kind of list and order as the user chooses
// them, the total, the CSV file, the printed pages, a chart saved as PNG and SVG, the empty log,
// and the window's place kept in the data file.

#include "core/data/LanguageSwitch.h"
#include "core/data/Settings.h"
#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/lists/BirdLists.h"
#include "lists/ChartFunctions.h"
#include "lists/ListCharts.h"
#include "lists/ListsWindow.h"
#include "query/ReportPrint.h"
#include "support/AppWithDataFile.h"
#include "support/ModalAnswers.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

using testsupport::answerFileDialog;
using testsupport::answerMessageBox;
using testsupport::whenModal;

namespace {

// The reference list has five taxa in taxonomic order, from 50 for Barn Owl to 201 for the Myrtle
// form; the Myrtle row is an issf that points to the code "yerwar", which is how it gets counted
// as Yellow-rumped Warbler, and duck sp. is a spuh.
const QList<species::Species> kReference = {
    {"Barn Owl", "Tyto alba", {"brnowl", "species", 50, {}, {}, {}}},
    {"Mallard", "Anas platyrhynchos", {"mallar3", "species", 100, {}, {}, {}}},
    {"duck sp.", "Anatinae sp.", {"duck1", "spuh", 150, {}, {}, {}}},
    {"Yellow-rumped Warbler", "Setophaga coronata", {"yerwar", "species", 200, {}, {}, {}}},
    {"Yellow-rumped Warbler (Myrtle)", "Setophaga coronata coronata", {"myrwar", "issf", 201, "yerwar", {}, {}}},
};

// Each test gets a fresh data file and app. SetUp writes the reference list into the data file's
// folder and opens it as the app's reference database, but the window is made only in open(), so a
// test can fill the log first.
class ListsWindowTest : public ::testing::Test {
public:
    testsupport::AppWithDataFile data;
    // The reference is bound to the app that data owns, so data must stay declared before it and
    // be built first.
    App& app = *data.app;
    // The window is held by pointer so that a test can destroy it and open it again on the same
    // data file.
    std::unique_ptr<lists::ListsWindow> window;

    void SetUp() override
    {
        const QString reference = data.file.filePath(QStringLiteral("BIRDS.XXX"));
        species::writeReferenceFile(kReference, reference);
        app.RefDb = engine::OpenDatabase(reference, engine::FileKind::ReferenceFile);
    }

    // A first sighting in 1998 at one place, a form counted as its species, a spuh, a name not
    // on the list, and a year of the 2000s.
    void fillLog()
    {
        // There are three outings with RECNO 1 to 3, and each bird row points to its outing
        // through LINK. Dates are month/day/two-digit year, and the year combo later shows 98 and
        // 05 as 1998 and 2005.
        data.file.exec(QStringLiteral(
            "INSERT INTO SITLOG (RECNO, f0, f1) VALUES (1, '05/14/98', 'Point Reyes');"
            "INSERT INTO SITLOG (RECNO, f0, f1) VALUES (2, '06/01/98', 'Bolinas');"
            "INSERT INTO SITLOG (RECNO, f0, f1) VALUES (3, '01/02/05', 'Point Reyes');"
            "INSERT INTO BIRDS (LINK, f0, f1) VALUES (1, 'Mallard', 'Anas platyrhynchos');"
            "INSERT INTO BIRDS (LINK, f0, f1) VALUES (1, 'Yellow-rumped Warbler (Myrtle)', 'Setophaga coronata "
            "coronata');"
            "INSERT INTO BIRDS (LINK, f0, f1) VALUES (1, 'duck sp.', 'Anatinae sp.');"
            "INSERT INTO BIRDS (LINK, f0, f1) VALUES (2, 'Yellow-rumped Warbler', 'Setophaga coronata');"
            "INSERT INTO BIRDS (LINK, f0, f1) VALUES (2, 'Mystery Bird', 'Avis ignota');"
            "INSERT INTO BIRDS (LINK, f0, f1) VALUES (3, 'Barn Owl', 'Tyto alba')"));
    }

    void open()
    {
        // The window reads the log when it is built, so fillLog must come before open.
        window = std::make_unique<lists::ListsWindow>(app);
        window->show();
    }

    // findChild gives null when no child has the name; only choose asserts on that.
    QComboBox* combo(const char* name) const { return window->findChild<QComboBox*>(QLatin1String(name)); }
    QTableWidget* grid() const { return window->findChild<QTableWidget*>(QStringLiteral("grdList")); }
    QString total() const { return window->findChild<QLabel*>(QStringLiteral("lblTotal"))->text(); }

    // The grid's rows, each as its cells joined by "|".
    QStringList rows() const
    {
        QStringList out;
        // A cell with no item reads as empty text, so the heading rows come out as "|Other taxa,
        // not counted|||||".
        for (int r = 0; r < grid()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid()->columnCount(); ++c)
                cells << (grid()->item(r, c) ? grid()->item(r, c)->text() : QString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // The English names of the grid, in order.
    QStringList names() const
    {
        QStringList out;
        for (int r = 0; r < grid()->rowCount(); ++r)
            out << grid()->item(r, 1)->text();
        return out;
    }

    void choose(const char* comboName, const QString& text)
    {
        QComboBox* box = combo(comboName);
        ASSERT_TRUE(box) << comboName;
        // findText needs an exact match and gives -1 when there is none, which the assertion
        // reports by name.
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << comboName << " has no " << text.toStdString();
        // The tests read the grid right after this, with no turn of the event loop, so the window
        // has to rebuild the list from the combo's change signal.
        box->setCurrentIndex(index);
    }
};

// Traced through the log: Mallard is seen only at outing 1, and the Myrtle form joins the plain
// Yellow-rumped Warbler, giving first 05/14/98, last 06/01/98 and 2 outings. Rows follow reference
// order (50, 100, 200); duck sp. goes under other taxa and Mystery Bird under the heading for
// names not on the list, so the total is 3 species and 1 other taxon.
TEST_F(ListsWindowTest, TheLifeListCountsAsEbirdDoes)
{
    fillLog();
    open();
    EXPECT_EQ(window->objectName(), "FormLists");
    EXPECT_EQ(combo("cboList")->currentText(), "Life list");
    // The columns are number, English, Latin, first date, first place, last date and outings;
    // heading rows have no number.
    const QStringList expected{
        "1|Barn Owl|Tyto alba|01/02/05|Point Reyes|01/02/05|1",
        "2|Mallard|Anas platyrhynchos|05/14/98|Point Reyes|05/14/98|1",
        "3|Yellow-rumped Warbler|Setophaga coronata|05/14/98|Point Reyes|06/01/98|2",
        "|Other taxa, not counted|||||",
        "|duck sp.|Anatinae sp.|05/14/98|Point Reyes|05/14/98|1",
        "|Not on the reference list, not counted|||||",
        "|Mystery Bird|Avis ignota|06/01/98|Bolinas|06/01/98|1",
    };
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(total(), "3 species and 1 other taxon");
}

TEST_F(ListsWindowTest, EachKindOfListAndOrderAsChosen)
{
    fillLog();
    open();
    // The years present, the latest chosen.
    choose("cboList", "Year list");
    QStringList years;
    for (int i = 0; i < combo("cboYear")->count(); ++i)
        years << combo("cboYear")->itemText(i);
    EXPECT_EQ(years, (QStringList{"1998", "2005"}));
    EXPECT_FALSE(combo("cboYear")->isHidden());
    EXPECT_TRUE(combo("cboPlace")->isHidden());
    EXPECT_EQ(names(), (QStringList{"Barn Owl"}));
    EXPECT_EQ(total(), "1 species");

    // 1998 covers outings 1 and 2, which are every sighting except the Barn Owl.
    choose("cboYear", "1998");
    EXPECT_EQ(names(), (QStringList{"Mallard", "Yellow-rumped Warbler", "Other taxa, not counted", "duck sp.",
                                    "Not on the reference list, not counted", "Mystery Bird"}));
    EXPECT_EQ(window->listTitle(), "Year list 1998");

    choose("cboList", "Month list");
    // May of 1998 holds only outing 1, so Mystery Bird, seen in June, is absent, and so is its
    // heading.
    choose("cboPeriod", "May");
    EXPECT_EQ(names(), (QStringList{"Mallard", "Yellow-rumped Warbler", "Other taxa, not counted", "duck sp."}));

    choose("cboList", "Day list");
    // The year is chosen before the day because the period combo lists the days of that year;
    // 06/01/98 is outing 2, with the plain warbler and Mystery Bird.
    choose("cboYear", "1998");
    choose("cboPeriod", "06/01/98");
    EXPECT_EQ(names(),
              (QStringList{"Yellow-rumped Warbler", "Not on the reference list, not counted", "Mystery Bird"}));

    choose("cboList", "Place list");
    EXPECT_FALSE(combo("cboPlace")->isHidden());
    EXPECT_TRUE(combo("cboYear")->isHidden());
    // Point Reyes covers outings 1 and 3, so Barn Owl joins the 1998 birds from there; there is no
    // Mystery Bird, which was seen at Bolinas.
    choose("cboPlace", "Point Reyes");
    EXPECT_EQ(names(),
              (QStringList{"Barn Owl", "Mallard", "Yellow-rumped Warbler", "Other taxa, not counted", "duck sp."}));
    EXPECT_EQ(total(), "3 species and 1 other taxon");

    choose("cboOrder", "Alphabetical");
    EXPECT_EQ(names().first(3), (QStringList{"Barn Owl", "Mallard", "Yellow-rumped Warbler"}));
    choose("cboOrder", "First seen");
    // First seen puts the two birds of 05/14/98 ahead of Barn Owl, which was first seen in 2005.
    EXPECT_EQ(names().first(3), (QStringList{"Mallard", "Yellow-rumped Warbler", "Barn Owl"}));
    // The order holds when the list changes.
    choose("cboList", "Life list");
    EXPECT_EQ(names().first(3), (QStringList{"Mallard", "Yellow-rumped Warbler", "Barn Owl"}));
}

TEST_F(ListsWindowTest, ExportCsvWritesTheListAsShown)
{
    fillLog();
    open();
    const QString path = data.file.filePath(QStringLiteral("life.csv"));
    // The answers are set up before the trigger, because the file dialog and the message box both
    // appear while the action runs.
    auto dialog = answerFileDialog(path);
    auto box = answerMessageBox();
    window->action(QStringLiteral("mFCsv"))->trigger();
    EXPECT_EQ(dialog->objectName, "dlgExportCsv");
    // Five rows are the three species, duck sp. and Mystery Bird: the heading rows are not
    // written.
    EXPECT_TRUE(box->text.startsWith("5 rows were written to ")) << box->text.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")); // the byte order mark spreadsheets look for
    // After the three byte-order-mark bytes the text is UTF-8 with CRLF line ends; one header line
    // plus five rows gives six lines.
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6);
    // The file has two columns the grid lacks, Records and Counted as.
    EXPECT_EQ(lines.at(0), "Number,English,Latin,First date,First place,Last date,Outings,Records,Counted as");
    // The warbler has 2 outings and 2 records, one the plain species and one the Myrtle form.
    EXPECT_EQ(lines.at(3), "3,Yellow-rumped Warbler,Setophaga coronata,05/14/98,Point Reyes,06/01/98,2,2,species");
    EXPECT_EQ(lines.at(5), ",Mystery Bird,Avis ignota,06/01/98,Bolinas,06/01/98,1,1,not on the reference list");
}

TEST_F(ListsWindowTest, PrintGivesTheListTitledAndNumbered)
{
    fillLog();
    open();
    choose("cboList", "Year list");
    choose("cboYear", "1998");
    const QString pdf = data.file.filePath(QStringLiteral("list.pdf"));
    // The report printer is shared, and sending it to a PDF file lets the pages be read back
    // without a real printer.
    QPrinter& printer = reportprint::printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // The print dialog is accepted as soon as it comes up, so the trigger below does not wait on
    // it.
    whenModal<QPrintDialog>([](QPrintDialog* dialog) { dialog->accept(); });
    window->action(QStringLiteral("mFPrint"))->trigger();
    QProcess text;
    // The external converter turns the PDF into text on standard output ("-"), and -layout keeps
    // each table row on one line.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    // simplified collapses runs of spaces, so the column gaps match the single spaces of the
    // expected strings.
    const QString printed = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    EXPECT_TRUE(printed.contains("Year list 1998")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("No. English Latin First date First place Last date Outings"))
        << printed.toStdString();
    // In the 1998 list the warbler is number 2, after Mallard.
    EXPECT_TRUE(printed.contains("2 Yellow-rumped Warbler Setophaga coronata 05/14/98 Point Reyes 06/01/98 2"))
        << printed.toStdString();
    EXPECT_TRUE(printed.contains("Other taxa, not counted")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("Page 1 of 1")) << printed.toStdString();
}

TEST_F(ListsWindowTest, ChartsShowTheYearsAndSaveAsPngAndSvg)
{
    fillLog();
    open();
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("tabLists"));
    ASSERT_TRUE(tabs);
    // Save chart is off while the list tab is in front and comes on once a chart tab is current.
    EXPECT_FALSE(window->action(QStringLiteral("mFSaveChart"))->isEnabled());
    auto* years = window->findChild<QChartView*>(QStringLiteral("chtYears"));
    auto* life = window->findChild<QChartView*>(QStringLiteral("chtLife"));
    ASSERT_TRUE(years && life);
    tabs->setCurrentWidget(years);
    EXPECT_EQ(years->chart()->title(), "Species per year");
    EXPECT_EQ(life->chart()->title(), "The life list over the years");
    ASSERT_TRUE(window->action(QStringLiteral("mFSaveChart"))->isEnabled());

    const QString png = data.file.filePath(QStringLiteral("years.png"));
    auto dialog = answerFileDialog(png);
    window->action(QStringLiteral("mFSaveChart"))->trigger();
    EXPECT_EQ(dialog->objectName, "dlgSaveChart");
    // The format follows the file's extension: PNG here and SVG for the second save.
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 640);
    EXPECT_GE(image.height(), 400);
    // Not a blank picture: the bars are drawn in a colour of their own.
    QSet<QRgb> colours;
    // Every fourth pixel in each direction is sampled; more than five distinct colours means more
    // than a plain background was drawn.
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 5);

    tabs->setCurrentWidget(life);
    const QString svg = data.file.filePath(QStringLiteral("life.svg"));
    answerFileDialog(svg);
    window->action(QStringLiteral("mFSaveChart"))->trigger();
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("<svg"));

    // A folder that cannot be written leaves no file and says why.
    const QString nowhere = data.file.filePath(QStringLiteral("no/such/folder/life.png"));
    QString error;
    // saveChart is called directly, with an out-parameter for the sentence, to reach a path whose
    // folder does not exist.
    EXPECT_FALSE(listcharts::saveChart(life, nowhere, &error));
    EXPECT_TRUE(error.startsWith("The chart could not be saved as ")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(nowhere));
}

TEST_F(ListsWindowTest, AnEmptyLogShowsEmptyListsAndChartsWithASentence)
{
    // The guard fails the test if any modal box appears, so an empty log must give its sentences
    // in the window itself.
    auto box = std::make_unique<testsupport::NoModalExpected>();
    open();
    EXPECT_EQ(grid()->rowCount(), 0);
    EXPECT_EQ(total(), "0 species");
    choose("cboList", "Year list");
    // A log with no outings has no years to offer.
    EXPECT_EQ(combo("cboYear")->count(), 0);
    EXPECT_EQ(grid()->rowCount(), 0);
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("tabLists"));
    for (const char* name : {"chtYears", "chtLife", "chtMonths"}) {
        auto* view = window->findChild<QChartView*>(QLatin1String(name));
        ASSERT_TRUE(view) << name;
        tabs->setCurrentWidget(view);
        // Each chart in turn is brought to the front, and its title becomes the empty-log
        // sentence.
        EXPECT_EQ(view->chart()->title(), listcharts::emptyText()) << name;
    }
}

TEST_F(ListsWindowTest, ThePlaceIsKeptInTheDataFile)
{
    open();
    window->move(120, 90);
    window->resize(700, 450);
    // Closing and then destroying the window comes before the VARS table is read, so the place has
    // already been written to the data file.
    window->close();
    window.reset();
    EXPECT_FALSE(data.file.scalar(QStringLiteral("SELECT VAL FROM VARS WHERE VAR = 'lists-left'")).isNull());
    EXPECT_FALSE(data.file.scalar(QStringLiteral("SELECT VAL FROM VARS WHERE VAR = 'lists-width'")).isNull());
    open();
    // The new window takes its size from the data file, not from a default.
    EXPECT_EQ(window->size(), QSize(700, 450));
}

} // namespace
