/*
 * Turns a failure that SQLite reports into one sentence a user can read, and wraps it in an
 * EngineError with the Cause that callers test. fromSqlite masks the extended result code down to
 * its primary code to choose the sentence. For constraint and general statement errors it also
 * reads SQLite's own message text, through constraintSentence and statementSentence, to name the
 * table, field or function involved. Every sentence fromSqlite returns passes through sentence(),
 * and errorFromSqlite derives the cause from the same code.
 */
#include "Errors.h"
#include "Sentences.h"

#include <QDir>
#include <QRegularExpression>

#include <sqlite3.h>

namespace engine::errors {

QString fileLabel(const QString& path, FileKind kind)
{
    // Only ReferenceFile gets its own noun; every other kind is named a data file.
    const QString noun = kind == FileKind::ReferenceFile ? QStringLiteral("reference file")
                                                         : QStringLiteral("data file");
    return QStringLiteral("the %1 \"%2\"").arg(noun, QDir::toNativeSeparators(path));
}

QString plainFileLabel(const QString& path)
{
    return QStringLiteral("the file \"%1\"").arg(QDir::toNativeSeparators(path));
}

QString sentence(const QString& text)
{
    // Worked example: "  file is gone.." is trimmed, its first letter becomes "F", both final
    // stops are chopped and one is added back, giving "File is gone.". Text that is empty or only
    // spaces comes back empty, without a stop.
    QString result = text.trimmed();
    if (result.isEmpty())
        return result;
    // Only the first character is raised; a later sentence inside the text keeps its letters as
    // given.
    result[0] = result[0].toUpper();
    while (result.endsWith(QLatin1Char('.')))
        result.chop(1);
    return result + QLatin1Char('.');
}

QString valueCountMismatch(int expected, qsizetype given)
{
    // counted is given a singular and a plural word for each count, so the verb "was" or "were"
    // follows the number of values given.
    const QString places = sentences::counted(expected, QStringLiteral("value"), QStringLiteral("values"));
    const QString values = sentences::counted(given, QStringLiteral("was"), QStringLiteral("were"));
    return QStringLiteral("The statement takes %1, but %2 given.").arg(places, values);
}

namespace {

// The named CHECK constraints of the data file schema: size_<TABLE>_<FIELD>_<N> and
// number_<TABLE>_<FIELD>.
QString checkSentence(const QString& message, const QString& file)
{
    // Table names here hold no underscore, so the first underscore after "size_" ends the table;
    // the greedy field part gives back only the final _N. Example: "CHECK constraint failed:
    // size_BIRDS_NAME_40" yields table BIRDS, field NAME, limit 40.
    static const QRegularExpression sizeRule(QStringLiteral("size_([A-Za-z0-9]+)_([A-Za-z0-9_]+)_([0-9]+)"));
    static const QRegularExpression numberRule(QStringLiteral("number_([A-Za-z0-9]+)_([A-Za-z0-9_]+)"));
    const auto size = sizeRule.match(message);
    if (size.hasMatch())
        return QStringLiteral("The text for field %1 of table %2 is longer than its %3 characters")
            .arg(size.captured(2), size.captured(1), size.captured(3));
    const auto number = numberRule.match(message);
    if (number.hasMatch())
        return QStringLiteral("Field %1 of table %2 takes a number").arg(number.captured(2), number.captured(1));
    // Any other check rule is named as SQLite names it after the first colon, or by the whole
    // message when there is no colon.
    const int colon = message.indexOf(QLatin1Char(':'));
    const QString rule = colon >= 0 ? message.mid(colon + 1).trimmed() : message;
    return QStringLiteral("A value breaks the rule %1 of %2").arg(rule, file);
}

// "T.F" from "UNIQUE constraint failed: T.F" as "field F of table T".
QString fieldOfTable(const QString& message)
{
    // Example: "NOT NULL constraint failed: BIRDS.SPECIES" gives "field SPECIES of table BIRDS".
    // For a key over several fields ("T.A, T.B") only the first is named; a message without a
    // colon or a dot gives "a field".
    const int colon = message.indexOf(QLatin1Char(':'));
    const QString names = colon >= 0 ? message.mid(colon + 1).trimmed() : QString();
    const QString first = names.section(QLatin1Char(','), 0, 0).trimmed();
    const int dot = first.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return QStringLiteral("a field");
    return QStringLiteral("field %1 of table %2").arg(first.mid(dot + 1), first.left(dot));
}

QString constraintSentence(int code, const QString& message, const QString& file)
{
    // Switches on the full extended code, because the primary code alone cannot tell a unique key
    // from a foreign key or a NOT NULL rule; extended codes not listed keep SQLite's message.
    switch (code) {
    case SQLITE_CONSTRAINT_CHECK:
        return checkSentence(message, file);
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return QStringLiteral("A bird record must belong to an existing site record (relation relDeleteBirds)");
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_ROWID:
        return QStringLiteral("The value of %1 is already used by another record").arg(fieldOfTable(message));
    case SQLITE_CONSTRAINT_NOTNULL:
        return QStringLiteral("The %1 needs a value").arg(fieldOfTable(message));
    default:
        return QStringLiteral("A change was refused by %1: %2").arg(file, message);
    }
}

QString statementSentence(const QString& message, const QString& file)
{
    // Each pattern is anchored at both ends, so it must match SQLite's whole message; a missing
    // table is named without its main. or temp. prefix.
    static const QRegularExpression noTable(QStringLiteral("^no such table: (?:main\\.|temp\\.)?(.+)$"));
    static const QRegularExpression noColumn(QStringLiteral("^no such column: (.+)$"));
    static const QRegularExpression noFunction(QStringLiteral("^no such function: (.+)$"));
    static const QRegularExpression ambiguous(QStringLiteral("^ambiguous column name: (.+)$"));
    static const QRegularExpression arguments(QStringLiteral("^wrong number of arguments to function (.+)$"));
    if (const auto m = noTable.match(message); m.hasMatch())
        return QStringLiteral("There is no table %1 in %2").arg(m.captured(1), file);
    if (const auto m = noColumn.match(message); m.hasMatch())
        return QStringLiteral("The statement names a field %1 that its tables in %2 do not have")
            .arg(m.captured(1), file);
    if (const auto m = noFunction.match(message); m.hasMatch())
        return QStringLiteral("The statement uses a function %1 that the engine does not know").arg(m.captured(1));
    if (const auto m = ambiguous.match(message); m.hasMatch())
        return QStringLiteral("The field name %1 is found in more than one table: put its table name before it")
            .arg(m.captured(1));
    if (const auto m = arguments.match(message); m.hasMatch())
        return QStringLiteral("The function %1 is given the wrong number of values").arg(m.captured(1));
    // Tested only after the named-object patterns; a message that cannot be read keeps SQLite's
    // own text after the opening words.
    if (message.contains(QStringLiteral("syntax error")) || message.startsWith(QStringLiteral("unrecognized token")))
        return QStringLiteral("The statement could not be read: %1").arg(message);
    if (message == QStringLiteral("incomplete input"))
        return QStringLiteral("The statement could not be read: it ends too early");
    return QStringLiteral("The statement could not be run on %1: %2").arg(file, message);
}

} // namespace

QString fromSqlite(int code, const QString& message, const QString& file)
{
    // The low byte of an extended result code is its primary code, so SQLITE_CONSTRAINT_UNIQUE
    // lands in the SQLITE_CONSTRAINT case while constraintSentence still receives the full code.
    // Through sentence(), a leading file label gets its capital, as in "The data file ...".
    switch (code & 0xff) {
    case SQLITE_CONSTRAINT:
        return sentence(constraintSentence(code, message, file));
    case SQLITE_READONLY:
        // Another program (a pack elsewhere, say) put a new file in its place: this one is gone.
        if (code == SQLITE_READONLY_DBMOVED)
            return sentence(QStringLiteral("Another program replaced %1 while it was open here: nothing was "
                                           "changed. Open the file again")
                                .arg(file));
        return sentence(QStringLiteral("%1 is read-only: nothing was changed").arg(file));
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return sentence(QStringLiteral("%1 is in use by another program: try again when it is free").arg(file));
    case SQLITE_FULL:
        return sentence(QStringLiteral("The disk that holds %1 is full: nothing was written").arg(file));
    case SQLITE_CORRUPT:
        return sentence(QStringLiteral("%1 is damaged. Pack (File menu) can try to repair it").arg(file));
    case SQLITE_NOTADB:
        return sentence(QStringLiteral("%1 is not an Avilog32 file").arg(file));
    case SQLITE_IOERR:
        return sentence(QStringLiteral("%1 could not be read or written (disk error)").arg(file));
    case SQLITE_CANTOPEN:
        return sentence(QStringLiteral("%1 could not be opened").arg(file));
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return sentence(QStringLiteral("Access to %1 was refused").arg(file));
    case SQLITE_NOMEM:
        return sentence(QStringLiteral("There is not enough memory to work on %1").arg(file));
    case SQLITE_TOOBIG:
        return sentence(QStringLiteral("A value is too large for %1").arg(file));
    case SQLITE_RANGE:
        return sentence(QStringLiteral("The statement has fewer places for values than the values given"));
    case SQLITE_MISMATCH:
        return sentence(QStringLiteral("A value does not fit its field in %1").arg(file));
    case SQLITE_INTERRUPT:
        return sentence(QStringLiteral("The work on %1 was interrupted").arg(file));
    case SQLITE_ERROR:
        return sentence(statementSentence(message, file));
    default:
        return sentence(QStringLiteral("%1 reported an error: %2").arg(file, message));
    }
}

EngineError errorFromSqlite(int code, const QString& message, const QString& file)
{
    // Busy and locked files may succeed later (InUse); corrupt and non-database files are Damaged.
    // Unfinished is tested on the full code, so only SQLITE_READONLY_ROLLBACK gets it, and every
    // other read-only code stays Other.
    const int primary = code & 0xff;
    EngineError::Cause cause = EngineError::Cause::Other;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        cause = EngineError::Cause::InUse;
    else if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        cause = EngineError::Cause::Damaged;
    else if (code == SQLITE_READONLY_ROLLBACK)
        cause = EngineError::Cause::Unfinished;
    return EngineError(fromSqlite(code, message, file), cause);
}

} // namespace engine::errors
