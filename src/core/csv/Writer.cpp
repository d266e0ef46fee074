#include "Csv.h"

#include <QIODevice>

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

} // namespace

Writer::Writer(QIODevice* device, bool withBom) : m_device(device)
{
    if (withBom) {
        static const char bom[] = "\xEF\xBB\xBF";
        m_ok = m_device->write(bom, 3) == 3;
        m_bytes = 3;
    }
}

void Writer::appendRow(QByteArray& line, const QStringList& row)
{
    for (qsizetype i = 0; i < row.size(); ++i) {
        if (i > 0)
            line.append(',');
        const QString& value = row.at(i);
        if (needsQuotes(value)) {
            line.append('"');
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
    appendRow(m_line, row);
    const qint64 written = m_device->write(m_line);
    if (written != m_line.size())
        m_ok = false;
    else
        m_bytes += written;
}

qint64 Writer::rowBytes(const QStringList& row)
{
    QByteArray line;
    appendRow(line, row);
    return line.size();
}

} // namespace csv
