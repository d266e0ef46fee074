#pragma once

#include "Value.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace engine {

// A date value of the SQL dialect: the text a date literal, CDate of a field or a date function
// gives, "yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss"; None for any other value (a site's stored
// "mm/dd/yy" is a text, not a date value).
std::optional<QDateTime> dateValueOf(const Value& value);

// A field value of a query's result as the report window shows it and an export writes it: a date
// value in the form the data file keeps dates, "mm/dd/yy" ("mm/dd/yyyy" for a year outside 1930 to
// 2029, which two digits would not give back), followed by " hh:mm:ss" when it has a time of day; a
// time alone (on day zero of the date numbers, 12/30/1899) as "hh:mm:ss"; any other value as
// Value::toText gives it (Null as nothing). A query that formats its dates (Format) gives texts,
// which are shown as they are, unless the format is "yyyy-mm-dd" itself: SQLite keeps no kind of
// value beside the text, so such a text is taken for a date value.
QString cellText(const Value& value);

} // namespace engine
