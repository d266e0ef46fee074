#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The text the query wizard saves: a remark header and one SELECT statement over the site
// records, the bird records or both, with at most two conditions.
namespace wizardquery {

// Where the data comes from (page 1 of the wizard).
enum class Source { Site, Bird, Grouped };

enum class Comparison { Equals, Between, Like };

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

// A value as it stands in the statement: the number field's value as typed, any other value as a
// text literal in single quotes, with a quote inside written twice so that the literal stays whole.
QString literal(const QString& field, const QString& typed);

// A label as a column alias in square brackets; a "]" inside is written twice.
QString alias(const QString& label);

// The lines of the saved text, each ending in CRLF. `fields` and `labels` are parallel and hold at
// least one entry; `second` is used only together with `first`, joined by `conjunction` ("AND" or
// "OR").
QStringList lines(const QString& name, const QStringList& fields, const QStringList& labels, Source source,
                  const std::optional<Condition>& first = std::nullopt, const QString& conjunction = QString(),
                  const std::optional<Condition>& second = std::nullopt);

} // namespace wizardquery
