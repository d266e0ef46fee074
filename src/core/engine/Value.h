#pragma once

#include <QString>
#include <QVariant>

#include <variant>

namespace engine {

// A field value as the program sees it: Null, a text or a number. Null differs from an empty text.
class Value {
public:
    Value() = default; // Null
    Value(const QString& text) : m_value(text) {}
    Value(const char* text) : m_value(QString::fromUtf8(text)) {}
    Value(double number) : m_value(number) {}
    Value(int number) : m_value(qint64(number)) {}
    Value(qint64 number) : m_value(number) {}

    static Value null() { return Value(); }

    bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }
    bool isText() const { return std::holds_alternative<QString>(m_value); }
    bool isInteger() const { return std::holds_alternative<qint64>(m_value); }
    bool isNumber() const { return isInteger() || std::holds_alternative<double>(m_value); }

    // The value in its plain text form: Null gives "", numbers have no leading blank, no grouping and
    // decimals only when they have them ("100", "-1", "2.5").
    QString toText() const;
    // A number, or a text read as a number (C locale); Null and other texts give 0.
    double toDouble() const;
    qint64 toInteger() const;

    QVariant toVariant() const;
    static Value fromVariant(const QVariant& v);

    bool operator==(const Value& other) const { return m_value == other.m_value; }

private:
    std::variant<std::monostate, QString, qint64, double> m_value;
};

} // namespace engine
