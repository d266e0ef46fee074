#pragma once

// Helpers for the widget tests of the record windows: a program folder with its reference file,
// the real windows on a fresh App, and answers to the modal boxes and file dialogs they show.

#include "support/TempDataFile.h"
#include "core/data/Schema.h"
#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/gui/App.h"
#include "records/BirdWindow.h"
#include "records/IndexPanel.h"
#include "records/SiteWindow.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace windowtest {

// Answers that were queued and not yet given. Program checks at its end that every answer was
// used, and retires the ones left, so that they cannot answer a box of the next test.
inline int& pendingAnswers()
{
    static int pending = 0;
    return pending;
}
inline int& answerGeneration()
{
    static int generation = 0;
    return generation;
}

namespace detail {
template <typename T>
void poll(std::function<void(T*)> answer, int attempts, int generation)
{
    QTimer::singleShot(5, qApp, [answer = std::move(answer), attempts, generation]() mutable {
        if (generation != answerGeneration())
            return;
        if (auto* widget = qobject_cast<T*>(QApplication::activeModalWidget())) {
            --pendingAnswers();
            answer(widget);
            return;
        }
        if (attempts > 0) {
            poll<T>(std::move(answer), attempts - 1, generation);
        } else {
            --pendingAnswers();
            ADD_FAILURE() << "No " << T::staticMetaObject.className() << " was shown.";
        }
    });
}
} // namespace detail

// Runs `answer` on the modal widget of type T as soon as one is shown (polling while the test's
// command runs its modal loop).
template <typename T>
void whenModal(std::function<void(T*)> answer, int attempts = 2000)
{
    ++pendingAnswers();
    detail::poll<T>(std::move(answer), attempts, answerGeneration());
}

// Checks that every queued answer was used, and retires those left.
inline void expectAllAnswered()
{
    EXPECT_EQ(pendingAnswers(), 0) << "A box or dialog the test expected was not shown.";
    pendingAnswers() = 0;
    ++answerGeneration();
}

// What a message box showed.
struct BoxSeen {
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Answers the next message box with `press` and tells what it showed.
inline std::shared_ptr<BoxSeen> answerMessageBox(QMessageBox::StandardButton press = QMessageBox::Ok)
{
    auto seen = std::make_shared<BoxSeen>();
    whenModal<QMessageBox>([seen, press](QMessageBox* box) {
        seen->shown = true;
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        seen->buttons = box->standardButtons();
        if (box->defaultButton())
            seen->defaultButton = box->standardButton(box->defaultButton());
        box->button(press)->click();
    });
    return seen;
}

struct DialogSeen {
    bool shown = false;
    QString title;
    QStringList filters;
    QString defaultSuffix;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QString directory;
};

// Answers the next file dialog with `path` (or cancels it when `path` is empty).
inline std::shared_ptr<DialogSeen> answerFileDialog(const QString& path)
{
    auto seen = std::make_shared<DialogSeen>();
    whenModal<QFileDialog>([seen, path](QFileDialog* dialog) {
        seen->shown = true;
        seen->title = dialog->windowTitle();
        seen->filters = dialog->nameFilters();
        seen->defaultSuffix = dialog->defaultSuffix();
        seen->acceptMode = dialog->acceptMode();
        seen->directory = dialog->directory().absolutePath();
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept, reached through its base
    });
    return seen;
}

// Fails the test for any modal box shown while it lives, and closes that box, so a box nobody
// expected cannot hang the test.
class NoModalExpected {
public:
    NoModalExpected()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            QWidget* modal = QApplication::activeModalWidget();
            // File dialogs are answered by the test itself.
            if (!modal || qobject_cast<QFileDialog*>(modal))
                return;
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                ADD_FAILURE() << "Unexpected box: " << box->windowTitle().toStdString() << ": " << box->text().toStdString();
            else
                ADD_FAILURE() << "Unexpected modal window: " << modal->metaObject()->className();
            modal->close();
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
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
        ASSERT_EQ(app->AppState == QLatin1String("DATA") || app->AppState == QLatin1String("NODATA"), true)
            << app->AppState.toStdString();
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
