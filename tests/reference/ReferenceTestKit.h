#pragma once

// The reference list windows on a data file and a small reference file opened into a fresh App.

#include "../records/WindowTestKit.h"

#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/engine/Recordset.h"
#include "reference/BirdPicker.h"
#include "reference/ReferenceEditor.h"
#include "reference/ReferenceList.h"
#include "support/AppWithDataFile.h"
#include "widgets/IndexPanel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace referencetest {

using namespace windowtest;

// The species of the test reference file, in stored order: Robin and Mallard come from
// makeReferenceFile, the rest are added after them.
inline const std::vector<std::pair<QString, QString>>& species()
{
    static const std::vector<std::pair<QString, QString>> list{
        {"Robin", "Erithacus rubecula"},
        {"Mallard", "Anas platyrhynchos"},
        {"Cooper's Hawk", "Accipiter cooperii"},
        {"Sharp-shinned Hawk", "Accipiter striatus"},
        {"Northern Goshawk", "Accipiter gentilis"},
        {"Eurasian Sparrowhawk", "Accipiter nisus"},
        {"Common Kestrel", "Falco tinnunculus"},
        {"Peregrine Falcon", "Falco peregrinus"},
    };
    return list;
}

// A data file and the reference file BIRDS.XXX beside it, both open in the App, as after Open.
// `extra` more species named "Species n" / "Genus n" follow the list above.
class ReferenceFixture {
public:
    explicit ReferenceFixture(int extra = 0)
    {
        QApplication::setQuitOnLastWindowClosed(false);
        const QString path = files.app->referenceFilePath();
        makeReferenceFile(path);
        {
            auto db = engine::OpenDatabase(path, engine::FileKind::ReferenceFile);
            engine::Transaction transaction(*db);
            const QString insert = QStringLiteral("insert into BIRDS (ENGLISH, LATIN) values (?, ?)");
            for (std::size_t i = 2; i < species().size(); ++i)
                db->Execute(insert, {species()[i].first, species()[i].second});
            for (int i = 1; i <= extra; ++i)
                db->Execute(insert, {QStringLiteral("Species %1").arg(i), QStringLiteral("Genus %1").arg(i)});
            transaction.commit();
            db->Close();
        }
        files.app->RefDb = engine::OpenDatabase(path, engine::FileKind::ReferenceFile);
    }
    ~ReferenceFixture() { expectAllAnswered(); }

    App& app() { return *files.app; }

    // A plain SQL look at the reference file.
    qint64 count(const QString& where = QString())
    {
        auto rs = app().RefDb->OpenRecordset(QStringLiteral("select count(*) as N from BIRDS ") + where);
        return rs->Fields(0).toText().toLongLong();
    }
    std::pair<QString, QString> lastEntry()
    {
        auto rs = app().RefDb->OpenRecordset(QStringLiteral("select ENGLISH, LATIN from BIRDS order by RECNO"));
        rs->MoveLast();
        return {rs->Fields(0).toText(), rs->Fields(1).toText()};
    }

    testsupport::AppWithDataFile files;
};

// The pause in typing after which a filter runs: 150 ms in the picker, 1.5 s in the editor.
inline int filterDelay(IndexPanel* panel)
{
    return qobject_cast<reference::BirdPicker*>(panel->window()) ? 150 : 1500;
}

// Types a filter as the user does and lets it run at once instead of after its pause.
inline void typeFilter(IndexPanel* panel, const QString& text)
{
    panel->searchBox()->clear();
    QTest::keyClicks(panel->searchBox(), text);
    EXPECT_TRUE(panel->searchTimer()->isActive());
    EXPECT_EQ(panel->searchTimer()->interval(), filterDelay(panel));
    panel->searchTimer()->start(0);
    EXPECT_TRUE(QTest::qWaitFor([panel] { return !panel->searchTimer()->isActive(); }));
    QTest::qWait(0);
}

inline void clickRow(IndexPanel* panel, int r)
{
    QTest::mouseClick(panel->row(r), Qt::LeftButton);
}

} // namespace referencetest
