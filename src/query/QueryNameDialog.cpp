/*
 * Builds the Query Name dialog and handles its buttons, talking to callers only through
 * App::QueryDialogArgs and the shared QueryRs recordset. The constructor lays out the widgets and
 * wires the list and buttons, then calls load, which sets Result to "0" and fills the list from
 * QueryRs. OK seeks the typed name on the "INAME" index, then sets Result and Name and accepts.
 * Delete seeks the current list item's name and deletes that row. Because OK and Delete both move
 * QueryRs, the caller finds it on whatever row the last seek left.
 */
#include "QueryNameDialog.h"

#include "core/engine/Recordset.h"
#include "gui/App.h"
#include "gui/Messages.h"
#include "gui/Placement.h"
#include "gui/Twips.h"

#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <exception>

namespace query {

namespace {

// Both OK and Delete set this index before seeking, so neither depends on the index QueryRs had
// before.
const QString kNameIndex = QStringLiteral("INAME");

} // namespace

QueryNameDialog::QueryNameDialog(App& app, QWidget* parent) : QDialog(parent, placement::fixedDialogFlags()), m_app(app)
{
    setObjectName(QStringLiteral("Form12"));
    setWindowTitle(QStringLiteral("Query Name"));
    placement::fixSize(this, 2835, 3585);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Text1"));
    m_name->setGeometry(twips::toPixels(120, 120, 2595, 315));
    // The dialog filters the name box's events so that eventFilter can react to its focus.
    m_name->installEventFilter(this);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setGeometry(twips::toPixels(120, 540, 2595, 2340));

    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("Command1"));
    // As the default button, OK answers Enter pressed in the name box.
    m_ok->setDefault(true);
    m_ok->setGeometry(twips::toPixels(120, 3030, 825, 375));

    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Command2"));
    m_cancel->setGeometry(twips::toPixels(1005, 3030, 825, 375));

    m_delete = new QPushButton(QStringLiteral("&Delete"), this);
    m_delete->setObjectName(QStringLiteral("Command3"));
    // Stays disabled until load finds at least one saved query.
    m_delete->setEnabled(false);
    m_delete->setGeometry(twips::toPixels(1890, 3030, 825, 375));

    connect(m_list, &QListWidget::currentItemChanged, this, &QueryNameDialog::chooseItem);
    // The double-clicked item is copied into the name box first, so okClicked looks up that name.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        chooseItem(item);
        okClicked();
    });
    connect(m_ok, &QPushButton::clicked, this, &QueryNameDialog::okClicked);
    connect(m_cancel, &QPushButton::clicked, this, &QueryNameDialog::reject);
    connect(m_delete, &QPushButton::clicked, this, &QueryNameDialog::deleteClicked);

    // load runs after the connections so that setting the current row fires currentItemChanged and
    // chooseItem fills the name box.
    load();
}

void QueryNameDialog::load()
{
    // Until OK, every way out means "cancelled".
    m_app.QueryDialogArgs.Result = QStringLiteral("0");
    setWindowTitle(m_app.QueryDialogArgs.Caption);
    m_list->clear();

    engine::Recordset* queries = m_app.QueryRs.get();
    // Without an open data file, or (below) with no saved queries, the list and name box stay
    // empty, Delete stays disabled and Result is still "0".
    if (!queries)
        return;
    try {
        if (queries->RecordCount() <= 0)
            return;
        queries->MoveFirst();
        // The first saved name is offered even if reading the rest of the list fails further on.
        m_name->setText(queries->Fields(QStringLiteral("NAME")).toText());
        for (; !queries->Eof(); queries->MoveNext())
            m_list->addItem(queries->Fields(QStringLiteral("NAME")).toText());
    } catch (const std::exception& error) {
        showError(this, failureText(error));
    }
    // Rows read before a failure still show, and Delete is enabled whenever at least one row was
    // listed.
    if (m_list->count() > 0) {
        m_list->setCurrentRow(0);
        m_delete->setEnabled(true);
    }
}

// Centring happens on each show, before the base class handles the event.
void QueryNameDialog::showEvent(QShowEvent* event)
{
    placement::centreOnScreen(this);
    QDialog::showEvent(event);
}

bool QueryNameDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The name box selects its whole text when it gets the focus, so typing replaces the offered
    // name. Deferred, as a click that gives the focus would clear the selection again.
    if (watched == m_name && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_name, &QLineEdit::selectAll);
    // The event is passed on unchanged, so the name box still receives its focus.
    return QDialog::eventFilter(watched, event);
}

void QueryNameDialog::chooseItem(QListWidgetItem* item)
{
    // No chosen item (the list was emptied by Delete) leaves the name box as it is.
    if (item)
        m_name->setText(item->text());
}

void QueryNameDialog::okClicked()
{
    const QString name = m_name->text();
    if (name.isEmpty()) {
        showMessage(this, QStringLiteral("You must enter in a name"), QStringLiteral("Error"));
        return;
    }
    bool found = false;
    try {
        m_app.QueryRs->SetIndex(kNameIndex);
        m_app.QueryRs->Seek(QStringLiteral("="), name);
        // A failed seek leaves found false, and the name then counts as a new one.
        found = !m_app.QueryRs->NoMatch();
    } catch (const std::exception& error) {
        // The dialog stays open and its Result stays "0" until the user leaves it.
        showError(this, failureText(error));
        return;
    }
    m_app.QueryDialogArgs.Result = found ? QStringLiteral("2") : QStringLiteral("1");
    m_app.QueryDialogArgs.Name = name;
    // Result and Name are written before accept, so the caller can read them as soon as exec
    // returns.
    accept();
}

void QueryNameDialog::reject()
{
    // Cancel and Escape both end here, so each of them answers "0".
    m_app.QueryDialogArgs.Result = QStringLiteral("0");
    QDialog::reject();
}

void QueryNameDialog::deleteClicked()
{
    // Nothing changes unless the user answers OK in the critical confirmation box.
    if (showMessage(this, QStringLiteral("Destroy record?"), QStringLiteral("Delete"),
                    QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Critical)
        != QMessageBox::Ok)
        return;

    QListWidgetItem* chosen = m_list->currentItem();
    const QString name = chosen ? chosen->text() : QString();
    try {
        m_app.QueryRs->SetIndex(kNameIndex);
        m_app.QueryRs->Seek(QStringLiteral("="), name);
        if (m_app.QueryRs->NoMatch()) {
            showMessage(this, QStringLiteral("You must hi-light a record"), QStringLiteral("Delete"));
            return;
        }
        // The row goes first: when the engine refuses, the list still shows the query.
        m_app.QueryRs->Delete();
    } catch (const std::exception& error) {
        showError(this, failureText(error));
        return;
    }
    // The list item is removed only after the row is gone from QueryRs, so the list and the table
    // stay in step.
    delete chosen;
    if (m_list->count() == 0) {
        m_delete->setEnabled(false);
    } else {
        m_list->setCurrentRow(0);
        // setCurrentRow may emit no signal when row 0 is already current, so chooseItem is called
        // directly to refresh the name box.
        chooseItem(m_list->item(0));
    }
}

} // namespace query
