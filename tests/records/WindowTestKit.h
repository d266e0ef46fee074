#pragma once

// Helpers for the widget tests of the record windows: a program folder with its reference file,
// the real windows on a fresh App, and answers to the modal boxes and file dialogs they show.

#include "core/data/Schema.h"
#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "gui/App.h"
#include "gui/Twips.h"
#include "records/BirdWindow.h"
#include "records/SiteWindow.h"
#include "support/ModalAnswers.h"
#include "support/TempDataFile.h"
#include "widgets/IndexPanel.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <memory>

namespace windowtest {

using testsupport::answerFileDialog;
using testsupport::answerMessageBox;
using testsupport::BoxSeen;
using testsupport::DialogSeen;
using testsupport::expectAllAnswered;
using testsupport::whenModal;

// Fails the test for any box shown while it lives; file dialogs are answered by the test itself.
class NoModalExpected : public testsupport::NoModalExpected {
public:
    NoModalExpected() : testsupport::NoModalExpected(FileDialogs::AnsweredByTest) {}
};

// Makes a reference file with a few species.
inline void makeReferenceFile(const QString& path)
{
    auto db = engine::CreateDatabase(path, engine::FileKind::ReferenceFile);
    schema::createReferenceSchema(*db);
    db->Execute(QStringLiteral("insert into BIRDS (ENGLISH, LATIN) values (?, ?)"), {"Robin", "Erithacus rubecula"});
    db->Execute(QStringLiteral("insert into BIRDS (ENGLISH, LATIN) values (?, ?)"), {"Mallard", "Anas platyrhynchos"});
    db->Close();
}

// A program folder (AppDir) holding BIRDS.XXX and a data file "log.mdb" with the schema and no
// rows, and the real windows started on a fresh App in that folder.
class Program {
public:
    explicit Program(bool withReferenceFile = true, bool makeDataFile = true)
        : files(QStringLiteral("log.mdb"), makeDataFile)
    {
        // Windows closed by a test must not end the event loops of the tests that follow.
        QApplication::setQuitOnLastWindowClosed(false);
        folder = QFileInfo(files.path()).absolutePath();
        if (withReferenceFile)
            makeReferenceFile(folder + QStringLiteral("/BIRDS.XXX"));
        app = std::make_unique<App>(folder);
        site = std::make_unique<SiteWindow>(*app);
        site->show();
    }
    ~Program()
    {
        expectAllAnswered();
        site.reset();
        app.reset();
    }

    BirdWindow* bird() const { return site->birdWindow(); }
    IndexPanel* sitePanel() const { return site->indexPanel(); }
    IndexPanel* birdPanel() const { return bird()->indexPanel(); }
    QAction* siteAction(const char* name) const { return site->action(QLatin1String(name)); }
    QAction* birdAction(const char* name) const { return bird()->action(QLatin1String(name)); }

    // File, Open with `path` answered in the file dialog.
    std::shared_ptr<DialogSeen> open(const QString& path)
    {
        auto seen = answerFileDialog(path);
        EXPECT_TRUE(siteAction("mFOpen")->isEnabled());
        siteAction("mFOpen")->trigger();
        return seen;
    }
    std::shared_ptr<DialogSeen> create(const QString& path)
    {
        auto seen = answerFileDialog(path);
        EXPECT_TRUE(siteAction("mFNew")->isEnabled());
        siteAction("mFNew")->trigger();
        return seen;
    }
    // Opens the data file and expects no box.
    void openQuietly(const QString& path)
    {
        NoModalExpected guard;
        open(path);
        ASSERT_EQ(app->AppState == ProgramState::Data || app->AppState == ProgramState::NoData, true)
            << programStateText(app->AppState).toStdString();
    }

    testsupport::TempDataFile files;
    QString folder;
    std::unique_ptr<App> app;
    std::unique_ptr<SiteWindow> site;
};

// Row captions of a panel, top to bottom.
inline QStringList rows(IndexPanel* panel)
{
    QStringList captions;
    for (int r = 0; r < IndexPanel::kRows; ++r)
        captions << panel->rowCaption(r);
    return captions;
}

// Where a slot label's caption ends: the label's right edge, right-aligned against its box as
// designed (60 twips left of a box at `boxLeft`), and its top. The label's left edge depends on the
// room it finds.
inline QPoint labelEnd(const QLabel* label)
{
    return QPoint(label->geometry().right() + 1, label->y());
}
inline QPoint labelEndFor(int boxLeftPixels, int topPixels)
{
    return QPoint(boxLeftPixels - twips::toPixelsX(60), topPixels);
}

// The rows shown inverted.
inline QList<int> invertedRows(IndexPanel* panel)
{
    QList<int> inverted;
    for (int r = 0; r < IndexPanel::kRows; ++r) {
        if (panel->rowInverted(r))
            inverted << r;
    }
    return inverted;
}

} // namespace windowtest
