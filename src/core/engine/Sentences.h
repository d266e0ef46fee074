#pragma once

#include <QString>

class QIODevice;

// The pieces of the sentences the program shows that depend on a number or on the system: one place
// that knows one from many, and one that turns a file's failure into words a user can act on.
namespace sentences {

// `one` for a count of 1, `many` for every other count (0 included): plural(n, "was", "were").
QString plural(qint64 count, const QString& one, const QString& many);

// The count in the user's way of writing numbers, then `one` or `many`: "1 record", "0 records",
// "1,234 records". The words may run on: counted(n, "record was refused", "records were refused").
QString counted(qint64 count, const QString& one, const QString& many);

// Why a file or other device failed, for use after a colon inside a sentence: the system's own
// reason when it gave one, else what kind of failure it was and what to try. Never the bare
// "Unknown error" that devices report when the system said nothing.
QString deviceFailure(const QIODevice& device);

// The same for a reason text alone: `reason` when it says something, else the general advice.
QString failureReason(const QString& reason);

} // namespace sentences
