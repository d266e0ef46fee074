/*
 * Reads one file out of a .zip archive as a sequential, unbuffered QIODevice, through libzip
 * functions loaded at run time. open() calls locate(), which opens the archive with consistency
 * checks and picks the entry. It refuses encrypted, unsupported or bomb-like entries before
 * opening one. readData() then streams the entry and counts its bytes against the declared size.
 * release() closes the entry and then the archive, and runs after a failed open, on close() and on
 * destruction. csvEntries() and looksLikeZip() are separate probes that open and drop the file
 * themselves.
 */
#include "ZipEntry.h"

#include "ZipFunctions.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace exchange {

namespace {

// libzip's functions, once zipFunctions() has loaded them.
const ZipFunctions& libzip()
{
    return *zipFunctions();
}

zip_t* archiveOf(void* p)
{
    return static_cast<zip_t*>(p);
}
zip_file_t* entryOf(void* p)
{
    return static_cast<zip_file_t*>(p);
}

QString fileNameOf(const QString& entry)
{
    // A name without '/' gives -1 + 1 = 0, so the whole name: "export/MyEBirdData.csv" gives
    // "MyEBirdData.csv".
    return entry.mid(entry.lastIndexOf(u'/') + 1);
}

// libzip's reason, in the program's words where the reason is one a birder can act on.
QString archiveFailure(const QString& archive, int code)
{
    const QString name = QFileInfo(archive).fileName();
    switch (code) {
    case ZIP_ER_NOZIP:
        return QStringLiteral("\"%1\" is not a readable .zip file.").arg(name);
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC:
    case ZIP_ER_COMPRESSED_DATA:
        return QStringLiteral("The archive \"%1\" is damaged: what it holds does not match what it declares.")
            .arg(name);
    case ZIP_ER_MEMORY:
        return QStringLiteral("There is not enough memory to read the archive \"%1\".").arg(name);
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_ENCRNOTSUPP:
        return QStringLiteral("The archive \"%1\" is encrypted: unpack it with its password first, then import the "
                              ".csv file.")
            .arg(name);
    // Any other code gets libzip's own text. The zip_error_t is set up from the code and freed
    // around the call.
    default: {
        zip_error_t error;
        libzip().errorInit(&error, code);
        const QString text = QString::fromUtf8(libzip().errorText(&error));
        libzip().errorFini(&error);
        return QStringLiteral("The archive \"%1\" could not be read: %2.").arg(name, text);
    }
    }
}

} // namespace

ZipEntryDevice::ZipEntryDevice(const QString& archive, const QString& wanted) : m_archive(archive), m_wanted(wanted) {}

ZipEntryDevice::~ZipEntryDevice()
{
    release();
}

QStringList ZipEntryDevice::csvEntries(const QString& archive)
{
    QStringList names;
    // Without the module the list is empty, as for an unreadable archive. Here the archive is
    // opened without the consistency check that locate() asks for.
    if (!zipFunctions())
        return names;
    int code = 0;
    zip_t* zip = libzip().open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    if (!zip)
        return names;
    const zip_int64_t entries = libzip().numEntries(zip, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char* raw = libzip().name(zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString entry = raw ? QString::fromUtf8(raw) : QString();
        if (entry.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
            names << entry;
    }
    libzip().discard(zip);
    return names;
}

bool looksLikeZip(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    // A file shorter than four bytes reads fewer bytes and fails the comparison.
    return head == QByteArrayLiteral("PK\x03\x04") || head == QByteArrayLiteral("PK\x05\x06");
}

void ZipEntryDevice::release()
{
    // The entry is closed before the archive it reads from is discarded. Both handles are nulled
    // so that close() followed by the destructor does not free them twice.
    if (m_file)
        libzip().fclose(entryOf(m_file));
    m_file = nullptr;
    if (m_zip)
        libzip().discard(archiveOf(m_zip));
    m_zip = nullptr;
}

bool ZipEntryDevice::locate(QString& error)
{
    if (!zipFunctions(&error))
        return false;
    const QString name = QFileInfo(m_archive).fileName();
    int code = 0;
    m_zip = libzip().open(QFile::encodeName(m_archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!m_zip) {
        // An open or read failure is told in the system's words, from errno as the failed open
        // left it.
        error = code == ZIP_ER_OPEN || code == ZIP_ER_READ
                    ? QStringLiteral("\"%1\" cannot be read: %2.").arg(name, QString::fromLocal8Bit(strerror(errno)))
                    : archiveFailure(m_archive, code);
        return false;
    }
    zip_t* zip = archiveOf(m_zip);
    const zip_int64_t entries = libzip().numEntries(zip, 0);
    QStringList csvNames;
    QList<zip_int64_t> csvIndexes;
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char* raw = libzip().name(zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            continue;
        const QString entry = QString::fromUtf8(raw);
        if (entry.endsWith(u'/'))
            continue; // a folder
        // The first entry that matches by full name, or by file name with case ignored, wins and
        // ends the scan: "MyEBirdData.csv" matches "data/myebirddata.csv".
        if (entry == m_wanted || fileNameOf(entry).compare(m_wanted, Qt::CaseInsensitive) == 0) {
            m_index = i;
            m_entryName = entry;
            break;
        }
        if (entry.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
            csvNames << entry;
            csvIndexes << i;
        }
    }
    // With no match, the archive's only .csv entry is taken. An empty archive, one with no .csv
    // and one with several .csv files each get their own refusal.
    if (m_index < 0) {
        if (entries == 0) {
            error = QStringLiteral("The archive \"%1\" is empty: it holds no %2 and no other .csv file.")
                        .arg(name, m_wanted);
            return false;
        }
        if (csvNames.isEmpty()) {
            error = QStringLiteral("The archive \"%1\" holds no %2 and no other .csv file.").arg(name, m_wanted);
            return false;
        }
        if (csvNames.size() > 1) {
            error = QStringLiteral("The archive \"%1\" holds no %2 but %3 other .csv files (%4): unpack the one to "
                                   "import and choose it.")
                        .arg(name, m_wanted)
                        .arg(csvNames.size())
                        .arg(csvNames.join(QStringLiteral(", ")));
            return false;
        }
        m_index = csvIndexes.first();
        m_entryName = csvNames.first();
    }

    zip_stat_t stat;
    libzip().statInit(&stat);
    if (libzip().statIndex(zip, zip_uint64_t(m_index), 0, &stat) != 0) {
        error = archiveFailure(m_archive, libzip().errorCode(libzip().error(zip)));
        return false;
    }
    // These checks are made only when the stat says the field is valid. An encrypted entry is
    // reported as one that needs its password.
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
        error = archiveFailure(m_archive, ZIP_ER_NOPASSWD);
        return false;
    }
    if ((stat.valid & ZIP_STAT_COMP_METHOD) && !libzip().methodSupported(stat.comp_method, 0)) {
        error = QStringLiteral("\"%1\" in the archive is packed in a way this program cannot read (method %2).")
                    .arg(m_entryName)
                    .arg(stat.comp_method);
        return false;
    }
    m_size = qint64(stat.size);
    const qint64 packed = qint64(stat.comp_size);
    // With a floor of 64 MiB and a ratio of 1000, a 100 MiB entry packed into 50 KiB is refused
    // (51,200,000 < 104,857,600). An entry under 64 MiB passes however well it was packed.
    if (m_size > kBombFloor && m_size > packed * kMaxRatio) {
        error = QStringLiteral("\"%1\" in the archive \"%2\" would unpack to %3 MB from %4 KB: that is not a file of "
                               "records, and it was not unpacked.")
                    .arg(m_entryName, name)
                    .arg(m_size >> 20)
                    .arg(packed >> 10);
        return false;
    }
    m_file = libzip().fopenIndex(zip, zip_uint64_t(m_index), 0);
    if (!m_file) {
        error = archiveFailure(m_archive, libzip().errorCode(libzip().error(zip)));
        return false;
    }
    return true;
}

bool ZipEntryDevice::open(OpenMode mode)
{
    if (mode & WriteOnly) {
        setErrorString(QStringLiteral("A .zip entry can only be read."));
        return false;
    }
    QString error;
    if (!locate(error)) {
        release();
        setErrorString(error);
        return false;
    }
    m_produced = 0;
    m_finished = false;
    // Unbuffered, each read reaches readData(), so m_produced counts the bytes really handed out
    // and fractionRead() follows the reader. The counters are reset so that a reopened device
    // starts over.
    return QIODevice::open(mode | QIODevice::Unbuffered);
}

void ZipEntryDevice::close()
{
    QIODevice::close();
    release();
}

bool ZipEntryDevice::atEnd() const
{
    // m_finished is set only once readData() has seen the end or a fault, so the device does not
    // report its end before that read, even when every byte has been delivered.
    return m_finished && QIODevice::atEnd();
}

double ZipEntryDevice::fractionRead() const
{
    // A size of 0, for an empty entry or before open, reports 1.0. A reading past the size is
    // capped at 1.
    return m_size > 0 ? qMin(1.0, double(m_produced) / double(m_size)) : 1.0;
}

qint64 ZipEntryDevice::readData(char* data, qint64 maxSize)
{
    // The end of the entry reads as the end of a file does: no bytes, no error.
    if (m_finished || maxSize <= 0 || !m_file)
        return 0;
    // One byte past the declared size is asked for, to catch an entry that holds more than it says.
    const qint64 wanted = qMin(maxSize, m_size - m_produced + 1);
    const zip_int64_t n = libzip().fread(entryOf(m_file), data, zip_uint64_t(wanted));
    if (n < 0) {
        m_finished = true;
        setErrorString(
            QStringLiteral("\"%1\" in the archive: %2")
                .arg(m_entryName, archiveFailure(m_archive, libzip().errorCode(libzip().fileError(entryOf(m_file))))));
        return -1;
    }
    m_produced += n;
    // With 1000 bytes declared and 1000 produced, only one more byte is asked for; if it arrives,
    // 1001 > 1000 and the entry is refused as inconsistent.
    if (m_produced > m_size) {
        m_finished = true;
        setErrorString(
            QStringLiteral("\"%1\" in the archive: %2").arg(m_entryName, archiveFailure(m_archive, ZIP_ER_INCONS)));
        return -1;
    }
    // Zero bytes mark the end. It is clean only when exactly the declared size was produced; less
    // than that is an error.
    if (n == 0) {
        m_finished = true;
        if (m_produced < m_size) {
            setErrorString(QStringLiteral("The .zip entry \"%1\" ends too early.").arg(m_entryName));
            return -1;
        }
    }
    return n;
}

} // namespace exchange
