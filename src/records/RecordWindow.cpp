/*
 * Gives a record window its widgets and the flow of one record's Add, Edit, Delete and Update.
 * buildWindow makes the edit area, with one label and box per slot, the last box a note, then the
 * index panel and the Records frame with its four buttons. It also makes the LayoutDrag; layOut
 * then places everything from the stored slot settings. Button 2 reads Cancel while a record is
 * pending, and that caption is the pending state that the keys, recordPending and
 * settlePendingRecord test. Commands go through runCommand, which cancels a pending edit on
 * failure. An Edit keeps the row as read in m_asRead, so that writeRecord can stop a write over
 * another program's change and hand it to resolveConflict.
 */
#include "RecordWindow.h"

#include "LayoutDrag.h"
#include "RecordEdit.h"
#include "SlotLayout.h"
#include "core/engine/EngineError.h"
#include "core/engine/PendingEdit.h"
#include "core/engine/Recordset.h"
#include "gui/App.h"
#include "gui/FrameStyle.h"
#include "gui/Hourglass.h"
#include "gui/MenuItems.h"
#include "gui/Messages.h"
#include "gui/Placement.h"
#include "gui/Twips.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextCursor>
#include <QTextDocument>
#include <QWhatsThis>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

// Design sizes in twips.
constexpr int kBoxHeight = 285;
// The note of the last slot is almost twice as tall as a one-line box (540 against 285 twips).
constexpr int kNoteHeight = 540;
constexpr int kRecordsWidth = 2865;
constexpr int kRecordsHeight = 690;

} // namespace

// Sets only the name and the title; the widgets are made by buildWindow, which must run before
// layOut and the record commands.
RecordWindow::RecordWindow(App& app, Params params, QWidget* parent)
    : QMainWindow(parent, placement::sizableWindowFlags())
    , m_app(app)
    , m_params(std::move(params))
{
    setObjectName(m_params.objectName);
    setWindowTitle(m_params.title);
}

RecordWindow::~RecordWindow() = default;

// ---- building the window

void RecordWindow::buildWindow()
{
    // The area takes the window's object name with "Area" appended, and the record font, which
    // every label and box inherits.
    auto* area = new QWidget(this);
    area->setObjectName(m_params.objectName + QStringLiteral("Area"));
    area->setFont(slotlayout::recordFont());
    setCentralWidget(area);
    // Each Add and Update of the other window disables and enables this one, and its menus with it.
    menuitems::keepItemPlaces(menuBar());
    buildEditArea(area);
    // The drag works on the same box and label lists as the window; after each drop the labels are
    // fitted again to their new neighbours.
    m_layoutDrag = new LayoutDrag(m_app, keys(), area, m_boxes, m_labels, m_indexPanel, m_recordsFrame, this);
    m_layoutDrag->setAfterDrop([this] { fitLabels(); });
}

void RecordWindow::buildEditArea(QWidget* area)
{
    // Later siblings stack above earlier ones, so the order of building here is also the order
    // from bottom to top.
    const int slots = slotCount();
    // Labels first, so that the frames and boxes lie above them: a long label must not catch the
    // clicks meant for the index beside it.
    for (int n = 0; n < slots; ++n) {
        auto* label = new QLabel(QStringLiteral("Label1"), area);
        label->setObjectName(QStringLiteral("Label1(%1)").arg(n));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setFont(slotlayout::labelFont(area->font()));
        // The label ignores the mouse altogether, so a click on it reaches whatever lies
        // underneath.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->resize(twips::toPixelsX(slotlayout::kLabelWidth), twips::toPixelsY(slotlayout::kLabelHeight));
        m_labels << label;
    }

    // The index parameters are moved out of m_params, so this area can be built only once.
    IndexPanel::Params index = std::move(m_params.index);
    // Shows the current record by slot number: box n gets the text of field "f<n>", so slot 0
    // shows f0.
    index.showCurrent = [this](engine::Recordset& current) {
        for (int n = 0; n < slotCount(); ++n)
            setFieldText(n, current.Fields(QStringLiteral("f%1").arg(n)).toText());
    };
    index.clearCurrent = [this] { clearFields(); };
    m_indexPanel = new IndexPanel(std::move(index), area);
    m_indexPanel->chooser()->addItem(QStringLiteral("Sitlog"));

    for (int n = 0; n < slots; ++n) {
        QWidget* box = nullptr;
        // Only the last slot is a note. Its Tab moves the focus on instead of typing a tab, so the
        // Tab order through the slots goes on past it.
        if (n == slots - 1) {
            auto* note = new QPlainTextEdit(area);
            note->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            note->setTabChangesFocus(true);
            box = note;
            box->resize(twips::toPixelsX(m_params.boxWidth), twips::toPixelsY(kNoteHeight));
        } else {
            auto* line = new QLineEdit(area);
            styleBox(line);
            box = line;
            box->resize(twips::toPixelsX(m_params.boxWidth), twips::toPixelsY(kBoxHeight));
        }
        box->setObjectName(QStringLiteral("Text1(%1)").arg(n));
        // A slot with no size in fieldSizes gets 0, which leaves it unlimited.
        recordedit::limitLength(box, m_params.fieldSizes.value(n, 0));
        m_boxes << box;
    }
    // The boxes stay read-only until an Add or an Edit begins.
    setBoxesEditable(false);
    // The pick-list combos are built when a slot first offers its pick list: most slots never have
    // one, and an editable combo is costly to build at every start.
    if (m_params.buildExtras)
        m_params.buildExtras(area);

    m_recordsFrame = new QGroupBox(QStringLiteral("Records"), area);
    m_recordsFrame->setObjectName(QStringLiteral("Frame1"));
    styleFrame(m_recordsFrame);
    m_recordsFrame->resize(twips::toPixelsX(kRecordsWidth), twips::toPixelsY(kRecordsHeight));
    const QStringList captions{QStringLiteral("&Add"), QStringLiteral("&Edit"), QStringLiteral("&Delete"),
                               QStringLiteral("&Update")};
    // Four in a row, in twips inside the frame.
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(captions[i], m_recordsFrame);
        button->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        // The buttons are 615 twips wide, with 675 twips from one left edge to the next. The
        // fourth (i = 3) spans 2145 to 2760 twips, within the 2865-twip frame.
        button->setGeometry(twips::toPixels(120 + 675 * i, 225, 615, 375));
        m_buttons[i] = button;
        connect(button, &QPushButton::clicked, this, [this, i] { recordCommand(i); });
    }
    addRecordKeys();
}

void RecordWindow::addRecordKeys()
{
    auto clickIfEnabled = [this](int i) {
        // The keys act only while a record is pending (button 2 reads Cancel). Escape therefore
        // never reaches Delete, and Ctrl+Enter updates only an Add or an Edit in progress.
        if (m_buttons[i]->isEnabled() && m_buttons[i]->isVisibleTo(this) && m_buttons[2]->text() == kCancelCaption)
            m_buttons[i]->click();
    };
    auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    cancel->setObjectName(QStringLiteral("keyCancel"));
    connect(cancel, &QShortcut::activated, this, [clickIfEnabled] { clickIfEnabled(2); });
    // Both the main Return key and the keypad Enter give Ctrl+Enter the Update.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* update = new QShortcut(QKeySequence(Qt::CTRL | key), this);
        update->setObjectName(QStringLiteral("keyUpdate"));
        connect(update, &QShortcut::activated, this, [clickIfEnabled] { clickIfEnabled(3); });
    }
}

QMenu* RecordWindow::topMenu(const QString& name, const QString& caption)
{
    return menuitems::addMenu(menuBar(), name, caption);
}

QAction* RecordWindow::menuItem(QMenu* menu, const QString& name, const QString& caption)
{
    return menuitems::addItem(menu, name, caption);
}

void RecordWindow::addWindowItem(QWidget* other)
{
    // Window is an action on the menu bar itself, not a menu: one click brings the other window to
    // the front and gives it the focus.
    QAction* window = menuBar()->addAction(QStringLiteral("&Window"));
    window->setObjectName(QStringLiteral("mWindow"));
    connect(window, &QAction::triggered, this, [other] {
        other->show();
        other->raise();
        other->activateWindow();
    });
}

QMenu* RecordWindow::addHelpMenu(const QString& whatsThisName)
{
    QMenu* help = topMenu(QStringLiteral("mHelp"), QStringLiteral("&Help"));
    QAction* contents = menuItem(help, QStringLiteral("mHHelp"), QStringLiteral("&Help"));
    contents->setShortcut(QKeySequence::HelpContents);
    connect(contents, &QAction::triggered, this, [this] { m_app.showHelp(this); });
    QAction* whatsThis = menuItem(help, whatsThisName, QStringLiteral("&What's This"));
    whatsThis->setShortcut(QKeySequence::WhatsThis);
    connect(whatsThis, &QAction::triggered, this, [] { QWhatsThis::enterWhatsThisMode(); });
    return help;
}

QAction* RecordWindow::action(const QString& name) const
{
    // Looks the action up by object name among all the window's descendants, returning null when
    // there is none.
    return findChild<QAction*>(name);
}

// ---- field boxes

QString RecordWindow::fieldText(int n) const
{
    // Each box that is not the note is a QLineEdit, as buildEditArea makes them, which makes the
    // static_cast below valid.
    if (auto* note = qobject_cast<QPlainTextEdit*>(m_boxes[n]))
        return note->toPlainText();
    return static_cast<QLineEdit*>(m_boxes[n])->text();
}

void RecordWindow::setFieldText(int n, const QString& text)
{
    // A box that shows the text already, from its start, with nothing to undo, is left as it is:
    // setting it again would only repaint it (and the window behind its rounded corners). Every
    // redraw and reload sets every box from the current record, which most often stays the same.
    if (auto* note = qobject_cast<QPlainTextEdit*>(m_boxes[n])) {
        const QTextDocument* document = note->document();
        const QTextCursor cursor = note->textCursor();
        if (cursor.position() == 0 && !cursor.hasSelection() && !document->isUndoAvailable()
            && !document->isRedoAvailable() && !document->isModified() && note->toPlainText() == text)
            return;
        note->setPlainText(text);
    } else {
        auto* box = static_cast<QLineEdit*>(m_boxes[n]);
        if (box->cursorPosition() == 0 && !box->hasSelectedText() && !box->isUndoAvailable() && !box->isRedoAvailable()
            && !box->isModified() && box->text() == text)
            return;
        // QLineEdit::setText clears the undo history and the modified flag. With the cursor then
        // set to 0, setting the same text again is skipped by the test above.
        box->setText(text);
        // A value longer than the box shows its start.
        box->setCursorPosition(0);
    }
}

void RecordWindow::setBoxesEditable(bool editable)
{
    // Read-only rather than disabled, so the boxes keep their look and their text can still be
    // selected.
    for (QWidget* box : std::as_const(m_boxes)) {
        if (auto* note = qobject_cast<QPlainTextEdit*>(box))
            note->setReadOnly(!editable);
        else
            static_cast<QLineEdit*>(box)->setReadOnly(!editable);
    }
}

void RecordWindow::clearFields()
{
    for (int n = 0; n < slotCount(); ++n)
        setFieldText(n, QString());
}

// ---- record commands

void RecordWindow::recordCommand(int i)
{
    // Button index to command: 0 Add, 1 Edit, 2 Cancel or Delete (by its caption), 3 Update; each
    // one runs inside runCommand.
    runCommand([this, i] {
        switch (i) {
        case 0:
            beginRecord(QStringLiteral("ADD"));
            break;
        case 1:
            beginRecord(QStringLiteral("EDIT"));
            break;
        case 2:
            if (m_buttons[2]->text() == kCancelCaption)
                cancelRecord();
            else
                deleteRecord();
            updateTabOrder(); // the aids are hidden again
            break;
        case 3: {
            // The windows show the stored record in one paint, after the command.
            const PaintOnceAfterwards once;
            updateRecord();
            updateTabOrder();
            break;
        }
        default:
            break;
        }
    });
}

// Returns whether the command finished without throwing. Only std::exception is caught; the error
// is shown, the window is settled and the Tab order is rebuilt for the widgets then shown.
bool RecordWindow::runCommand(const std::function<void()>& command)
{
    try {
        command();
        return true;
    } catch (const std::exception& error) {
        // The command may have replaced the recordset: what is pending is the current one's.
        engine::PendingEdit(m_params.recordset->get()).cancel();
        showError(this, failureText(error));
        settleAfterFailure();
        updateTabOrder();
        return false;
    }
}

bool RecordWindow::recordPending() const
{
    // The pending state is read from the caption: beginRecord sets it to Cancel, and a taken-over
    // conflict sets it back to Delete.
    return m_buttons[2]->text() == kCancelCaption;
}

bool RecordWindow::settlePendingRecord()
{
    if (!recordPending())
        return true;
    // The window with the record comes to the front, so the user sees what the question is about.
    show();
    raise();
    activateWindow();
    // EditMode, set by beginRecord, chooses the wording for an added record or for changes to an
    // edited one.
    const bool adding = EditMode == QLatin1String("ADD");
    QMessageBox box(QMessageBox::Question, windowTitle(),
                    adding ? QStringLiteral("The record being added has not been stored.")
                           : QStringLiteral("The changes to the record being edited have not been stored."),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setInformativeText(adding
                               ? QStringLiteral("Update stores it, Discard drops it, Cancel goes back to it.")
                               : QStringLiteral("Update stores them, Discard drops them, Cancel goes back to them."));
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Save)->setText(QStringLiteral("&Update"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("&Discard"));
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    // Returns true when the caller may go on: after an Update that stored the record, or after a
    // Discard. Cancel, Escape or closing the box return false and leave the record pending.
    switch (box.exec()) {
    case QMessageBox::Save:
        // A record the Update refuses (a bad date or number, a failure) stays, and so does the window.
        recordCommand(3);
        return !recordPending();
    case QMessageBox::Discard:
        // The caption still reads Cancel here, so command 2 cancels the record and deletes
        // nothing.
        recordCommand(2);
        return true;
    default:
        return false;
    }
}

void RecordWindow::beginRecord(const QString& mode)
{
    // Cleared first so that an Add, or an Edit with no recordset, writes without the change check
    // in writeRecord.
    m_asRead.clear();
    // An Edit whose record another program deleted stops here: no mode is set, the caption stays
    // and the boxes stay read-only.
    if (mode == QLatin1String("EDIT") && !readForEdit())
        return;
    EditMode = mode;
    setRecordState(ProgramState::AddEdit);
    m_buttons[2]->setText(kCancelCaption);
    if (mode == QLatin1String("ADD")) {
        clearFields();
        presetNewRecord();
    }
    showAids();
    // The cursor waits in the first field, in the order of the Tab key.
    if (QWidget* first = updateTabOrder())
        first->setFocus(Qt::OtherFocusReason);
}

bool RecordWindow::coveredByCombo(int n) const
{
    // True when any aid aidsOf gives for slot n is a combo.
    const QList<QWidget*> aids = aidsOf(n);
    return std::any_of(aids.begin(), aids.end(), [](QWidget* aid) { return qobject_cast<QComboBox*>(aid); });
}

QList<QWidget*> RecordWindow::slotStops() const
{
    // Hidden boxes are no Tab stops. The shown ones are ordered by top, then left, and the stable
    // sort keeps slot order on ties. Boxes 0 at (200,20), 1 at (10,20) and 2 at (10,50) give 1, 0,
    // 2.
    QList<int> shown;
    for (int n = 0; n < slotCount(); ++n) {
        if (!m_boxes[n]->isHidden())
            shown << n;
    }
    std::stable_sort(shown.begin(), shown.end(), [this](int a, int b) {
        const QPoint pa = m_boxes[a]->pos();
        const QPoint pb = m_boxes[b]->pos();
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    QList<QWidget*> stops;
    for (int n : shown) {
        // A box under a combo gives way to it: the combo, among its aids, takes the box's place in
        // the order.
        if (!coveredByCombo(n))
            stops << m_boxes[n];
        stops << aidsOf(n);
    }
    return stops;
}

QWidget* RecordWindow::updateTabOrder()
{
    // A box under a shown combo is no stop of its own; it is again once the combo hides.
    for (int n = 0; n < slotCount(); ++n)
        m_boxes[n]->setFocusPolicy(coveredByCombo(n) ? Qt::NoFocus : Qt::StrongFocus);
    const QList<QWidget*> stops = slotStops();
    // The chain starts at the index panel's search box, runs through the slot stops and ends with
    // Add, Edit, Delete and Update; it returns the first slot stop or null.
    QWidget* previous = m_indexPanel->searchBox();
    for (QWidget* stop : stops) {
        setTabOrder(previous, stop);
        previous = stop;
    }
    for (QPushButton* button : m_buttons) {
        setTabOrder(previous, button);
        previous = button;
    }
    return stops.isEmpty() ? nullptr : stops.constFirst();
}

void RecordWindow::deleteRecord()
{
    const auto answer = showMessage(this, QStringLiteral("Delete Record?"), QStringLiteral("Delete"),
                                    QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Critical, QMessageBox::Cancel,
                                    deleteDetail());
    if (answer != QMessageBox::Ok)
        return;
    std::unique_ptr<engine::Recordset>& rs = *m_params.recordset;
    // With no recordset nothing is deleted, even after Ok.
    if (!rs)
        return;
    // A site record's birds go with it: the data file's relation deletes them in the same statement.
    rs->Delete();
    m_indexPanel->ReloadIndex();
}

bool RecordWindow::readForEdit()
{
    // With no recordset there is nothing to re-read, and the Edit goes on with an empty m_asRead,
    // so writeRecord uses a plain Edit.
    engine::Recordset* rs = m_params.recordset->get();
    if (!rs)
        return true;
    // Another copy of the program may have changed the record since the boxes were filled.
    const std::optional<QList<engine::Value>> row = rs->Reread();
    if (!row) {
        showMessage(this, QStringLiteral("Another program deleted this record."), QStringLiteral("Record Deleted"),
                    QMessageBox::Ok, QMessageBox::Warning);
        m_indexPanel->ReloadIndex();
        return false;
    }
    // The row as read is kept for the change check when the Edit is stored; the boxes show this
    // fresh row, not what they held before.
    m_asRead = *row;
    for (int n = 0; n < slotCount(); ++n)
        setFieldText(n, rs->Fields(QStringLiteral("f%1").arg(n)).toText());
    return true;
}

bool RecordWindow::storeRecord(bool adding, const std::function<void()>& writeFields)
{
    // The shown aids are listed before writeRecord hides them, so that they can come back when the
    // write fails.
    return writeRecord(adding, writeFields, shownAids());
}

namespace {

void showAgain(const QList<QWidget*>& aids)
{
    for (QWidget* aid : aids) {
        // Raised before showing, so each aid again lies above the box it covers.
        aid->raise();
        aid->show();
    }
}

} // namespace

bool RecordWindow::writeRecord(bool adding, const std::function<void()>& writeFields, const QList<QWidget*>& shown)
{
    engine::Recordset& rs = **m_params.recordset;
    QList<engine::Value> mine;
    try {
        engine::PendingEdit pending(rs);
        // Add writes a new row. An Edit with a row read first writes only if the stored row still
        // equals it; without one it writes unchecked.
        if (adding)
            rs.AddNew();
        else if (!m_asRead.isEmpty())
            rs.EditIfUnchanged(m_asRead);
        else
            rs.Edit();
        hideAids();
        writeFields();
        // The user's values are collected before Update, so that they can be compared after a
        // conflict.
        for (int i = 0; i < rs.FieldCount(); ++i)
            mine << rs.Fields(i);
        rs.Update();
    } catch (const std::exception& error) {
        const auto* engineError = dynamic_cast<const engine::EngineError*>(&error);
        // Only a checked Edit that found the row changed or deleted goes to the conflict dialog;
        // every other failure is shown, and the record stays pending with its aids back.
        if (!adding && !m_asRead.isEmpty() && engineError
            && (engineError->cause() == engine::EngineError::Cause::Changed
                || engineError->cause() == engine::EngineError::Cause::Deleted))
            return resolveConflict(mine, writeFields, shown);
        showError(this, failureText(error));
        showAgain(shown);
        return false;
    }
    // Cleared only on success, so a failed Update keeps the row for the next try.
    m_asRead.clear();
    return true;
}

bool RecordWindow::resolveConflict(const QList<engine::Value>& mine, const std::function<void()>& writeFields,
                                   const QList<QWidget*>& shown)
{
    engine::Recordset& rs = **m_params.recordset;
    std::optional<QList<engine::Value>> theirs;
    try {
        theirs = rs.Reread();
    } catch (const std::exception& error) {
        showError(this, failureText(error));
        showAgain(shown);
        return false;
    }
    // A deleted record cannot be written; the edit stays open, and Cancel is the way out.
    if (!theirs) {
        showMessage(this,
                    QStringLiteral("Another program deleted this record while you were editing it, so it cannot be "
                                   "updated."),
                    QStringLiteral("Record Deleted"), QMessageBox::Ok, QMessageBox::Warning, QMessageBox::NoButton,
                    QStringLiteral("What you typed is still shown. Cancel ends the edit."));
        showAgain(shown);
        return false;
    }

    // The fields on which the two differ, by their labels.
    QString rows;
    for (int n = 0; n < slotCount(); ++n) {
        const QString name = QStringLiteral("f%1").arg(n);
        // The column of field "f<n>" is found by a name match that ignores case. A slot with no
        // such column is skipped, even though its lookups above ran with -1.
        int column = -1;
        for (int i = 0; i < rs.FieldCount() && column < 0; ++i) {
            if (rs.FieldName(i).compare(name, Qt::CaseInsensitive) == 0)
                column = i;
        }
        const QString typed = mine.value(column).toText();
        const QString stored = theirs->value(column).toText();
        if (column < 0 || typed == stored)
            continue;
        // One table row per differing slot, with the label and both values HTML-escaped. For
        // example, typed "12" against stored "10" shows both.
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>")
                    .arg(label(n)->text().toHtmlEscaped(), typed.toHtmlEscaped(), stored.toHtmlEscaped());
    }
    // Both made the same change: writing it again changes nothing the other program wrote.
    if (rows.isEmpty()) {
        // The write is retried with the other program's row as the new base; it can meet yet
        // another change and come back here.
        m_asRead = *theirs;
        return writeRecord(false, writeFields, shown);
    }

    QMessageBox box(QMessageBox::Warning, QStringLiteral("Record Changed"),
                    QStringLiteral("Another program changed this record while you were editing it."),
                    QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("msgRecordChanged"));
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(QStringLiteral("<table cellspacing=\"4\"><tr><th align=\"left\">Field</th>"
                                          "<th align=\"left\">Yours</th><th align=\"left\">The other program's</th>"
                                          "</tr>%1</table>")
                               .arg(rows));
    QPushButton* keep = box.addButton(QStringLiteral("&Keep Mine"), QMessageBox::AcceptRole);
    keep->setObjectName(QStringLiteral("cmdKeepMine"));
    QPushButton* take = box.addButton(QStringLiteral("&Take Other"), QMessageBox::DestructiveRole);
    take->setObjectName(QStringLiteral("cmdTakeOther"));
    QPushButton* goOn = box.addButton(QStringLiteral("Go On &Editing"), QMessageBox::RejectRole);
    goOn->setObjectName(QStringLiteral("cmdGoOnEditing"));
    box.setDefaultButton(goOn);
    box.setEscapeButton(goOn);
    box.exec();

    // Whatever is chosen, the other program's row becomes the base, so Keep Mine overwrites it
    // only if it has not changed again.
    m_asRead = *theirs;
    if (box.clickedButton() == keep)
        return writeRecord(false, writeFields, shown);
    if (box.clickedButton() == take) {
        // The edit ends as after an Update, with the record as the other program left it.
        m_asRead.clear();
        for (QWidget* aid : shown)
            aid->hide();
        m_buttons[2]->setText(kDeleteCaption);
        setRecordState(ProgramState::Data);
        // As readForEdit does after its reread, the boxes are filled from rs, which now holds the
        // other program's values.
        for (int n = 0; n < slotCount(); ++n)
            setFieldText(n, rs.Fields(QStringLiteral("f%1").arg(n)).toText());
        m_indexPanel->RedrawIndex();
        // Returns false: the user's values were not stored, even though the edit has ended.
        return false;
    }
    showAgain(shown);
    return false;
}

// ---- layout from the slots

void RecordWindow::designLayout()
{
    // Lays the window out from the default settings, ignoring what was stored, and puts back the
    // design captions.
    const slotlayout::Settings defaults = slotlayout::fromDefaults();
    const QFont measure = m_params.measureFont();
    for (int n = 0; n < slotCount(); ++n) {
        slotlayout::layoutSlot(defaults, keys(), n, m_labels[n], m_boxes[n], measure);
        m_labels[n]->setText(QStringLiteral("Label1"));
    }
    slotlayout::placeFrame(defaults, keys(), settings::SlotKeys::kIndexFrame, m_indexPanel);
    slotlayout::placeFrame(defaults, keys(), settings::SlotKeys::kRecordsFrame, m_recordsFrame);
    // The design captions need no room beyond the design's.
    if (const int room = std::exchange(m_labelRoom, 0); room != 0)
        resize(width() - room, height());
    if (m_layoutDrag)
        m_layoutDrag->setBoxShift(0);
}

// One slot is laid out again from the stored settings, after which the label room for all slots is
// measured anew.
void RecordWindow::applySlot(int n)
{
    layOutSlot(n);
    makeLabelRoom();
}

void RecordWindow::layOutSlot(int n)
{
    // Unlike designLayout, this passes m_labelRoom, so the slot is placed with the room already
    // made.
    slotlayout::layoutSlot(slotlayout::fromStore(m_app), keys(), n, m_labels[n], m_boxes[n], m_params.measureFont(),
                           m_labelRoom);
}

void RecordWindow::makeLabelRoom()
{
    const QList<const QWidget*> frames{m_indexPanel, m_recordsFrame};
    const QFont font = slotlayout::labelFont(centralWidget()->font());
    // Moves each box and its label sideways together, keeping each label beside its box.
    auto moveBoxes = [this](int dx) {
        for (int n = 0; n < slotCount(); ++n) {
            m_boxes[n]->move(m_boxes[n]->x() + dx, m_boxes[n]->y());
            m_labels[n]->move(m_labels[n]->x() + dx, m_labels[n]->y());
        }
    };
    // Measured from the stored places, so that making room again never adds to the room made.
    const int before = m_labelRoom;
    // Example: with room 30 made before and 50 needed now, the boxes move back 30 and then on 50,
    // a net 20, and the window grows by 20. This needs the LayoutDrag that buildWindow makes.
    if (before != 0)
        moveBoxes(-before);
    m_labelRoom = slotlayout::labelRoomNeeded(m_labels, m_boxes, frames, font);
    if (m_labelRoom != 0)
        moveBoxes(m_labelRoom);
    m_layoutDrag->setBoxShift(m_labelRoom);
    if (m_labelRoom != before)
        resize(width() + m_labelRoom - before, height());
    fitLabels();
}

void RecordWindow::fitLabels()
{
    // Each label is fitted against every box, its own included, and both frames.
    QList<const QWidget*> others{m_indexPanel, m_recordsFrame};
    for (const QWidget* box : std::as_const(m_boxes))
        others << box;
    const QFont font = slotlayout::labelFont(centralWidget()->font());
    for (int n = 0; n < slotCount(); ++n) {
        // Hidden labels, those of hidden slots, are not fitted.
        if (!m_labels[n]->isHidden())
            slotlayout::fitLabel(m_labels[n], m_boxes[n], others, font);
    }
}

void RecordWindow::buildFieldList()
{
    slotlayout::buildFieldList(m_app, m_indexPanel, keys(), keys().lastListed());
}

void RecordWindow::layOut()
{
    // The frames stay hidden while the slots are laid out, and are shown only once they are
    // placed.
    m_indexPanel->hide();
    m_recordsFrame->hide();
    for (int n = 0; n < slotCount(); ++n)
        layOutSlot(n);
    buildFieldList();
    // An index with no field to list is an error for the caller: the runtime_error leaves layOut
    // before the frames are placed or shown.
    if (m_indexPanel->chooser()->count() == 0) {
        throw std::runtime_error(QStringLiteral("The %1 has no field to list in its index: fields 0 to %2 are all "
                                                "hidden in the settings of this data file.")
                                     .arg(m_params.windowName)
                                     .arg(keys().lastListed())
                                     .toStdString());
    }
    m_indexPanel->selectFirstEntry();
    const slotlayout::Settings stored = slotlayout::fromStore(m_app);
    slotlayout::placeFrame(stored, keys(), settings::SlotKeys::kIndexFrame, m_indexPanel);
    slotlayout::placeFrame(stored, keys(), settings::SlotKeys::kRecordsFrame, m_recordsFrame);
    showFrames();
    makeLabelRoom();
    // The stored window placement is applied last, with the label room, once the room is known.
    placement::applyStored(m_app, this, keys(), m_labelRoom);
}

void RecordWindow::showFrames()
{
    m_indexPanel->show();
    m_recordsFrame->show();
}

// ---- unload and placement

void RecordWindow::hideAtEnd()
{
    // Marks the window as unloading without storing its position, which also stops resizeEvent
    // from following the size lock.
    m_unloading = true;
    hide();
}

bool RecordWindow::beginUnload()
{
    // Only the first call stores the position and returns true; later calls return false and do
    // nothing.
    if (m_unloading)
        return false;
    m_unloading = true;
    // The position is stored unless the program's state is already Closed.
    if (m_app.AppState != ProgramState::Closed)
        placement::storePosition(m_app, this, keys());
    return true;
}

void RecordWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // While unloading, resizes no longer reach followSizeLock.
    if (!m_unloading)
        placement::followSizeLock(m_app, this, keys(), m_labelRoom);
}
