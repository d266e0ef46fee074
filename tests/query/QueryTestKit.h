#pragma once

// Helpers for the widget tests of the query windows: answers to the modal boxes and to the Query
// Name dialog, and saved queries read and written with plain SQL.

#include "support/AppWithDataFile.h"
#include "query/QueryNameDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace querytest {

// Runs `answer` on the modal widget of type T as soon as one is shown, polling while the command
// under test runs its modal loop. A box of another type shown first is left to its own answer.
template <typename T>
void whenModal(std::function<void(T*)> answer, int attempts = 2000)
{
    QTimer::singleShot(5, qApp, [answer = std::move(answer), attempts]() mutable {
        if (auto* widget = qobject_cast<T*>(QApplication::activeModalWidget())) {
            answer(widget);
            return;
        }
        if (attempts > 0) {
            whenModal<T>(std::move(answer), attempts - 1);
            return;
        }
        ADD_FAILURE() << "No " << T::staticMetaObject.className() << " was shown.";
        // Whatever stands in its place is closed, so that the test ends.
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
}

// What a message box showed.
struct BoxSeen {
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Answers the next message box with `press` and tells what it showed.
inline std::shared_ptr<BoxSeen> answerBox(QMessageBox::StandardButton press = QMessageBox::Ok)
{
    auto seen = std::make_shared<BoxSeen>();
    whenModal<QMessageBox>([seen, press](QMessageBox* box) {
        seen->shown = true;
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        seen->buttons = box->standardButtons();
        box->button(press)->click();
    });
    return seen;
}

// Message boxes answered one after another, each with its button, and what they showed.
struct BoxSequence {
    QList<QMessageBox::StandardButton> presses;
    QList<BoxSeen> seen;
};

inline void answerNextBox(const std::shared_ptr<BoxSequence>& sequence)
{
    if (sequence->seen.size() >= sequence->presses.size())
        return;
    whenModal<QMessageBox>([sequence](QMessageBox* box) {
        const auto press = sequence->presses[sequence->seen.size()];
        sequence->seen.append(BoxSeen{true, box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
        box->button(press)->click();
        // The next box is looked for only once this one is answered.
        answerNextBox(sequence);
    });
}

inline std::shared_ptr<BoxSequence> answerBoxes(const QList<QMessageBox::StandardButton>& presses)
{
    auto sequence = std::make_shared<BoxSequence>();
    sequence->presses = presses;
    answerNextBox(sequence);
    return sequence;
}

// What the Query Name dialog showed when it was answered.
struct NameDialogSeen {
    bool shown = false;
    QString title;
    QStringList names;
    QString offered; // the name box as the dialog opened
};

inline QStringList listed(const QueryNameDialog* dialog)
{
    QStringList names;
    for (int i = 0; i < dialog->list()->count(); ++i)
        names << dialog->list()->item(i)->text();
    return names;
}

// Answers the next Query Name dialog: types `name` and presses OK, or presses Cancel when `name`
// is empty.
inline std::shared_ptr<NameDialogSeen> answerName(const QString& name)
{
    auto seen = std::make_shared<NameDialogSeen>();
    whenModal<QueryNameDialog>([seen, name](QueryNameDialog* dialog) {
        seen->shown = true;
        seen->title = dialog->windowTitle();
        seen->names = listed(dialog);
        seen->offered = dialog->nameBox()->text();
        if (name.isEmpty()) {
            dialog->cancelButton()->click();
            return;
        }
        dialog->nameBox()->setText(name);
        dialog->okButton()->click();
    });
    return seen;
}

// Fails the test for any modal window shown while it lives, and closes it, so a box nobody
// expected cannot hang the test.
class NoModalExpected {
public:
    NoModalExpected()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                ADD_FAILURE() << "Unexpected box: " << box->windowTitle().toStdString() << ": "
                              << box->text().toStdString();
            else
                ADD_FAILURE() << "Unexpected modal window: " << modal->objectName().toStdString();
            modal->close();
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

// Saved queries as plain SQL sees them.
inline void addQuery(const testsupport::TempDataFile& file, const QString& name, const QString& text)
{
    file.query(QStringLiteral("INSERT INTO QUERY (NAME, SQL) VALUES (?, ?)"), {name, text});
}

inline QList<QVariantList> savedQueries(const testsupport::TempDataFile& file)
{
    return file.query(QStringLiteral("SELECT NAME, SQL FROM QUERY ORDER BY RECNO"));
}

inline QString savedText(const testsupport::TempDataFile& file, const QString& name)
{
    return file.scalar(QStringLiteral("SELECT SQL FROM QUERY WHERE NAME = ?"), {name}).toString();
}

} // namespace querytest
