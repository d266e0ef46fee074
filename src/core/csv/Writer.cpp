/*
 * Turns rows into CSV lines and sends them to a device. Each field may first get a leading
 * apostrophe when it reads as a formula, is then quoted if it holds a comma, quote or line break,
 * and the row ends in CRLF. Writer reuses one line buffer and keeps a running byte count, while
 * rowBytes builds the same line in a scratch buffer to measure it without writing.
 */
#include "Csv.h"

#include <QIODevice>
#include <QRegularExpression>

namespace csv {

namespace {

bool needsQuotes(const QString& value)
{
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u == u',' || u == u'"' || u == u'\r' || u == u'\n')
            return true;
    }
    return false;
}

bool isPlainNumber(const QString& value)
{
    // Only an optional sign, digits and an optional fraction: "-79.05" and "+3" match, while
    // "-1e5" and "-.5" do not, so those two count as formulas.
    static const QRegularExpression number(QStringLiteral("^[-+]?[0-9]+(\\.[0-9]+)?$"));
    return number.match(value).hasMatch();
}

} // namespace

bool looksLikeFormula(const QString& value)
{
    if (value.isEmpty())
        return false;
    switch (value.front().unicode()) {
    case u'=':
    case u'@':
    case u'\t':
    case u'\r':
        return true;
    case u'+':
    case u'-':
        return !isPlainNumber(value);
    default:
        return false;
    }
}

Writer::Writer(QIODevice* device, bool withBom, Formulas formulas) : m_device(device), m_formulas(formulas)
{
    if (withBom) {
        static const char bom[] = "\xEF\xBB\xBF";
        m_ok = m_device->write(bom, 3) == 3;
        m_bytes = 3;
    }
}

void Writer::appendRow(QByteArray& line, const QStringList& row, Formulas formulas)
{
    for (qsizetype i = 0; i < row.size(); ++i) {
        if (i > 0)
            line.append(',');
        // The apostrophe goes on before the quoting test, so "=a,b" becomes "'=a,b" and is then
        // quoted as a whole.
        const QString& value = formulas == Formulas::Defuse && looksLikeFormula(row.at(i))
                                   ? QString(QLatin1Char('\'') + row.at(i))
                                   : row.at(i);
        if (needsQuotes(value)) {
            line.append('"');
            // Doubled quotes: a field a"b is written as "a""b".
            line.append(QString(value).replace(QLatin1Char('"'), QLatin1String("\"\"")).toUtf8());
            line.append('"');
        } else {
            line.append(value.toUtf8());
        }
    }
    line.append("\r\n", 2);
}

void Writer::writeRow(const QStringList& row)
{
    if (!m_ok)
        return;
    m_line.truncate(0);
    appendRow(m_line, row, m_formulas);
    const qint64 written = m_device->write(m_line);
    // A short write marks the writer failed for good: later rows are dropped, and the bytes of the
    // failed line are not counted.
    if (written != m_line.size())
        m_ok = false;
    else
        m_bytes += written;
}

qint64 Writer::rowBytes(const QStringList& row, Formulas formulas)
{
    // Same layout as writeRow, so the size matches what writeRow would add to bytesWritten().
    QByteArray line;
    appendRow(line, row, formulas);
    return line.size();
}

} // namespace csv
