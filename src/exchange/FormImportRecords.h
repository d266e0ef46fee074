#pragma once

#include "core/exchange/FieldNaming.h"
#include "core/exchange/RecordImport.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class App;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTextBrowser;

// The Import Records wizard (FormImportRecords): adds the checklists of an eBird download, an eBird
// Record Format file or any CSV to the open data file. Pages: the file, the columns (a generic CSV
// only), the names not matched, the duplicates, the summary, and the report. Nothing is written
// before the summary's Import; the import is one transaction that Cancel undoes whole.
// Buttons: Command1(0) Back, Command1(1) Next / Import / Close, Command1(2) Cancel.
class FormImportRecords : public QDialog {
    Q_OBJECT

public:
    enum Page { FilePage, ColumnsPage, NamesPage, DuplicatesPage, SummaryPage, ReportPage };

    explicit FormImportRecords(App& app, QWidget* parent = nullptr);
    ~FormImportRecords() override;

    Page currentPage() const;
    void Command1Click(int index);
    // Rows written by the last import (0 when none).
    qint64 recordsAdded() const;
    const exchange::ImportReport* report() const { return m_report ? &*m_report : nullptr; }
    // The site slots the last import named (chkNameFields); the site window shows them anew.
    const QList<exchange::FieldName>& namedFields() const { return m_named; }

    // Names of the choice combos' fixed entries.
    static const QString kKeepEntry;
    static const QString kSkipEntry;

private:
    QWidget* buildFilePage();
    QWidget* buildColumnsPage();
    QWidget* buildNamesPage();
    QWidget* buildDuplicatesPage();
    QWidget* buildSummaryPage();
    QWidget* buildReportPage();
    void showPage(Page page);
    void next();
    void back();
    bool readFile();
    // Of a .zip archive with several .csv files and no eBird download, the one the birder chooses
    // (empty for any other file); false when the choice was cancelled.
    bool chooseEntry(const QString& path, QString& entry);
    bool readColumns();
    void fillColumns();
    void changeSeparator();
    // Runs a step over the file under a box with its progress and a Cancel: false when it failed
    // (said in a box) or was cancelled (said with `cancelled` when that is not empty).
    bool runStep(const QString& text, const QString& cancelled,
                 const std::function<void(const engine::Progress&)>& work);
    bool analyse();
    bool readNames();
    void readDuplicates();
    void fillNames();
    void fillDuplicates();
    bool fillSummary();
    void runImport();
    // The options of the import: the chosen ones, with the roles of the fields it names when asked.
    exchange::ImportOptions importOptions() const;
    void nameFields();
    void saveReport();
    void browse();

    App& m_app;
    QStackedWidget* m_pages = nullptr;
    std::vector<QPushButton*> m_buttons;
    QLineEdit* m_fileBox = nullptr;
    QComboBox* m_encoding = nullptr;
    QComboBox* m_separator = nullptr;
    std::vector<QComboBox*> m_siteColumns;
    std::vector<QComboBox*> m_birdColumns;
    QTableWidget* m_names = nullptr;
    QLabel* m_heldLabel = nullptr;
    QCheckBox* m_addMissing = nullptr;
    QListWidget* m_duplicates = nullptr;
    QTextBrowser* m_summary = nullptr;
    QCheckBox* m_nameFields = nullptr;
    QTextBrowser* m_reportText = nullptr;
    std::vector<Page> m_history;

    exchange::ImportFile m_file;
    exchange::ImportOptions m_options;
    exchange::ImportAnalysis m_analysis;
    exchange::ImportReport m_preview; // what the import will do, shown on the summary
    std::optional<exchange::SpeciesMatcher> m_matcher;
    std::optional<exchange::ImportReport> m_report;
    QList<exchange::FieldName> m_naming; // the fields the summary offers to name
    bool m_namingOffered = false;        // chkNameFields was set for this file
    QList<exchange::FieldName> m_named;
};
