#pragma once

#include <QWidget>

class QListWidget;
class QListWidgetItem;
class QTextBrowser;

// The program's help: the HTML help pages beside the program, with a contents list of their
// headings on the left. Not modal: the user keeps working while it is open.
class HelpWindow : public QWidget {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Loads the help file; false when it cannot be read.
    bool load(const QString& path);

    QListWidget* contents() const { return m_contents; }
    QTextBrowser* browser() const { return m_browser; }
    // Scrolls the page to entry `row` of the contents.
    void showTopic(int row);

private:
    void buildContents();

    QListWidget* m_contents;
    QTextBrowser* m_browser;
    QString m_loadedPath;
};
