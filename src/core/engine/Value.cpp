/*
 * Converts a Value, held as a variant of Null, text, integer or double, to other forms and back.
 * Texts print doubles without needless decimals; a text read as a number goes through the C locale
 * after trimming, and text that cannot be read counts as 0. toInteger rounds doubles and gives 0
 * for results it cannot hold. fromVariant turns booleans into the program's -1 and 0 flags and
 * unsigned values too large for qint64 into doubles.
 */
#include "Value.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace engine {

namespace {

// Whole numbers print without decimals ("100", not "100.0"); others with up to 15 significant
// digits, as the program has always shown numbers.
QString numberText(double number)
{
    // Whole numbers below 1e15 go through qint64 and keep every digit: 100.0 gives "100". Others
    // use 'g', so 2.5 gives "2.5" and 1e20 gives "1e+20".
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
        return QString::number(qint64(number));
    return QString::number(number, 'g', 15);
}

} // namespace

QString Value::toText() const
{
    if (const auto* text = std::get_if<QString>(&m_value))
        return *text;
    if (const auto* integer = std::get_if<qint64>(&m_value))
        return QString::number(*integer);
    if (const auto* number = std::get_if<double>(&m_value))
        return numberText(*number);
    return QString();
}

double Value::toDouble() const
{
    if (const auto* integer = std::get_if<qint64>(&m_value))
        return double(*integer);
    if (const auto* number = std::get_if<double>(&m_value))
        return *number;
    if (const auto* text = std::get_if<QString>(&m_value)) {
        bool ok = false;
        const double number = QLocale::c().toDouble(text->trimmed(), &ok);
        return ok ? number : 0.0;
    }
    return 0.0;
}

qint64 Value::toInteger() const
{
    if (const auto* integer = std::get_if<qint64>(&m_value))
        return *integer;
    if (const auto* text = std::get_if<QString>(&m_value)) {
        bool ok = false;
        // The text is tried as a whole number first, so " 42 " gives 42 without passing through a
        // double.
        const qint64 integer = QLocale::c().toLongLong(text->trimmed(), &ok);
        if (ok)
            return integer;
    }
    const double number = toDouble();
    // 9.2e18 stays below the qint64 maximum (about 9.22e18), so llround never overflows; larger
    // values, infinities and NaN give 0. "2.5" rounds away from zero to 3, and "-2.5" to -3.
    if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
        return 0;
    return qint64(std::llround(number));
}

QVariant Value::toVariant() const
{
    if (const auto* text = std::get_if<QString>(&m_value))
        return *text;
    if (const auto* integer = std::get_if<qint64>(&m_value))
        return *integer;
    if (const auto* number = std::get_if<double>(&m_value))
        return *number;
    return QVariant();
}

Value Value::fromVariant(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return Value();
    switch (v.typeId()) {
    case QMetaType::Bool:
        // The program's flags: True is -1, False 0.
        return Value(qint64(v.toBool() ? -1 : 0));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Value(v.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Values above the qint64 maximum become doubles and may lose their last digits.
        if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return Value(v.toDouble());
        return Value(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return Value(v.toDouble());
    default:
        // Every other type, texts and dates among them, is kept as the text toString() gives.
        return Value(v.toString());
    }
}

} // namespace engine
