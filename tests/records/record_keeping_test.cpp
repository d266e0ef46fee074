// Records go where the user sees them go: a new record becomes current and the bird window follows
// the site window's current record after every change of it (Update, search, keys); the field
// boxes take only what the field holds and only while a record is added or edited; the keys of
// the record windows.

#include "EditingTestKit.h"

#include <QApplication>
#include <QClipboard>
#include <QShortcut>
#include <QTest>

using namespace windowtest;
using namespace editingtest;

namespace {

class RecordKeeping : public ::testing::Test {
protected:
    // Site records with the dates and places given, two birds on each ("<place> robin", "<place> wren").
    void open(const QList<std::pair<QString, QString>>& sites)
    {
        for (const auto& [date, place] : sites) {
            program.files.query("insert into SITLOG (f0, f1) values (?, ?)", {date, place});
            const qint64 recno = program.files.scalar("select max(RECNO) from SITLOG").toLongLong();
            program.files.query("insert into BIRDS (LINK, f0, f4) values (?, ?, 1)",
                                {QVariant(recno), QVariant(place + " robin")});
            program.files.query("insert into BIRDS (LINK, f0, f4) values (?, ?, 2)",
                                {QVariant(recno), QVariant(place + " wren")});
        }
        program.openQuietly(program.files.path());
    }

    SiteWindow* site() { return program.site.get(); }
    BirdWindow* bird() { return program.bird(); }

    // The bird names the bird window lists, top to bottom, without the empty rows.
    QStringList listedBirds()
    {
        QStringList names = rows(program.birdPanel());
        names.removeAll(QString());
        return names;
    }

    // Adds a bird to the current site record through the bird window.
    void addBird(const QString& name)
    {
        click(bird()->button(0));
        type(bird()->fieldBox(0), name);
        NoModalExpected guard;
        click(bird()->button(3));
    }

    // Searches the site index for `text` at once, without the search's pause.
    void searchSites(const QString& text)
    {
        IndexPanel* panel = program.sitePanel();
        panel->searchBox()->setText(text);
        panel->searchTimer()->start(0);
        ASSERT_TRUE(QTest::qWaitFor([panel] { return !panel->searchTimer()->isActive(); }));
        QTest::qWait(0);
    }

    Program program;
};

// Types `text` key by key into the widget with the focus in `window`, characters outside ASCII too.
void typeKeys(QWidget* target, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() ? 2 : 1;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text.mid(i, length));
        QApplication::sendEvent(target, &press);
        i += length - 1;
    }
}

QList<std::pair<QString, QString>> numberedSites(int count)
{
    QList<std::pair<QString, QString>> sites;
    for (int i = 1; i <= count; ++i)
        sites.append({QStringLiteral("05/%1/99").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Place %1").arg(i)});
    return sites;
}

} // namespace

TEST_F(RecordKeeping, ANewSiteRecordBecomesCurrentAndItsBirdsGoUnderIt)
{
    open(numberedSites(9));
    ASSERT_EQ(site()->fieldText(1), "Place 9");
    click(site()->button(0));
    // A date that sorts first in the date index: the new record is not the last of the list.
    type(site()->fieldBox(0), "01/01/90");
    type(site()->fieldBox(1), "New marsh");
    {
        NoModalExpected guard;
        click(site()->button(3));
    }
    EXPECT_EQ(site()->fieldText(1), "New marsh") << "the new record is current";
    EXPECT_EQ(listedBirds(), QStringList()) << "the bird window lists the new record's (no) birds";
    EXPECT_EQ(program.app->SiteRs->Fields("f1").toText(), "New marsh");
    // It stands in the panel with its row inverted.
    const QList<int> inverted = invertedRows(program.sitePanel());
    ASSERT_EQ(inverted.size(), 1);
    EXPECT_EQ(program.sitePanel()->rowCaption(inverted.first()), "01/01/90");

    addBird("Bittern");
    const qint64 newSite = program.files.scalar("select RECNO from SITLOG where f1 = 'New marsh'").toLongLong();
    EXPECT_EQ(program.files.scalar("select LINK from BIRDS where f0 = 'Bittern'").toLongLong(), newSite);
    EXPECT_EQ(listedBirds(), QStringList({"Bittern"}));
    EXPECT_EQ(bird()->fieldText(0), "Bittern") << "the new bird is current";
}

TEST_F(RecordKeeping, ANewRecordStandsInTheBottomRowWhenTheListAllows)
{
    // 20 sites; the new one sorts tenth: rows 0 to 4 show the five before it.
    open(numberedSites(20));
    click(site()->button(0));
    type(site()->fieldBox(0), "05/09/99");
    type(site()->fieldBox(1), "Tenth");
    click(site()->button(3));
    EXPECT_EQ(invertedRows(program.sitePanel()), QList<int>({5}));
    EXPECT_EQ(site()->fieldText(1), "Tenth");
    // The new bird of a site with birds is current too, though it is not the last of the list.
    click(site()->button(0));
    click(site()->button(3)); // a site of today's date, last in the index
    addBird("Zebra finch");
    addBird("Avocet");
    EXPECT_EQ(bird()->fieldText(0), "Avocet");
}

TEST_F(RecordKeeping, TheBirdWindowFollowsTheSiteRecordASearchMakesCurrent)
{
    open({{"05/01/99", "Heath"}, {"05/02/99", "Marsh"}, {"05/03/99", "Wood"}});
    ASSERT_EQ(listedBirds(), QStringList({"Wood robin", "Wood wren"}));
    program.sitePanel()->chooser()->setCurrentIndex(1); // the place
    Q_EMIT program.sitePanel()->chooser()->activated(1);
    searchSites("Mar");
    EXPECT_EQ(site()->fieldText(1), "Marsh");
    EXPECT_EQ(listedBirds(), QStringList({"Marsh robin", "Marsh wren"}));
    addBird("Reed warbler");
    EXPECT_EQ(program.files
                  .scalar("select s.f1 from BIRDS b join SITLOG s on s.RECNO = b.LINK "
                          "where b.f0 = 'Reed warbler'")
                  .toString(),
              "Marsh");
}

TEST_F(RecordKeeping, FieldBoxesTakeTypingOnlyWhileARecordIsAddedOrEdited)
{
    open({{"05/01/99", "Heath"}});
    auto* place = static_cast<QLineEdit*>(site()->fieldBox(1));
    auto* note = static_cast<QPlainTextEdit*>(site()->fieldBox(8));
    auto* name = static_cast<QLineEdit*>(bird()->fieldBox(0));
    for (QLineEdit* box : {place, name}) {
        EXPECT_TRUE(box->isReadOnly()) << box->objectName().toStdString();
        QTest::keyClicks(box, "typed");
        box->selectAll();
        EXPECT_EQ(box->selectedText(), box->text()) << "the text can still be selected";
    }
    EXPECT_TRUE(note->isReadOnly());
    EXPECT_EQ(place->text(), "Heath");

    click(site()->button(1));
    EXPECT_FALSE(place->isReadOnly());
    EXPECT_FALSE(note->isReadOnly());
    EXPECT_TRUE(name->isReadOnly()) << "the bird window waits while a site record is edited";
    {
        NoModalExpected guard; // Cancel asks nothing
        click(site()->button(2));
    }
    EXPECT_TRUE(place->isReadOnly());

    click(bird()->button(0));
    EXPECT_FALSE(name->isReadOnly());
    click(bird()->button(2));
    EXPECT_TRUE(name->isReadOnly());
}

TEST_F(RecordKeeping, BoxesAndCombosTakeNoMoreThanTheFieldHolds)
{
    open({{"05/01/99", "Heath"}});
    addPickList(program, "f1-", 2, {"Alone"});
    click(site()->button(0));
    const QString emoji = QString::fromUtf8("\xF0\x9F\x90\xA6");
    const struct {
        QWidget* box;
        int size;
    } cases[] = {
        {site()->fieldBox(1), 40},
        {site()->pickCombo(2), 40},
        {site()->fieldBox(8), 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        QWidget* target = c.box;
        if (auto* combo = qobject_cast<QComboBox*>(c.box))
            target = combo->lineEdit();
        typeKeys(target, QString(c.size - 2, 'a') + emoji + "bcdef");
        QString shown;
        if (auto* combo = qobject_cast<QComboBox*>(c.box))
            shown = combo->currentText();
        else if (auto* note = qobject_cast<QPlainTextEdit*>(c.box))
            shown = note->toPlainText();
        else
            shown = static_cast<QLineEdit*>(c.box)->text();
        EXPECT_EQ(shown, QString(c.size - 2, 'a') + emoji + "b") << "typing stops where the field ends";
    }
    // A paste into the middle of a full note keeps the note's end and cuts the pasted text.
    auto* note = static_cast<QPlainTextEdit*>(site()->fieldBox(8));
    note->setPlainText(QString(250, 'n') + "END");
    QTextCursor at = note->textCursor();
    at.setPosition(10);
    note->setTextCursor(at);
    QApplication::clipboard()->setText("PASTED-TEXT");
    note->paste();
    EXPECT_EQ(note->toPlainText(), QString(10, 'n') + "PA" + QString(240, 'n') + "END");

    click(site()->button(3));
    const auto row = program.files.query("select f1, f2, f8 from SITLOG where RECNO = 2").value(0);
    EXPECT_EQ(row.value(0).toString(), QString(38, 'a') + emoji + "b");
    EXPECT_EQ(row.value(1).toString(), QString(38, 'a') + emoji + "b");
    EXPECT_EQ(row.value(2).toString(), note->toPlainText());
}

TEST_F(RecordKeeping, TabVisitsTheShownSlotsByPlaceAndACombosSlotOnce)
{
    open({{"05/01/99", "Heath"}});
    setSetting(program, "f1-3visible", "0");
    addPickList(program, "f1-", 2, {"Alone"});
    // Slot 4 moved above slot 1: the Tab key follows the places, not the slot numbers.
    site()->fieldBox(4)->move(site()->fieldBox(4)->x(), site()->fieldBox(0)->y() - 2);
    site()->applySlot(3);
    QApplication::setActiveWindow(site());
    ASSERT_TRUE(QTest::qWaitForWindowActive(site()));
    click(site()->button(0));
    EXPECT_EQ(QApplication::focusWidget(), site()->fieldBox(4)) << "Add puts the cursor in the first field";
    // The keys the user presses, and where the cursor goes (a combo's line is the combo).
    QStringList visited;
    for (int i = 0; i < 12; ++i) {
        QWidget* at = QApplication::focusWidget();
        ASSERT_TRUE(at);
        visited << (at->objectName().isEmpty() && at->parentWidget() ? at->parentWidget()->objectName()
                                                                     : at->objectName());
        QTest::keyClick(at, Qt::Key_Tab);
    }
    // Add and Edit wait while a record is added; the index too, so the keys come round to the first field.
    EXPECT_EQ(visited, QStringList({"Text1(4)", "Text1(0)", "Text1(1)", "cb1(2)", "Text1(5)", "Text1(6)", "Text1(7)",
                                    "Text1(8)", "Command1(2)", "Command1(3)", "Text1(4)", "Text1(0)"}));
    EXPECT_EQ(site()->fieldBox(2)->focusPolicy(), Qt::NoFocus) << "the box under the combo is no stop";
    click(site()->button(2));
    EXPECT_NE(site()->fieldBox(2)->focusPolicy(), Qt::NoFocus) << "with the combo gone the box is a stop again";
}

TEST_F(RecordKeeping, DeletingASiteRecordSaysHowManyBirdsGoWithIt)
{
    open({{"05/01/99", "Heath"}, {"05/02/99", "Marsh"}});
    program.files.exec("insert into BIRDS (LINK, f0) values (2, 'Coot')");
    const struct {
        const char* name;
        QString detail;
    } cases[] = {
        {"three birds", "Its 3 bird records are deleted with it."},
        {"two birds", "Its 2 bird records are deleted with it."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto seen = answerMessageBox(QMessageBox::Ok);
        click(site()->button(2));
        expectDeleteQuestion(*seen);
        EXPECT_EQ(seen->detail, c.detail);
    }
    EXPECT_EQ(program.files.count("BIRDS"), 0);
    // The bird window's own box names no birds.
    program.files.exec("insert into SITLOG (f0) values ('05/03/99'); insert into BIRDS (LINK, f0) values (3, 'Teal')");
    program.sitePanel()->ReloadIndex();
    auto seen = answerMessageBox(QMessageBox::Cancel);
    click(bird()->button(2));
    expectDeleteQuestion(*seen);
    EXPECT_EQ(seen->detail, "");
}

TEST_F(RecordKeeping, TheArrowAndPageKeysMoveTheCurrentSiteAndTheBirdsFollow)
{
    open(numberedSites(12));
    IndexPanel* panel = program.sitePanel();
    panel->clickRow(5); // Place 12, the last
    const struct {
        Qt::Key key;
        const char* place;
        int row;
    } steps[] = {
        {Qt::Key_Up, "Place 11", 4},      {Qt::Key_PageUp, "Place 6", 0}, {Qt::Key_Up, "Place 5", 0},
        {Qt::Key_Home, "Place 1", 0},     {Qt::Key_Up, "Place 1", 0},     {Qt::Key_Down, "Place 2", 1},
        {Qt::Key_PageDown, "Place 7", 5}, {Qt::Key_End, "Place 12", 5},   {Qt::Key_Down, "Place 12", 5},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.place);
        QTest::keyClick(panel->scrollBar(), s.key);
        EXPECT_EQ(site()->fieldText(1), s.place);
        EXPECT_EQ(invertedRows(panel), QList<int>({s.row}));
        EXPECT_EQ(listedBirds(),
                  QStringList({QString::fromLatin1(s.place) + " robin", QString::fromLatin1(s.place) + " wren"}));
    }
    // The bird panel's keys move the current bird.
    QTest::keyClick(program.birdPanel()->scrollBar(), Qt::Key_Up);
    EXPECT_EQ(bird()->fieldText(0), "Place 12 robin");
}

TEST_F(RecordKeeping, EscCancelsAndCtrlEnterUpdates)
{
    open({{"05/01/99", "Heath"}});
    QApplication::setActiveWindow(site());
    ASSERT_TRUE(QTest::qWaitForWindowActive(site()));
    click(site()->button(0));
    QTest::keyClicks(QApplication::focusWidget(), "0");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(program.app->AppState, ProgramState::Data);
    EXPECT_EQ(site()->button(2)->text(), "&Delete");
    EXPECT_EQ(program.files.count("SITLOG"), 1);

    click(site()->button(1));
    QTest::keyClick(site()->fieldBox(8), Qt::Key_End);
    QTest::keyClicks(site()->fieldBox(8), "windy");
    QTest::keyClick(site()->fieldBox(8), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(program.app->AppState, ProgramState::Data);
    EXPECT_EQ(program.files.scalar("select f8 from SITLOG").toString(), "windy");

    QApplication::setActiveWindow(bird());
    ASSERT_TRUE(QTest::qWaitForWindowActive(bird()));
    click(bird()->button(0));
    EXPECT_EQ(QApplication::focusWidget(), bird()->fieldBox(0));
    QTest::keyClicks(bird()->fieldBox(0), "Dunlin");
    QTest::keyClick(bird()->fieldBox(0), Qt::Key_Enter, Qt::ControlModifier);
    EXPECT_EQ(program.files.count("BIRDS"), 3);
    click(bird()->button(1));
    QTest::keyClick(bird()->fieldBox(0), Qt::Key_Escape);
    EXPECT_EQ(bird()->button(2)->text(), "&Delete");
    EXPECT_TRUE(site()->isEnabled());
}

TEST_F(RecordKeeping, ALongLabelReadsWholeOnOneLineAndTheWindowMakesRoomForIt)
{
    program.files.exec("insert into SITLOG (f0) values ('05/01/99')");
    program.openQuietly(program.files.path());
    const QString longest = QStringLiteral("Weather, wind and visibility on the day.");
    ASSERT_EQ(longest.size(), 40);
    const int designWidth = site()->width();
    const auto storedPlaces = [this] {
        return program.files.query("select VAR, VAL from VARS where VAR like 'f1-%left' or VAR like 'f1-%top' "
                                   "or VAR in ('f1-width', 'f1-height') order by VAR");
    };
    const auto placesBefore = storedPlaces();
    const struct {
        int slot;
        QString caption;
    } cases[] = {{1, "Heard/Seen"}, {2, "Observers and guides"}, {3, longest}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        setSetting(program, QStringLiteral("f1-%1name").arg(c.slot), c.caption);
        site()->applySlot(c.slot);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        QLabel* label = site()->label(c.slot);
        EXPECT_EQ(label->text(), c.caption);
        EXPECT_FALSE(label->geometry().intersects(program.sitePanel()->geometry())) << "not under the index";
        EXPECT_LE(label->geometry().right(), site()->fieldBox(c.slot)->x()) << "not under its box";
        EXPECT_FALSE(label->wordWrap()) << "one line";
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(c.caption), label->width()) << "the whole caption";
        EXPECT_GE(label->font().pointSizeF(), 8.0);
        EXPECT_TRUE(label->toolTip().isEmpty());
    }
    // The boxes stand further right and the window is wider by as much; nothing stored changed.
    const int room = site()->labelRoom();
    EXPECT_GT(room, 0);
    EXPECT_EQ(site()->fieldBox(0)->x(), placeAt(3800, 0).x() + room);
    EXPECT_EQ(site()->width(), designWidth + room);
    EXPECT_EQ(storedPlaces(), placesBefore);

    // The next open makes the same room, not more; short labels give the design back.
    program.siteAction("mFClose")->trigger();
    program.openQuietly(program.files.path());
    EXPECT_EQ(site()->labelRoom(), room);
    EXPECT_EQ(site()->width(), designWidth + room);
    for (const auto& c : cases) {
        setSetting(program, QStringLiteral("f1-%1name").arg(c.slot), QStringLiteral("f1-%1").arg(c.slot));
        site()->applySlot(c.slot);
    }
    EXPECT_EQ(site()->labelRoom(), 0);
    EXPECT_EQ(site()->width(), designWidth);
    EXPECT_EQ(site()->fieldBox(0)->x(), placeAt(3800, 0).x());
    EXPECT_EQ(storedPlaces(), placesBefore);
}
