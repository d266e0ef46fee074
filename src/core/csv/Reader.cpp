#include "Csv.h"
#include "core/engine/Sentences.h"

#include <QIODevice>

namespace csv {

namespace {

constexpr qint64 kBlock = 256 * 1024;

// Checks UTF-8 a block at a time (a sequence may run from one block into the next): only the
// shortest forms, no surrogates, nothing past U+10FFFF. With `goOn`, it reads on past a bad byte and
// counts the good sequences of more than one byte after it too, which tells a UTF-8 file with a few
// bad bytes (many good sequences) from a Windows-1252 file (none).
class Utf8Check {
public:
    explicit Utf8Check(bool goOn = false) : m_goOn(goOn) {}
    bool feed(const char* data, qsizetype size)
    {
        const auto* p = reinterpret_cast<const uchar*>(data);
        const auto* end = p + size;
        while (p < end && (!m_bad || m_goOn)) {
            const uchar c = *p++;
            if (m_need == 0) {
                if (c < 0x80)
                    continue;
                if (c >= 0xC2 && c <= 0xDF)
                    start(1, 0x80, 0xBF);
                else if (c == 0xE0)
                    start(2, 0xA0, 0xBF);
                else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
                    start(2, 0x80, 0xBF);
                else if (c == 0xED)
                    start(2, 0x80, 0x9F);
                else if (c == 0xF0)
                    start(3, 0x90, 0xBF);
                else if (c >= 0xF1 && c <= 0xF3)
                    start(3, 0x80, 0xBF);
                else if (c == 0xF4)
                    start(3, 0x80, 0x8F);
                else
                    m_bad = true;
            } else {
                if (c < m_lower || c > m_upper) {
                    m_bad = true;
                    m_need = 0; // read on from the next byte
                    if (c >= 0x80)
                        continue;
                } else {
                    --m_need;
                    m_lower = 0x80;
                    m_upper = 0xBF;
                    if (m_need == 0)
                        ++m_sequences;
                }
            }
        }
        return !m_bad;
    }
    bool complete() const { return !m_bad && m_need == 0; }
    bool bad() const { return m_bad; }
    // Sequences of more than one byte read whole.
    qint64 sequences() const { return m_sequences; }

private:
    void start(int need, uchar lower, uchar upper)
    {
        m_need = need;
        m_lower = lower;
        m_upper = upper;
    }
    bool m_goOn;
    int m_need = 0;
    uchar m_lower = 0x80;
    uchar m_upper = 0xBF;
    bool m_bad = false;
    qint64 m_sequences = 0;
};

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; its five unassigned bytes stay the C1
// controls of the same number.
constexpr char16_t kWindows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromWindows1252(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char b : bytes) {
        const auto c = static_cast<uchar>(b);
        *out++ = QChar(c >= 0x80 && c <= 0x9F ? kWindows1252High[c - 0x80] : char16_t(c));
    }
    return text;
}

} // namespace

QString encodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Windows1252:
        return QStringLiteral("Windows-1252");
    case Encoding::Detect:
        break;
    }
    return QStringLiteral("detect");
}

Reader::Reader(QIODevice* device, Encoding encoding, char separator)
    : m_device(device)
    , m_encoding(encoding)
    , m_separator(separator)
{
    const qint64 start = device->isSequential() ? 0 : device->pos();
    if (!fill())
        return;
    if (m_buffer.startsWith("\xEF\xBB\xBF") && encoding != Encoding::Windows1252) {
        m_hadBom = true;
        m_pos = 3;
        m_encoding = Encoding::Utf8;
        m_checkFields = true; // the mark says UTF-8; a wrong byte later is still an error
    } else if (m_buffer.startsWith("\xFF\xFE") || m_buffer.startsWith("\xFE\xFF")) {
        fail(1, 1,
             QStringLiteral("the file is UTF-16 text, which is not read here; save it as UTF-8 or "
                            "Windows-1252 text"));
        return;
    } else if (encoding == Encoding::Utf8) {
        m_checkFields = true;
    } else if (encoding == Encoding::Detect) {
        // Valid UTF-8 throughout is UTF-8; bytes that are not, without one good sequence of UTF-8,
        // are Windows-1252. Both at once is a UTF-8 file with some bad bytes: read as UTF-8, the
        // first of them stops the reading with its line, rather than the whole file read again as
        // Windows-1252 and every accented name turned into another ("CafÃ©").
        Utf8Check check(true);
        check.feed(m_buffer.constData(), m_buffer.size());
        if (!device->isSequential()) {
            // The rest of the file, a block at a time, then back to the end of the first block.
            QByteArray block(kBlock, Qt::Uninitialized);
            for (;;) {
                const qint64 n = device->read(block.data(), kBlock);
                if (n <= 0)
                    break;
                check.feed(block.constData(), n);
            }
            if (!device->seek(start + m_buffer.size())) {
                m_error = QStringLiteral("The file could not be read again after its encoding was checked.");
                return;
            }
        }
        // On a device that cannot go back, only the first block is known; the fields after it are
        // checked as they come.
        const bool utf8 = check.complete() || (check.bad() && check.sequences() > 0)
                          || (device->isSequential() && !check.bad());
        m_encoding = utf8 ? Encoding::Utf8 : Encoding::Windows1252;
        m_checkFields = utf8 && (check.bad() || device->isSequential());
        m_mixed = check.bad();
    }
    skipLineBreaks();
}

void Reader::skipLineBreaks()
{
    // Blank lines are no row; skipping them after each row also lets atEnd() see the end.
    while (m_pos < m_buffer.size() || fill()) {
        const char c = m_buffer.at(m_pos);
        if (c != '\r' && c != '\n')
            break;
        ++m_pos;
        if (c == '\r' || !m_afterCr) {
            ++m_line;
            m_column = 1;
        }
        m_afterCr = c == '\r';
    }
}

bool Reader::fill()
{
    if (m_eof || !m_error.isEmpty())
        return false;
    m_buffer.resize(kBlock);
    const qint64 n = m_device->read(m_buffer.data(), kBlock);
    if (n < 0) {
        m_buffer.clear();
        m_eof = true;
        m_error = QStringLiteral("The file could not be read: %1").arg(sentences::deviceFailure(*m_device));
        return false;
    }
    m_buffer.resize(n);
    m_pos = 0;
    if (n == 0) {
        m_eof = true;
        return false;
    }
    return true;
}

bool Reader::atEnd() const
{
    return !m_error.isEmpty() || (m_eof && m_pos >= m_buffer.size());
}

void Reader::fail(qint64 line, qint64 column, const QString& what)
{
    if (m_error.isEmpty())
        m_error = QStringLiteral("Line %1, column %2: %3.").arg(line).arg(column).arg(what);
}

QString Reader::decode(const QByteArray& bytes, qint64 line, qint64 column)
{
    if (m_encoding == Encoding::Windows1252)
        return fromWindows1252(bytes);
    if (m_checkFields) {
        Utf8Check check;
        check.feed(bytes.constData(), bytes.size());
        if (!check.complete()) {
            fail(line, column,
                 m_mixed ? QStringLiteral("this text is not valid UTF-8, though the rest of the file is; correct "
                                          "it, or choose the encoding Windows-1252 if that is what the file is")
                         : QStringLiteral("the text is not valid UTF-8; read the file as Windows-1252"));
            return QString();
        }
    }
    return QString::fromUtf8(bytes);
}

// Where readRow is within the row it reads.
struct Reader::RowState {
    enum class In { FieldStart, Unquoted, Quoted, QuoteInQuoted };
    In in = In::FieldStart;
    bool rowStarted = false;
    qint64 fieldLine = 0; // where the field being read began
    qint64 fieldColumn = 0;
};

bool Reader::readRow(QStringList& row)
{
    row.clear();
    if (!m_error.isEmpty())
        return false;
    RowState at;
    at.fieldLine = m_line;
    at.fieldColumn = m_column;
    m_quoteOverLines = Position();
    for (;;) {
        if (m_pos >= m_buffer.size() && !fill())
            return endOfInput(at, row);
        while (m_pos < m_buffer.size()) {
            if (at.in == RowState::In::Quoted || at.in == RowState::In::Unquoted) {
                const qsizetype before = m_pos;
                if (!takeFieldRun(at))
                    return false;
                if (m_pos > before)
                    continue;
            }
            qint64 line = 0, column = 0;
            const char c = nextByte(line, column);
            if (!m_error.isEmpty())
                return false;
            switch (takeByte(at, c, line, column, row)) {
            case Step::Next:
                break;
            case Step::RowDone:
                return true;
            case Step::Failed:
                return false;
            }
        }
    }
}

bool Reader::endOfInput(const RowState& at, QStringList& row)
{
    if (!m_error.isEmpty())
        return false;
    if (at.in == RowState::In::Quoted) {
        fail(at.fieldLine, at.fieldColumn, QStringLiteral("the quoted field that begins here has no closing quote"));
        return false;
    }
    if (!at.rowStarted)
        return false;
    return endField(at, row); // the last row, without a line break after it
}

bool Reader::takeFieldRun(const RowState& at)
{
    const bool quoted = at.in == RowState::In::Quoted;
    const bool utf8 = m_encoding == Encoding::Utf8;
    const char* data = m_buffer.constData();
    const qsizetype size = m_buffer.size();
    const qsizetype start = m_pos;
    qint64 characters = 0;
    while (m_pos < size) {
        const auto b = static_cast<uchar>(data[m_pos]);
        if (b == '\r' || b == '\n' || b == '\0' || b == static_cast<uchar>(quoted ? '"' : m_separator))
            break;
        if (!utf8 || (b & 0xC0) != 0x80)
            ++characters;
        ++m_pos;
    }
    if (m_pos == start)
        return true;
    m_field.append(data + start, m_pos - start);
    m_column += characters;
    m_afterCr = false;
    return fieldFits(at);
}

char Reader::nextByte(qint64& line, qint64& column)
{
    const char c = m_buffer.constData()[m_pos++];
    line = m_line;
    column = m_column;
    // Where the next byte is: every CR, LF or CRLF is one line break.
    if (c == '\r') {
        ++m_line;
        m_column = 1;
        m_afterCr = true;
    } else if (c == '\n') {
        if (!m_afterCr) {
            ++m_line;
            m_column = 1;
        }
        m_afterCr = false;
    } else {
        m_afterCr = false;
        if (m_encoding != Encoding::Utf8 || (static_cast<uchar>(c) & 0xC0) != 0x80)
            ++m_column;
        if (c == '\0')
            fail(line, column,
                 QStringLiteral("the file holds a NUL byte, so it is not a text file "
                                "(save it from the spreadsheet as CSV)"));
    }
    return c;
}

Reader::Step Reader::takeByte(RowState& at, char c, qint64 line, qint64 column, QStringList& row)
{
    using In = RowState::In;
    const bool lineBreak = c == '\r' || c == '\n';
    switch (at.in) {
    case In::FieldStart:
        if (!at.rowStarted) {
            if (lineBreak)
                return Step::Next; // a blank line
            at.rowStarted = true;
            m_rowLine = line;
        }
        at.fieldLine = line;
        at.fieldColumn = column;
        if (c == '"')
            at.in = In::Quoted;
        else if (c == m_separator)
            return endField(at, row) ? Step::Next : Step::Failed;
        else if (lineBreak)
            return endRow(at, row);
        else {
            m_field.append(c);
            at.in = In::Unquoted;
        }
        break;
    case In::Unquoted:
        if (c == m_separator) {
            at.in = In::FieldStart;
            return endField(at, row) ? Step::Next : Step::Failed;
        }
        if (lineBreak)
            return endRow(at, row);
        m_field.append(c); // a quote inside an unquoted field is kept as it stands
        break;
    case In::Quoted:
        if (c == '"')
            at.in = In::QuoteInQuoted;
        else
            m_field.append(c);
        if (lineBreak && m_quoteOverLines.line == 0)
            m_quoteOverLines = {at.fieldLine, at.fieldColumn};
        break;
    case In::QuoteInQuoted:
        if (c == '"') {
            m_field.append('"');
            at.in = In::Quoted;
        } else if (c == m_separator) {
            at.in = In::FieldStart;
            return endField(at, row) ? Step::Next : Step::Failed;
        } else if (lineBreak) {
            return endRow(at, row);
        } else {
            m_field.append(c); // text after the closing quote is kept
            at.in = In::Unquoted;
        }
        break;
    }
    return fieldFits(at) ? Step::Next : Step::Failed;
}

bool Reader::fieldFits(const RowState& at)
{
    if (m_field.size() <= kMaxFieldBytes)
        return true;
    fail(at.fieldLine, at.fieldColumn, QStringLiteral("the field that begins here is longer than 10 MB"));
    return false;
}

bool Reader::endField(const RowState& at, QStringList& row)
{
    row.append(decode(m_field, at.fieldLine, at.fieldColumn));
    m_field.truncate(0);
    return m_error.isEmpty();
}

Reader::Step Reader::endRow(const RowState& at, QStringList& row)
{
    if (!endField(at, row))
        return Step::Failed;
    skipLineBreaks();
    return Step::RowDone;
}

} // namespace csv

namespace csv {

char detectSeparator(const QByteArray& start)
{
    int counts[3] = {0, 0, 0};
    const char separators[3] = {',', ';', '\t'};
    bool quoted = false;
    for (const char c : start) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\r' || c == '\n'))
            break;
        else if (!quoted)
            for (int i = 0; i < 3; ++i)
                counts[i] += c == separators[i] ? 1 : 0;
    }
    int best = 0;
    for (int i = 1; i < 3; ++i) {
        if (counts[i] > counts[best])
            best = i;
    }
    return separators[best];
}

} // namespace csv
