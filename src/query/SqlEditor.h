#pragma once

#include <QDialog>
#include <QString>

class App;
class QAction;
class QMenuBar;
class QPlainTextEdit;

namespace query {

// The SQL editor (Form9): a plain text window in which the user writes a query, opens the text of
// a saved query, saves the text under a name and runs it. The text box is the whole document; it
// counts as unsaved from the first change after New, Open or Save As, and closing the editor over
// unsaved text asks first. Its place and size are kept under the "f9-" settings of the data file.
class SqlEditor : public QDialog {
    Q_OBJECT

public:
    explicit SqlEditor(App& app, QWidget* parent = nullptr);

    QPlainTextEdit* textBox() const { return m_text; }
    QAction* action(const QString& name) const;

    // The text as it is saved: every line break as CRLF, the line end of saved queries.
    QString text() const;
    void setText(const QString& text);

    // Text typed or changed since the last New, Open or Save As, and not blank.
    bool hasUnsavedText() const;

    // True while Load applies the stored placement, so that Resize stores nothing meanwhile.
    bool IsLoading = false;

    // The menu commands.
    void newText();
    void openQuery();
    void saveQueryAs();
    void runText();
    void copyText();
    void cutText();
    void pasteText();

    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();

    App& m_app;
    QMenuBar* m_menuBar = nullptr;
    QPlainTextEdit* m_text = nullptr;
};

} // namespace query
