// The filter of the reference list windows, without accents: the statement the picker and the
// editor run, on a reference file in several languages and scripts, and the picker as it is typed in.

#include "ReferenceTestKit.h"

#include "core/engine/SearchKey.h"

#include <QPointer>

using namespace referencetest;

namespace {

const QStringList kNames = {
    "Ñandú común", "Nandu",         "ʻIʻiwi",    "Strauß", "Cooper's Hawk", "Cooper’s Hawk", "Løvsanger",     "Ærfugl",
    "Śnieguła",    "Зелёный дятел", "Зеленушка", "カラス", "ガン",          "シロハラ",      "Μαυροκότσυφας",
};

struct Fixture : ReferenceFixture {
    Fixture()
    {
        app().RefDb->Execute(QStringLiteral("delete from BIRDS"));
        for (int i = 0; i < kNames.size(); ++i)
            app().RefDb->Execute(QStringLiteral("insert into BIRDS (ENGLISH, LATIN) values (?, ?)"),
                                 {kNames[i], QStringLiteral("Latinus %1").arg(i)});
    }

    QStringList found(const QString& column, const QString& typed, bool byEnglishName)
    {
        const IndexPanel::Statement statement = reference::filter(column, typed, byEnglishName);
        QStringList names;
        auto rs = app().RefDb->OpenRecordset(statement.sql, statement.params);
        while (!rs->Eof()) {
            names << rs->Fields(QStringLiteral("ENGLISH")).toText();
            rs->MoveNext();
        }
        return names;
    }
};

TEST(ReferenceFilter, FindsNamesWithOrWithoutAccentsAndApostrophes)
{
    struct Case {
        QString typed;
        QStringList found; // in stored order
    };
    const Case cases[] = {
        {"nandu", {"Ñandú común", "Nandu"}},
        {"ÑANDÚ", {"Ñandú común", "Nandu"}},
        {"iiwi", {"ʻIʻiwi"}},
        {"ʻiʻiwi", {"ʻIʻiwi"}},
        {"'i'iwi", {"ʻIʻiwi"}}, // the apostrophe on the keyboard for the ʻokina
        {"strau", {"Strauß"}},
        {"strauß", {"Strauß"}},
        {"cooper's", {"Cooper's Hawk", "Cooper’s Hawk"}}, // an apostrophe still matches, either kind
        {"coopers", {"Cooper's Hawk", "Cooper’s Hawk"}},
        {"lovsang", {"Løvsanger"}},
        {"aerfugl", {"Ærfugl"}},
        {"sniegula", {"Śnieguła"}},
        {"зеленый", {"Зелёный дятел"}}, // ё typed as е
        {"зелен", {"Зелёный дятел", "Зеленушка"}},
        {"μαυροκοτσυφας", {"Μαυροκότσυφας"}}, // Greek without its accent
        {"カ", {"カラス"}},                   // a voicing mark makes another letter: ガン not found
        {"ガ", {"ガン"}},
        {"ｶﾗｽ", {"カラス"}},                            // half-width kana
        {"c*hawk", {"Cooper's Hawk", "Cooper’s Hawk"}}, // wildcards keep their meaning
        {"[ns]", {"Ñandú común", "Nandu", "Strauß", "Cooper's Hawk", "Cooper’s Hawk", "Løvsanger", "Śnieguła"}},
        {"robin", {}},
    };
    Fixture fixture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(fixture.found(QStringLiteral("ENGLISH"), c.typed, true), c.found);
        EXPECT_EQ(fixture.found(QStringLiteral("ENGLISH"), c.typed, false), c.found);
    }
    // The Latin column goes the same way; a column name that is not one of the two is never pasted.
    EXPECT_EQ(fixture.found(QStringLiteral("LATIN"), "latinus 1", true).size(), 6); // 1, 10..14
    EXPECT_EQ(fixture.found(QStringLiteral("ENGLISH]; drop table BIRDS; --"), "nandu", true).size(), 2);
    EXPECT_EQ(fixture.count(), kNames.size());
}

TEST(ReferenceFilter, TheFileStaysPlainSQLite)
{
    // The filter's function lives in the program, not in the file: the stored texts are untouched
    // and the statement needs the program's connection.
    Fixture fixture;
    EXPECT_EQ(fixture.count(QStringLiteral("where ENGLISH = 'Ñandú común'")), 1);
    EXPECT_EQ(engine::searchKey(QStringLiteral("Ñandú común")), QStringLiteral("Nandu comun"));
    EXPECT_EQ(engine::searchKey(QStringLiteral("ガン")), QStringLiteral("ガン"));
    EXPECT_EQ(engine::searchKey(QStringLiteral("[!a-z]*#?")), QStringLiteral("[!a-z]*#?"));
}

TEST(ReferenceFilter, ThePickerFindsATypedNameWithoutItsAccents)
{
    Fixture fixture;
    QWidget bird;
    bird.setObjectName(QStringLiteral("Form4"));
    auto* box = new QLineEdit(&bird);
    box->setObjectName(QStringLiteral("Text1(0)"));
    bird.show();
    QPointer<reference::BirdPicker> picker = reference::showBirdPicker(fixture.app(), &bird, 0);
    ASSERT_TRUE(picker);
    typeFilter(picker->indexPanel(), "nandu");
    // The name typed whole comes first.
    EXPECT_EQ(rows(picker->indexPanel()), (QStringList{"", "", "", "", "Nandu", "Ñandú común"}));
    picker->close();
}

} // namespace
