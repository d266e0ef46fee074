/*
 * Runs a wizard that imports sightings from an eBird download, a file in eBird's Record Format or
 * any CSV file into the open data file. Six pages sit in a stacked widget in the order of the Page
 * enum; next() moves forward, skipping the columns page for eBird formats and the names and
 * duplicates pages when the analysis leaves nothing for them, and pushes each page left onto
 * m_history for back(). The state goes from the file read into m_file, through the user's choices
 * gathered in m_options, to m_analysis, m_preview and finally m_report from importRecords, each
 * long step running through runStep under a progress box with Cancel. The report page shows the
 * counts and can save them as CSV.
 */
#include "FormImportRecords.h"

#include "core/csv/Csv.h"
#include "core/data/Characters.h"
#include "core/engine/Sentences.h"
#include "core/exchange/ZipEntry.h"
#include "gui/App.h"
#include "gui/Messages.h"
#include "gui/Placement.h"
#include "gui/ReportFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {

const QString kTitle = QStringLiteral("Import Records");
const QString kNone = QStringLiteral("(none)");

// Thrown by the progress when the user presses Cancel.
struct Cancelled : std::runtime_error {
    Cancelled() : std::runtime_error("cancelled") {}
};

// Any format other than the two eBird ones is named as a CSV file with the user's columns.
QString formatName(exchange::ImportFormat format)
{
    switch (format) {
    case exchange::ImportFormat::EbirdDownload:
        return QStringLiteral("eBird download (MyEBirdData)");
    case exchange::ImportFormat::EbirdRecord:
        return QStringLiteral("eBird Record Format");
    default:
        return QStringLiteral("CSV file with your own columns");
    }
}

// What keeping a name as given cuts: each part longer than its field is named.
QStringList keptNameCuts(const exchange::UnmatchedName& name)
{
    QStringList cuts;
    const struct {
        QString part;
        QString text;
    } parts[] = {{QStringLiteral("English"), name.english}, {QStringLiteral("Latin"), name.latin}};
    for (const auto& part : parts) {
        // characters::first keeps at most kNameFieldSize characters; what follows from that
        // position is the part lost.
        const QString kept = characters::first(part.text, exchange::kNameFieldSize);
        if (kept.size() < part.text.size())
            cuts << QStringLiteral("kept as given, the %1 name is cut to %2 characters: \"%3\" loses \"%4\"")
                        .arg(part.part)
                        .arg(exchange::kNameFieldSize)
                        .arg(kept, part.text.mid(kept.size()));
    }
    return cuts;
}

// The cuts of a preview or of an import, one line each.
QStringList cutLines(const QList<exchange::Cut>& cuts)
{
    QStringList lines;
    // Indented under the count line in both the summary and the report.
    for (const exchange::Cut& cut : cuts)
        lines
            << QStringLiteral("    line %1, %2: \"%3\" loses \"%4\"").arg(cut.line).arg(cut.column, cut.kept, cut.lost);
    return lines;
}

// A page's explanation, broken into lines as wide as the window.
QLabel* wrapped(const QString& text, QWidget* page)
{
    auto* label = new QLabel(text, page);
    label->setWordWrap(true);
    return label;
}

QString lineList(const QList<qint64>& lines, qint64 rows)
{
    QStringList parts;
    for (qint64 l : lines)
        parts << QString::number(l);
    QString text = parts.join(QStringLiteral(", "));
    if (rows > lines.size())
        text +=
            QStringLiteral(" ... (%1)").arg(sentences::counted(rows, QStringLiteral("row"), QStringLiteral("rows")));
    return text;
}

} // namespace

// The first two items of every name list; readNames compares the chosen text with these before
// looking for a species.
const QString FormImportRecords::kKeepEntry = QStringLiteral("Keep as given");
const QString FormImportRecords::kSkipEntry = QStringLiteral("Skip its rows");

FormImportRecords::FormImportRecords(App& app, QWidget* parent) : QDialog(parent), m_app(app)
{
    setObjectName(QStringLiteral("FormImportRecords"));
    setWindowTitle(kTitle);
    setModal(true);
    resize(640, 460);

    auto* layout = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("Pages"));
    m_pages->addWidget(buildFilePage());
    m_pages->addWidget(buildColumnsPage());
    m_pages->addWidget(buildNamesPage());
    m_pages->addWidget(buildDuplicatesPage());
    m_pages->addWidget(buildSummaryPage());
    m_pages->addWidget(buildReportPage());
    layout->addWidget(m_pages);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // The buttons are kept in m_buttons in this order (Back, Next, Cancel), which showPage and
    // Command1Click index by.
    const QStringList captions{QStringLiteral("< &Back"), QStringLiteral("&Next >"), QStringLiteral("Cancel")};
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QPushButton(captions[i], this);
        button->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, i] { Command1Click(i); });
        buttons->addWidget(button);
        m_buttons.push_back(button);
    }
    layout->addLayout(buttons);

    // Either way m_matcher holds a matcher before analyse dereferences it.
    if (m_app.RefDb)
        m_matcher = exchange::SpeciesMatcher::fromReferenceFile(*m_app.RefDb);
    else
        m_matcher.emplace();
    if (m_app.VarsRs)
        exchange::useSettingsRoles(m_options, *m_app.VarsRs);
    showPage(FilePage);
}

FormImportRecords::~FormImportRecords() = default;

// ---- pages

QWidget* FormImportRecords::buildFilePage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(wrapped(QStringLiteral("Choose the file to import: eBird's download (MyEBirdData.csv or the "
                                             ".zip it comes in), a file in eBird's Record Format, or any CSV file."),
                              page));
    auto* row = new QHBoxLayout;
    m_fileBox = new QLineEdit(page);
    m_fileBox->setObjectName(QStringLiteral("txtFile"));
    row->addWidget(m_fileBox);
    auto* browse = new QPushButton(QStringLiteral("&Browse..."), page);
    browse->setObjectName(QStringLiteral("cmdBrowse"));
    // Enter after a typed name goes on, as Next does; it does not open the file dialog.
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &FormImportRecords::browse);
    // Enter in the file box acts as Next.
    connect(m_fileBox, &QLineEdit::returnPressed, this, [this] { Command1Click(1); });
    row->addWidget(browse);
    layout->addLayout(row);
    auto* form = new QFormLayout;
    m_encoding = new QComboBox(page);
    m_encoding->setObjectName(QStringLiteral("cboEncoding"));
    // The data is the csv::Encoding value that readFile passes on.
    m_encoding->addItem(QStringLiteral("Detect"), int(csv::Encoding::Detect));
    m_encoding->addItem(QStringLiteral("UTF-8"), int(csv::Encoding::Utf8));
    m_encoding->addItem(QStringLiteral("Windows-1252"), int(csv::Encoding::Windows1252));
    form->addRow(QStringLiteral("&Encoding:"), m_encoding);
    layout->addLayout(form);
    layout->addStretch();
    return page;
}

QWidget* FormImportRecords::buildColumnsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(wrapped(QStringLiteral("Choose the column of the file for each field. Columns no field takes "
                                             "are added to the notes. The choice is remembered."),
                              page));
    // What stands between the fields, as found in the file; another choice reads the columns anew.
    auto* separatorRow = new QFormLayout;
    m_separator = new QComboBox(page);
    m_separator->setObjectName(QStringLiteral("cboSeparator"));
    // The data is the separator character itself, compared with m_file.separator in
    // changeSeparator.
    m_separator->addItem(QStringLiteral("Comma"), int(','));
    m_separator->addItem(QStringLiteral("Semicolon"), int(';'));
    m_separator->addItem(QStringLiteral("Tab"), int('\t'));
    // Also emitted when the index is set in code, which is why readFile blocks this signal while
    // it shows the separator found.
    connect(m_separator, &QComboBox::currentIndexChanged, this, &FormImportRecords::changeSeparator);
    separatorRow->addRow(QStringLiteral("&Separator:"), m_separator);
    layout->addLayout(separatorRow);
    // Fifteen rows: they scroll on a low screen.
    auto* fields = new QWidget;
    auto* form = new QFormLayout(fields);
    form->setContentsMargins(0, 0, 0, 0);
    // One list per slot, in slot order, so readColumns reads slot n from entry n.
    for (int n = 0; n < settings::SlotKeys::kSiteSlots; ++n) {
        auto* box = new QComboBox(fields);
        box->setObjectName(QStringLiteral("cboSite(%1)").arg(n));
        m_siteColumns.push_back(box);
        form->addRow(QStringLiteral("Site %1:").arg(n), box);
    }
    for (int n = 0; n < settings::SlotKeys::kBirdSlots; ++n) {
        auto* box = new QComboBox(fields);
        box->setObjectName(QStringLiteral("cboBird(%1)").arg(n));
        m_birdColumns.push_back(box);
        form->addRow(QStringLiteral("Bird %1:").arg(n), box);
    }
    layout->addWidget(placement::scrolling(fields, page));
    return page;
}

QWidget* FormImportRecords::buildNamesPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(wrapped(QStringLiteral("These names match no species of the reference list by themselves. For "
                                             "each, type or pick a species, keep the name as given, or skip its rows. "
                                             "Your choice is remembered for later imports."),
                              page));
    // Column 3 holds a combo as cell widget for each row, which readNames reads back.
    m_names = new QTableWidget(0, 4, page);
    m_names->setObjectName(QStringLiteral("grdNames"));
    m_names->setHorizontalHeaderLabels({QStringLiteral("Name in the file"), QStringLiteral("Lines"),
                                        QStringLiteral("Note"), QStringLiteral("Import as")});
    m_names->horizontalHeader()->setStretchLastSection(true);
    // The text cells stay read-only; the combos in column 3 remain editable.
    m_names->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_names);
    return page;
}

QWidget* FormImportRecords::buildDuplicatesPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    m_heldLabel = new QLabel(page);
    m_heldLabel->setObjectName(QStringLiteral("lblHeld"));
    m_heldLabel->setWordWrap(true);
    layout->addWidget(m_heldLabel);
    // Enabled by fillDuplicates only when some checklists are already held.
    m_addMissing = new QCheckBox(QStringLiteral("&Add the birds those checklists lack"), page);
    m_addMissing->setObjectName(QStringLiteral("chkAddMissing"));
    layout->addWidget(m_addMissing);
    layout->addWidget(wrapped(QStringLiteral("Outings of the file equal in date, location and time to a site record "
                                             "already in the data file. Tick those to import all the same:"),
                              page));
    m_duplicates = new QListWidget(page);
    m_duplicates->setObjectName(QStringLiteral("lstDuplicates"));
    layout->addWidget(m_duplicates);
    return page;
}

QWidget* FormImportRecords::buildSummaryPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    m_summary = new QTextBrowser(page);
    m_summary->setObjectName(QStringLiteral("txtSummary"));
    layout->addWidget(m_summary);
    m_nameFields = new QCheckBox(page);
    m_nameFields->setObjectName(QStringLiteral("chkNameFields"));
    // Shown by fillSummary only when the file leaves fields to name.
    m_nameFields->hide();
    layout->addWidget(m_nameFields);
    // The summary tells what the import does with the fields named or not.
    connect(m_nameFields, &QCheckBox::toggled, this, [this] {
        // Only on the summary page, since fillSummary runs the whole preview again.
        if (currentPage() == SummaryPage)
            fillSummary();
    });
    return page;
}

QWidget* FormImportRecords::buildReportPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    m_reportText = new QTextBrowser(page);
    m_reportText->setObjectName(QStringLiteral("txtReport"));
    layout->addWidget(m_reportText);
    auto* save = new QPushButton(QStringLiteral("&Save as CSV..."), page);
    save->setObjectName(QStringLiteral("cmdSaveReport"));
    connect(save, &QPushButton::clicked, this, &FormImportRecords::saveReport);
    layout->addWidget(save, 0, Qt::AlignLeft);
    return page;
}

// ---- moving between pages

FormImportRecords::Page FormImportRecords::currentPage() const
{
    // Valid because the pages were added in the order of the Page enum.
    return Page(m_pages->currentIndex());
}

qint64 FormImportRecords::recordsAdded() const
{
    // Zero until an import has finished.
    return m_report ? m_report->sitesAdded + m_report->birdsAdded : 0;
}

void FormImportRecords::showPage(Page page)
{
    m_pages->setCurrentIndex(page);
    // Back is off on the first page and after the import; Cancel goes off on the report page, once
    // the import has been written.
    m_buttons[0]->setEnabled(page != FilePage && page != ReportPage);
    m_buttons[1]->setText(page == SummaryPage  ? QStringLiteral("&Import")
                          : page == ReportPage ? QStringLiteral("&Close")
                                               : QStringLiteral("&Next >"));
    m_buttons[2]->setEnabled(page != ReportPage);
}

void FormImportRecords::Command1Click(int index)
{
    switch (index) {
    case 0:
        back();
        break;
    case 1:
        next();
        break;
    // Index 2, and any other value, closes the wizard without importing.
    default:
        reject();
    }
}

void FormImportRecords::back()
{
    // An empty history means the first page, or the report page after runImport cleared it.
    if (m_history.empty())
        return;
    const Page page = m_history.back();
    m_history.pop_back();
    showPage(page);
}

// The cases fall through so one press can run several steps. For an eBird download on the file
// page: readFile succeeds, the format is not Generic, so the columns case runs analyse without
// readColumns; with no unmatched names the names case skips readNames; with no held checklists or
// duplicates fillSummary runs and the summary shows, with only the file page in the history, so
// Back returns there.
void FormImportRecords::next()
{
    const Page page = currentPage();
    // Records the page the press started on, not pages passed over by falling through.
    auto go = [this, page](Page to) {
        m_history.push_back(page);
        showPage(to);
    };
    switch (page) {
    case FilePage:
        if (!readFile())
            return;
        if (m_file.format == exchange::ImportFormat::Generic) {
            go(ColumnsPage);
            return;
        }
        [[fallthrough]];
    case ColumnsPage:
        // The page checks keep each read to the press made on that page.
        if (page == ColumnsPage && !readColumns())
            return;
        if (!analyse())
            return;
        if (!m_analysis.unmatched.isEmpty()) {
            fillNames();
            go(NamesPage);
            return;
        }
        [[fallthrough]];
    case NamesPage:
        if (page == NamesPage && !readNames())
            return;
        if (m_analysis.heldChecklists > 0 || !m_analysis.possibleDuplicates.isEmpty()) {
            fillDuplicates();
            go(DuplicatesPage);
            return;
        }
        [[fallthrough]];
    case DuplicatesPage:
        if (page == DuplicatesPage)
            readDuplicates();
        if (!fillSummary())
            return;
        go(SummaryPage);
        return;
    case SummaryPage:
        // runImport moves to the report page itself, and only on success.
        runImport();
        return;
    case ReportPage:
        accept();
        return;
    }
}

void FormImportRecords::browse()
{
    // Starts in the folder of the path typed so far.
    QFileDialog dialog(this, QStringLiteral("Import Records"), QFileInfo(m_fileBox->text()).absolutePath(),
                       QStringLiteral("eBird and CSV files (*.csv *.zip *.txt);;All Files (*)"));
    dialog.setObjectName(QStringLiteral("cdImport"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_fileBox->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

bool FormImportRecords::readFile()
{
    const QString path = QDir::fromNativeSeparators(m_fileBox->text().trimmed());
    // The trimmed path must name an existing file, not a folder.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        showMessage(this, QStringLiteral("Choose a file to import."), kTitle);
        return false;
    }
    QString entry;
    // Stops only when the user cancels the choice of entry in an archive.
    if (!chooseEntry(path, entry))
        return false;
    m_file = exchange::detectImportFile(path, csv::Encoding(m_encoding->currentData().toInt()), 0, entry);
    // A new file is read, so fillSummary works out the fields to name again.
    m_namingOffered = false;
    if (!m_file.error.isEmpty()) {
        showMessage(this, m_file.error, kTitle, QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    if (m_file.format == exchange::ImportFormat::Generic) {
        // Without the blocker, showing the separator found would run changeSeparator and read the
        // file again.
        const QSignalBlocker quiet(m_separator);
        m_separator->setCurrentIndex(m_separator->findData(int(m_file.separator)));
        fillColumns();
    }
    return true;
}

bool FormImportRecords::chooseEntry(const QString& path, QString& entry)
{
    // The entry stays empty for a file that is not a zip, for an archive with fewer than two .csv
    // entries, and for one holding MyEBirdData.csv in any folder and any case.
    entry.clear();
    if (!exchange::looksLikeZip(path))
        return true;
    const QStringList names = exchange::ZipEntryDevice::csvEntries(path);
    const auto isDownload = [](const QString& name) {
        return QFileInfo(name).fileName().compare(QStringLiteral("MyEBirdData.csv"), Qt::CaseInsensitive) == 0;
    };
    if (names.size() < 2 || std::any_of(names.cbegin(), names.cend(), isDownload))
        return true; // the download, the only file, or a sentence from the reading
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dlgZipEntry"));
    dialog.setWindowTitle(kTitle);
    dialog.setLabelText(QStringLiteral("The archive \"%1\" holds several .csv files. Which one is to be imported?")
                            .arg(QFileInfo(path).fileName()));
    dialog.setComboBoxItems(names);
    dialog.setComboBoxEditable(false);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    entry = dialog.textValue();
    return true;
}

void FormImportRecords::changeSeparator()
{
    const char separator = char(m_separator->currentData().toInt());
    // The same separator again needs no new read.
    if (separator == m_file.separator)
        return;
    // The file is read anew with its path, encoding and entry kept and only the separator changed.
    m_file = exchange::detectImportFile(m_file.path, m_file.encoding, separator, m_file.entry);
    if (!m_file.error.isEmpty()) {
        showMessage(this, m_file.error, kTitle, QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    fillColumns();
}

// The column lists from the file's header, each at the column remembered for its field.
void FormImportRecords::fillColumns()
{
    const exchange::ColumnMapping remembered = exchange::rememberedMapping(*m_app.VarsRs, m_file.header);
    auto fill = [this](QComboBox* box, int column) {
        box->clear();
        box->addItem(kNone, -1);
        for (int i = 0; i < m_file.header.size(); ++i)
            box->addItem(m_file.header[i].isEmpty() ? QStringLiteral("Column %1").arg(i + 1) : m_file.header[i], i);
        // A remembered column of -1 selects the (none) item; column 2, for example, selects item
        // 3.
        box->setCurrentIndex(column + 1);
    };
    for (int n = 0; n < int(m_siteColumns.size()); ++n) {
        fill(m_siteColumns[n], remembered.site[n]);
        // Only the site lists show the slot name from the data file as a tooltip.
        m_siteColumns[n]->setToolTip(m_app.GetVariable(settings::SlotKeys::site().name(n)).toText());
    }
    for (int n = 0; n < int(m_birdColumns.size()); ++n)
        fill(m_birdColumns[n], remembered.bird[n]);
}

bool FormImportRecords::readColumns()
{
    exchange::ColumnMapping mapping;
    for (int n = 0; n < int(m_siteColumns.size()); ++n)
        mapping.site[n] = m_siteColumns[n]->currentData().toInt();
    for (int n = 0; n < int(m_birdColumns.size()); ++n)
        mapping.bird[n] = m_birdColumns[n]->currentData().toInt();
    // Site slot 0 must take a column, the date; the other slots may stay at (none).
    if (mapping.site[0] < 0) {
        showMessage(this, QStringLiteral("Choose the column that holds the date."), kTitle);
        return false;
    }
    // The mapping reaches m_options only once it passes the check.
    m_options.mapping = mapping;
    return true;
}

// Returns false when the user cancelled or the work threw; the message shown is the exception's
// text or `cancelled`, and an empty `cancelled`, as analyse and fillSummary pass, makes a cancel
// silent.
bool FormImportRecords::runStep(const QString& text, const QString& cancelled,
                                const std::function<void(const engine::Progress&)>& work)
{
    QProgressDialog progress(text, QStringLiteral("Cancel"), 0, 100, this);
    progress.setObjectName(QStringLiteral("FormImportProgress"));
    progress.setWindowTitle(kTitle);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setValue(0);
    const engine::Progress report = [&progress](double fraction) {
        // For example a fraction of 0.257 gives 25.
        const int percent = int(fraction * 100);
        if (percent != progress.value())
            progress.setValue(percent);
        // Lets the box paint and the Cancel click register; the throw then leaves the engine's
        // work at its next report.
        QApplication::processEvents();
        if (progress.wasCanceled())
            throw Cancelled();
    };
    QString failure;
    bool stopped = false;
    try {
        work(report);
    } catch (const Cancelled&) {
        failure = cancelled;
        stopped = true;
    } catch (const std::exception& e) {
        failure = failureText(e);
        stopped = true;
    }
    progress.reset();
    if (!failure.isEmpty())
        showMessage(this, failure, kTitle, QMessageBox::Ok, QMessageBox::Warning);
    return !stopped;
}

bool FormImportRecords::analyse()
{
    const bool done = runStep(QStringLiteral("Reading the file..."), QString(), [this](const engine::Progress& report) {
        m_analysis = exchange::analyseImport(m_file, *m_app.DataDb, *m_app.VarsRs, *m_matcher, m_options, report);
    });
    if (!done)
        return false;
    // An error reported in the analysis stops the wizard here like a thrown one, but does not come
    // through runStep.
    if (!m_analysis.error.isEmpty()) {
        showMessage(this, m_analysis.error, kTitle, QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    // Loaded into m_options before fillNames, which restores the remembered Skip choices from it.
    exchange::loadRememberedChoices(*m_app.VarsRs, m_file, m_options, m_analysis.unmatched);
    return true;
}

void FormImportRecords::fillNames()
{
    QStringList speciesNames;
    if (m_app.RefDb) {
        // The English names in reference order feed each row's completer; the list stays empty
        // without a reference database.
        m_app.RefDb->forEachSqliteRow(QStringLiteral("SELECT ENGLISH FROM BIRDS ORDER BY RECNO"), {},
                                      [&speciesNames](const QList<engine::Value>& values) {
                                          speciesNames << values.at(0).toText();
                                          return true;
                                      });
    }
    m_names->setRowCount(int(m_analysis.unmatched.size()));
    for (int r = 0; r < m_analysis.unmatched.size(); ++r) {
        const exchange::UnmatchedName& name = m_analysis.unmatched[r];
        // Shows English alone, Latin alone, or English followed by Latin in brackets.
        const QString shown = name.latin.isEmpty()     ? name.english
                              : name.english.isEmpty() ? name.latin
                                                       : QStringLiteral("%1 (%2)").arg(name.english, name.latin);
        m_names->setItem(r, 0, new QTableWidgetItem(shown));
        m_names->setItem(r, 1, new QTableWidgetItem(lineList(name.lines, name.rows)));
        QStringList notes;
        if (name.notSpecies)
            notes << QStringLiteral("not one species");
        else if (!name.suggestion.english.isEmpty())
            notes << QStringLiteral("suggested");
        notes << keptNameCuts(name);
        m_names->setItem(r, 2, new QTableWidgetItem(notes.join(QStringLiteral("; "))));
        auto* choice = new QComboBox(m_names);
        choice->setObjectName(QStringLiteral("cboName(%1)").arg(r));
        choice->setEditable(true);
        // A typed name is not added as an item; readNames reads it from currentText.
        choice->setInsertPolicy(QComboBox::NoInsert);
        choice->addItem(kKeepEntry);
        choice->addItem(kSkipEntry);
        if (!name.suggestion.english.isEmpty())
            choice->addItem(name.suggestion.english);
        auto* completer = new QCompleter(speciesNames, choice);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        // Typing any part of a species name, in any case, finds it.
        completer->setFilterMode(Qt::MatchContains);
        choice->setCompleter(completer);
        const auto chosen = m_options.names.constFind(name.key);
        if (chosen != m_options.names.cend() && chosen->kind == exchange::NameChoice::Kind::Skip)
            choice->setCurrentIndex(1);
        else
            choice->setCurrentIndex(0); // a name is never dropped unless the user says so
        m_names->setCellWidget(r, 3, choice);
    }
    m_names->resizeColumnsToContents();
}

bool FormImportRecords::readNames()
{
    for (int r = 0; r < m_analysis.unmatched.size(); ++r) {
        auto* choice = qobject_cast<QComboBox*>(m_names->cellWidget(r, 3));
        // Trimmed, so spaces around a typed name or around the two fixed entries do not matter.
        const QString text = choice->currentText().trimmed();
        exchange::NameChoice made;
        if (text == kKeepEntry) {
            made.kind = exchange::NameChoice::Kind::Keep;
        } else if (text == kSkipEntry) {
            made.kind = exchange::NameChoice::Kind::Skip;
        } else {
            const species::Species* found = nullptr;
            QList<species::Species> candidates;
            if (m_app.RefDb) {
                auto rs = m_app.RefDb->OpenRecordset(
                    QStringLiteral("select ENGLISH, LATIN from BIRDS where ENGLISH = ?"), {engine::Value(text)});
                if (rs->RecordCount() > 0) {
                    rs->MoveFirst();
                    candidates.append({rs->Fields(0).toText(), rs->Fields(1).toText()});
                    found = &candidates.first();
                }
            }
            if (!found) {
                // Selects the row at fault before the message; the choices of earlier rows are
                // already in m_options.names, and false keeps the wizard on this page.
                m_names->setCurrentCell(r, 3);
                showMessage(this,
                            QStringLiteral("\"%1\" is not a species of the reference list: pick one from the list, "
                                           "keep the name as given, or skip its rows.")
                                .arg(text),
                            kTitle);
                return false;
            }
            made.kind = exchange::NameChoice::Kind::Species;
            made.species = *found;
        }
        // Replaces any choice loaded or made before for the same name key.
        m_options.names.insert(m_analysis.unmatched[r].key, made);
    }
    return true;
}

void FormImportRecords::fillDuplicates()
{
    m_heldLabel->setText(
        m_analysis.heldChecklists > 0
            ? sentences::counted(m_analysis.heldChecklists,
                                 QStringLiteral("checklist of the file is already in the data file (a site record "
                                                "holds its checklist ID); it is skipped."),
                                 QStringLiteral("checklists of the file are already in the data file (a site record "
                                                "holds their checklist ID); they are skipped."))
            : QStringLiteral("No checklist of the file is already in the data file by its ID."));
    m_addMissing->setEnabled(m_analysis.heldChecklists > 0);
    m_addMissing->setChecked(m_options.addMissingBirds);
    m_duplicates->clear();
    for (const exchange::PossibleDuplicate& d : m_analysis.possibleDuplicates) {
        auto* item = new QListWidgetItem(
            QStringLiteral("Line %1: %2, %3 %4").arg(d.line).arg(d.date, d.location, d.time), m_duplicates);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Outings ticked on an earlier visit stay ticked.
        item->setCheckState(m_options.importAnyway.contains(d.key) ? Qt::Checked : Qt::Unchecked);
    }
}

void FormImportRecords::readDuplicates()
{
    m_options.addMissingBirds = m_addMissing->isChecked();
    m_options.importAnyway.clear();
    // Item i stands for possibleDuplicates[i] because fillDuplicates added them in that order.
    for (int i = 0; i < m_duplicates->count() && i < m_analysis.possibleDuplicates.size(); ++i)
        if (m_duplicates->item(i)->checkState() == Qt::Checked)
            m_options.importAnyway.insert(m_analysis.possibleDuplicates[i].key);
}

exchange::ImportOptions FormImportRecords::importOptions() const
{
    // A copy, so the roles of named fields reach the preview and the import without being saved;
    // nameFields saves them after the import.
    exchange::ImportOptions options = m_options;
    if (m_nameFields->isChecked() && !m_naming.isEmpty())
        exchange::useRoles(options, exchange::withNamedFields(exchange::FieldRoles::load(*m_app.VarsRs), m_naming));
    return options;
}

bool FormImportRecords::fillSummary()
{
    // Free fields of the log to name for the file's columns: offered ticked to a log without records.
    if (!m_namingOffered) {
        m_naming = exchange::fieldsToName(m_file, *m_app.DataDb, *m_app.VarsRs);
        QStringList labels;
        for (const exchange::FieldName& name : m_naming)
            labels << name.label;
        const QSignalBlocker quiet(m_nameFields);
        m_nameFields->setText(QStringLiteral("&Name the unused fields for the file's columns: %1")
                                  .arg(labels.join(QStringLiteral(", "))));
        // Ticked at first only when the log holds no records, and hidden when nothing is left to
        // name.
        m_nameFields->setChecked(!m_naming.isEmpty() && exchange::logIsEmpty(*m_app.DataDb));
        m_nameFields->setVisible(!m_naming.isEmpty());
        // Set once per file read, so returning to the summary keeps the user's tick.
        m_namingOffered = true;
    }
    // What the import will write and cut with the choices made, by the import's own steps.
    const bool done = runStep(QStringLiteral("Reading the file..."), QString(), [this](const engine::Progress& report) {
        m_preview = exchange::previewImport(m_file, *m_app.DataDb, *m_app.VarsRs, *m_matcher, importOptions(), report);
    });
    if (!done)
        return false;
    qint64 skippedNames = 0, keptNames = 0;
    for (const exchange::UnmatchedName& name : m_analysis.unmatched) {
        // Rows of names chosen as species are counted in neither total.
        const auto kind = m_options.names.value(name.key).kind;
        if (kind == exchange::NameChoice::Kind::Skip)
            skippedNames += name.rows;
        else if (kind != exchange::NameChoice::Kind::Species)
            keptNames += name.rows;
    }
    QStringList lines;
    const QString fileName = QFileInfo(m_file.path).fileName();
    lines << QStringLiteral("File: %1 (%2), read as %3")
                 .arg(m_file.entry.isEmpty() ? fileName : QStringLiteral("%1 in %2").arg(m_file.entry, fileName),
                      formatName(m_file.format), csv::encodingName(m_file.encoding));
    lines << QStringLiteral("Checklists: %1, rows: %2").arg(m_analysis.checklists).arg(m_analysis.rows);
    lines << QStringLiteral("Already in the data file: %1 %2")
                 .arg(sentences::counted(m_analysis.heldChecklists, QStringLiteral("checklist"),
                                         QStringLiteral("checklists")),
                      m_options.addMissingBirds ? QStringLiteral("(their missing birds are added)")
                                                : QStringLiteral("(skipped)"));
    lines << QStringLiteral("Possible duplicates: %1 (%2 imported all the same)")
                 .arg(m_analysis.possibleDuplicates.size())
                 .arg(m_options.importAnyway.size());
    lines << QStringLiteral("Names not matched: %1 (rows kept as given: %2, rows skipped: %3)")
                 .arg(m_analysis.unmatched.size())
                 .arg(keptNames)
                 .arg(skippedNames);
    if (!m_naming.isEmpty()) {
        QStringList named;
        for (const exchange::FieldName& name : m_naming)
            named << name.label;
        lines << (m_nameFields->isChecked()
                      ? QStringLiteral("Unused fields named for the file: %1").arg(named.join(QStringLiteral(", ")))
                      : QStringLiteral("Unused fields left unnamed; their columns go to the notes"));
    }
    lines << QStringLiteral("Texts cut to fit their field: %1").arg(m_preview.cuts.size());
    lines << cutLines(m_preview.cuts);
    for (const QString& column : m_analysis.notKept)
        lines << QStringLiteral("Not kept: %1").arg(column);
    lines << QString()
          << QStringLiteral("Import writes all of it in one step; Cancel while it runs leaves the data file as it is.");
    m_summary->setPlainText(lines.join(QLatin1Char('\n')));
    return true;
}

void FormImportRecords::runImport()
{
    // This cancel text is shown, unlike the silent cancel of the reading steps.
    const bool done = runStep(QStringLiteral("Importing records..."),
                              QStringLiteral("The import was cancelled; nothing was written."),
                              [this](const engine::Progress& report) {
                                  m_report = exchange::importRecords(m_file, *m_app.DataDb, *m_app.VarsRs, *m_matcher,
                                                                     importOptions(), report);
                              });
    if (!done)
        return;
    // Fields are named only after a finished import, never after a cancelled or failed one.
    nameFields();
    const exchange::ImportReport& r = *m_report;
    QStringList lines;
    lines << QStringLiteral("Rows read: %1").arg(r.rowsRead)
          << QStringLiteral("Site records added: %1").arg(r.sitesAdded)
          << QStringLiteral("Bird records added: %1").arg(r.birdsAdded)
          << QStringLiteral("Checklists already held or left out: %1").arg(r.checklistsSkipped)
          << QStringLiteral("Rows skipped: %1").arg(r.rowsSkipped)
          << QStringLiteral("Names kept as given: %1").arg(r.keptUnmatched)
          << QStringLiteral("Texts cut: %1").arg(r.cuts.size());
    lines << cutLines(r.cuts);
    lines << QStringLiteral("Rows rejected: %1").arg(r.rejected.size());
    // At most the first 200 rejected rows are listed; the line above counts them all.
    for (const exchange::ImportReport::Rejected& rejected : r.rejected.mid(0, 200))
        lines << QStringLiteral("    line %1: %2").arg(rejected.line).arg(rejected.reason);
    m_reportText->setPlainText(lines.join(QLatin1Char('\n')));
    // Cleared so Back cannot lead to pages of an import already written.
    m_history.clear();
    showPage(ReportPage);
}

// The fields named as the Configure dialog names them: label and shown, then their roles.
void FormImportRecords::nameFields()
{
    // Nothing is named when the box is unticked or no field was offered.
    if (!m_nameFields->isChecked() || m_naming.isEmpty())
        return;
    const settings::SlotKeys& keys = settings::SlotKeys::site();
    for (const exchange::FieldName& name : m_naming) {
        m_app.PutVariable(keys.name(name.slot), name.label);
        m_app.PutVariable(keys.visible(name.slot), settings::flagText(true));
    }
    exchange::withNamedFields(exchange::FieldRoles::load(*m_app.VarsRs), m_naming).save(*m_app.VarsRs);
    // The names given are kept in m_named; clearing m_naming and hiding the box leaves nothing to
    // name a second time.
    m_named = m_naming;
    m_naming.clear();
    m_nameFields->hide();
}

void FormImportRecords::saveReport()
{
    // Does nothing before an import has finished.
    if (!m_report)
        return;
    const QString path = reportfile::askCsvPath(this, QStringLiteral("Save Import Report"),
                                                QFileInfo(m_file.path).absolutePath());
    if (!path.isEmpty())
        reportfile::writeCsvRows(this, path, exchange::reportRows(*m_report), kTitle);
}
