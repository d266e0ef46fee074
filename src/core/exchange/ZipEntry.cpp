#include "ZipEntry.h"
#include "core/engine/Sentences.h"

#include <QtEndian>

#include <zlib.h>

#include <cstring>

namespace exchange {

namespace {

constexpr quint32 kLocalHeader = 0x04034b50;
constexpr quint32 kCentralHeader = 0x02014b50;
constexpr quint32 kEndOfCentral = 0x06054b50;
constexpr qint64 kChunk = 64 * 1024;

quint16 u16(const char* p)
{
    return qFromLittleEndian<quint16>(p);
}
quint32 u32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}

} // namespace

struct ZipEntryDevice::Inflater {
    z_stream stream{};
    QByteArray input;
    bool ready = false;
    ~Inflater()
    {
        if (ready)
            inflateEnd(&stream);
    }
};

ZipEntryDevice::ZipEntryDevice(const QString& archive, const QString& wanted) : m_file(archive), m_wanted(wanted) {}

ZipEntryDevice::~ZipEntryDevice() = default;

bool looksLikeZip(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    return head.size() == 4 && u32(head.constData()) == kLocalHeader;
}

bool ZipEntryDevice::locate(QString& error)
{
    // The end-of-central-directory record is in the last 64 KB + 22 bytes.
    const qint64 size = m_file.size();
    const qint64 tail = qMin<qint64>(size, 65557);
    m_file.seek(size - tail);
    const QByteArray end = m_file.read(tail);
    int at = -1;
    for (int i = int(end.size()) - 22; i >= 0; --i) {
        if (u32(end.constData() + i) == kEndOfCentral) {
            at = i;
            break;
        }
    }
    if (at < 0) {
        error = QStringLiteral("The archive \"%1\" is not a readable .zip file.").arg(m_file.fileName());
        return false;
    }
    const int entries = u16(end.constData() + at + 10);
    const qint64 directorySize = u32(end.constData() + at + 12);
    const qint64 directoryOffset = u32(end.constData() + at + 16);
    m_file.seek(directoryOffset);
    const QByteArray directory = m_file.read(directorySize);
    int chosen = -1;
    struct Found {
        QString name;
        int method;
        qint64 compressed, size, local;
    };
    QList<Found> found;
    for (int i = 0, p = 0; i < entries && p + 46 <= directory.size(); ++i) {
        const char* h = directory.constData() + p;
        if (u32(h) != kCentralHeader)
            break;
        const int nameLength = u16(h + 28), extra = u16(h + 30), comment = u16(h + 32);
        Found f{QString::fromUtf8(h + 46, qMin<int>(nameLength, int(directory.size()) - p - 46)), u16(h + 10),
                qint64(u32(h + 20)), qint64(u32(h + 24)), qint64(u32(h + 42))};
        found << f;
        p += 46 + nameLength + extra + comment;
    }
    for (int i = 0; i < found.size() && chosen < 0; ++i)
        if (found[i].name.endsWith(m_wanted, Qt::CaseInsensitive))
            chosen = i;
    for (int i = 0; i < found.size() && chosen < 0; ++i)
        if (found[i].name.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
            chosen = i;
    if (chosen < 0) {
        error =
            QStringLiteral("The archive \"%1\" holds no %2 and no other .csv file.").arg(m_file.fileName(), m_wanted);
        return false;
    }
    const Found& f = found[chosen];
    if (f.method != 0 && f.method != 8) {
        error = QStringLiteral("\"%1\" in the archive is packed in a way this program cannot read (method %2).")
                    .arg(f.name)
                    .arg(f.method);
        return false;
    }
    m_file.seek(f.local);
    const QByteArray local = m_file.read(30);
    if (local.size() < 30 || u32(local.constData()) != kLocalHeader) {
        error = QStringLiteral("The archive \"%1\" is damaged.").arg(m_file.fileName());
        return false;
    }
    m_dataOffset = f.local + 30 + u16(local.constData() + 26) + u16(local.constData() + 28);
    m_entryName = f.name;
    m_method = f.method;
    m_compressed = f.compressed;
    m_size = f.size;
    return m_file.seek(m_dataOffset);
}

bool ZipEntryDevice::open(OpenMode mode)
{
    if (mode & WriteOnly) {
        setErrorString(QStringLiteral("A .zip entry can only be read."));
        return false;
    }
    if (!m_file.open(QIODevice::ReadOnly)) {
        setErrorString(sentences::deviceFailure(m_file));
        return false;
    }
    QString error;
    if (!locate(error)) {
        m_file.close();
        setErrorString(error);
        return false;
    }
    if (m_method == 8) {
        m_inflater = std::make_unique<Inflater>();
        if (inflateInit2(&m_inflater->stream, -MAX_WBITS) != Z_OK) {
            setErrorString(QStringLiteral("The .zip entry cannot be unpacked."));
            return false;
        }
        m_inflater->ready = true;
    }
    return QIODevice::open(mode | QIODevice::Unbuffered);
}

bool ZipEntryDevice::atEnd() const
{
    return m_finished && QIODevice::atEnd();
}

double ZipEntryDevice::fractionRead() const
{
    return m_compressed > 0 ? double(m_consumed) / double(m_compressed) : 1.0;
}

qint64 ZipEntryDevice::readData(char* data, qint64 maxSize)
{
    // The end of the entry reads as the end of a file does: no bytes, no error.
    if (m_finished || maxSize <= 0)
        return 0;
    if (m_method == 0) {
        const qint64 n = m_file.read(data, qMin(maxSize, m_compressed - m_consumed));
        if (n <= 0) {
            m_finished = true;
            if (m_consumed < m_compressed) {
                setErrorString(QStringLiteral("The .zip entry \"%1\" ends too early.").arg(m_entryName));
                return -1;
            }
            return 0;
        }
        m_consumed += n;
        m_produced += n;
        if (m_consumed >= m_compressed)
            m_finished = true;
        return n;
    }
    z_stream& z = m_inflater->stream;
    z.next_out = reinterpret_cast<Bytef*>(data);
    z.avail_out = uInt(qMin<qint64>(maxSize, 1 << 30));
    while (z.avail_out == uInt(qMin<qint64>(maxSize, 1 << 30))) {
        if (z.avail_in == 0) {
            const qint64 left = m_compressed - m_consumed;
            if (left <= 0) {
                setErrorString(QStringLiteral("The .zip entry \"%1\" ends too early.").arg(m_entryName));
                m_finished = true;
                return -1;
            }
            m_inflater->input = m_file.read(qMin(left, kChunk));
            if (m_inflater->input.isEmpty()) {
                setErrorString(
                    QStringLiteral("The archive could not be read: %1").arg(sentences::deviceFailure(m_file)));
                m_finished = true;
                return -1;
            }
            m_consumed += m_inflater->input.size();
            z.next_in = reinterpret_cast<Bytef*>(m_inflater->input.data());
            z.avail_in = uInt(m_inflater->input.size());
        }
        const int rc = inflate(&z, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) {
            m_finished = true;
            break;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            setErrorString(QStringLiteral("The .zip entry \"%1\" is damaged.").arg(m_entryName));
            m_finished = true;
            return -1;
        }
    }
    const qint64 n = qint64(z.next_out - reinterpret_cast<Bytef*>(data));
    m_produced += n;
    return n;
}

} // namespace exchange
