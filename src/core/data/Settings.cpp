#include "Settings.h"

#include "SlotKeys.h"

#include "core/engine/Database.h"
#include "core/engine/EngineError.h"
#include "core/engine/PendingEdit.h"

#include <utility>

namespace settings {

namespace {

FailureHandler& failureHandler()
{
    static FailureHandler handler;
    return handler;
}

[[noreturn]] void fail(engine::Recordset& store, const QString& title, const engine::EngineError& error)
{
    // A failed read or write must not leave a half-made row behind: were the store left in AddNew or
    // Edit, the next PutVariable would fail too, and a later Update could write the refused value.
    engine::PendingEdit(store).cancel();
    // The handler shows the message and ends the program; copied, so a handler that replaces
    // itself cannot pull the function from under the call.
    if (FailureHandler handler = failureHandler())
        handler(title, error.text());
    throw error;
}

} // namespace

engine::Value GetVariable(engine::Recordset& store, const QString& key)
{
    try {
        store.Seek(QStringLiteral("="), key);
        if (store.NoMatch())
            return engine::Value::null();
        return store.Fields(QStringLiteral("VAL"));
    } catch (const engine::EngineError& error) {
        fail(store, QStringLiteral("Get Variable"), error);
    }
}

namespace {

// Stores one row; an EngineError leaves no pending edit behind and is passed on.
void storeVariable(engine::Recordset& store, const QString& key, const QString& value)
{
    engine::PendingEdit pending(store);
    store.Seek(QStringLiteral("="), key);
    if (store.NoMatch())
        store.AddNew();
    else
        store.Edit(); // the first row with the key, in index order
    store.SetField(QStringLiteral("VAR"), key);
    store.SetField(QStringLiteral("VAL"), value);
    store.Update();
}

} // namespace

void PutVariable(engine::Recordset& store, const QString& key, const QString& value)
{
    try {
        storeVariable(store, key, value);
    } catch (const engine::EngineError& error) {
        fail(store, QStringLiteral("Put Variable"), error);
    }
}

void setFailureHandler(FailureHandler handler)
{
    failureHandler() = std::move(handler);
}

QList<QPair<QString, QString>> defaultSettings(const ScreenMetrics& metrics)
{
    QList<QPair<QString, QString>> rows;
    rows.reserve(120);
    auto add = [&rows](const QString& key, const QString& value) { rows.append({key, value}); };
    auto addNumber = [&rows](const QString& key, double value) { rows.append({key, numberText(value)}); };

    // Site window.
    const SlotKeys& site = SlotKeys::site();
    add(site.lock(), QStringLiteral("1"));
    for (int n = 0; n < site.count(); ++n) {
        add(site.name(n), n == 0 ? QStringLiteral("Date") : site.slotText(n));
        add(site.visible(n), flagText(true));
        add(site.width(n), n == 0 ? QStringLiteral("8") : QStringLiteral("23"));
        add(site.pick(n), flagText(false));
        addNumber(site.top(n), n * 400);
        addNumber(site.left(n), 3800);
    }
    addNumber(site.top(SlotKeys::kIndexFrame), 100);
    addNumber(site.left(SlotKeys::kIndexFrame), 100);
    addNumber(site.top(SlotKeys::kRecordsFrame), 2700);
    addNumber(site.left(SlotKeys::kRecordsFrame), 100);
    addNumber(site.top(), 100);
    addNumber(site.left(), 100);
    addNumber(site.height(), 4500); // height before width, as the site window has always written them
    addNumber(site.width(), 6195);

    // Bird window.
    const SlotKeys& bird = SlotKeys::bird();
    add(bird.lock(), QStringLiteral("1"));
    for (int n = 0; n < bird.count(); ++n) {
        QString name = bird.slotText(n);
        if (n == 0)
            name = QStringLiteral("English");
        else if (n == 1)
            name = QStringLiteral("Latin");
        else if (n == 4)
            name = QStringLiteral("Number");
        add(bird.name(n), name);
        add(bird.visible(n), flagText(true));
        add(bird.width(n), QStringLiteral("24"));
        add(bird.pick(n), flagText(false));
        addNumber(bird.top(n), n * 400 + 100);
        addNumber(bird.left(n), 3900);
    }
    addNumber(bird.top(SlotKeys::kIndexFrame), 100);
    addNumber(bird.left(SlotKeys::kIndexFrame), 100);
    addNumber(bird.top(SlotKeys::kRecordsFrame), 2700);
    addNumber(bird.left(SlotKeys::kRecordsFrame), 3300);
    // The bird window starts in the bottom right corner of the screen, measured with the size it
    // has now (its design size, or the size the previous data file gave it).
    addNumber(bird.top(), metrics.screenHeight - metrics.birdWindowHeight - 100);
    addNumber(bird.left(), metrics.screenWidth - metrics.birdWindowWidth - 100);
    addNumber(bird.height(), 4185);
    addNumber(bird.width(), 6420);

    // The SQL editor and the report window start centred on the screen. Halving an odd screen size
    // gives half a twip; integer division drops it (rounds down, the sizes being positive), so the
    // positions are whole numbers of twips.
    const int centredTop = metrics.screenHeight / 2 - 2150;
    const int centredLeft = metrics.screenWidth / 2 - 3600;
    for (const WindowKeys* window : {&WindowKeys::sqlEditor(), &WindowKeys::reportWindow()}) {
        addNumber(window->top(), centredTop);
        addNumber(window->left(), centredLeft);
        addNumber(window->height(), 4300);
        addNumber(window->width(), 7200);
    }

    // Printer font of the report: at 6 points a report of date, site, observers, bird and count,
    // each text as long as its field allows, fits an A4 or Letter page in portrait.
    add(QStringLiteral("fontName"), QStringLiteral("Courier"));
    add(QStringLiteral("fontSize"), QStringLiteral("6"));
    add(QStringLiteral("fontBold"), QStringLiteral("False"));
    add(QStringLiteral("fontItalic"), QStringLiteral("False"));

    return rows;
}

void writeDefaultSettings(engine::Database& db, engine::Recordset& store, const ScreenMetrics& metrics)
{
    // One transaction: 120 rows commit at once, and a failure part way leaves the store empty, so
    // the next open writes the defaults again instead of taking a partial table as complete.
    // A failure here (a full disk, a read-only file) is the open's failure: it is passed on to the
    // caller, which closes the file, and does not end the program as a failed PutVariable does.
    engine::Transaction transaction(db);
    for (const auto& [key, value] : defaultSettings(metrics))
        storeVariable(store, key, value);
    transaction.commit();
}

void writeDefaultSettings(engine::Recordset& store, const ScreenMetrics& metrics)
{
    for (const auto& [key, value] : defaultSettings(metrics))
        PutVariable(store, key, value);
}

QString numberText(double value)
{
    return engine::Value(value).toText();
}

bool isTrue(const engine::Value& value)
{
    if (value.isNull())
        return false;
    if (value.isNumber())
        return value.toDouble() != 0;
    const QString text = value.toText().trimmed();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    bool isNumber = false;
    const double number = text.toDouble(&isNumber);
    return isNumber && number != 0;
}

} // namespace settings
