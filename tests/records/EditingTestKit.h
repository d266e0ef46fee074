#pragma once

// Helpers for the tests that add, edit and delete records in the real record windows and arrange
// them by dragging: clicks on the record buttons, typing into the field boxes, settings and
// refusals set up in the data file with plain SQL, and the mouse in twips.

#include "WindowTestKit.h"

#include "core/engine/Recordset.h"
#include "gui/Twips.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>

namespace editingtest {

using windowtest::Program;

// Clicks a record button, which must be enabled.
inline void click(QPushButton* button)
{
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString() << " " << button->text().toStdString();
    button->click();
}

using testsupport::answerMessageBoxes;

// The box both record windows show before a Delete: "Delete Record?", Cancel the default.
inline void expectDeleteQuestion(const windowtest::BoxSeen& seen)
{
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, "Delete");
    EXPECT_EQ(seen.text, "Delete Record?");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(seen.defaultButton, QMessageBox::Cancel);
}

// Types into a field box as the user would: the box's whole text replaced.
inline void type(QWidget* box, const QString& text)
{
    if (auto* note = qobject_cast<QPlainTextEdit*>(box))
        note->setPlainText(text);
    else
        static_cast<QLineEdit*>(box)->setText(text);
}

// A setting of the open data file, changed as the Configure dialogs change it.
inline void setSetting(Program& program, const QString& key, const QString& value)
{
    program.app->PutVariable(key, value);
}

// A setting as the data file holds it, read with plain SQL.
inline QString setting(Program& program, const QString& key)
{
    return program.files.scalar(QStringLiteral("select VAL from VARS where VAR = ?"), {key}).toString();
}

// Pick-list rows for a slot, added in the order given as the pick-list editor adds them, and the
// slot's pick flag on.
inline void addPickList(Program& program, const QString& prefix, int slot, const QStringList& entries)
{
    engine::Recordset& store = *program.app->VarsRs;
    for (const QString& entry : entries) {
        store.AddNew();
        store.SetField(QStringLiteral("VAR"), engine::Value(prefix + QStringLiteral("list%1").arg(slot)));
        store.SetField(QStringLiteral("VAL"), engine::Value(entry));
        store.Update();
    }
    setSetting(program, prefix + QStringLiteral("%1pick").arg(slot), QStringLiteral("-1"));
}

// The names of the pick-list combos a record window has built so far ("cb1(4)", "Combo1(1)"),
// sorted.
inline QStringList builtCombos(QWidget* window)
{
    QStringList names;
    for (const QComboBox* combo : window->findChildren<QComboBox*>()) {
        const QString name = combo->objectName();
        if (name.startsWith(QLatin1String("cb1(")) || name.startsWith(QLatin1String("Combo1(")))
            names << name;
    }
    names.sort();
    return names;
}

// Makes the data file refuse one kind of change to a table, as a damaged or protected file would:
// the engine reports the refusal as a failure of the command.
inline void refuse(Program& program, const QString& table, const QString& change)
{
    program.files.query(QStringLiteral("create trigger refuse_%1_%2 before %2 on %1 begin select raise(abort, "
                                       "'the file refuses this change'); end")
                            .arg(table, change));
}

inline void allow(Program& program, const QString& table, const QString& change)
{
    program.files.query(QStringLiteral("drop trigger refuse_%1_%2").arg(table, change));
}

// Pixels of a place given in twips (fractions kept, so a mouse can be put on any twip).
inline QPointF pixels(double x, double y)
{
    return QPointF(x * twips::dpiX() / twips::kPerInch, y * twips::dpiY() / twips::kPerInch);
}

inline void sendMouse(QWidget* target, QEvent::Type type, const QPointF& local, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
{
    QMouseEvent event(type, local, target->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A drag with the left button: pressed at `grab` (twips inside `control`, the widget that takes the
// mouse), moved and released at `drop` (twips of the client area `area`). Until the release the
// pressed widget receives the mouse, as it does on the screen.
inline void drag(QWidget* control, const QPointF& grab, QWidget* area, const QPointF& drop)
{
    const QPointF pressed = pixels(grab.x(), grab.y());
    sendMouse(control, QEvent::MouseButtonPress, pressed, Qt::LeftButton, Qt::LeftButton);
    const QPointF released = control->mapFrom(area, pixels(drop.x(), drop.y()));
    sendMouse(control, QEvent::MouseMove, (pressed + released) / 2, Qt::NoButton, Qt::LeftButton);
    sendMouse(control, QEvent::MouseMove, released, Qt::NoButton, Qt::LeftButton);
    sendMouse(control, QEvent::MouseButtonRelease, released, Qt::LeftButton, Qt::NoButton);
}

// The place in pixels of a control placed at (left, top) in twips.
inline QPoint placeAt(int left, int top)
{
    return QPoint(twips::toPixelsX(left), twips::toPixelsY(top));
}

} // namespace editingtest
