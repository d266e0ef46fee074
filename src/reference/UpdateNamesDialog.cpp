/*
 * Lists the species names of the bird records that are not on the reference list, proposes a
 * current name where one is found, and renames the records of the rows the user ticks. load fills
 * m_names and the table in the same order, so table row r is m_names[r]. Only rows that have a
 * proposal get a tick box. update sends the ticked rows to renameRecords, adds up the records
 * changed in m_changed, and then swaps the table and its buttons for a read-only text report with
 * Save Report and Close.
 */
#include "UpdateNamesDialog.h"

#include "core/csv/Csv.h"
#include "core/data/NameMatch.h"
#include "core/engine/Database.h"
#include "core/engine/Sentences.h"
#include "gui/App.h"
#include "gui/Messages.h"
#include "gui/Placement.h"
#include "gui/ReportFile.h"
#include "gui/Twips.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>

#include <exception>

namespace reference {

namespace {

// Sizes and positions are in twips.
constexpr int kWidth = 10800;
constexpr int kHeight = 6600;
constexpr int kMargin = 120;
constexpr int kButtonWidth = 1500;
constexpr int kButtonHeight = 375;
constexpr int kLabelHeight = 480;
const QString kTitle = QStringLiteral("Update Species Names");

// Column indices of the table; ColumnCount comes last, so it equals the number of columns, six.
enum Column { OldEnglish, OldLatin, Records, NewEnglish, NewLatin, FoundBy, ColumnCount };

// Cells can be selected but not edited; load adds the tick flag to the first cell of a proposed
// row.
QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

UpdateNamesDialog::UpdateNamesDialog(App& app, QWidget* parent)
    : QDialog(parent, placement::fixedDialogFlags())
    , m_app(app)
{
    setObjectName(QStringLiteral("FormUpdateNames"));
    setWindowTitle(kTitle);
    placement::fixSize(this, kWidth, kHeight);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setWordWrap(true);
    m_label->setGeometry(twips::toPixels(kMargin, kMargin, kWidth - 2 * kMargin, kLabelHeight));

    // The table starts at 240 + 480 = 720 twips and is 6600 − 720 − 240 − 375 = 5265 high, ending
    // a margin above the buttons.
    const int top = 2 * kMargin + kLabelHeight;
    const int boxHeight = kHeight - top - 2 * kMargin - kButtonHeight;
    m_table = new QTableWidget(0, ColumnCount, this);
    m_table->setObjectName(QStringLiteral("Grid1"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Name in the log"), QStringLiteral("Latin name"),
                                        QStringLiteral("Records"), QStringLiteral("Current name"),
                                        QStringLiteral("Current Latin name"), QStringLiteral("Found by")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->setGeometry(twips::toPixels(kMargin, top, kWidth - 2 * kMargin, boxHeight));
    m_table->setWhatsThis(QStringLiteral("Tick a row to give its records the current name; Space ticks the row "
                                         "that has the focus."));

    m_report = new QPlainTextEdit(this);
    m_report->setObjectName(QStringLiteral("Text1"));
    m_report->setReadOnly(true);
    // The report takes the table's place and is shown instead of it once names are updated.
    m_report->setGeometry(m_table->geometry());
    m_report->hide();

    const int buttonTop = kHeight - kMargin - kButtonHeight;
    // Slots count from the right: slot 3 starts at 10800 − 1620 = 9180 and slot 0 at 10800 − 4 ×
    // 1620 = 4320.
    const auto button = [this, buttonTop](const QString& text, int index, int slot) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QStringLiteral("Command1(%1)").arg(index));
        b->setGeometry(
            twips::toPixels(kWidth - (4 - slot) * (kButtonWidth + kMargin), buttonTop, kButtonWidth, kButtonHeight));
        return b;
    };
    m_acceptAll = button(QStringLiteral("&Accept All"), 0, 0);
    m_update = button(QStringLiteral("&Update"), 1, 1);
    m_save = button(QStringLiteral("&Save Report..."), 2, 2);
    m_cancel = button(QStringLiteral("&Cancel"), 3, 3);
    // Save Report stays hidden until there is a report.
    m_save->hide();
    m_update->setDefault(true);

    connect(m_acceptAll, &QPushButton::clicked, this, &UpdateNamesDialog::acceptAll);
    connect(m_update, &QPushButton::clicked, this, &UpdateNamesDialog::update);
    connect(m_save, &QPushButton::clicked, this, &UpdateNamesDialog::saveReport);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Update is enabled while any row is ticked; the loop stops at the first tick. Every row has a
    // first cell, because load sets one for each.
    connect(m_table, &QTableWidget::itemChanged, this, [this] {
        bool any = false;
        for (int r = 0; r < m_table->rowCount() && !any; ++r)
            any = m_table->item(r, OldEnglish)->checkState() == Qt::Checked;
        m_update->setEnabled(any);
    });
    placement::centreOnScreen(this);
    load();
}

void UpdateNamesDialog::load()
{
    try {
        // Either database missing becomes an error, which is reported in the label below.
        if (!m_app.DataDb || !m_app.RefDb)
            throw std::runtime_error("Open a data file first.");
        const species::SpeciesMatcher matcher = species::SpeciesMatcher::fromReferenceFile(*m_app.RefDb);
        m_names = species::namesNotOnList(*m_app.DataDb, matcher);
    } catch (const std::exception& error) {
        // On failure, the label takes the message and both action buttons are turned off, leaving
        // only Cancel.
        m_label->setText(QStringLiteral("The names could not be read. %1").arg(failureText(error)));
        m_acceptAll->setEnabled(false);
        m_update->setEnabled(false);
        return;
    }

    // Blocking the table's signals keeps the fill from firing itemChanged once per row.
    const QSignalBlocker quiet(m_table);
    const QLocale locale;
    m_table->setRowCount(int(m_names.size()));
    int proposed = 0;
    for (int r = 0; r < m_names.size(); ++r) {
        const species::OldName& name = m_names.at(r);
        // A row with no proposal gets no tick box and empty current-name cells, so Accept All and
        // Update skip it.
        const bool hasProposal = name.proposal.kind != species::ProposalKind::None;
        QTableWidgetItem* first = cell(name.english);
        if (hasProposal) {
            first->setFlags(first->flags() | Qt::ItemIsUserCheckable);
            first->setCheckState(Qt::Unchecked);
            ++proposed;
        }
        m_table->setItem(r, OldEnglish, first);
        m_table->setItem(r, OldLatin, cell(name.latin));
        QTableWidgetItem* count = cell(locale.toString(name.records));
        count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(r, Records, count);
        m_table->setItem(r, NewEnglish, cell(hasProposal ? name.proposal.species.english : QString()));
        m_table->setItem(r, NewLatin, cell(hasProposal ? name.proposal.species.latin : QString()));
        m_table->setItem(r, FoundBy, cell(species::proposalText(name.proposal.kind)));
    }
    m_table->resizeColumnsToContents();
    // The first row is focused, so Space can tick it at once.
    if (m_table->rowCount() > 0)
        m_table->setCurrentCell(0, OldEnglish);

    if (m_names.isEmpty())
        m_label->setText(QStringLiteral("Every species name of the bird records is on the reference list."));
    else
        m_label->setText(
            QStringLiteral("%1 not on the reference list; %2 a current name. Tick the rows to update, then "
                           "choose Update.")
                .arg(sentences::counted(m_names.size(), QStringLiteral("name of the bird records is"),
                                        QStringLiteral("names of the bird records are")),
                     proposed == 1 ? QStringLiteral("1 has")
                                   : QStringLiteral("%1 have").arg(locale.toString(proposed))));
    // Accept All is enabled only when some row has a proposal. Update waits for a tick.
    m_acceptAll->setEnabled(proposed > 0);
    m_update->setEnabled(false);
}

void UpdateNamesDialog::acceptAll()
{
    // Ticks only rows that have a tick box. Each tick fires itemChanged, which enables Update.
    for (int r = 0; r < m_table->rowCount(); ++r) {
        QTableWidgetItem* item = m_table->item(r, OldEnglish);
        if (item->flags() & Qt::ItemIsUserCheckable)
            item->setCheckState(Qt::Checked);
    }
}

void UpdateNamesDialog::update()
{
    QList<species::Rename> renames;
    for (int r = 0; r < m_table->rowCount(); ++r) {
        // Relies on row r matching m_names.at(r); the table is never sorted or reordered.
        if (m_table->item(r, OldEnglish)->checkState() != Qt::Checked)
            continue;
        const species::OldName& name = m_names.at(r);
        renames.append({name.english, name.latin, name.proposal.species});
    }
    // With nothing ticked, no rename is attempted.
    if (renames.isEmpty())
        return;
    try {
        // If this throws, m_results keeps its previous value and the table stays, so the user can
        // try again.
        m_results = species::renameRecords(*m_app.DataDb, renames);
    } catch (const std::exception& error) {
        showError(this, QStringLiteral("No record was changed. %1").arg(failureText(error)));
        return;
    }
    // m_changed is the total of records changed across all renamed names.
    m_changed = 0;
    for (const species::RenameResult& result : std::as_const(m_results))
        m_changed += result.records;
    showReport();
}

void UpdateNamesDialog::showReport()
{
    QStringList lines;
    // Each line reads "old English (old Latin) -> new English (new Latin): N records".
    for (const species::RenameResult& r : std::as_const(m_results))
        lines << QStringLiteral("%1 (%2) -> %3 (%4): %5")
                     .arg(r.fromEnglish, r.fromLatin, r.toEnglish, r.toLatin,
                          sentences::counted(r.records, QStringLiteral("record"), QStringLiteral("records")));
    m_label->setText(
        QStringLiteral("%1 given their current names (%2).")
            .arg(sentences::counted(m_changed, QStringLiteral("bird record was"), QStringLiteral("bird records were")),
                 sentences::counted(m_results.size(), QStringLiteral("name"), QStringLiteral("names"))));
    m_report->setPlainText(lines.join(QLatin1Char('\n')));
    m_table->hide();
    m_report->show();
    m_acceptAll->hide();
    m_update->hide();
    m_save->show();
    m_cancel->setText(QStringLiteral("&Close"));
    m_cancel->setDefault(true);
    // Cancel was connected to reject. After an update it is rewired to accept, so the dialog now
    // closes as Accepted.
    disconnect(m_cancel, nullptr, this, nullptr);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::accept);
    m_cancel->setFocus();
}

bool UpdateNamesDialog::saveReportTo(const QString& path)
{
    // Returns whether the rows were written; writeCsvRows receives the dialog and the title to use
    // in its messages.
    return reportfile::writeCsvRows(this, path, species::renameReportRows(m_results), kTitle);
}

void UpdateNamesDialog::saveReport()
{
    // The file dialog starts in the folder of the data file. An empty path means the user
    // cancelled, and nothing is written.
    const QString path = reportfile::askCsvPath(
        this, QStringLiteral("Save Report"), QFileInfo(m_app.DataDb ? m_app.DataDb->path() : QString()).absolutePath());
    if (!path.isEmpty())
        saveReportTo(path);
}

} // namespace reference
