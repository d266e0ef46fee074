/*
 * Builds the eBird export dialog and runs the export its choices describe. The constructor lays
 * out a choice of site records (all, a date range, or the records listed now), a format choice and
 * OK/Cancel. ok reads those widgets into EbirdExportOptions, asks for a CSV path, runs either the
 * spreadsheet export or the eBird export through runExport, then reports counts, left-out and
 * refused records. showEbirdExport opens the dialog only when app.DataDb and app.VarsRs are both
 * set.
 */
#include "EbirdExportDialog.h"

#include "ExportRun.h"
#include "core/engine/Dates.h"
#include "core/engine/Sentences.h"
#include "core/exchange/EbirdExport.h"
#include "gui/App.h"
#include "gui/Messages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>

namespace exchange {

namespace {

const QString kTitle = QStringLiteral("Export to eBird");

// The RECNOs of the site records listed now; the current record stays current.
QSet<qint64> listedRecords(App& app)
{
    // Walks app.SiteRs from its first row to its end, gathering each RECNO into a set, and returns
    // an empty set without a site recordset.
    QSet<qint64> records;
    if (!app.SiteRs)
        return records;
    engine::Recordset& rs = *app.SiteRs;
    // A recordset at Eof or Bof has no current row, so no bookmark is taken; remembered stays
    // invalid and the walk leaves the recordset past its last row.
    const bool onRow = !rs.Eof() && !rs.Bof();
    const engine::Position remembered = onRow ? rs.Bookmark() : engine::Position{};
    rs.MoveFirst();
    while (!rs.Eof()) {
        records.insert(rs.Fields(QStringLiteral("RECNO")).toInteger());
        rs.MoveNext();
    }
    if (remembered.isValid())
        rs.SetBookmark(remembered);
    return records;
}


} // namespace

EbirdExportDialog::EbirdExportDialog(App& app, QWidget* parent) : QDialog(parent), m_app(app)
{
    setObjectName(QStringLiteral("FormEbirdExport"));
    setWindowTitle(kTitle);
    auto* layout = new QVBoxLayout(this);

    auto* which = new QGroupBox(QStringLiteral("Site records"), this);
    which->setObjectName(QStringLiteral("fraRecords"));
    auto* grid = new QGridLayout(which);
    m_all = new QRadioButton(QStringLiteral("&All records"), which);
    m_all->setObjectName(QStringLiteral("optAll"));
    m_all->setChecked(true);
    m_range = new QRadioButton(QStringLiteral("&Dates from"), which);
    m_range->setObjectName(QStringLiteral("optRange"));
    m_from = new QLineEdit(which);
    m_from->setObjectName(QStringLiteral("txtFrom"));
    m_from->setPlaceholderText(QStringLiteral("mm/dd/yyyy"));
    m_to = new QLineEdit(which);
    m_to->setObjectName(QStringLiteral("txtTo"));
    m_to->setPlaceholderText(QStringLiteral("mm/dd/yyyy"));
    m_listed = new QRadioButton(QStringLiteral("The records &listed now"), which);
    m_listed->setObjectName(QStringLiteral("optListed"));
    grid->addWidget(m_all, 0, 0, 1, 4);
    grid->addWidget(m_range, 1, 0);
    grid->addWidget(m_from, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("to"), which), 1, 2);
    grid->addWidget(m_to, 1, 3);
    grid->addWidget(m_listed, 2, 0, 1, 4);
    m_submitted = new QCheckBox(QStringLiteral("Also records that hold an eBird &checklist ID"), which);
    m_submitted->setObjectName(QStringLiteral("chkSubmitted"));
    grid->addWidget(m_submitted, 3, 0, 1, 4);
    layout->addWidget(which);
    // The date fields are enabled only while Dates from is checked.
    auto enableRange = [this] {
        m_from->setEnabled(m_range->isChecked());
        m_to->setEnabled(m_range->isChecked());
    };
    connect(m_range, &QRadioButton::toggled, this, enableRange);
    // Runs once now, because toggled fires only on a change and the fields must start disabled
    // while All records is checked.
    enableRange();

    auto* format = new QGroupBox(QStringLiteral("Format"), this);
    format->setObjectName(QStringLiteral("fraFormat"));
    auto* formats = new QVBoxLayout(format);
    m_ebird = new QRadioButton(QStringLiteral("eBird &Record Format, for upload to eBird"), format);
    m_ebird->setObjectName(QStringLiteral("optEbird"));
    m_ebird->setChecked(true);
    m_sheet = new QRadioButton(QStringLiteral("&Spreadsheet: every site and bird record, with the field labels"),
                               format);
    m_sheet->setObjectName(QStringLiteral("optSheet"));
    formats->addWidget(m_ebird);
    formats->addWidget(m_sheet);
    layout->addWidget(format);
    // The spreadsheet takes every record: the choice of records is eBird's.
    connect(m_sheet, &QRadioButton::toggled, which, [which](bool sheet) { which->setEnabled(!sheet); });

    // okCancelButtons fills m_ok and m_cancel through the pointers, so the connects below depend
    // on it running first.
    layout->addWidget(okCancelButtons(this, &m_ok, &m_cancel));
    connect(m_ok, &QPushButton::clicked, this, &EbirdExportDialog::ok);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void EbirdExportDialog::ok()
{
    EbirdExportOptions options;
    options.includeSubmitted = m_submitted->isChecked();
    // The spreadsheet format skips both the record choice and the date check, matching the group
    // box it disables.
    const bool sheet = m_sheet->isChecked();
    if (!sheet && m_range->isChecked()) {
        const auto from = engine::dates::parseUserDate(m_from->text());
        const auto to = engine::dates::parseUserDate(m_to->text());
        // Both dates must parse and the last may not come before the first; equal dates give a
        // one-day range. Focus goes to From when it did not parse, otherwise to To.
        if (!from || !to || *to < *from) {
            showMessage(this, QStringLiteral("Type the first and the last day of the dates to export, as 05/17/2019."),
                        kTitle, QMessageBox::Ok, QMessageBox::Warning);
            (from ? m_to : m_from)->setFocus();
            return;
        }
        options.scope = EbirdExportOptions::Scope::DateRange;
        options.from = *from;
        options.to = *to;
    } else if (!sheet && m_listed->isChecked()) {
        options.scope = EbirdExportOptions::Scope::Records;
        // The listed records are gathered when OK is pressed, so they reflect the list as it
        // stands at that moment.
        options.records = listedRecords(m_app);
    }

    const QString path = chooseExportFile(this, QStringLiteral("dlgExportEbird"), kTitle,
                                          QStringLiteral("CSV Files (*.csv);;All Files (*)"), QStringLiteral("csv"));
    // An empty path ends ok with the dialog still open.
    if (path.isEmpty())
        return;

    if (sheet) {
        // The site and bird name lists come from the app's settings reader and go with the path to
        // exportJoinedRecords, run under runExport.
        const QStringList site = settings::SlotKeys::site().names(m_app.settingsReader());
        const QStringList bird = settings::SlotKeys::bird().names(m_app.settingsReader());
        const ExportOutcome outcome = runExport(this, kTitle, [&](const ExportProgress& progress) {
            return exportJoinedRecords(*m_app.DataDb, site, bird, path, progress);
        });
        // Only a finished export shows the row count and closes the dialog; any other outcome
        // returns with the dialog still open.
        if (outcome.state == ExportOutcome::State::Done) {
            showMessage(this,
                        QStringLiteral("%1 to %2.")
                            .arg(sentences::counted(outcome.rows, QStringLiteral("row was written"),
                                                    QStringLiteral("rows were written")),
                                 QDir::toNativeSeparators(path)),
                        kTitle, QMessageBox::Ok, QMessageBox::Information);
            accept();
        }
        return;
    }

    FieldRoles roles;
    // The roles load from app.VarsRs; a failure is shown and the dialog stays open before any
    // export runs.
    try {
        roles = FieldRoles::load(*m_app.VarsRs);
    } catch (const std::exception& error) {
        showError(this, failureText(error), kTitle);
        return;
    }
    EbirdExportResult result;
    // The outcome runExport returns is not kept here: result is captured by reference, and its
    // state decides below whether anything is reported.
    runExport(this, kTitle, [&](const ExportProgress& progress) {
        result = exportToEbird(*m_app.DataDb, m_app.RefDb.get(), roles, path, options, progress);
        return ExportOutcome(result);
    });
    if (result.state != ExportOutcome::State::Done)
        return;

    QStringList files;
    for (const QString& file : result.files)
        files << QDir::toNativeSeparators(file);
    // The verb agrees with the checklist count through sentences::plural, not with the bird count.
    QString text = result.files.isEmpty()
                       ? QStringLiteral("No checklist was written.")
                       : QStringLiteral("%1 with %2 %3 to %4.")
                             .arg(sentences::counted(result.checklists, QStringLiteral("checklist"),
                                                     QStringLiteral("checklists")),
                                  sentences::counted(result.rows, QStringLiteral("bird"), QStringLiteral("birds")),
                                  sentences::plural(result.checklists, QStringLiteral("was written"),
                                                    QStringLiteral("were written")),
                                  files.join(QStringLiteral(", ")));
    if (result.submittedLeftOut > 0)
        text += QStringLiteral(" %1 left out.")
                    .arg(sentences::counted(result.submittedLeftOut,
                                            QStringLiteral("record that holds an eBird checklist ID was"),
                                            QStringLiteral("records that hold an eBird checklist ID were")));
    QString detail;
    if (!result.refused.isEmpty()) {
        text += QStringLiteral(" %1:").arg(sentences::counted(
            result.refused.size(), QStringLiteral("record was refused"), QStringLiteral("records were refused")));
        QStringList lines;
        // At most 20 refused records are listed in the detail. Each line joins the date and
        // location, simplified so an empty part leaves no stray space, then adds the reason; 23
        // refused records give 20 lines and "and 3 more."
        for (const RefusedRecord& refused : result.refused.mid(0, 20))
            lines << (QStringList{refused.date, refused.location}.join(QLatin1Char(' ')).simplified()
                      + QStringLiteral(": ") + refused.why);
        if (result.refused.size() > 20)
            lines << QStringLiteral("and %1 more.").arg(result.refused.size() - 20);
        detail = lines.join(QLatin1Char('\n'));
    }
    if (!roles.wasSaved())
        text += QStringLiteral(" The fields were guessed from their labels; File > Exchange Fields sets them.");
    showMessage(this, text, kTitle, QMessageBox::Ok, QMessageBox::Information, QMessageBox::NoButton, detail);
    // The dialog closes after the summary, even when records were refused or no file was written.
    accept();
}

void showEbirdExport(App& app, QWidget* parent)
{
    // Without app.DataDb or app.VarsRs nothing opens and nothing is said.
    if (!app.DataDb || !app.VarsRs)
        return;
    EbirdExportDialog dialog(app, parent);
    dialog.exec();
}

} // namespace exchange
