#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The text the query wizard saves: a remark header and one SELECT statement over the site
// records, the bird records or both, with at most two conditions.
namespace wizardquery {

// Where the data comes from (page 1 of the wizard).
enum class Source { Site, Bird, Grouped };

// The wizard's pages offer Equals, Between and Like; the others are written the same way for a
// caller that asks for them.
enum class Comparison { Equals, Between, Like, NotEquals, Less, LessOrEqual, Greater, GreaterOrEqual };

// One condition: the field expression ("SITLOG.F0", "BIRDS.F4"), the comparison and the typed
// values (`low` and `high` for Between, `value` for the others).
struct Condition {
    QString field;
    Comparison comparison = Comparison::Equals;
    QString value;
    QString low;
    QString high;
};

// The field expression of the bird record's number; the only field whose values are numbers.
inline const QString kNumberField = QStringLiteral("BIRDS.F4");

// The field expression of the site record's date (slot 0), kept as the text "mm/dd/yy". Its
// conditions compare dates: "CDate(SITLOG.F0) BETWEEN CDate('12/01/23') AND CDate('03/31/24')",
// where CDate of the field is the date's sortable key, the expression of the date index, so the
// condition can use the index. A value that does not read as a date leaves the condition a
// comparison of texts, as on the other fields; Like always compares texts.
inline const QString kDateField = QStringLiteral("SITLOG.F0");

// A value as it stands in the statement: the number field's value as typed, any other value as a
// text literal in single quotes, with a quote inside written twice so that the literal stays whole.
QString literal(const QString& field, const QString& typed);

// A label as a column alias in square brackets; a "]" inside is written twice.
QString alias(const QString& label);

// The lines of the saved text, each ending in CRLF. `fields` and `labels` are parallel and hold at
// least one entry; `second` is used only together with `first`, joined by `conjunction` ("AND" or
// "OR"). A non-empty `orderField` adds the line "ORDER BY <field>"; the date field orders by its
// date ("ORDER BY CDate(SITLOG.F0)"), so a report lists in time order.
QStringList lines(const QString& name, const QStringList& fields, const QStringList& labels, Source source,
                  const std::optional<Condition>& first = std::nullopt, const QString& conjunction = QString(),
                  const std::optional<Condition>& second = std::nullopt, const QString& orderField = QString());

} // namespace wizardquery
