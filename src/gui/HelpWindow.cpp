/*
 * Shows a help file in a text browser beside a list of its headings, and picking a row scrolls the
 * browser to that heading. load sets the source and rebuilds the list only when the absolute path
 * differs from the last one loaded. Each list item keeps its heading block's character position,
 * which showTopic turns back into a block and its layout rectangle.
 */
#include "HelpWindow.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QUrl>

namespace {

// Item data role holding the heading block's character position in the document.
constexpr int kBlockPositionRole = Qt::UserRole;

}

HelpWindow::HelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_contents(new QListWidget)
    , m_browser(new QTextBrowser)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Avilog32 Help"));
    m_contents->setObjectName(QStringLiteral("helpContents"));
    m_browser->setObjectName(QStringLiteral("helpPage"));
    m_browser->setOpenExternalLinks(true);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(m_contents);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 520});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);
    resize(760, 540);

    connect(m_contents, &QListWidget::currentRowChanged, this, &HelpWindow::showTopic);
}

bool HelpWindow::load(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return false;
    // The same file asked for again leaves the page, its scroll and the list untouched.
    if (m_loadedPath != info.absoluteFilePath()) {
        m_browser->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
        m_loadedPath = info.absoluteFilePath();
        buildContents();
    }
    return true;
}

void HelpWindow::buildContents()
{
    m_contents->clear();
    for (QTextBlock block = m_browser->document()->begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        // Only non-blank headings of levels 1 to 3 are listed, indented two spaces per level below
        // 1: a level-3 heading gets four.
        if (level < 1 || level > 3 || block.text().trimmed().isEmpty())
            continue;
        auto* item = new QListWidgetItem(QString(2 * (level - 1), QLatin1Char(' ')) + block.text().trimmed());
        item->setData(kBlockPositionRole, block.position());
        m_contents->addItem(item);
    }
}

void HelpWindow::showTopic(int row)
{
    QListWidgetItem* item = m_contents->item(row);
    if (!item)
        return;
    const QTextBlock block = m_browser->document()->findBlock(item->data(kBlockPositionRole).toInt());
    const QRectF rect = m_browser->document()->documentLayout()->blockBoundingRect(block);
    m_browser->verticalScrollBar()->setValue(int(rect.top()));
}
