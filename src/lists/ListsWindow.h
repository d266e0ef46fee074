#pragma once

#include "core/lists/BirdLists.h"

#include <QDialog>
#include <QString>

#include <optional>

class App;
struct ChartFunctions;
class QAction;
class QComboBox;
class QLabel;
class QMenuBar;
class QTableWidget;
class QTabWidget;

namespace lists {

// The Lists window (FormLists): the life list, a year, month or day list or the list of a place,
// one row per species with its first and last sighting, counted as eBird counts (forms as their
// species; spuhs, slashes, hybrids and domestic types below the species and not in the total;
// names not on the reference list last), in taxonomic, alphabetical or first-seen order; and the
// charts of species per year, the life list's growth and the records per month. Its File menu
// exports the list as CSV, prints it as the report window prints, and saves a chart as PNG or SVG.
// Its place and size are kept under the "lists-" settings of the data file.
class ListsWindow : public QDialog {
    Q_OBJECT

public:
    explicit ListsWindow(App& app, QWidget* parent = nullptr);
    ~ListsWindow() override;

    QAction* action(const QString& name) const;
    const List& list() const { return m_list; }
    // The list's name and scope, as the printed pages and the CSV file's name show it.
    QString listTitle() const;

    // True while Load applies the stored placement, so that Resize stores nothing meanwhile.
    bool IsLoading = false;

    // Reads the list the choices ask for and shows it.
    void reload();

    // The File menu.
    void exportCsv();
    void printList();
    void previewList();
    void saveChart();

    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMenus();
    QWidget* buildChoices();
    QWidget* buildListPage();
    void fillYears();
    void fillPeriods();
    void fillPlaceFields();
    void fillPlaces();
    void showChoicesOfKind();
    void fillGrid();
    void showCurrentChart();
    Scope scope() const;
    const List& lifeList();
    QWidget* currentChart() const;
    QList<qint64> columnChars() const;

    App& m_app;
    Reference m_reference;
    int m_firstPlaceSlot = 1;
    List m_list;
    std::optional<List> m_life; // kept for the life list's chart
    bool m_filling = false;
    QMenuBar* m_menuBar = nullptr;
    QComboBox* m_cboList = nullptr;
    QComboBox* m_cboYear = nullptr;
    QComboBox* m_cboPeriod = nullptr;
    QComboBox* m_cboPlaceField = nullptr;
    QComboBox* m_cboPlace = nullptr;
    QComboBox* m_cboOrder = nullptr;
    QLabel* m_lblYear = nullptr;
    QLabel* m_lblPlace = nullptr;
    QTabWidget* m_tabs = nullptr;
    QTableWidget* m_grid = nullptr;
    QLabel* m_lblTotal = nullptr;
    const ChartFunctions* m_charts = nullptr; // null when the charts module could not be loaded
    QWidget* m_chtYears = nullptr;            // chart views of the module, or notes saying why not
    QWidget* m_chtLife = nullptr;
    QWidget* m_chtMonths = nullptr;
    bool m_chartsMade = false;
};

// Reports > Lists...: shows the window modally; a failure to read the lists is shown in an "Error"
// box and the window is not shown.
void showLists(App& app, QWidget* parent);

} // namespace lists
