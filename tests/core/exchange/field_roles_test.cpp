/*
 * Checks how FieldRoles ties roles such as location, time or breeding code to the numbered site
 * and bird slots of a data file. The free guess functions read a role from one slot label by whole
 * words. FieldRoles::guess applies them across all labels, keeps the fixed slots empty, and gives
 * each role to the first slot that claims it. The setters move a role rather than copy it. The
 * store fixture writes labels into the VARS table: load guesses from those labels until save has
 * written roles and defaults under kPrefix, and after that it returns the saved values even when
 * the labels change.
 */
#include "core/data/Schema.h"
#include "core/data/Settings.h"
#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/engine/Recordset.h"
#include "core/exchange/FieldRoles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using exchange::FieldRoles;
using exchange::Role;

namespace {

// Each label goes through both guessers, and words must match whole, so "Timer" gives no Time and
// "Stateless" no State. Comment-like labels serve sites and birds alike, while "Observation
// Details" and "Breeding Code" are bird-only.
TEST(FieldRoles, GuessesRolesFromTheWordsOfSlotLabels)
{
    // One row holds a slot label and the role each guesser is expected to return for it, with
    // Role::None where the label should say nothing.
    struct Case {
        const char* label;
        Role site;
        Role bird;
    };
    const QList<Case> cases = {
        {"Location", Role::Location, Role::None},
        {"Place", Role::Location, Role::None},
        {"Location ID", Role::LocationId, Role::None},
        {"County", Role::County, Role::None},
        {"State/Province", Role::State, Role::None},
        {"Country", Role::Country, Role::None},
        {"Lat", Role::Latitude, Role::None},
        {"Longitude", Role::Longitude, Role::None},
        {"Start Time", Role::Time, Role::None},
        {"Duration (Min)", Role::Duration, Role::None},
        {"Distance Traveled (km)", Role::Distance, Role::None},
        {"Area Covered (ha)", Role::Area, Role::None},
        {"Number of Observers", Role::Observers, Role::None},
        {"Protocol", Role::Protocol, Role::None},
        {"All Obs Reported", Role::Complete, Role::None},
        {"Submission ID", Role::ChecklistId, Role::None},
        {"eBird", Role::ChecklistId, Role::None},
        {"Checklist Comments", Role::Comments, Role::Comments},
        {"Notes", Role::Comments, Role::Comments},
        {"Observation Details", Role::None, Role::Comments},
        {"Breeding Code", Role::None, Role::BreedingCode},
        // Words, not letters: these say nothing.
        {"Weather", Role::None, Role::None},
        {"Timer", Role::None, Role::None},
        {"Stateless", Role::None, Role::None},
        {"f1-3", Role::None, Role::None},
        {"", Role::None, Role::None},
    };
    // Streaming the label into each expectation makes a failure name the row that broke.
    for (const Case& c : cases) {
        EXPECT_EQ(exchange::guessSiteRole(QString::fromUtf8(c.label)), c.site) << c.label;
        EXPECT_EQ(exchange::guessBirdRole(QString::fromUtf8(c.label)), c.bird) << c.label;
    }
}

// Traces guess over nine site labels and six bird labels. Slot 0 "Location" is skipped as the
// date, so slot 1 "Place" takes Location and slot 3 "Place" gets nothing. On the bird side slot 0
// "Notes" is a fixed slot, so Comments goes to slot 2 and slot 5 "Comments" finds it taken.
TEST(FieldRoles, GivesEachRoleToOneSlotAndOnlyToSlotsThatTakeIt)
{
    // Slot 0 is the date and never guessed; the second "Place" does not take Location twice.
    const FieldRoles roles = FieldRoles::guess(
        {"Location", "Place", "Time", "Place", "Observers", "State", "Weather", "Lat", "Notes"},
        {"Notes", "Latin", "Notes", "Breeding", "Number", "Comments"});
    EXPECT_EQ(roles.siteRole(0), Role::None);
    EXPECT_EQ(roles.siteSlotOf(Role::Location), 1);
    EXPECT_EQ(roles.siteRole(3), Role::None);
    EXPECT_EQ(roles.siteSlotOf(Role::Time), 2);
    EXPECT_EQ(roles.siteSlotOf(Role::Observers), 4);
    EXPECT_EQ(roles.siteSlotOf(Role::State), 5);
    EXPECT_EQ(roles.siteSlotOf(Role::Latitude), 7);
    EXPECT_EQ(roles.siteSlotOf(Role::Comments), 8);
    // A role that no label names, and Role::None itself, both report -1 rather than a slot.
    EXPECT_EQ(roles.siteSlotOf(Role::County), -1);
    EXPECT_EQ(roles.siteSlotOf(Role::None), -1);
    // Bird slots 0, 1 and 4 hold the names and the number whatever their labels say.
    EXPECT_EQ(roles.birdRole(0), Role::None);
    EXPECT_EQ(roles.birdSlotOf(Role::Comments), 2);
    EXPECT_EQ(roles.birdSlotOf(Role::BreedingCode), 3);
    EXPECT_EQ(roles.birdRole(5), Role::None);

    // A copy keeps the guessed roles intact for comparison. On the copy, giving a role to a new
    // slot clears its old slot. Each assignment a slot cannot take is ignored and leaves the
    // earlier holder in place, as the Comments checks after it show.
    FieldRoles changed = roles;
    changed.setSiteRole(6, Role::Location); // moves from slot 1
    EXPECT_EQ(changed.siteSlotOf(Role::Location), 6);
    EXPECT_EQ(changed.siteRole(1), Role::None);
    changed.setSiteRole(0, Role::County);       // the date slot takes no role
    changed.setSiteRole(3, Role::BreedingCode); // not a site role
    changed.setBirdRole(4, Role::Comments);     // the number slot takes no role
    changed.setBirdRole(5, Role::Location);     // not a bird role
    EXPECT_EQ(changed.siteRole(0), Role::None);
    EXPECT_EQ(changed.siteRole(3), Role::None);
    EXPECT_EQ(changed.birdSlotOf(Role::Comments), 2);
    EXPECT_EQ(changed.birdRole(5), Role::None);
    changed.setBirdRole(5, Role::Comments);
    EXPECT_EQ(changed.birdSlotOf(Role::Comments), 5);
    EXPECT_EQ(changed.birdRole(2), Role::None);

    // roleKey and roleFromKey must round-trip for every site role, since saved roles are read back
    // through their key; an unknown key maps to Role::None.
    for (Role role : exchange::siteRoles())
        EXPECT_EQ(exchange::roleFromKey(exchange::roleKey(role)), role);
    EXPECT_EQ(exchange::roleFromKey(QStringLiteral("no such role")), Role::None);
}

// A data file's settings store, opened as the program opens it.
class FieldRolesStore : public ::testing::Test {
protected:
    // Each test gets a newly created data file in its own temporary folder, with the default
    // settings already written, so label and role rows start from those defaults.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("roles.mdb"));
        schema::createDataFile(m_path);
        open();
        settings::writeDefaultSettings(*m_db, *m_vars, settings::ScreenMetrics{1024 * 15, 768 * 15});
    }
    void TearDown() override { close(); }
    // Opening is split out so a test can close and reopen the file, proving that saved rows came
    // from disk; the VARS recordset is put on its IVAR index before use.
    void open()
    {
        m_db = engine::OpenDatabase(m_path);
        m_vars = m_db->OpenRecordset(QStringLiteral("VARS"));
        m_vars->SetIndex(QStringLiteral("IVAR"));
    }
    // The recordset is closed before the database it belongs to. The null checks and resets let
    // TearDown run after a test that already closed, or after SetUp stopped early.
    void close()
    {
        if (m_vars)
            m_vars->Close();
        if (m_db)
            m_db->Close();
        m_vars.reset();
        m_db.reset();
    }

    // QTemporaryDir removes the folder and the data file in it when the fixture is destroyed.
    QTemporaryDir m_dir;
    QString m_path;
    std::shared_ptr<engine::Database> m_db;
    std::unique_ptr<engine::Recordset> m_vars;
};

// Walks one file through three stages: nothing written, labels written but no roles saved, and
// roles and defaults saved and then reopened.
TEST_F(FieldRolesStore, GuessesFromTheLabelsUntilSavedThenReadsWhatWasSaved)
{
    // A new file: the labels say nothing, the defaults are those of a historical record.
    FieldRoles fresh = FieldRoles::load(*m_vars);
    EXPECT_FALSE(fresh.wasSaved());
    EXPECT_EQ(fresh, FieldRoles());
    EXPECT_EQ(fresh.defaultProtocol(), QStringLiteral("Historical"));
    EXPECT_EQ(fresh.defaultObservers(), QStringLiteral("1"));
    EXPECT_FALSE(fresh.defaultComplete());

    // Labels are stored as f1-Nname for site slot N and f4-Nname for bird slot N, as the slots the
    // test expects from them show.
    settings::PutVariable(*m_vars, QStringLiteral("f1-1name"), QStringLiteral("Location"));
    settings::PutVariable(*m_vars, QStringLiteral("f1-4name"), QStringLiteral("Start time"));
    settings::PutVariable(*m_vars, QStringLiteral("f4-3name"), QStringLiteral("Breeding"));
    FieldRoles guessed = FieldRoles::load(*m_vars);
    EXPECT_FALSE(guessed.wasSaved());
    EXPECT_EQ(guessed.siteSlotOf(Role::Location), 1);
    EXPECT_EQ(guessed.siteSlotOf(Role::Time), 4);
    EXPECT_EQ(guessed.birdSlotOf(Role::BreedingCode), 3);

    // Slot 2 takes County, Time is removed from slot 4, and bird slot 5 takes Comments, so the
    // saved roles differ from any guess.
    guessed.setSiteRole(2, Role::County);
    guessed.setSiteRole(4, Role::None);
    guessed.setBirdRole(5, Role::Comments);
    guessed.setDefaultCountry(QStringLiteral(" AU "));
    guessed.setDefaultState(QStringLiteral("NSW"));
    guessed.setDefaultProtocol(QStringLiteral("Incidental"));
    guessed.setDefaultObservers(QStringLiteral("2"));
    guessed.setDefaultComplete(true);
    // Closing and reopening before load makes the next checks read what save wrote to the file.
    guessed.save(*m_vars);
    close();
    open();

    // What was saved comes back, also after the labels change.
    settings::PutVariable(*m_vars, QStringLiteral("f1-2name"), QStringLiteral("Time"));
    const FieldRoles loaded = FieldRoles::load(*m_vars);
    EXPECT_TRUE(loaded.wasSaved());
    EXPECT_EQ(loaded, guessed);
    EXPECT_EQ(loaded.siteSlotOf(Role::County), 2);
    EXPECT_EQ(loaded.siteSlotOf(Role::Time), -1);
    // The country was set as " AU " and comes back trimmed.
    EXPECT_EQ(loaded.defaultCountry(), QStringLiteral("AU"));
    EXPECT_TRUE(loaded.defaultComplete());

    // Every key fits VARS (at most 20 characters) under the one prefix, every value at most 40.
    int rows = 0;
    // Walks every VARS row. Only keys under kPrefix are counted, so the default settings written
    // in SetUp are passed over; the expected total is 16 rows.
    m_vars->MoveFirst();
    while (!m_vars->Eof()) {
        const QString key = m_vars->Fields(QStringLiteral("VAR")).toText();
        if (key.startsWith(FieldRoles::kPrefix)) {
            ++rows;
            EXPECT_LE(key.size(), 20) << key.toStdString();
            EXPECT_LE(m_vars->Fields(QStringLiteral("VAL")).toText().size(), 40);
        }
        m_vars->MoveNext();
    }
    EXPECT_EQ(rows, 8 + 3 + 5);
}

} // namespace
