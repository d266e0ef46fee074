// The Exchange Fields dialog on the offscreen platform: the roles guessed from the slot labels the
// first time, a role taken from one slot when another gets it, OK keeping roles and defaults in
// the data file's settings, Cancel keeping nothing.

#include "support/AppWithDataFile.h"
#include "support/ModalAnswers.h"

#include "exchange/ExchangeFieldsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using exchange::ExchangeFieldsDialog;
using exchange::Role;

namespace {

// Each test runs the app over its own data file; roles are read back straight from the VARS table
// rather than through the app.
class ExchangeFieldsTest : public ::testing::Test {
public:
    testsupport::AppWithDataFile data;
    App& app = *data.app;

    void TearDown() override { testsupport::expectAllAnswered(); }

    // The VARS rows of the roles, read beside the program.
    QMap<QString, QString> roleRows() const
    {
        QMap<QString, QString> rows;
        for (const QVariantList& row :
             data.file.query(QStringLiteral("SELECT VAR, VAL FROM VARS WHERE VAR LIKE 'role-%'")))
            rows.insert(row.at(0).toString(), row.at(1).toString());
        return rows;
    }

    // Picks the item whose data is the role's int. If it is missing, ASSERT_GE fails and returns
    // from this helper only. setCurrentIndex does not emit activated, so the emit stands in for a
    // user's pick.
    static void choose(QComboBox* combo, Role role)
    {
        const int index = combo->findData(int(role));
        ASSERT_GE(index, 0);
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index); // as the user's choice does
    }
};

Role shown(const QComboBox* combo)
{
    return Role(combo->currentData().toInt());
}

TEST_F(ExchangeFieldsTest, OkKeepsTheGuessedAndChangedRolesAndTheDefaults)
{
    // Guessing works from these labels: Location gives Location, Start Time gives Time, Weather
    // gives None, and Notes and Comments give Comments.
    app.PutVariable(QStringLiteral("f1-1name"), QStringLiteral("Location"));
    app.PutVariable(QStringLiteral("f1-2name"), QStringLiteral("Start Time"));
    app.PutVariable(QStringLiteral("f1-3name"), QStringLiteral("Weather"));
    app.PutVariable(QStringLiteral("f1-8name"), QStringLiteral("Notes"));
    app.PutVariable(QStringLiteral("f4-5name"), QStringLiteral("Comments"));

    testsupport::NoModalExpected guard;
    // Shared so the test can read what the lambda saw after showExchangeFields returns.
    auto seen = std::make_shared<QStringList>();
    testsupport::whenModal<ExchangeFieldsDialog>([seen](ExchangeFieldsDialog* dialog) {
        // The labels stand beside their roles, guessed from them.
        *seen << dialog->findChild<QLabel*>(QStringLiteral("lblSite(1)"))->text();
        EXPECT_EQ(shown(dialog->siteCombo(1)), Role::Location);
        EXPECT_EQ(shown(dialog->siteCombo(2)), Role::Time);
        EXPECT_EQ(shown(dialog->siteCombo(3)), Role::None);
        EXPECT_EQ(shown(dialog->siteCombo(8)), Role::Comments);
        EXPECT_EQ(shown(dialog->birdCombo(5)), Role::Comments);
        // Slot 0 on the site side and slot 4 on the bird side get no combo at all.
        EXPECT_EQ(dialog->siteCombo(0), nullptr);
        EXPECT_EQ(dialog->birdCombo(4), nullptr);
        EXPECT_EQ(dialog->protocolCombo()->currentText(), QStringLiteral("Historical"));

        // Location moves to slot 3; slot 1 gives it up.
        choose(dialog->siteCombo(3), Role::Location);
        EXPECT_EQ(shown(dialog->siteCombo(1)), Role::None);
        choose(dialog->siteCombo(1), Role::ChecklistId);
        choose(dialog->birdCombo(2), Role::BreedingCode);
        dialog->countryBox()->setText(QStringLiteral("AU"));
        dialog->stateBox()->setText(QStringLiteral("NSW"));
        dialog->protocolCombo()->setCurrentText(QStringLiteral("Incidental"));
        dialog->observersBox()->setText(QStringLiteral("2"));
        dialog->completeBox()->setChecked(true);
        dialog->okButton()->click();
    });
    exchange::showExchangeFields(app, nullptr);
    EXPECT_EQ(*seen, QStringList{QStringLiteral("Location")});

    const QMap<QString, QString> rows = roleRows();
    EXPECT_EQ(rows.value("role-site1"), "ChecklistId");
    EXPECT_EQ(rows.value("role-site2"), "Time");
    EXPECT_EQ(rows.value("role-site3"), "Location");
    // OK writes a row for every slot, even one without a role.
    EXPECT_EQ(rows.value("role-site4"), "None");
    EXPECT_EQ(rows.value("role-site8"), "Comments");
    EXPECT_EQ(rows.value("role-bird2"), "BreedingCode");
    EXPECT_EQ(rows.value("role-bird5"), "Comments");
    EXPECT_EQ(rows.value("role-country"), "AU");
    EXPECT_EQ(rows.value("role-state"), "NSW");
    EXPECT_EQ(rows.value("role-protocol"), "Incidental");
    EXPECT_EQ(rows.value("role-observers"), "2");
    // The checked Complete box is kept as -1.
    EXPECT_EQ(rows.value("role-complete"), "-1");

    // The next time, what was kept shows, not what the labels suggest.
    auto again = std::make_shared<Role>(Role::None);
    testsupport::whenModal<ExchangeFieldsDialog>([again](ExchangeFieldsDialog* dialog) {
        *again = shown(dialog->siteCombo(1));
        dialog->cancelButton()->click();
    });
    exchange::showExchangeFields(app, nullptr);
    EXPECT_EQ(*again, Role::ChecklistId);
}

TEST_F(ExchangeFieldsTest, CancelKeepsNothing)
{
    app.PutVariable(QStringLiteral("f1-1name"), QStringLiteral("Location"));
    // The raw bytes are compared, so Cancel must leave the whole file untouched, not just the role
    // rows.
    const QByteArray before = testsupport::TempDataFile::bytes(data.file.path());
    testsupport::NoModalExpected guard;
    testsupport::whenModal<ExchangeFieldsDialog>([](ExchangeFieldsDialog* dialog) {
        choose(dialog->siteCombo(2), Role::County);
        dialog->cancelButton()->click();
    });
    exchange::showExchangeFields(app, nullptr);
    EXPECT_TRUE(roleRows().isEmpty());
    EXPECT_EQ(testsupport::TempDataFile::bytes(data.file.path()), before);
}

} // namespace
