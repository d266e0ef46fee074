/*
 * A dialog that shows the open query result (App::ReportRs) as a grid of label columns with a
 * black header row. hs1 picks the first field shown and vs1 the record in the bottom row. load
 * must run before the window is shown: it restores the stored place, checks for records, sizes
 * every column from its field name, sets both scroll ranges and lays the grid out. Column widths
 * only grow: first from the rows fillRows reads, then over every record before a print or preview,
 * so m_colChars can give the printer each field's widest text. The height is fixed; the width and
 * position are stored through placement.
 */
#include "ReportWindow.h"

#include "ReportPrint.h"
#include "core/engine/CellText.h"
#include "core/engine/EngineError.h"
#include "core/engine/Recordset.h"
#include "core/engine/Sentences.h"
#include "exchange/ExportRun.h"
#include "gui/App.h"
#include "gui/Hourglass.h"
#include "gui/MenuItems.h"
#include "gui/Messages.h"
#include "gui/Placement.h"
#include "gui/Twips.h"

#include <QAction>
#include <QDir>
#include <QFontDialog>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>

namespace query {

namespace {

// The grid in twips: header at the top, the rows 300 apart below it, each label 240 high.
constexpr double kHeight = 3620;
constexpr double kLeft = 10;
constexpr double kRowTop = 300;
constexpr double kRowPitch = 300;
constexpr double kLabelHeight = 240;
// The margin between vs1 and the window's right edge, which both placeScrollBars and
// widenToColumns leave.
constexpr double kScrollGap = 100;

// The width of a window that stores none: as wide as the design's grid area.
constexpr double kDesignWidth = 9600;

// All grid geometry is kept in twips and turned into pixels only here, at placement time.
void setTwipsGeometry(QWidget* widget, double left, double top, double width, double height)
{
    widget->setGeometry(twips::toPixels(left, top, width, height));
}

// A record count above INT_MAX stops vs1 at INT_MAX, and a negative count gives 0.
int scrollValue(qint64 value)
{
    return int(std::clamp<qint64>(value, 0, INT_MAX));
}

} // namespace

ReportWindow::ReportWindow(App& app, QWidget* parent) : QDialog(parent, placement::sizableWindowFlags()), m_app(app)
{
    setObjectName(QStringLiteral("Form11"));
    setWindowTitle(QStringLiteral("Query Report"));

    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("MenuBar"));
    m_grid = new QWidget(this);
    m_grid->setObjectName(QStringLiteral("Grid"));
    m_columns = new QWidget(m_grid);
    m_columns->setObjectName(QStringLiteral("Columns"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_grid);
    buildMenus();

    // The design's columns are made up front; load adds more when a result has more fields.
    for (int c = 0; c < kDesignColumns; ++c)
        addColumn();

    m_hs1 = new QScrollBar(Qt::Horizontal, m_grid);
    m_hs1->setObjectName(QStringLiteral("hs1"));
    // hs1 holds the index of the leftmost field shown; a page step moves three fields.
    m_hs1->setRange(0, 0);
    m_hs1->setSingleStep(1);
    m_hs1->setPageStep(3);
    m_vs1 = new QScrollBar(Qt::Vertical, m_grid);
    m_vs1->setObjectName(QStringLiteral("vs1"));
    // vs1 counts records from 1 and stays at 1..1 until load sets the record count.
    m_vs1->setRange(1, 1);
    m_vs1->setValue(1);
    m_vs1->setSingleStep(1);
    m_vs1->setPageStep(7);
    // A new first field moves every column, so hs1 lays the grid out again; vs1 only changes which
    // records fill the rows.
    connect(m_hs1, &QScrollBar::valueChanged, this, &ReportWindow::layOutColumns);
    connect(m_vs1, &QScrollBar::valueChanged, this, &ReportWindow::fillRows);

    // Only the width follows the user.
    setFixedHeight(twips::toPixelsY(kHeight));
    // The design width holds until load applies a stored size or widens to the columns.
    resize(twips::toPixelsX(kDesignWidth), height());
    placeScrollBars();
}

void ReportWindow::buildMenus()
{
    QMenu* file = menuitems::addMenu(m_menuBar, QStringLiteral("mFile"), QStringLiteral("&File"));
    // Each item is connected to a member of this window; Exit just closes it, so done still stores
    // the position.
    auto item = [this, file](const QString& name, const QString& caption, auto handler) {
        return menuitems::addItem(file, this, name, caption, handler);
    };
    item(QStringLiteral("mFFont"), QStringLiteral("Printer &Font"), &ReportWindow::choosePrinterFont);
    item(QStringLiteral("mFCsv"), QStringLiteral("Export &CSV..."), &ReportWindow::exportCsv);
    item(QStringLiteral("mFPrint"), QStringLiteral("&Print"), &ReportWindow::printReport);
    item(QStringLiteral("mFPreview"), QStringLiteral("Print Pre&view"), &ReportWindow::previewReport);
    file->addSeparator();
    item(QStringLiteral("mFExit"), QStringLiteral("E&xit"), &ReportWindow::close);
}

void ReportWindow::addColumn()
{
    // A new column's index is the number of columns already made. Cells are named one column
    // higher than their header: column 2's header is "Label0(2)" and its row 3 is "Label3(3)".
    const int c = int(m_headers.size());
    auto* header = new QLabel(m_columns);
    header->setObjectName(QStringLiteral("Label0(%1)").arg(c));
    header->setAutoFillBackground(true);
    QPalette palette = header->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::white);
    header->setPalette(palette);
    m_headers << header;

    QList<QLabel*> column;
    for (int r = 0; r < kGridRows; ++r) {
        auto* cell = new QLabel(m_columns);
        cell->setObjectName(QStringLiteral("Label%1(%2)").arg(c + 1).arg(r));
        column << cell;
    }
    m_cells << column;
}

QLabel* ReportWindow::header(int column) const
{
    // QList::value gives null for an index out of range, so header and cell never fail on a bad
    // index.
    return m_headers.value(column);
}

QLabel* ReportWindow::cell(int column, int row) const
{
    return m_cells.value(column).value(row);
}

QAction* ReportWindow::action(const QString& name) const
{
    return findChild<QAction*>(name);
}

void ReportWindow::load()
{
    // IsLoading makes resizeEvent skip storing the size while the stored geometry is applied.
    IsLoading = true;
    placement::applyStored(m_app, this, settings::WindowKeys::reportWindow());
    IsLoading = false;

    // ReportRs must be set before load. An empty result has Eof true even after MoveLast, so it is
    // thrown before any column is touched.
    engine::Recordset& rs = *m_app.ReportRs;
    m_fieldCount = rs.FieldCount();
    rs.MoveLast();
    if (rs.Eof())
        throw engine::EngineError(QStringLiteral("The query found no records, so there is no report to show."));

    // A column starts as wide as its name; the rows read widen it (fillRows, measureEveryRecord).
    m_colChars.clear();
    m_colTwips.clear();
    for (int i = 0; i < m_fieldCount; ++i) {
        m_colChars << rs.FieldName(i).size();
        m_colTwips << columnTwips(m_colChars.constLast());
    }
    // Every record is measured again before the next print, since this may be a new result.
    m_everyRecordMeasured = false;

    // The grid grows to as many columns as the result has fields; columns beyond them stay hidden,
    // so that no empty header covers the grid.
    while (columnCount() < m_fieldCount)
        addColumn();
    for (int c = 0; c < columnCount(); ++c) {
        m_headers[c]->setVisible(c < m_fieldCount);
        for (QLabel* cell : m_cells[c])
            cell->setVisible(c < m_fieldCount);
    }
    // Every field can be scrolled to the left edge; a result with no fields leaves the range at
    // 0..0.
    m_hs1->setMaximum(qMax(0, m_fieldCount - 1));

    // The last record in the bottom row: the rows are filled once, by the layout, and measured as
    // they are read, so the window is widened to what they need.
    const int count = scrollValue(rs.RecordCount());
    {
        const QSignalBlocker quiet(m_vs1);
        m_vs1->setMaximum(count);
        m_vs1->setValue(count);
    }
    layOutColumns();
    // The window is widened first, so placeScrollBars puts vs1 at the new right edge.
    widenToColumns();
    placeScrollBars();
}

qint64 ReportWindow::columnTwips(qint64 chars) const
{
    // A column is never narrower than its widest text and four characters more, measured with "6".
    const QFontMetricsF metrics(font());
    // For a 10-character text, 14 sixes are measured. At 96 dpi with a "6" 7 px wide, that is 98
    // px, or 98 * 1440 / 96 = 1470 twips.
    const double pixels = metrics.horizontalAdvance(QString(qsizetype(chars + 4), QLatin1Char('6')));
    return qint64(std::llround(pixels * twips::kPerInch / twips::dpiX()));
}

bool ReportWindow::measureRow(const engine::Recordset& rs)
{
    // Null fields are skipped, and a column only widens. The result tells the caller whether the
    // columns must be placed again.
    bool grew = false;
    for (int i = 0; i < m_fieldCount; ++i) {
        const engine::Value value = rs.Fields(i);
        if (value.isNull())
            continue;
        const qint64 chars = engine::cellText(value).size();
        if (chars > m_colChars[i]) {
            m_colChars[i] = chars;
            m_colTwips[i] = columnTwips(chars);
            grew = true;
        }
    }
    return grew;
}

void ReportWindow::measureEveryRecord()
{
    // Runs once per load and does nothing for a result without fields.
    if (m_everyRecordMeasured || m_fieldCount == 0 || !m_app.ReportRs)
        return;
    engine::Recordset& rs = *m_app.ReportRs;
    const bool onRow = !rs.Eof() && !rs.Bof();
    // The current record is bookmarked, and restored after the pass, so that reading every record
    // leaves the grid's position as it was.
    const engine::Position remembered = onRow ? rs.Bookmark() : engine::Position{};
    bool grew = false;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        grew = measureRow(rs) || grew;
    if (remembered.isValid())
        rs.SetBookmark(remembered);
    // The flag is set even when nothing grew, which stops fillRows from measuring again.
    m_everyRecordMeasured = true;
    if (grew)
        placeColumns();
}

void ReportWindow::layOutColumns()
{
    // placeColumns touches only the fields from hs1 onward, so clearing every label first blanks
    // the columns scrolled off to the left.
    for (QLabel* header : m_headers)
        header->clear();
    for (const auto& column : m_cells)
        for (QLabel* cell : column)
            cell->clear();
    placeColumns();
    fillRows();
}

void ReportWindow::placeColumns()
{
    // Fields are placed left to right from hs1's field: for hs1 at 2 with widths 1470 and 900,
    // field 2 starts at x 10 and field 3 at 1480. Columns past vs1 are cut off by m_columns.
    double x = kLeft;
    for (int i = m_hs1->value(); i < m_fieldCount; ++i) {
        const double width = double(m_colTwips[i]);
        QLabel* header = m_headers[i];
        setTwipsGeometry(header, x, 0, width, kLabelHeight);
        // An emptied header left at an old place must not cover this one.
        header->raise();
        // The header text is set here and not in fillRows, so a scroll of vs1 leaves the headers
        // alone.
        header->setText(m_app.ReportRs->FieldName(i));
        for (int r = 0; r < kGridRows; ++r)
            setTwipsGeometry(m_cells[i][r], x, kRowTop + kRowPitch * r, width, kLabelHeight);
        x += width;
    }
}

void ReportWindow::fillRows()
{
    if (m_fieldCount == 0 || !m_app.ReportRs)
        return;
    engine::Recordset& rs = *m_app.ReportRs;
    const bool onRow = !rs.Eof() && !rs.Bof();
    const engine::Position remembered = onRow ? rs.Bookmark() : engine::Position{};

    // The anchor is record number vs1 (from 1), shown in the bottom row; the rows above it show
    // the up to seven records before it. Only these rows are read, and they widen the columns.
    rs.MoveLast();
    // The move is counted back from the last record: vs1 at its maximum stays on the last record,
    // and vs1 1 of 250 moves back 249 to the first.
    rs.Move(qint64(m_vs1->value()) - m_vs1->maximum());
    // A move that ends before the first record is brought back onto it.
    if (rs.Bof())
        rs.MoveFirst();
    const int first = m_hs1->value();
    bool grew = false;
    // The rows fill from the bottom up, one record back per row. Rows above the first record get
    // empty text.
    for (int r = kGridRows - 1; r >= 0; --r) {
        const bool reached = !rs.Bof();
        for (int i = first; i < m_fieldCount; ++i)
            m_cells[i][r]->setText(reached ? engine::cellText(rs.Fields(i)) : QString());
        if (reached) {
            if (!m_everyRecordMeasured)
                grew = measureRow(rs) || grew;
            rs.MovePrevious();
        }
    }

    // The record set's position before the call is put back, so scrolling does not move the
    // current record.
    if (remembered.isValid())
        rs.SetBookmark(remembered);
    if (grew)
        placeColumns();
}

void ReportWindow::placeScrollBars()
{
    // Returns until both bars exist.
    if (!m_vs1 || !m_hs1)
        return;
    const int barWidth = m_vs1->sizeHint().width();
    const int gridBottom = twips::toPixelsY(kRowTop + kRowPitch * (kGridRows - 1) + kLabelHeight);
    const int rowTop = twips::toPixelsY(kRowTop);
    // vs1 stands against the right edge, less kScrollGap, beside the data rows. hs1 lies under the
    // last row, from the left margin to vs1.
    const int vsLeft = width() - barWidth - twips::toPixelsX(kScrollGap);
    m_vs1->setGeometry(vsLeft, rowTop, barWidth, gridBottom - rowTop);
    const int hsLeft = twips::toPixelsX(kLeft);
    m_hs1->setGeometry(hsLeft, gridBottom, qMax(0, vsLeft - hsLeft), m_hs1->sizeHint().height());
    // Columns that run past the scroll bar's left edge are cut there.
    m_columns->setGeometry(0, 0, qMax(0, vsLeft), gridBottom);
}

void ReportWindow::widenToColumns()
{
    // The right edge of the last column as layOutColumns places it, then vs1 and its margin to the
    // right edge (placeScrollBars).
    double left = kLeft;
    // Every column from field 0 counts here, whatever hs1 shows, so the window is widened for the
    // whole result.
    int columnsRight = 0;
    for (const qint64 width : m_colTwips) {
        columnsRight = twips::toPixelsX(left) + twips::toPixelsX(double(width));
        left += double(width);
    }
    const int needed = columnsRight + m_vs1->sizeHint().width() + twips::toPixelsX(kScrollGap);
    // The window is only ever widened here, never narrowed.
    if (needed <= width())
        return;
    resize(needed, height());
    // As wide as the screen allows, and on it.
    placement::keepOnScreen(this);
}

void ReportWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The size set by placement::applyStored during load must not be stored back or trigger bar
    // placement.
    if (IsLoading)
        return;
    placeScrollBars();
    // Only a size the user gives the shown window is stored.
    if (isVisible())
        placement::storeSize(m_app, this, settings::WindowKeys::reportWindow());
}

void ReportWindow::done(int result)
{
    // Unload: the window's place is kept for the next report.
    placement::storePosition(m_app, this, settings::WindowKeys::reportWindow());
    // Runs on every way of closing, including the Exit item.
    QDialog::done(result);
}

void ReportWindow::choosePrinterFont()
{
    // The dialog starts from the font last chosen in this window, not from the stored report font,
    // and uses Qt's own dialog rather than the native one.
    QFontDialog dialog(m_dialogFont, this);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    dialog.setWindowTitle(QStringLiteral("Printer Fonts"));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The choice is kept even when storing it fails, and it is shown as the next starting font.
    m_dialogFont = dialog.selectedFont();
    try {
        reportprint::storeFont(m_app, m_dialogFont);
    } catch (const std::exception& error) {
        showError(this, failureText(error));
    }
}

bool ReportWindow::measureForPrinting()
{
    try {
        // Measuring every record can take long, hence the hourglass. Once measured, a later print
        // skips it.
        if (!m_everyRecordMeasured) {
            ToggleHourglass();
            measureEveryRecord();
            ToggleHourglass();
        }
        return true;
    } catch (const std::exception& error) {
        // showError switches the hourglass off.
        showError(this, failureText(error));
        // False means nothing is printed, because the column widths would be incomplete.
        return false;
    }
}

void ReportWindow::printReport()
{
    if (measureForPrinting())
        reportprint::printWithDialog(m_app, this, *m_app.ReportRs, m_colChars, QueryName);
}

void ReportWindow::previewReport()
{
    if (measureForPrinting())
        reportprint::preview(m_app, this, *m_app.ReportRs, m_colChars, QueryName);
}

void ReportWindow::exportCsv()
{
    const QString title = QStringLiteral("Export CSV");
    const QString path = exchange::chooseExportFile(this, QStringLiteral("dlgExportCsv"), title,
                                                    QStringLiteral("CSV Files (*.csv);;All Files (*)"),
                                                    QStringLiteral("csv"));
    // An empty path means the user cancelled the file choice.
    if (path.isEmpty())
        return;
    const exchange::ExportOutcome outcome = exchange::runExport(
        this, title, [&](const exchange::ExportProgress& progress) {
            return exchange::exportRecordset(*m_app.ReportRs, path, progress);
        });
    // The count message is shown only when the export finished; a cancelled or failed export shows
    // nothing here.
    if (outcome.state == exchange::ExportOutcome::State::Done)
        showMessage(this,
                    QStringLiteral("%1 to %2.")
                        .arg(sentences::counted(outcome.rows, QStringLiteral("record was written"),
                                                QStringLiteral("records were written")),
                             QDir::toNativeSeparators(path)),
                    title, QMessageBox::Ok, QMessageBox::Information);
}

} // namespace query
