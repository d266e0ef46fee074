#pragma once

#include <QDialog>
#include <QFont>
#include <QList>
#include <QString>

class App;
class QAction;
class QLabel;
class QMenuBar;
class QScrollBar;
class QWidget;

namespace engine {
class Recordset;
}

namespace query {

// The Query Report window (Form11): the result of the last Run Query (App::ReportRs) as a grid of
// labels, one column per result field and one row per record under a header row of field names.
// hs1 chooses the first field shown, vs1 the record in the bottom row. The grid has at least 13
// columns and as many as the result has fields; vs1 reaches every record however many there are.
// The columns lie in an area that ends where vs1 begins, so a column that runs past it is cut
// there, never covered by the scroll bar. A column is as wide as its name and the values of the
// records read so far: the window reads only the rows it shows, so a long result shows without a
// walk over all of it, and a column widens when a longer value scrolls into view. Its
// File menu prints the whole result (measuring every record first, for the printed columns) and
// chooses the printer font, and exports the whole result as CSV. The height is fixed; the place and
// width are kept under the "f11-" settings of the data file, and a report opens at least as wide as
// its columns need, as far as the screen allows.
class ReportWindow : public QDialog {
    Q_OBJECT

public:
    static constexpr int kGridRows = 8;
    static constexpr int kDesignColumns = 13;

    explicit ReportWindow(App& app, QWidget* parent = nullptr);

    // Load: the stored placement, the columns measured from their names and the rows shown, laid
    // out, and the last record in the bottom row. An EngineError when ReportRs has no records or
    // cannot be read; the window is then not to be shown.
    void load();

    // Controls by their place in the grid.
    QLabel* header(int column) const;
    QLabel* cell(int column, int row) const;
    // The area that holds the headers and cells.
    QWidget* columnArea() const { return m_columns; }
    int columnCount() const { return int(m_headers.size()); }
    QScrollBar* hs1() const { return m_hs1; }
    QScrollBar* vs1() const { return m_vs1; }
    QAction* action(const QString& name) const;

    // Widths of the result fields: in characters (the longest of the name and the non-null values
    // of the records read so far) and in twips on screen.
    const QList<qint64>& ColChars() const { return m_colChars; }
    const QList<qint64>& ColTwips() const { return m_colTwips; }
    // Reads every record not read yet into the widths, so that ColChars holds the longest value of
    // the whole result, as a printout needs; the columns on screen widen with them. ReportRs stays
    // on its record. The walk is made once per report.
    void measureEveryRecord();
    bool everyRecordMeasured() const { return m_everyRecordMeasured; }

    // True while Load applies the stored placement, so that Resize stores nothing meanwhile.
    bool IsLoading = false;
    // The saved query whose result the window shows; its printed pages carry the name.
    QString QueryName;

    // The Change handlers of hs1 and vs1.
    void layOutColumns();
    void fillRows();

    // The File menu.
    void choosePrinterFont();
    // Export CSV: the whole result, every record, to a CSV file the user names.
    void exportCsv();
    void printReport();
    void previewReport();

    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMenus();
    void addColumn();
    // Moves the headers and cells of the fields from hs1's value on to their places and names the
    // headers.
    void placeColumns();
    // Widens the columns to the values of ReportRs's current record; true when one grew.
    bool measureRow(const engine::Recordset& rs);
    // The screen width of a column of `chars` characters.
    qint64 columnTwips(qint64 chars) const;
    // Every record measured before a printout, under the hourglass; false when reading failed (the
    // failure is shown).
    bool measureForPrinting();
    void placeScrollBars();
    void widenToColumns();

    App& m_app;
    QMenuBar* m_menuBar = nullptr;
    QWidget* m_grid = nullptr;
    QWidget* m_columns = nullptr;  // inside m_grid, left of vs1
    QList<QLabel*> m_headers;      // Label0(c)
    QList<QList<QLabel*>> m_cells; // Label<c+1>(r)
    QScrollBar* m_hs1 = nullptr;
    QScrollBar* m_vs1 = nullptr;
    QList<qint64> m_colChars;
    QList<qint64> m_colTwips;
    int m_fieldCount = 0;
    bool m_everyRecordMeasured = false;
    // What the font dialog last held: it opens on it, not on the stored font.
    QFont m_dialogFont;
};

} // namespace query
