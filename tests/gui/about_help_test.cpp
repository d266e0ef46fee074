// The About box and the help window.

#include "gui/AboutBox.h"
#include "gui/App.h"
#include "gui/HelpWindow.h"
#include "gui/Twips.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

void writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    // ASSERT_TRUE inside a void helper only returns from this helper, so a file that fails to open
    // does not stop the calling test; that test then fails on its own checks against the missing
    // file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

TEST(AboutBox, ShowsNameVersionAndCreditCentredAtItsDesignedSize)
{
    AboutBox about;
    EXPECT_EQ(about.objectName(), "Form16");
    EXPECT_EQ(about.windowTitle(), "About");
    bool shown = false;
    // A zero-delay timer fires once exec() has started its own event loop, so these checks run
    // while the box is up. Clicking Command1 then closes it, which lets exec() return.
    QTimer::singleShot(0, [&] {
        shown = about.isVisible();
        const QRect screen = about.screen()->geometry();
        // The box is centred on the whole screen: a 1920-pixel-wide screen and a 400-pixel box
        // give x = (1920 - 400) / 2 = 760, and y is worked the same way.
        EXPECT_EQ(about.x(), (screen.width() - about.width()) / 2);
        EXPECT_EQ(about.y(), (screen.height() - about.height()) / 2);
        about.findChild<QPushButton*>("Command1")->click();
    });
    about.exec();
    EXPECT_TRUE(shown);
    // The designed size is given in twips and converted to pixels for each axis separately.
    EXPECT_EQ(about.size(), QSize(twips::toPixelsX(3840), twips::toPixelsY(2535)));
    // Equal minimum and maximum sizes mean the user cannot resize the box.
    EXPECT_EQ(about.minimumSize(), about.maximumSize());

    auto* title = about.findChild<QLabel*>("Label1");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Avilog V2.0");
    EXPECT_EQ(title->font().pointSizeF(), 12);
    auto* credit = about.findChild<QLabel*>("Label2");
    ASSERT_TRUE(credit);
    QString creditText = credit->text();
    // The label may join words with U+2011 non-breaking hyphens and U+00A0 no-break spaces. These
    // are mapped to a plain hyphen and space so the contains checks below can match plain text.
    creditText.replace(QChar(0x2011), QLatin1Char('-')).replace(QChar(0xa0), QLatin1Char(' '));
    EXPECT_TRUE(creditText.contains("eBird/Clements Checklist of Birds of the World v2025"));
    EXPECT_TRUE(creditText.contains("Cornell Lab of Ornithology"));
    EXPECT_TRUE(creditText.contains("species-names-dataset"));
    EXPECT_TRUE(creditText.contains("CC BY-SA 4.0"));
    auto* licence = about.findChild<QLabel*>("Label3");
    ASSERT_TRUE(licence);
    EXPECT_TRUE(licence->text().contains("MIT License")) << "the program's own licence";
    // The height the wrapped text needs at the label's width is no more than the label has, so no
    // line is cut off.
    EXPECT_LE(licence->heightForWidth(licence->width()), licence->height());
    EXPECT_FALSE(about.findChild<QLabel*>("Image1")->pixmap().isNull()) << "the program's icon is shown";
    EXPECT_EQ(about.findChild<QPushButton*>("Command1")->text(), "&OK");
    // Everything fits inside the box.
    for (QWidget* child : about.findChildren<QWidget*>())
        EXPECT_TRUE(about.rect().contains(child->geometry())) << child->objectName().toStdString();
    // The credit's text fits its label.
    EXPECT_LE(credit->heightForWidth(credit->width()), credit->height());
}

TEST(HelpWindow, ListsTheHeadingsOfTheHelpAndScrollsToThem)
{
    QTemporaryDir folder;
    // The page has one h1 and four h2 headings. Each topic is followed by 40 paragraphs, so the
    // page is long enough to scroll, and the contents list should hold 5 entries in page order.
    QByteArray page = "<html><body><h1>Avilog32 Help</h1><p>Intro</p>";
    for (int i = 1; i <= 4; ++i) {
        page += "<h2>Topic " + QByteArray::number(i) + "</h2>";
        for (int p = 0; p < 40; ++p)
            page += "<p>Text of topic " + QByteArray::number(i) + ".</p>";
    }
    page += "</body></html>";
    writeFile(folder.filePath("avilog32.html"), page);
    // The App is given the temporary folder, and showHelp reads avilog32.html from there.
    App app(folder.path());
    app.showHelp();
    HelpWindow* help = app.helpWindow();
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->isVisible());
    QListWidget* contents = help->contents();
    ASSERT_EQ(contents->count(), 5);
    EXPECT_EQ(contents->item(0)->text(), "Avilog32 Help");
    // The text is trimmed, so any indent the list gives to lower headings does not affect the
    // match.
    EXPECT_EQ(contents->item(3)->text().trimmed(), "Topic 3");
    // Choosing row 3 scrolls the browser to Topic 3, which lies well down the page. Row 1, Topic
    // 1, comes earlier, so its scroll value must be smaller.
    contents->setCurrentRow(3);
    const int third = help->browser()->verticalScrollBar()->value();
    EXPECT_GT(third, 0);
    contents->setCurrentRow(1);
    EXPECT_LT(help->browser()->verticalScrollBar()->value(), third);

    // Help twice shows the same window.
    app.showHelp();
    EXPECT_EQ(app.helpWindow(), help);
    // Ending the program closes it.
    app.EndProgram();
    EXPECT_FALSE(help->isVisible());
}

TEST(HelpWindow, AMissingHelpFileIsReportedInABox)
{
    QTemporaryDir folder;
    App app(folder.path());
    QString text;
    // The timer is queued before showHelp, so it fires inside the message box's modal loop. It
    // records the text and accepts the box so that showHelp can return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        text = box->text();
        EXPECT_EQ(box->windowTitle(), "Avilog32");
        box->accept();
    });
    app.showHelp();
    EXPECT_TRUE(text.contains("avilog32.html")) << text.toStdString();
    // Either no help window was made, or one exists but stays hidden.
    EXPECT_TRUE(!app.helpWindow() || !app.helpWindow()->isVisible());
}

TEST(HelpWindow, TheProgramsOwnHelpHasContents)
{
    // The help that the program ships, from the source tree.
    const QString path = QStringLiteral(AVILOG32_HELP_DIR "/avilog32.html");
    ASSERT_TRUE(QFile::exists(path));
    HelpWindow help;
    ASSERT_TRUE(help.load(path));
    // The shipped page must have at least eight headings, and the four named topics must be among
    // them once trimmed.
    EXPECT_GE(help.contents()->count(), 8);
    QStringList topics;
    for (int i = 0; i < help.contents()->count(); ++i)
        topics << help.contents()->item(i)->text().trimmed();
    for (const char* topic : {"The index", "The site window", "The bird window", "Window layout"})
        EXPECT_TRUE(topics.contains(QLatin1String(topic))) << topic;
}
