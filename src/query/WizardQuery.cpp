#include "WizardQuery.h"

namespace wizardquery {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

QString comparisonText(const Condition& condition)
{
    switch (condition.comparison) {
    case Comparison::Equals:
        return QStringLiteral(" = ") + literal(condition.field, condition.value);
    case Comparison::Between:
        return QStringLiteral(" BETWEEN ") + literal(condition.field, condition.low) + QStringLiteral(" AND ")
             + literal(condition.field, condition.high);
    case Comparison::Like:
        return QStringLiteral(" LIKE ") + literal(condition.field, condition.value);
    }
    return QString();
}

} // namespace

QString literal(const QString& field, const QString& typed)
{
    if (field == kNumberField)
        return typed;
    QString escaped = typed;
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
                  const std::optional<Condition>& second)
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

    if (first) {
        text << QStringLiteral("WHERE ") + first->field + comparisonText(*first) + kLineEnd;
        if (second)
            text << conjunction + QLatin1Char(' ') + second->field + comparisonText(*second) + kLineEnd;
    }
    return text;
}

} // namespace wizardquery
