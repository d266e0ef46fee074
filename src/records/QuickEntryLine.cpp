/*
 * Quick entry for the bird window: a line where the birder types a count and part of a species
 * name, a candidate list built from the reference BIRDS table, and a message label under the line.
 * The reference entries are reread only when the reference database or its row count changes, and
 * the per-species record counts of the data file are redone on refresh and passed to the candidate
 * search. Enter takes the highlighted candidate through the window's runCommand: it raises the
 * number of a bird already on the current outing, or adds a new record. Each success is pushed
 * onto m_done, so Ctrl+Z on an empty line can undo the last one for the same outing.
 */
#include "QuickEntryLine.h"

#include "BirdWindow.h"
#include "core/engine/Database.h"
#include "core/engine/Recordset.h"
#include "gui/App.h"
#include "gui/Messages.h"
#include "gui/Twips.h"
#include "gui/WhatsThis.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>

namespace {

// Design places in twips: the line under the index frame of the default layout, left of the Records
// frame, its message under it; the candidates stand above the line, over the index, while it holds text.
constexpr int kLeft = 100;
// The list's top is kLineTop - kListHeight = 2700 - 2550 = 150 twips, so it covers the bird index
// above the line.
constexpr int kLineTop = 2700;
constexpr int kLineWidth = 2865;
constexpr int kLineHeight = 285;
// 3015 = 2700 + 285 + 30: the message stands 30 twips below the line's bottom edge.
constexpr int kMessageTop = 3015;
constexpr int kMessageWidth = 3150;
constexpr int kListHeight = 2550;
// Candidates listed at once; the first is what Enter takes.
constexpr int kListed = 50;

// The taxonomy's categories: those that name more than one species, and those below a species.
bool oneSpecies(const QString& category)
{
    // An empty category, as when the reference table has no CATEGORY column, counts as one species
    // and not below a species.
    return category != QLatin1String("spuh") && category != QLatin1String("slash")
           && category != QLatin1String("hybrid");
}

bool belowSpecies(const QString& category)
{
    return category == QLatin1String("issf") || category == QLatin1String("form")
           || category == QLatin1String("intergrade") || category == QLatin1String("domestic");
}

// Up to 15 significant digits with no trailing zeros: 3 shows as "3" and 2.5 as "2.5".
QString numberText(double number)
{
    return QString::number(number, 'g', 15);
}

} // namespace

// Parented to the window, so it is deleted with it.
QuickEntryLine::QuickEntryLine(App& app, BirdWindow& window, QWidget* area)
    : QObject(&window)
    , m_app(app)
    , m_window(window)
{
    m_line = new QLineEdit(area);
    m_line->setObjectName(QStringLiteral("txtQuick"));
    m_line->setPlaceholderText(QStringLiteral("Quick entry (Ctrl+K): \"3 amro\", Enter"));
    // Shown only while it has something to say, so that it takes no room from the layout otherwise.
    m_message = new QLabel(area);
    m_message->setObjectName(QStringLiteral("lblQuick"));
    m_message->hide();
    // The list does not exist yet; list() places it when it is made.
    place();

    m_line->installEventFilter(this);
    // textChanged also fires when the code clears the line, so the blank text hides the list after
    // a take.
    connect(m_line, &QLineEdit::textChanged, this, [this] { showCandidates(); });
    // What the line said last goes once the birder types on.
    connect(m_line, &QLineEdit::textEdited, this, [this] { say(QString()); });
}

QuickEntryLine::~QuickEntryLine() = default;

void QuickEntryLine::place()
{
    m_line->setGeometry(twips::toPixels(kLeft, kLineTop, kLineWidth, kLineHeight));
    m_message->setGeometry(twips::toPixels(kLeft, kMessageTop, kMessageWidth, kLineHeight));
    if (m_list)
        m_list->setGeometry(twips::toPixels(kLeft, kLineTop - kListHeight, kLineWidth, kListHeight));
}

QListWidget* QuickEntryLine::list()
{
    // Made when the first candidates show: a list view is costly to make at every start, and many
    // starts never type into the line.
    if (!m_list) {
        m_list = new QListWidget(m_line->parentWidget());
        m_list->setObjectName(QStringLiteral("lstQuick"));
        m_list->setWhatsThis(whatsthis::text(m_window.objectName(), m_list->objectName()));
        // The list never takes focus, so arrows and Enter keep reaching the line's event filter.
        m_list->setFocusPolicy(Qt::NoFocus);
        m_list->hide();
        place();
        // A click on a candidate highlights it; Enter in the line takes it.
        connect(m_list, &QListWidget::itemClicked, this, [this] { m_line->setFocus(Qt::MouseFocusReason); });
    }
    return m_list;
}

void QuickEntryLine::focusLine()
{
    // The list and counts are refreshed first, so the candidates reflect the current files when
    // the birder arrives.
    refresh();
    m_line->setFocus(Qt::ShortcutFocusReason);
    m_line->selectAll();
}

void QuickEntryLine::offer()
{
    // A new offer forgets earlier entries, so Ctrl+Z cannot reach records taken before it.
    m_line->clear();
    m_done.clear();
    say(QStringLiteral("Type the birds of this outing here: \"3 amro\", Enter."));
    focusLine();
}

// ---- the list and the candidates

void QuickEntryLine::readListIfChanged()
{
    engine::Database* db = m_app.RefDb.get();
    // With no reference database the entries go, and m_listRead becomes null so that any database
    // found later forces a full read.
    if (!db) {
        m_entries.clear();
        m_byEnglish.clear();
        m_listRead = nullptr;
        return;
    }
    const qint64 count = db->OpenRecordset(QStringLiteral("select count(*) from BIRDS"))->Fields(0).toInteger();
    // Only a different database or a different row count causes a reread.
    if (db == m_listRead && count == m_listCount)
        return;
    m_entries.clear();
    m_byEnglish.clear();
    auto rs = db->OpenRecordset(QStringLiteral("select * from BIRDS order by RECNO"));
    // CATEGORY is optional; its name is matched case-insensitively.
    bool hasCategory = false;
    for (int i = 0; i < rs->FieldCount(); ++i)
        hasCategory = hasCategory || rs->FieldName(i).compare(QLatin1String("CATEGORY"), Qt::CaseInsensitive) == 0;
    for (; !rs->Eof(); rs->MoveNext()) {
        const QString english = rs->Fields(QStringLiteral("ENGLISH")).toText();
        const QString latin = rs->Fields(QStringLiteral("LATIN")).toText();
        const QString category = hasCategory ? rs->Fields(QStringLiteral("CATEGORY")).toText() : QString();
        m_entries << quickentry::makeEntry(english, latin, QString(), oneSpecies(category), belowSpecies(category));
    }
    // The first entry of a name keeps it (a later one with the same name does not take it over).
    for (int i = int(m_entries.size()) - 1; i >= 0; --i)
        m_byEnglish.insert(m_entries[i].english.toLower(), i);
    m_listRead = db;
    m_listCount = count;
}

void QuickEntryLine::refresh()
{
    try {
        readListIfChanged();
        countRecorded();
    } catch (const std::exception& error) {
        say(failureText(error));
    }
}

void QuickEntryLine::countRecorded()
{
    m_recorded.clear();
    // Recorded even when null; showCandidates compares it with the open data file to know when to
    // count again.
    m_countedIn = m_app.DataDb.get();
    if (!m_app.DataDb)
        return;
    // Counts per English name (f0), matched case-insensitively to the first reference entry of
    // that name; names missing from the reference list are dropped.
    auto rs = m_app.DataDb->OpenRecordset(QStringLiteral("select f0, count(*) from BIRDS group by f0"));
    for (; !rs->Eof(); rs->MoveNext()) {
        const auto it = m_byEnglish.constFind(rs->Fields(0).toText().toLower());
        if (it != m_byEnglish.constEnd())
            m_recorded[*it] += int(rs->Fields(1).toInteger());
    }
}

void QuickEntryLine::showCandidates()
{
    const QString text = m_line->text();
    if (m_list)
        m_list->clear();
    m_shown.clear();
    // Blank text leaves m_shown empty, so take() finds no row.
    if (text.trimmed().isEmpty()) {
        if (m_list)
            m_list->hide();
        return;
    }
    // A keystroke reads no file: the list and the counts are read when first needed, and again when
    // the birder comes to the line (Ctrl+K, a new outing).
    if (m_entries.isEmpty() || m_app.DataDb.get() != m_countedIn)
        refresh();
    // The count part of the text is ignored here: only the query picks candidates, at most kListed
    // of them.
    const quickentry::Line typed = quickentry::parseLine(text);
    m_shown = quickentry::candidates(m_entries, typed.query, m_recorded, kListed);
    QListWidget* shown = list();
    for (const int index : std::as_const(m_shown)) {
        const quickentry::Entry& entry = m_entries[index];
        shown->addItem(entry.latin.isEmpty() ? entry.english : entry.english + QStringLiteral(" — ") + entry.latin);
    }
    // Row 0 is highlighted so Enter takes the first candidate without an arrow press.
    if (!m_shown.isEmpty())
        shown->setCurrentRow(0);
    shown->raise();
    shown->setVisible(true);
}

void QuickEntryLine::moveHighlight(int rows)
{
    if (!m_list || m_list->count() == 0)
        return;
    // Clamped to the list: Up on row 0 stays there, and from no current row (-1) Down goes to row
    // 0.
    m_list->setCurrentRow(std::clamp(m_list->currentRow() + rows, 0, m_list->count() - 1));
}

// ---- Enter and Ctrl+Z

std::pair<qint64, double> QuickEntryLine::recordOnOuting(qint64 link, const QString& english) const
{
    // The first record of that English name on the outing by RECNO; none gives {-1, 0}, and a null
    // f4 counts as 0.
    auto rs = m_app.DataDb->OpenRecordset(
        QStringLiteral("select RECNO, f4 from BIRDS where LINK = ? and f0 = ? order by RECNO"),
        {engine::Value(link), engine::Value(english)});
    if (rs->Eof())
        return {-1, 0};
    return {rs->Fields(0).toInteger(), rs->Fields(1).isNull() ? 0 : rs->Fields(1).toDouble()};
}

void QuickEntryLine::take()
{
    const QString text = m_line->text();
    if (text.trimmed().isEmpty())
        return;
    // Refused while the window holds its own add or edit, since addBird and setBirdCount write
    // through the same AddNew or Edit and Update.
    if (m_window.recordPending()) {
        say(QStringLiteral("Nothing was added: a bird record is being added or edited. Update stores it, Cancel "
                           "drops it."));
        return;
    }
    const qint64 link = m_window.currentSiteRecord();
    if (link < 0 || !m_app.DataDb) {
        say(QStringLiteral("Nothing was added: there is no current site record. Add or choose the outing in the "
                           "site window first."));
        return;
    }
    // The highlighted row of the list as shown, not a new search of the text.
    const int row = m_list ? m_list->currentRow() : -1;
    if (row < 0 || row >= m_shown.size()) {
        say(QStringLiteral("Nothing was added: no species of the reference list matches \"%1\".")
                .arg(quickentry::parseLine(text).query));
        return;
    }
    const quickentry::Line typed = quickentry::parseLine(text);
    const int index = m_shown[row];
    const quickentry::Entry entry = m_entries[index];
    // A "present" entry adds 0: a new record gets 0 and an existing one keeps its number. Example:
    // "3 amro" with 2 already recorded calls setBirdCount(key, 5) and keeps before = 2 for Ctrl+Z.
    const double count = typed.present ? 0 : typed.count;
    Done done;
    done.link = link;
    done.english = entry.english;
    bool stored = false;
    // runCommand handles an engine throw; stored then stays false and nothing is pushed onto
    // m_done.
    m_window.runCommand([&] {
        const auto [key, before] = recordOnOuting(link, entry.english);
        if (key >= 0) {
            done.key = key;
            done.before = before;
            stored = m_window.setBirdCount(key, before + count);
        } else {
            const std::optional<qint64> added = m_window.addBird(entry.english, entry.latin, count);
            stored = added.has_value();
            done.key = added.value_or(-1);
            done.added = true;
        }
    });
    if (!stored)
        return;
    m_done << done;
    if (done.added)
        m_recorded[index] += 1;
    if (!done.added) {
        say(QStringLiteral("%1 was on this outing already: its number is now %2.")
                .arg(entry.english, numberText(done.before + count)));
    } else if (typed.present) {
        say(QStringLiteral("Added %1, present (not counted).").arg(entry.english));
    } else {
        say(QStringLiteral("Added %1 (%2).").arg(entry.english, numberText(count)));
    }
    m_line->clear();
}

void QuickEntryLine::takeBack()
{
    // The last entry must belong to the outing now current; otherwise it stays on the stack for
    // when that outing is current again.
    if (m_done.isEmpty() || m_done.constLast().link != m_window.currentSiteRecord()) {
        say(QStringLiteral("Nothing to take back: the line has added no bird to this outing."));
        return;
    }
    const Done done = m_done.takeLast();
    const auto entry = m_byEnglish.constFind(done.english.toLower());
    bool undone = false;
    m_window.runCommand(
        [&] { undone = done.added ? m_window.removeBird(done.key) : m_window.setBirdCount(done.key, done.before); });
    if (!undone)
        return;
    // The count is kept from going below zero.
    if (done.added && entry != m_byEnglish.constEnd() && m_recorded.value(*entry) > 0)
        m_recorded[*entry] -= 1;
    if (done.added)
        say(QStringLiteral("Took back %1.").arg(done.english));
    else
        say(QStringLiteral("Took back the count: %1's number is %2 again.").arg(done.english, numberText(done.before)));
}

void QuickEntryLine::say(const QString& text)
{
    m_message->setText(text);
    m_message->setToolTip(text);
    // Hidden while empty, so it takes no room from the layout.
    m_message->setVisible(!text.isEmpty());
    if (!text.isEmpty())
        m_message->raise();
}

bool QuickEntryLine::eventFilter(QObject* watched, QEvent* event)
{
    // Only the line is filtered; anything else goes to the base class.
    if (watched != m_line)
        return QObject::eventFilter(watched, event);
    // The candidates stand over the bird index only while the birder is on the line.
    if (event->type() == QEvent::FocusOut && m_list)
        m_list->hide();
    else if (event->type() == QEvent::FocusIn && !m_line->text().trimmed().isEmpty())
        showCandidates();
    // Focus events, after the handling above, still reach the line.
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad modifier is dropped so that keypad Enter and arrows count as unmodified keys.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    // Only on an empty line, so that while text is typed Ctrl+Z stays the line's own undo.
    if (key->matches(QKeySequence::Undo) && m_line->text().isEmpty()) {
        takeBack();
        return true;
    }
    // Other modified keys are left to the line itself.
    if (modifiers != Qt::NoModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Up:
        moveHighlight(-1);
        return true;
    case Qt::Key_Down:
        moveHighlight(1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        take();
        return true;
    default:
        return false;
    }
}
