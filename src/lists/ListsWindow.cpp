/*
 * Runs the Lists window, a dialog with one list page and three chart pages over the open data
 * file. The combo boxes make up a Scope, reload computes the List for it, and fillGrid shows that
 * List, which the CSV export and printing also use. m_filling holds off reloads while combos are
 * refilled in code, so each change of choice computes the list only once. The charts module is
 * loaded when the window is built, but the charts are filled only the first time a chart page is
 * shown. They reuse a cached life list when reload has already computed one.
 */
#include "ListsWindow.h"

#include "ChartFunctions.h"
#include "core/data/LanguageSwitch.h"
#include "core/data/SlotKeys.h"
#include "core/engine/Database.h"
#include "core/engine/Dates.h"
#include "core/engine/Sentences.h"
#include "core/engine/Value.h"
#include "core/exchange/FieldRoles.h"
#include "exchange/ExportRun.h"
#include "gui/App.h"
#include "gui/Hourglass.h"
#include "gui/MenuItems.h"
#include "gui/Messages.h"
#include "gui/Placement.h"
#include "gui/ReportFile.h"
#include "gui/Twips.h"
#include "query/ReportPrint.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <exception>

namespace lists {

namespace {

// The order of the list's columns, shared by the grid, the printed report and columnChars. The
// values in each Line follow this order.
const QStringList kColumns{QStringLiteral("No."),        QStringLiteral("English"),     QStringLiteral("Latin"),
                           QStringLiteral("First date"), QStringLiteral("First place"), QStringLiteral("Last date"),
                           QStringLiteral("Outings")};

// The headings of the sections below the species, as the grid and the printed list show them.
QString sectionHeading(Section section)
{
    // Called only when a row's section differs from the one before, starting from Species, so
    // Species rows get no heading.
    return section == Section::OtherTaxa ? QStringLiteral("Other taxa, not counted")
                                         : QStringLiteral("Not on the reference list, not counted");
}

// One line of the list as it is shown and printed: the number of a species, the heading of a
// section (in the English column), or a taxon below the species.
struct Line {
    // Seven values for a taxon, two for a heading (a blank number and the heading text).
    // QList::value gives a default Value for the columns a heading lacks.
    QList<engine::Value> values;
    bool heading = false;
};

QList<Line> listLines(const List& list)
{
    QList<Line> lines;
    // Only Species rows are numbered, so three species followed by two other taxa read 1, 2, 3,
    // then a heading, then two blank numbers.
    int number = 0;
    Section section = Section::Species;
    for (const Row& row : list.rows) {
        if (row.section != section) {
            section = row.section;
            lines.append({{engine::Value(), engine::Value(sectionHeading(section))}, true});
        }
        // Dates are shown in the stored date form, the same text the rest of the program writes.
        const auto date = [](const QDate& d) { return engine::Value(engine::dates::storedDate(d)); };
        lines.append({{row.section == Section::Species ? engine::Value(qint64(++number)) : engine::Value(),
                       engine::Value(row.english), engine::Value(row.latin), date(row.firstDate),
                       engine::Value(row.firstPlace), date(row.lastDate), engine::Value(row.outings)},
                      false});
    }
    return lines;
}

// The lines of a list for the report printing.
class LineRows : public reportprint::Rows {
public:
    // Walks the lines with one cursor: rewind puts the cursor back to 0 and returns the line
    // count, and value reads the line under the cursor.
    explicit LineRows(QList<Line> lines) : m_lines(std::move(lines)) {}
    int fieldCount() override { return int(kColumns.size()); }
    QString fieldName(int field) override { return kColumns.value(field); }
    qint64 rewind() override
    {
        m_at = 0;
        return m_lines.size();
    }
    bool atEnd() override { return m_at >= m_lines.size(); }
    // A heading line's missing columns come back as default Values.
    engine::Value value(int field) override { return m_lines.at(m_at).values.value(field); }
    void next() override { ++m_at; }

private:
    QList<Line> m_lines;
    qsizetype m_at = 0;
};

// Read once per window, so every list and chart computed in this window uses the same reference
// list.
QList<species::Species> referenceEntries(App& app)
{
    // Without a reference file every name is one the list does not hold.
    return app.RefDb ? species::readReferenceList(*app.RefDb) : QList<species::Species>{};
}

} // namespace

ListsWindow::ListsWindow(App& app, QWidget* parent)
    : QDialog(parent, placement::sizableWindowFlags())
    , m_app(app)
    , m_reference(referenceEntries(app))
{
    // The object names here and below let controls and menu items be found by name, as action()
    // does.
    setObjectName(QStringLiteral("FormLists"));
    setWindowTitle(QStringLiteral("Lists"));

    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("MenuBar"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabLists"));
    // The tab widget must exist before buildMenus, which connects to its page changes.
    m_tabs->addTab(buildListPage(), QStringLiteral("&List"));
    QString chartsMissing;
    // The first call loads the module; later windows get the table already loaded.
    m_charts = chartFunctions(&chartsMissing);
    // Each chart page is either a module-made chart view or a centred label with the load failure.
    // currentChart tells the two apart by m_charts.
    const auto chartPage = [&](const QString& name) -> QWidget* {
        if (m_charts)
            return m_charts->view(name, m_tabs);
        // Without the charts module each chart's page says why it is empty.
        auto* note = new QLabel(chartsMissing, m_tabs);
        note->setObjectName(name);
        note->setWordWrap(true);
        note->setAlignment(Qt::AlignCenter);
        return note;
    };
    m_chtYears = chartPage(QStringLiteral("chtYears"));
    m_chtLife = chartPage(QStringLiteral("chtLife"));
    m_chtMonths = chartPage(QStringLiteral("chtMonths"));
    m_tabs->addTab(m_chtYears, QStringLiteral("Species per &Year"));
    m_tabs->addTab(m_chtLife, QStringLiteral("Life List &Growth"));
    m_tabs->addTab(m_chtMonths, QStringLiteral("Records per &Month"));

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(buildChoices());
    layout->addWidget(m_tabs, 1);
    buildMenus();

    if (m_app.VarsRs) {
        // The first-place column and the place chooser start on the site slot mapped to the
        // location role. Slot 1 is used when no slot is mapped.
        const int location = exchange::FieldRoles::load(*m_app.VarsRs).siteSlotOf(exchange::Role::Location);
        m_firstPlaceSlot = location > 0 ? location : 1;
    }
    // Filling combos fires their index signals, and m_filling turns those into no-ops until the
    // choices are complete.
    m_filling = true;
    fillYears();
    fillPlaceFields();
    showChoicesOfKind();
    m_filling = false;
    // Charts are computed only when a chart page is first shown.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { showCurrentChart(); });

    // Load: the stored placement, without storing it again on the way.
    IsLoading = true;
    // 10800 x 6600 twips is 7.5 x 4.58 inches, about 720 x 440 pixels at a logical 96 dpi.
    resize(twips::toPixelsX(10800), twips::toPixelsY(6600)); // the size of a data file that stores none
    placement::applyStored(m_app, this, settings::WindowKeys::listsWindow());
    IsLoading = false;
    // Runs once the choices and placement are set, which fills the grid for the first time.
    reload();
}

ListsWindow::~ListsWindow() = default;

QWidget* ListsWindow::buildChoices()
{
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    // The optional label out-parameter hands back the year and place captions, so
    // showChoicesOfKind can hide them with their combos.
    const auto combo = [box, row](const QString& name, const QString& caption, QLabel** label = nullptr) {
        auto* text = new QLabel(caption, box);
        auto* cbo = new QComboBox(box);
        cbo->setObjectName(name);
        cbo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        text->setBuddy(cbo);
        row->addWidget(text);
        row->addWidget(cbo);
        if (label)
            *label = text;
        return cbo;
    };
    m_cboList = combo(QStringLiteral("cboList"), QStringLiteral("Li&st:"));
    m_cboList->addItems({QStringLiteral("Life list"), QStringLiteral("Year list"), QStringLiteral("Month list"),
                         QStringLiteral("Day list"), QStringLiteral("Place list")});
    m_cboYear = combo(QStringLiteral("cboYear"), QStringLiteral("&Year:"), &m_lblYear);
    // The period combo has no caption of its own and sits after the year combo.
    m_cboPeriod = new QComboBox(box);
    m_cboPeriod->setObjectName(QStringLiteral("cboPeriod"));
    m_cboPeriod->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    row->addWidget(m_cboPeriod);
    m_cboPlaceField = combo(QStringLiteral("cboPlaceField"), QStringLiteral("&Field:"), &m_lblPlace);
    m_cboPlace = new QComboBox(box);
    m_cboPlace->setObjectName(QStringLiteral("cboPlace"));
    m_cboPlace->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    row->addWidget(m_cboPlace);
    row->addStretch(1);
    m_cboOrder = combo(QStringLiteral("cboOrder"), QStringLiteral("&Order:"));
    m_cboOrder->addItems({QStringLiteral("Taxonomic"), QStringLiteral("Alphabetical"), QStringLiteral("First seen")});

    // `fill` is a member-function pointer. The dependent combos it refills fire index signals that
    // m_filling silences, and the one reload comes after. Choosing another year refills the
    // periods without a reload per item, then reloads once.
    const auto changed = [this](auto fill) {
        return [this, fill] {
            if (m_filling)
                return;
            m_filling = true;
            (this->*fill)();
            m_filling = false;
            reload();
        };
    };
    connect(m_cboList, &QComboBox::currentIndexChanged, this, changed(&ListsWindow::showChoicesOfKind));
    connect(m_cboYear, &QComboBox::currentIndexChanged, this, changed(&ListsWindow::fillPeriods));
    connect(m_cboPlaceField, &QComboBox::currentIndexChanged, this, changed(&ListsWindow::fillPlaces));
    // The period and place combos have nothing that depends on them, so they reload directly,
    // unless code is filling them.
    connect(m_cboPeriod, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            reload();
    });
    connect(m_cboPlace, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            reload();
    });
    // A new order only re-sorts the list already computed, without querying the data file again.
    connect(m_cboOrder, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling)
            return;
        sortRows(m_list, Order(m_cboOrder->currentIndex()));
        fillGrid();
    });
    return box;
}

QWidget* ListsWindow::buildListPage()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    m_grid = new QTableWidget(0, int(kColumns.size()), page);
    m_grid->setObjectName(QStringLiteral("grdList"));
    m_grid->setHorizontalHeaderLabels(kColumns);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    // One line of text a row, as a list is read down the page.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_lblTotal = new QLabel(page);
    m_lblTotal->setObjectName(QStringLiteral("lblTotal"));
    column->addWidget(m_grid, 1);
    column->addWidget(m_lblTotal);
    return page;
}

void ListsWindow::buildMenus()
{
    // Each item calls the given ListsWindow member when triggered.
    QMenu* file = menuitems::addMenu(m_menuBar, QStringLiteral("mFile"), QStringLiteral("&File"));
    auto item = [this, file](const QString& name, const QString& caption, auto handler) {
        return menuitems::addItem(file, this, name, caption, handler);
    };
    item(QStringLiteral("mFCsv"), QStringLiteral("Export &CSV..."), &ListsWindow::exportCsv);
    item(QStringLiteral("mFPrint"), QStringLiteral("&Print"), &ListsWindow::printList);
    item(QStringLiteral("mFPreview"), QStringLiteral("Print Pre&view"), &ListsWindow::previewList);
    QAction* saveChart = item(QStringLiteral("mFSaveChart"), QStringLiteral("Save C&hart..."), &ListsWindow::saveChart);
    saveChart->setEnabled(false);
    // The list page is shown first, so Save Chart starts disabled. It is enabled only on a chart
    // page, and only when the module has loaded.
    connect(m_tabs, &QTabWidget::currentChanged, saveChart,
            [this, saveChart] { saveChart->setEnabled(currentChart()); });
    file->addSeparator();
    item(QStringLiteral("mFExit"), QStringLiteral("E&xit"), &ListsWindow::close);
}

QAction* ListsWindow::action(const QString& name) const
{
    // Finds a menu item by the object name given in buildMenus, such as "mFCsv".
    return findChild<QAction*>(name);
}

void ListsWindow::fillYears()
{
    m_cboYear->clear();
    // With no dated records, no year is added and the index below becomes -1. The year then reads
    // 0, which fillPeriods and reload treat as nothing to offer.
    for (const int year : yearsPresent(*m_app.DataDb))
        m_cboYear->addItem(QString::number(year), year);
    // The latest year first comes to mind: it is chosen.
    m_cboYear->setCurrentIndex(m_cboYear->count() - 1);
    fillPeriods();
}

void ListsWindow::fillPeriods()
{
    m_cboPeriod->clear();
    // An invalid current data value gives 0 through toInt, which stands for no year.
    const int year = m_cboYear->currentData().toInt();
    const Kind kind = Kind(m_cboList->currentIndex());
    if (year == 0)
        return;
    if (kind == Kind::Month) {
        const QLocale english(QLocale::English);
        for (const int month : monthsPresent(*m_app.DataDb, year))
            m_cboPeriod->addItem(english.monthName(month), month);
    } else if (kind == Kind::Day) {
        for (const QDate& day : daysPresent(*m_app.DataDb, year))
            m_cboPeriod->addItem(engine::dates::storedDate(day), day);
    }
    // Only month and day lists add periods. For other kinds the combo stays empty and the index -1
    // selects nothing.
    m_cboPeriod->setCurrentIndex(m_cboPeriod->count() - 1);
}

void ListsWindow::fillPlaceFields()
{
    m_cboPlaceField->clear();
    const settings::SlotKeys& keys = settings::SlotKeys::site();
    const QStringList labels = keys.names(m_app.settingsReader());
    // One item per site slot, from 1 to lastSlot, with the slot number as item data. An empty
    // configured label falls back to the slot's own text.
    for (int slot = 1; slot <= keys.lastSlot(); ++slot) {
        const QString label = labels.value(slot);
        m_cboPlaceField->addItem(label.isEmpty() ? keys.slotText(slot) : label, slot);
    }
    // Slot 1 sits at index 0, so location slot 3 selects index 2.
    m_cboPlaceField->setCurrentIndex(m_firstPlaceSlot - 1);
    fillPlaces();
}

void ListsWindow::fillPlaces()
{
    m_cboPlace->clear();
    // Places are queried only for a place list, so the other kinds do not read the data file for
    // them.
    if (Kind(m_cboList->currentIndex()) == Kind::Place)
        m_cboPlace->addItems(placesPresent(*m_app.DataDb, m_cboPlaceField->currentData().toInt()));
}

void ListsWindow::showChoicesOfKind()
{
    // Kind is taken straight from the index of cboList, so the items added in buildChoices and the
    // values of Kind go together.
    const Kind kind = Kind(m_cboList->currentIndex());
    const bool dated = kind == Kind::Year || kind == Kind::Month || kind == Kind::Day;
    m_lblYear->setVisible(dated);
    m_cboYear->setVisible(dated);
    m_cboPeriod->setVisible(kind == Kind::Month || kind == Kind::Day);
    m_lblPlace->setVisible(kind == Kind::Place);
    m_cboPlaceField->setVisible(kind == Kind::Place);
    m_cboPlace->setVisible(kind == Kind::Place);
    // Both refills run here because a change of kind can make the periods or the places needed.
    fillPeriods();
    fillPlaces();
}

Scope ListsWindow::scope() const
{
    // The year, place slot and place are always read. The month and day are read only for their
    // own kinds and otherwise keep their initial values.
    Scope scope;
    scope.kind = Kind(m_cboList->currentIndex());
    scope.year = m_cboYear->currentData().toInt();
    if (scope.kind == Kind::Month)
        scope.month = m_cboPeriod->currentData().toInt();
    if (scope.kind == Kind::Day)
        scope.day = m_cboPeriod->currentData().toDate();
    scope.placeSlot = m_cboPlaceField->currentData().toInt();
    scope.place = m_cboPlace->currentText();
    return scope;
}

QString ListsWindow::listTitle() const
{
    // The place field's caption goes into the title of a place list.
    return title(scope(), m_cboPlaceField->currentText());
}

void ListsWindow::reload()
{
    // Any reload asked for while combos are being filled is dropped. The caller that set m_filling
    // reloads once afterwards.
    if (m_filling)
        return;
    const Scope chosen = scope();
    // A list whose choice has nothing to offer (no dated records, no place) is empty.
    const bool offered = (chosen.kind == Kind::Life)
                         || (chosen.kind == Kind::Place
                                 ? !chosen.place.isEmpty()
                                 : chosen.year != 0 && (chosen.kind == Kind::Year || m_cboPeriod->count() > 0));
    try {
        ToggleHourglass();
        m_list = offered ? computeList(*m_app.DataDb, m_reference, chosen, m_firstPlaceSlot,
                                       Order(m_cboOrder->currentIndex()))
                         : List{};
        // Kept so the life-growth chart can reuse it without computing the life list again.
        if (chosen.kind == Kind::Life)
            m_life = m_list;
        ToggleHourglass();
    } catch (const std::exception& error) {
        // showError switches the hourglass off.
        m_list = List{};
        showError(this, failureText(error));
    }
    fillGrid();
}

void ListsWindow::fillGrid()
{
    const QList<Line> lines = listLines(m_list);
    // Spans of old heading rows would otherwise stay on the rows that replace them.
    m_grid->clearSpans();
    m_grid->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const Line& line = lines.at(r);
        for (int c = 0; c < kColumns.size(); ++c) {
            const engine::Value value = line.values.value(c);
            // Null values show as empty cells. Numbers are right-aligned, as are the species
            // numbers and outing counts.
            auto* cell = new QTableWidgetItem(value.isNull() ? QString() : value.toText());
            if (value.isNumber())
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (line.heading) {
                QFont bold = cell->font();
                bold.setBold(true);
                cell->setFont(bold);
            }
            m_grid->setItem(r, c, cell);
        }
        if (line.heading)
            m_grid->setSpan(r, 1, 1, int(kColumns.size()) - 1);
    }
    m_grid->resizeColumnsToContents();
    m_lblTotal->setText(totalText(m_list));
}

const List& ListsWindow::lifeList()
{
    // Computes the life list once, in first-seen order, only if reload has not already cached one.
    if (!m_life)
        m_life = computeList(*m_app.DataDb, m_reference, Scope::life(), m_firstPlaceSlot, Order::FirstSeen);
    return *m_life;
}

void ListsWindow::showCurrentChart()
{
    // The charts read the whole log: only when one of them is first looked at.
    if (m_chartsMade || !currentChart())
        return;
    try {
        ToggleHourglass();
        // All three charts are filled together, so later chart pages need no work. After an
        // exception m_chartsMade stays false, and the next page change tries again.
        m_charts->showYears(m_chtYears, speciesPerYear(*m_app.DataDb, m_reference));
        m_charts->showLife(m_chtLife, lifeListGrowth(lifeList()));
        m_charts->showMonths(m_chtMonths, recordsPerMonth(*m_app.DataDb));
        m_chartsMade = true;
        ToggleHourglass();
    } catch (const std::exception& error) {
        showError(this, failureText(error));
    }
}

QWidget* ListsWindow::currentChart() const
{
    QWidget* page = m_tabs->currentWidget();
    // Chart pages that hold the failure label do not count as charts, so Save Chart stays off for
    // them.
    const bool chart = page == m_chtYears || page == m_chtLife || page == m_chtMonths;
    return m_charts && chart ? page : nullptr;
}

QList<qint64> ListsWindow::columnChars() const
{
    // Widths in characters for printing: each column starts at its heading's length and grows to
    // its longest value. "English" (7) becomes 14 when the list has "American Robin".
    QList<qint64> chars;
    for (const QString& name : kColumns)
        chars << name.size();
    for (const Line& line : listLines(m_list)) {
        // A heading runs on over the columns after its own.
        if (line.heading)
            continue;
        for (int c = 0; c < chars.size(); ++c)
            chars[c] = qMax<qint64>(chars[c], line.values.value(c).toText().size());
    }
    return chars;
}

void ListsWindow::exportCsv()
{
    const QString title = QStringLiteral("Export CSV");
    const QString path = exchange::chooseExportFile(this, QStringLiteral("dlgExportCsv"), title,
                                                    QStringLiteral("CSV Files (*.csv);;All Files (*)"),
                                                    QStringLiteral("csv"));
    if (path.isEmpty())
        return;
    // Exports the list as it is currently computed and ordered.
    const QList<QStringList> rows = csvRows(m_list);
    if (!reportfile::writeCsvRows(this, path, rows, title))
        return;
    showMessage(this,
                QStringLiteral("%1 to %2.")
                    .arg(sentences::counted(rows.size() - 1, QStringLiteral("row was written"),
                                            QStringLiteral("rows were written")),
                         QDir::toNativeSeparators(path)),
                title);
}

void ListsWindow::printList()
{
    // The printed lines match the grid, headings included, and are titled with the current choice.
    LineRows rows(listLines(m_list));
    reportprint::printWithDialog(m_app, this, rows, columnChars(), listTitle());
}

void ListsWindow::previewList()
{
    LineRows rows(listLines(m_list));
    reportprint::preview(m_app, this, rows, columnChars(), listTitle());
}

void ListsWindow::saveChart()
{
    // Also returns when the current page is the list or a failure label.
    QWidget* view = currentChart();
    if (!view)
        return;
    const QString title = QStringLiteral("Save Chart");
    const QString path = exchange::chooseExportFile(this, QStringLiteral("dlgSaveChart"), title,
                                                    QStringLiteral("PNG Images (*.png);;SVG Images (*.svg)"),
                                                    QStringLiteral("png"));
    if (path.isEmpty())
        return;
    QString error;
    // saveChart leaves no file behind when it fails, so only the warning is left to show.
    if (!listcharts::saveChart(view, path, &error))
        showMessage(this, error, title, QMessageBox::Ok, QMessageBox::Warning);
}

void ListsWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Only a size the user gives the shown window is stored.
    if (IsLoading || !isVisible())
        return;
    placement::storeSize(m_app, this, settings::WindowKeys::listsWindow());
}

void ListsWindow::done(int result)
{
    // Unload: the window's place is kept for the next showing.
    placement::storePosition(m_app, this, settings::WindowKeys::listsWindow());
    QDialog::done(result);
}

void showLists(App& app, QWidget* parent)
{
    // The window is owned here and deleted when exec returns.
    std::unique_ptr<ListsWindow> window;
    try {
        ToggleHourglass();
        // Construction can throw while it reads the data file. In that case no window is shown,
        // and the error goes to the parent.
        window = std::make_unique<ListsWindow>(app, parent);
        ToggleHourglass();
    } catch (const std::exception& error) {
        showError(parent, failureText(error));
        return;
    }
    // Modal: showLists returns only after the Lists window has closed.
    window->exec();
}

} // namespace lists
