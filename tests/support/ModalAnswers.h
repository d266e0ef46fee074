#pragma once

// Answers to the modal boxes and dialogs a command shows while a widget test drives it. An answer
// is queued before the click that opens the window; it waits for the window, reads what it shows,
// and closes it as the user would, so the command's modal loop ends. Header only: the kits of the
// widget tests include it.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace testsupport {

// Answers that were queued and not yet given. A fixture checks at its end that every answer was
// used (expectAllAnswered), and retires the ones left, so that they cannot answer a box of the
// next test.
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
            return;
        }
        --pendingAnswers();
        ADD_FAILURE() << "No " << T::staticMetaObject.className() << " was shown.";
        // Whatever stands in its place is closed, so that the test ends.
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
}
} // namespace detail

// Runs `answer` on the modal widget of type T as soon as one is shown, polling while the command
// under test runs its modal loop. A window of another type shown first is left to its own answer.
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
    QString detail; // the informative text under the text
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;

    static BoxSeen of(const QMessageBox* box)
    {
        BoxSeen seen;
        seen.shown = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.detail = box->informativeText();
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        if (box->defaultButton())
            seen.defaultButton = box->standardButton(box->defaultButton());
        return seen;
    }
};

// Answers the next message box with `press` and tells what it showed.
inline std::shared_ptr<BoxSeen> answerMessageBox(QMessageBox::StandardButton press = QMessageBox::Ok)
{
    auto seen = std::make_shared<BoxSeen>();
    whenModal<QMessageBox>([seen, press](QMessageBox* box) {
        *seen = BoxSeen::of(box);
        box->button(press)->click();
    });
    return seen;
}

namespace detail {
inline void answerInTurn(const QList<std::shared_ptr<BoxSeen>>& seen, const QList<QMessageBox::StandardButton>& presses,
                         int k)
{
    whenModal<QMessageBox>([seen, presses, k](QMessageBox* box) {
        *seen[k] = BoxSeen::of(box);
        if (k + 1 < presses.size())
            answerInTurn(seen, presses, k + 1);
        box->button(presses[k])->click();
    });
}
} // namespace detail

// Answers message boxes shown one after the other, each with its press; each answer is queued only
// once the box before it is answered, so one box cannot take two answers.
inline QList<std::shared_ptr<BoxSeen>> answerMessageBoxes(const QList<QMessageBox::StandardButton>& presses)
{
    QList<std::shared_ptr<BoxSeen>> seen;
    for (int i = 0; i < presses.size(); ++i)
        seen << std::make_shared<BoxSeen>();
    if (!presses.isEmpty())
        detail::answerInTurn(seen, presses, 0);
    return seen;
}

// What a file dialog showed.
struct DialogSeen {
    bool shown = false;
    QString objectName;
    QString title;
    QStringList filters;
    QString defaultSuffix;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QString directory;
};

// Answers the next file dialog with `path`, or cancels it when `path` is empty.
inline std::shared_ptr<DialogSeen> answerFileDialog(const QString& path)
{
    auto seen = std::make_shared<DialogSeen>();
    whenModal<QFileDialog>([seen, path](QFileDialog* dialog) {
        seen->shown = true;
        seen->objectName = dialog->objectName();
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

// Fails the test for any modal window shown while it lives and no answer is queued, and closes it,
// so a window nobody expected cannot hang the test. File dialogs may be left to the test's own answers.
class NoModalExpected {
public:
    enum class FileDialogs { Unexpected, AnsweredByTest };

    explicit NoModalExpected(FileDialogs fileDialogs = FileDialogs::Unexpected)
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [fileDialogs] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            // A window the test queued an answer for is left to that answer, which may come later
            // than this check on a busy machine; an answer that finds no window of its kind fails
            // the test itself.
            if (pendingAnswers() > 0)
                return;
            if (fileDialogs == FileDialogs::AnsweredByTest && qobject_cast<QFileDialog*>(modal))
                return;
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                ADD_FAILURE() << "Unexpected box: " << box->windowTitle().toStdString() << ": "
                              << box->text().toStdString();
            else
                ADD_FAILURE() << "Unexpected modal window: " << modal->metaObject()->className() << " "
                              << modal->objectName().toStdString();
            modal->close();
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

} // namespace testsupport
