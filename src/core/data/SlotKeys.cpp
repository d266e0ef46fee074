/*
 * Builds the settings keys of each window from a fixed prefix and reads slot flags through a
 * Reader. Each window's keys object is a function-local static, made at its first call. WindowKeys
 * gives the keys of the whole window; SlotKeys adds per-slot keys made of prefix, slot number and
 * property word. Flag reads go through isTrue, so a missing row reads as false.
 */
#include "SlotKeys.h"

#include "Settings.h"

namespace settings {

WindowKeys::WindowKeys(const char* prefix) : m_prefix(QLatin1String(prefix)) {}

const WindowKeys& WindowKeys::sqlEditor()
{
    static const WindowKeys keys("f9-");
    return keys;
}

const WindowKeys& WindowKeys::reportWindow()
{
    static const WindowKeys keys("f11-");
    return keys;
}

const WindowKeys& WindowKeys::listsWindow()
{
    static const WindowKeys keys("lists-");
    return keys;
}

QString WindowKeys::top() const
{
    return m_prefix + QLatin1String("top");
}

QString WindowKeys::left() const
{
    return m_prefix + QLatin1String("left");
}

QString WindowKeys::width() const
{
    return m_prefix + QLatin1String("width");
}

QString WindowKeys::height() const
{
    return m_prefix + QLatin1String("height");
}

QString WindowKeys::lock() const
{
    return m_prefix + QLatin1String("lock");
}

SlotKeys::SlotKeys(const char* prefix, int count, int lastListed)
    : WindowKeys(prefix)
    , m_count(count)
    , m_lastListed(lastListed)
{
}

const SlotKeys& SlotKeys::site()
{
    static const SlotKeys keys("f1-", kSiteSlots, 7);
    return keys;
}

const SlotKeys& SlotKeys::bird()
{
    static const SlotKeys keys("f4-", kBirdSlots, 4);
    return keys;
}

// The slot number comes first, then the word: slot 3 of the site window with "width" gives
// "f1-3width".
QString SlotKeys::slotKey(int n, const char* property) const
{
    return slotText(n) + QLatin1String(property);
}

QString SlotKeys::slotText(int n) const
{
    return prefix() + QString::number(n);
}

QString SlotKeys::name(int n) const
{
    return slotKey(n, "name");
}

QString SlotKeys::visible(int n) const
{
    return slotKey(n, "visible");
}

QString SlotKeys::width(int n) const
{
    return slotKey(n, "width");
}

QString SlotKeys::pick(int n) const
{
    return slotKey(n, "pick");
}

QString SlotKeys::top(int n) const
{
    return slotKey(n, "top");
}

QString SlotKeys::left(int n) const
{
    return slotKey(n, "left");
}

// Unlike the other slot keys, the number follows "list" here: slot 3 of the bird window gives
// "f4-list3".
QString SlotKeys::list(int n) const
{
    return prefix() + QLatin1String("list") + QString::number(n);
}

bool SlotKeys::isVisible(const Reader& read, int n) const
{
    return isTrue(read(visible(n)));
}

QStringList SlotKeys::names(const Reader& read) const
{
    QStringList labels;
    for (int n = 0; n < m_count; ++n)
        labels << read(name(n)).toText();
    return labels;
}

Reader storeReader(engine::Recordset& store)
{
    // The reader holds a reference to store, so it must not outlive that recordset.
    return [&store](const QString& key) { return GetVariable(store, key); };
}

bool SlotKeys::offersPickList(const Reader& read, int n) const
{
    // Both flags must read as true, so a hidden slot never offers its list even when its pick flag
    // is set.
    return isTrue(read(pick(n))) && isVisible(read, n);
}

std::optional<double> numberValue(const engine::Value& value)
{
    if (value.isNull())
        return std::nullopt;
    if (value.isNumber())
        return value.toDouble();
    bool ok = false;
    // Blanks are trimmed first, so " 2.5 " gives 2.5, while "2.5cm" fails to read and gives empty.
    const double number = value.toText().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

QString flagText(bool on)
{
    return on ? QStringLiteral("-1") : QStringLiteral("0");
}

} // namespace settings
