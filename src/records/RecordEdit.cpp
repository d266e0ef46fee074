/*
 * Gives the record windows their shared editing aids: length limits on field boxes and notes, pick
 * lists read from the settings, the locale number check, and the pick-list combos laid over a box.
 * The length limits count characters with the characters helpers, so that a box holds no more than
 * its field takes. The combos are built hidden by makePickCombo and later placed and filled by
 * showComboOver, in that order.
 */
#include "RecordEdit.h"

#include "config/ConfigCommands.h"
#include "core/data/Characters.h"
#include "core/engine/Recordset.h"
#include "gui/App.h"
#include "gui/WhatsThis.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QValidator>

#include <cmath>
#include <stdexcept>

namespace recordedit {

namespace {

// Cuts a one-line text at the field's size; what fits stays as typed.
class FieldSizeValidator : public QValidator {
public:
    // Parented to the line edit it checks, so it lives exactly as long as that box.
    FieldSizeValidator(int size, QObject* parent) : QValidator(parent), m_size(size) {}

    // Never refuses input: too long a text is cut in place and still reported Acceptable, so the
    // user sees it stop at the limit rather than see the key ignored.
    State validate(QString& input, int& pos) const override
    {
        if (characters::count(input) > m_size) {
            input = characters::first(input, m_size);
            // The cut text may now be shorter than the cursor position, so the cursor is pulled
            // back to its end.
            pos = std::min(pos, int(input.size()));
        }
        return Acceptable;
    }

private:
    int m_size;
};

// Cuts what was just typed or pasted into a note, which ends at the cursor, so that the note holds
// at most `size` characters.
void limitNote(QPlainTextEdit* note, int size)
{
    // removeSelectedText below changes the text again and calls this lambda once more; by then the
    // excess is zero or less and it returns at once.
    QObject::connect(note, &QPlainTextEdit::textChanged, note, [note, size] {
        const QString text = note->toPlainText();
        const int excess = characters::count(text) - size;
        if (excess <= 0)
            return;
        QTextCursor cut = note->textCursor();
        const QString before = text.left(cut.position());
        const int beforeCount = characters::count(before);
        int from = 0;
        int to = 0;
        // Example with size 10, a 12-character text and the cursor after character 8: excess is 2,
        // the 8 characters before the cursor cover it, so the 2 characters just before the cursor
        // go. With the cursor after character 1, those before it cannot cover the excess, and
        // everything after the first 10 characters goes instead.
        if (beforeCount >= excess) {
            from = int(characters::first(before, beforeCount - excess).size());
            to = int(before.size());
        } else {
            from = int(characters::first(text, size).size());
            to = int(text.size());
        }
        cut.setPosition(from);
        cut.setPosition(to, QTextCursor::KeepAnchor);
        cut.removeSelectedText();
        note->setTextCursor(cut);
    });
}

} // namespace

void limitLength(QWidget* box, int size)
{
    // A size of 0 or less, or no box, leaves the box without a limit.
    if (size <= 0 || !box)
        return;
    // Notes are checked first: they get the text-change cut, since a validator only fits one-line
    // boxes.
    if (auto* note = qobject_cast<QPlainTextEdit*>(box)) {
        limitNote(note, size);
        return;
    }
    QLineEdit* line = qobject_cast<QLineEdit*>(box);
    // A combo takes the limit on its line edit; a combo that is not editable has none, and gets no
    // limit.
    if (auto* combo = qobject_cast<QComboBox*>(box))
        line = combo->lineEdit();
    if (line)
        line->setValidator(new FieldSizeValidator(size, line));
}

QStringList readPickList(App& app, const QString& key)
{
    QStringList entries;
    // Only each entry's text is kept, in the order config::readPickList gives.
    for (const config::PickEntry& entry : config::readPickList(app, key))
        entries << entry.text;
    return entries;
}

std::optional<double> readNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    // QLocale() is the default locale, so the decimal and group separators are the user's.
    const double number = QLocale().toDouble(trimmed, &ok);
    // A text the locale cannot read, and any infinite or NaN result, count as no number.
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

QComboBox* makePickCombo(QWidget* area, const QString& name)
{
    auto* combo = new QComboBox(area);
    combo->setObjectName(name);
    combo->setEditable(true);
    // Built after the window gave its controls their What's This texts.
    combo->setWhatsThis(whatsthis::text(area->window()->objectName(), name));
    combo->hide();
    return combo;
}

void showComboOver(QComboBox* combo, QWidget* box, const QString& text, const QStringList& entries)
{
    // Only the combo's height is its own; left, top and width come from the box it covers.
    combo->setGeometry(box->x(), box->y(), box->width(), combo->height());
    combo->addItems(entries);
    // Adding entries selects the first; the combo starts from what the box shows.
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
    combo->raise();
    combo->show();
}

} // namespace recordedit
