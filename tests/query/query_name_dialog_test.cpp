// The Query Name dialog: its listing, the three results with the state of QueryRs each leaves, and
// Delete.

#include "QueryTestKit.h"

#include "core/engine/EngineError.h"
#include "gui/Twips.h"
#include "query/QueryCommands.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using namespace querytest;

namespace {

class QueryNameDialogTest : public ::testing::Test {
protected:
    testsupport::AppWithDataFile data;
    App& app = *data.app;

    // Three saved queries, stored out of name order.
    void addThree()
    {
        addQuery(data.file, QStringLiteral("Owls"), QStringLiteral("select * from birds"));
        addQuery(data.file, QStringLiteral("Ducks"), QStringLiteral("select * from sitlog"));
        addQuery(data.file, QStringLiteral("Gulls"), QStringLiteral("select f0 from birds"));
    }

    // Shows the dialog, lets `act` work on it, and returns the numeric Result.
    int use(std::function<void(QueryNameDialog*)> act, const QString& caption = QStringLiteral("Query"))
    {
        whenModal<QueryNameDialog>(std::move(act));
        return askQueryName(app, nullptr, caption);
    }

    QString currentName() const { return app.QueryRs->Fields(QStringLiteral("NAME")).toText(); }
};

} // namespace

TEST_F(QueryNameDialogTest, WithNoSavedQueriesOpensEmptyAndTakesATypedName)
{
    const int result = use(
        [](QueryNameDialog* dialog) {
            EXPECT_EQ(dialog->objectName(), "Form12");
            EXPECT_EQ(dialog->windowTitle(), "Save Query As ...");
            EXPECT_EQ(dialog->list()->count(), 0);
            EXPECT_EQ(dialog->nameBox()->text(), "");
            EXPECT_FALSE(dialog->deleteButton()->isEnabled());
            EXPECT_EQ(dialog->okButton()->text(), "&OK");
            EXPECT_EQ(dialog->cancelButton()->text(), "&Cancel");
            EXPECT_EQ(dialog->deleteButton()->text(), "&Delete");
            // A fixed size, centred on the screen.
            EXPECT_EQ(dialog->size(), QSize(twips::toPixelsX(2835), twips::toPixelsY(3585)));
            EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            EXPECT_LE(std::abs(dialog->x() - (screen.width() - dialog->width()) / 2), 1);
            EXPECT_LE(std::abs(dialog->y() - (screen.height() - dialog->height()) / 2), 1);

            // OK with an empty name box asks for a name and keeps the dialog open.
            auto box = answerMessageBox();
            dialog->okButton()->click();
            EXPECT_TRUE(box->shown);
            EXPECT_EQ(box->title, "Error");
            EXPECT_EQ(box->text, "You must enter in a name");
            EXPECT_TRUE(dialog->isVisible());

            QTest::keyClicks(dialog->nameBox(), QStringLiteral("Terns"));
            dialog->okButton()->click();
        },
        QStringLiteral("Save Query As ..."));

    EXPECT_EQ(result, 1);
    EXPECT_EQ(app.QueryDialogArgs.Result, "1");
    EXPECT_EQ(app.QueryDialogArgs.Name, "Terns");
    EXPECT_EQ(app.QueryRs->Index(), "INAME");
    EXPECT_TRUE(app.QueryRs->NoMatch());
    EXPECT_THROW(currentName(), engine::EngineError); // no current row
}

TEST_F(QueryNameDialogTest, EveryWayOutSetsItsResultAndLeavesQueryRsAsTheCallersExpect)
{
    addThree();
    const struct {
        const char* what;
        std::function<void(QueryNameDialog*)> act;
        int result;
        const char* name; // Name afterwards; "earlier" when the dialog did not set it
        const char* index;
        const char* current; // the row QueryRs stands on, or nullptr for none
    } cases[] = {
        {"Cancel", [](QueryNameDialog* d) { d->cancelButton()->click(); }, 0, "earlier", "", nullptr},
        {"the close box", [](QueryNameDialog* d) { d->close(); }, 0, "earlier", "", nullptr},
        {"Escape", [](QueryNameDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, 0, "earlier", "", nullptr},
        {"OK on the offered name", [](QueryNameDialog* d) { d->okButton()->click(); }, 2, "Owls", "INAME", "Owls"},
        {"OK on a name in other letter case",
         [](QueryNameDialog* d) {
             d->nameBox()->setText(QStringLiteral("gULLS"));
             d->okButton()->click();
         },
         2, "gULLS", "INAME", "Gulls"},
        {"OK on a name of blanks",
         [](QueryNameDialog* d) {
             d->nameBox()->setText(QStringLiteral("  "));
             d->okButton()->click();
         },
         1, "  ", "INAME", nullptr},
        {"a click on an item, then OK",
         [](QueryNameDialog* d) {
             QListWidget* list = d->list();
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
             EXPECT_EQ(d->nameBox()->text(), "Ducks");
             d->okButton()->click();
         },
         2, "Ducks", "INAME", "Ducks"},
        {"a double-click on an item",
         [](QueryNameDialog* d) {
             QListWidget* list = d->list();
             // A double-click, as the window system delivers it: a click, then the second press.
             const QPoint at = list->visualItemRect(list->item(2)).center();
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
             QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
         },
         2, "Gulls", "INAME", "Gulls"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        data.reopen(); // QueryRs as a fresh open leaves it: no index
        app.QueryDialogArgs.Name = QStringLiteral("earlier");
        app.QueryDialogArgs.Result = QStringLiteral("9");
        EXPECT_EQ(use(c.act), c.result);
        EXPECT_EQ(app.QueryDialogArgs.Result, QString::number(c.result));
        EXPECT_EQ(app.QueryDialogArgs.Name, c.name);
        EXPECT_EQ(app.QueryRs->Index(), c.index);
        if (c.current) {
            EXPECT_EQ(currentName(), c.current);
        } else if (c.result == 1) {
            EXPECT_TRUE(app.QueryRs->NoMatch());
            EXPECT_THROW(currentName(), engine::EngineError);
        }
    }
    EXPECT_EQ(data.file.count(QStringLiteral("QUERY")), 3); // choosing a name writes nothing
}

TEST_F(QueryNameDialogTest, ListsInStoredOrderUntilTheFirstOkOrDeleteThenInNameOrder)
{
    addThree();
    addQuery(data.file, QStringLiteral("Auks"), QStringLiteral("select * from birds"));
    const struct {
        const char* what;
        std::function<void(QueryNameDialog*)> act;
        QStringList afterwards; // the next listing
    } cases[] = {
        {"Cancel", [](QueryNameDialog* d) { d->cancelButton()->click(); }, {"Owls", "Ducks", "Gulls", "Auks"}},
        {"Delete refused",
         [](QueryNameDialog* d) {
             answerMessageBox(QMessageBox::Cancel);
             d->deleteButton()->click();
             d->cancelButton()->click();
         },
         {"Owls", "Ducks", "Gulls", "Auks"}},
        {"OK", [](QueryNameDialog* d) { d->okButton()->click(); }, {"Auks", "Ducks", "Gulls", "Owls"}},
        {"Delete",
         [](QueryNameDialog* d) {
             answerMessageBox(QMessageBox::Ok);
             d->deleteButton()->click(); // deletes Owls, the item chosen at load
             d->cancelButton()->click();
         },
         {"Auks", "Ducks", "Gulls"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        data.reopen();
        QStringList first;
        QString offered;
        use([&](QueryNameDialog* d) {
            first = listed(d);
            offered = d->nameBox()->text();
            EXPECT_TRUE(d->deleteButton()->isEnabled());
            EXPECT_EQ(d->list()->currentRow(), 0);
            c.act(d);
        });
        EXPECT_EQ(first, (QStringList{"Owls", "Ducks", "Gulls", "Auks"}));
        EXPECT_EQ(offered, "Owls");
        QStringList second;
        use([&](QueryNameDialog* d) {
            second = listed(d);
            offered = d->nameBox()->text();
            d->cancelButton()->click();
        });
        EXPECT_EQ(second, c.afterwards);
        EXPECT_EQ(offered, c.afterwards.first());
    }
}

TEST_F(QueryNameDialogTest, DeleteAsksThenRemovesTheChosenQueryAndKeepsTheDialogOpen)
{
    addThree();
    app.QueryDialogArgs.Name = QStringLiteral("earlier");
    const int result = use([&](QueryNameDialog* d) {
        d->list()->setCurrentRow(1); // Ducks

        // Cancel on the question deletes nothing.
        auto refused = answerMessageBox(QMessageBox::Cancel);
        d->deleteButton()->click();
        EXPECT_TRUE(refused->shown);
        EXPECT_EQ(refused->title, "Delete");
        EXPECT_EQ(refused->text, "Destroy record?");
        EXPECT_EQ(refused->icon, QMessageBox::Critical);
        EXPECT_EQ(refused->buttons, QMessageBox::Ok | QMessageBox::Cancel);
        EXPECT_EQ(listed(d), (QStringList{"Owls", "Ducks", "Gulls"}));
        EXPECT_EQ(data.file.count(QStringLiteral("QUERY")), 3);

        // OK deletes Ducks; the first item is chosen again and copied into the name box.
        answerMessageBox(QMessageBox::Ok);
        d->deleteButton()->click();
        EXPECT_EQ(listed(d), (QStringList{"Owls", "Gulls"}));
        EXPECT_EQ(d->list()->currentRow(), 0);
        EXPECT_EQ(d->nameBox()->text(), "Owls");
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(data.file.query(QStringLiteral("SELECT NAME FROM QUERY ORDER BY RECNO")),
                  (QList<QVariantList>{{"Owls"}, {"Gulls"}}));

        // Another program deleted Gulls meanwhile: the chosen item matches no saved query.
        data.file.exec(QStringLiteral("DELETE FROM QUERY WHERE NAME = 'Gulls'"));
        d->list()->setCurrentRow(1);
        auto boxes = answerBoxes({QMessageBox::Ok, QMessageBox::Ok});
        d->deleteButton()->click();
        ASSERT_EQ(boxes->seen.size(), 2);
        EXPECT_EQ(boxes->seen[1].title, "Delete");
        EXPECT_EQ(boxes->seen[1].text, "You must hi-light a record");
        EXPECT_EQ(listed(d), (QStringList{"Owls", "Gulls"}));
        data.file.exec(QStringLiteral("INSERT INTO QUERY (NAME, SQL) VALUES ('Gulls', 'x')"));

        // Deleting the last saved query disables Delete and leaves its name in the name box.
        d->list()->setCurrentRow(0);
        answerMessageBox(QMessageBox::Ok);
        d->deleteButton()->click();
        EXPECT_EQ(listed(d), (QStringList{"Gulls"}));
        EXPECT_EQ(d->nameBox()->text(), "Gulls");
        EXPECT_TRUE(d->deleteButton()->isEnabled());
        answerMessageBox(QMessageBox::Ok);
        d->deleteButton()->click();
        EXPECT_EQ(d->list()->count(), 0);
        EXPECT_FALSE(d->deleteButton()->isEnabled());
        EXPECT_EQ(d->nameBox()->text(), "Gulls");
        EXPECT_EQ(data.file.count(QStringLiteral("QUERY")), 0);
        EXPECT_EQ(app.QueryDialogArgs.Name, "earlier"); // Delete does not touch QueryDialogArgs

        // OK now gives "1": the name in the box is no saved query any more.
        d->okButton()->click();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(app.QueryDialogArgs.Name, "Gulls");
    EXPECT_EQ(data.file.count(QStringLiteral("QUERY")), 0);
}

TEST_F(QueryNameDialogTest, TheNameBoxSelectsItsWholeTextWhenItGetsTheFocus)
{
    addThree();
    use([](QueryNameDialog* d) {
        d->list()->setFocus();
        QTest::mouseClick(d->nameBox(), Qt::LeftButton, {}, QPoint(3, d->nameBox()->height() / 2));
        // The selection follows the focus after the click; a failed wait must fail this test and
        // still close the dialog.
        EXPECT_TRUE(QTest::qWaitFor([d] { return d->nameBox()->selectedText() == QLatin1String("Owls"); }));
        EXPECT_EQ(d->nameBox()->selectedText(), "Owls");
        d->cancelButton()->click();
    });
}
