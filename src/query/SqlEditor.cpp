#include "SqlEditor.h"

#include "QueryCommands.h"
#include "SavedQueries.h"
#include "core/engine/Recordset.h"
#include "gui/App.h"
#include "gui/MenuItems.h"
#include "gui/Messages.h"
#include "gui/Placement.h"
#include "gui/Twips.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <exception>

namespace query {

SqlEditor::SqlEditor(App& app, QWidget* parent) : QDialog(parent, placement::sizableWindowFlags()), m_app(app)
{
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(QStringLiteral("SQL Editor"));

    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("MenuBar"));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("Text1"));
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->installEventFilter(this);

    // The text box fills the inner area whatever the size of the window.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_text);
    buildMenus();

    // Load: the stored placement, without storing it again on the way.
    IsLoading = true;
    resize(twips::toPixelsX(7200), twips::toPixelsY(4300)); // the size of a data file that stores none
    placement::applyStored(m_app, this, settings::WindowKeys::sqlEditor());
    IsLoading = false;
}

void SqlEditor::buildMenus()
{
    auto topMenu = [this](const QString& name, const QString& caption) {
        return menuitems::addMenu(m_menuBar, name, caption);
    };
    auto item = [this](QMenu* menu, const QString& name, const QString& caption, auto handler) {
        return menuitems::addItem(menu, this, name, caption, handler);
    };

    QMenu* file = topMenu(QStringLiteral("mFile"), QStringLiteral("&File"));
    item(file, QStringLiteral("mFNew"), QStringLiteral("&New"), &SqlEditor::newText);
    item(file, QStringLiteral("mFOpen"), QStringLiteral("&Open"), &SqlEditor::openQuery);
    item(file, QStringLiteral("mFSaveAs"), QStringLiteral("Save &As..."), &SqlEditor::saveQueryAs);
    item(file, QStringLiteral("mFRun"), QStringLiteral("&Run"), &SqlEditor::runText);
    file->addSeparator();
    item(file, QStringLiteral("mFExit"), QStringLiteral("E&xit"), &SqlEditor::close);

    QMenu* edit = topMenu(QStringLiteral("mEdit"), QStringLiteral("&Edit"));
    item(edit, QStringLiteral("mECopy"), QStringLiteral("&Copy"), &SqlEditor::copyText)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    item(edit, QStringLiteral("mECut"), QStringLiteral("C&ut"), &SqlEditor::cutText)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    item(edit, QStringLiteral("mEPaste"), QStringLiteral("&Paste"), &SqlEditor::pasteText)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
}

QAction* SqlEditor::action(const QString& name) const
{
    return findChild<QAction*>(name);
}

QString SqlEditor::text() const
{
    QString text = m_text->toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

void SqlEditor::setText(const QString& text)
{
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_text->setPlainText(lines);
    m_text->document()->setModified(false);
}

bool SqlEditor::hasUnsavedText() const
{
    return m_text->document()->isModified() && !m_text->toPlainText().trimmed().isEmpty();
}

void SqlEditor::newText()
{
    m_text->clear();
    m_text->document()->setModified(false);
}

void SqlEditor::openQuery()
{
    if (askSavedQueryName(m_app, this, QStringLiteral("Open Query")) == 0)
        return;
    // A name that matches no saved query leaves QueryRs on no row: reading fails, and the text
    // stays as it was.
    QString saved;
    try {
        saved = savedqueries::text(*m_app.QueryRs);
    } catch (const std::exception& error) {
        showError(this, failureText(error));
        return;
    }
    setText(saved);
}

void SqlEditor::saveQueryAs()
{
    const QString saved = text();
    if (savedqueries::saveAs(m_app, this, [&saved](const QString&) { return QStringList{saved}; })
        == savedqueries::SaveOutcome::Saved)
        m_text->document()->setModified(false);
}

void SqlEditor::runText()
{
    runQueryText(m_app, this, text());
}

void SqlEditor::copyText()
{
    QString selected = m_text->textCursor().selectedText();
    selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    QApplication::clipboard()->setText(selected);
}

void SqlEditor::cutText()
{
    copyText();
    m_text->textCursor().removeSelectedText();
}

void SqlEditor::pasteText()
{
    const QMimeData* clipboard = QApplication::clipboard()->mimeData();
    if (!clipboard || !clipboard->hasText()) {
        showMessage(this, QStringLiteral("There is no text on the Clipboard."));
        return;
    }
    QString pasted = QApplication::clipboard()->text();
    pasted.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_text->insertPlainText(pasted);
}

void SqlEditor::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Only a size the user gives the shown window is stored.
    if (IsLoading || !isVisible())
        return;
    placement::storeSize(m_app, this, settings::WindowKeys::sqlEditor());
}

void SqlEditor::done(int result)
{
    // Every way of closing (Exit, the close box) ends here: unsaved text is not dropped unasked.
    if (hasUnsavedText()
        && showMessage(this, QStringLiteral("The query text has not been saved. Close the SQL Editor and discard it?"),
                       windowTitle(), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question, QMessageBox::Cancel)
               != QMessageBox::Ok)
        return;
    // Unload: the window's place is kept for the next showing.
    placement::storePosition(m_app, this, settings::WindowKeys::sqlEditor());
    QDialog::done(result);
}

void SqlEditor::keyPressEvent(QKeyEvent* event)
{
    // Escape does not close the editor: a stray key must not end the work.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool SqlEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Copy, Cut and Paste typed in the text box go through the Edit menu's commands, so that they
    // behave as the menu does (an empty clipboard is reported).
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const struct {
            QKeySequence::StandardKey standard;
            void (SqlEditor::*command)();
        } commands[] = {{QKeySequence::Copy, &SqlEditor::copyText},
                        {QKeySequence::Cut, &SqlEditor::cutText},
                        {QKeySequence::Paste, &SqlEditor::pasteText}};
        for (const auto& command : commands) {
            if (key->matches(command.standard)) {
                (this->*command.command)();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace query
