/*
 * Builds the text the query wizard saves. lines writes the chosen columns, the source, up to two
 * conditions and an order as CRLF-ended lines under a remark header. Each condition goes through
 * conditionText, where comparesDates decides whether the field and its values are wrapped in
 * CDate. literal and alias double the quotes and brackets inside values and labels, so these
 * cannot end their token early.
 */
#include "WizardQuery.h"

#include "core/engine/Dates.h"

namespace wizardquery {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

bool readsAsDate(const QString& typed)
{
    return engine::dates::parseDateTime(typed).has_value();
}

// A condition on the date field whose values all read as dates compares dates.
bool comparesDates(const Condition& condition)
{
    // Only the date field qualifies, matched without regard to case; Like stays a text match even
    // on it.
    if (condition.field.compare(kDateField, Qt::CaseInsensitive) != 0 || condition.comparison == Comparison::Like)
        return false;
    // Between needs both ends to read as dates; if one end fails, the whole condition compares
    // texts.
    if (condition.comparison == Comparison::Between)
        return readsAsDate(condition.low) && readsAsDate(condition.high);
    return readsAsDate(condition.value);
}

QString operatorText(Comparison comparison)
{
    switch (comparison) {
    case Comparison::Equals:
        return QStringLiteral("=");
    case Comparison::NotEquals:
        return QStringLiteral("<>");
    case Comparison::Less:
        return QStringLiteral("<");
    case Comparison::LessOrEqual:
        return QStringLiteral("<=");
    case Comparison::Greater:
        return QStringLiteral(">");
    case Comparison::GreaterOrEqual:
        return QStringLiteral(">=");
    case Comparison::Between:
        return QStringLiteral("BETWEEN");
    case Comparison::Like:
        return QStringLiteral("LIKE");
    }
    return QString();
}

// "<field> <comparison> <values>", as it follows WHERE or the conjunction.
QString conditionText(const Condition& condition)
{
    const bool dates = comparesDates(condition);
    // A date is written CDate('12/01/23') rather than #12/01/23#: Run Query takes the text after the
    // last "#" of a saved query as its statement.
    auto value = [&](const QString& typed) {
        // Date values are trimmed before quoting; text values keep exactly what was typed, spaces
        // included.
        return dates ? QStringLiteral("CDate(%1)").arg(literal(condition.field, typed.trimmed()))
                     : literal(condition.field, typed);
    };
    const QString field = dates ? QStringLiteral("CDate(%1)").arg(condition.field) : condition.field;
    const QString op = QLatin1Char(' ') + operatorText(condition.comparison) + QLatin1Char(' ');
    // For example, Equals on BIRDS.F4 with the typed value 3 gives "BIRDS.F4 = 3".
    if (condition.comparison == Comparison::Between)
        return field + op + value(condition.low) + QStringLiteral(" AND ") + value(condition.high);
    return field + op + value(condition.value);
}

} // namespace

QString literal(const QString& field, const QString& typed)
{
    // This is an exact, case-sensitive match: only "BIRDS.F4" written this way stays unquoted, and
    // its typed text goes into the statement as it stands.
    if (field == kNumberField)
        return typed;
    QString escaped = typed;
    // For example, O'Brien becomes 'O''Brien'.
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QString alias(const QString& label)
{
    QString escaped = label;
    escaped.replace(QLatin1Char(']'), QLatin1String("]]"));
    return QLatin1Char('[') + escaped + QLatin1Char(']');
}

QStringList lines(const QString& name, const QStringList& fields, const QStringList& labels, Source source,
                  const std::optional<Condition>& first, const QString& conjunction,
                  const std::optional<Condition>& second, const QString& orderField)
{
    QStringList text;
    // The remark header: Run Query runs only what follows the last "#".
    text << QStringLiteral("# ") + name + kLineEnd;
    text << QStringLiteral("#") + kLineEnd;
    text << QStringLiteral("# '#' are remarks") + kLineEnd;
    text << QStringLiteral("#") + kLineEnd;

    text << QStringLiteral("SELECT ") + kLineEnd;
    const qsizetype count = fields.size();
    for (qsizetype k = 0; k < count; ++k) {
        QString column = fields[k] + QStringLiteral(" AS ") + alias(labels.value(k));
        // Every column but the last ends in ", ": fields a and b with labels A and B give "a AS
        // [A], " and "b AS [B]".
        if (k + 1 < count)
            column += QStringLiteral(", ");
        text << column + kLineEnd;
    }

    switch (source) {
    case Source::Site:
        text << QStringLiteral("FROM sitlog") + kLineEnd;
        break;
    case Source::Bird:
        text << QStringLiteral("FROM birds") + kLineEnd;
        break;
    case Source::Grouped:
        text << QStringLiteral("FROM sitlog INNER JOIN birds ON sitlog.recno = birds.link") + kLineEnd;
        break;
    }

    // A second condition without a first is dropped; the conjunction is written exactly as given.
    if (first) {
        text << QStringLiteral("WHERE ") + conditionText(*first) + kLineEnd;
        if (second)
            text << conjunction + QLatin1Char(' ') + conditionText(*second) + kLineEnd;
    }
    if (!orderField.isEmpty()) {
        // The date field orders by CDate of its text, so 03/31/24 comes after 12/01/23, as it
        // would not in a plain text sort.
        const bool date = orderField.compare(kDateField, Qt::CaseInsensitive) == 0;
        text << QStringLiteral("ORDER BY ") + (date ? QStringLiteral("CDate(%1)").arg(orderField) : orderField)
                    + kLineEnd;
    }
    return text;
}

} // namespace wizardquery
