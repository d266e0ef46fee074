#pragma once

// Helpers for the widget tests of the query windows: answers to the modal boxes and to the Query
// Name dialog, and saved queries read and written with plain SQL.

#include "query/QueryNameDialog.h"
#include "support/AppWithDataFile.h"
#include "support/ModalAnswers.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace querytest {

// The windows and commands under test.
using namespace ::query;

using testsupport::answerMessageBox;
using testsupport::BoxSeen;
using testsupport::NoModalExpected;
using testsupport::whenModal;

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
        sequence->seen.append(BoxSeen::of(box));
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
