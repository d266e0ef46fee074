// Reading the .zip of eBird's download: the entry chosen by its name, and every archive that is not
// what it declares refused with a sentence instead of read as it comes.

#include "ZipTestKit.h"
#include "core/exchange/ZipEntry.h"
#include "core/exchange/ZipFunctions.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <zip.h>

#include <functional>

using exchange::ZipEntryDevice;
using ziptest::Entry;
using ziptest::makeZip;

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// What the device gives, or its error.
struct Read {
    bool opened = false;
    bool failed = false;
    QByteArray bytes;
    QString error;
    QString entry;
};

Read readAll(const QString& archive, const QString& wanted = QStringLiteral("MyEBirdData.csv"))
{
    Read r;
    ZipEntryDevice device(archive, wanted);
    r.opened = device.open(QIODevice::ReadOnly);
    if (!r.opened) {
        r.error = device.errorString();
        return r;
    }
    r.entry = device.entryName();
    char buffer[4096];
    for (;;) {
        const qint64 n = device.read(buffer, sizeof buffer);
        if (n < 0) {
            r.failed = true;
            r.error = device.errorString();
            break;
        }
        if (n == 0)
            break;
        r.bytes.append(buffer, n);
    }
    return r;
}

const QByteArray kRows = "Submission ID,Common Name,Count\r\nS1,Mallard,2\r\nS1,Gadwall,1\r\n";

TEST(ZipEntry, TheEntryIsChosenByItsExactNameOrAsTheOnlyCsv)
{
    QTemporaryDir dir;
    const struct {
        const char* archive;
        QList<Entry> entries;
        const char* entry; // chosen; null when refused
        QStringList error; // parts of the sentence when refused
    } cases[] = {
        {"named.zip", {{"NotMyEBirdData.csv", "x\r\n"}, {"ebird/MyEBirdData.csv", kRows}}, "ebird/MyEBirdData.csv", {}},
        {"stored.zip", {{"MyEBirdData.csv", kRows, ZIP_CM_STORE}}, "MyEBirdData.csv", {}},
        {"only-csv.zip", {{"readme.txt", "x"}, {"NotMyEBirdData.csv", kRows}}, "NotMyEBirdData.csv", {}},
        {"several.zip", {{"a.csv", kRows}, {"b.csv", kRows}}, nullptr, {"a.csv", "b.csv", "unpack the one"}},
        {"no-csv.zip", {{"readme.txt", "x"}}, nullptr, {"holds no MyEBirdData.csv"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        const Read r = readAll(makeZip(dir, QString::fromLatin1(c.archive), c.entries));
        if (c.entry) {
            ASSERT_TRUE(r.opened) << r.error.toStdString();
            EXPECT_FALSE(r.failed) << r.error.toStdString();
            EXPECT_EQ(r.entry.toStdString(), c.entry);
            EXPECT_EQ(r.bytes, kRows);
        } else {
            EXPECT_FALSE(r.opened);
            for (const QString& part : c.error)
                EXPECT_TRUE(r.error.contains(part)) << r.error.toStdString();
        }
    }

    // Of several, the one the birder chose, by its full name.
    const QString several = makeZip(dir, "folders.zip", {{"a.csv", "x\r\n"}, {"b/a.csv", kRows}, {"c.txt", "y"}});
    EXPECT_EQ(ZipEntryDevice::csvEntries(several), (QStringList{"a.csv", "b/a.csv"}));
    const Read chosen = readAll(several, QStringLiteral("b/a.csv"));
    EXPECT_EQ(chosen.entry, QStringLiteral("b/a.csv"));
    EXPECT_EQ(chosen.bytes, kRows);
}

TEST(ZipEntry, ArchivesThatAreNotWhatTheyDeclareAreRefused)
{
    QTemporaryDir dir;
    // A byte of a stored entry changed: "Mallard,2" reads "Mallard,9"; only the CRC shows it, at the
    // end of the entry, so the read fails there (and the import with it).
    const QString flipped = makeZip(dir, "flipped.zip", {{"MyEBirdData.csv", kRows, ZIP_CM_STORE}});
    QByteArray bytes = fileBytes(flipped);
    const qsizetype at = bytes.indexOf("Mallard,2");
    ASSERT_GT(at, 0);
    bytes[at + 8] = '9';
    writeBytes(flipped, bytes);

    // Declared sizes patched in the local header (offset 22) and the central directory (offset 24):
    // one far larger than its packed data (a bomb's promise), one smaller than what it holds.
    const auto declare = [&](const char* name, quint32 size) {
        const QString path = makeZip(dir, QString::fromLatin1(name), {{"MyEBirdData.csv", kRows, ZIP_CM_STORE}});
        QByteArray b = fileBytes(path);
        const qsizetype central = b.indexOf("PK\x01\x02");
        for (qsizetype offset : {qsizetype(22), central + 24})
            qToLittleEndian(size, b.data() + offset);
        writeBytes(path, b);
        return path;
    };
    const QString bomb = declare("bomb.zip", 0x7fffffff);
    const QString shortSize = declare("short.zip", 10);

    // An archive without entries is 22 bytes starting "PK\5\6".
    const QString empty = dir.filePath("empty.zip");
    writeBytes(empty, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    ASSERT_TRUE(exchange::looksLikeZip(empty));

    // The end of an archive cut off: its directory is gone.
    const QString cut = makeZip(dir, "cut.zip", {{"MyEBirdData.csv", kRows}});
    writeBytes(cut, fileBytes(cut).left(40));

    const struct {
        const QString& path;
        const char* part;
    } cases[] = {
        {flipped, "damaged"}, {bomb, "would unpack to"},         {shortSize, "damaged"},
        {empty, "is empty"},  {cut, "not a readable .zip file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Read r = readAll(c.path);
        EXPECT_TRUE(!r.opened || r.failed) << "read as it came: " << r.bytes.toStdString();
        EXPECT_TRUE(r.error.contains(QLatin1String(c.part))) << r.error.toStdString();
    }
}

TEST(ZipEntry, AnEncryptedArchiveIsCalledEncrypted)
{
    if (!zip_encryption_method_supported(ZIP_EM_AES_256, 1))
        GTEST_SKIP() << "this libzip cannot write encrypted archives";
    QTemporaryDir dir;
    const QString path = makeZip(dir, "locked.zip", {{"MyEBirdData.csv", kRows}}, [](zip_t* zip) {
        ASSERT_EQ(zip_file_set_encryption(zip, 0, ZIP_EM_AES_256, "secret"), 0);
    });
    const Read r = readAll(path);
    EXPECT_FALSE(r.opened);
    EXPECT_TRUE(r.error.contains("encrypted")) << r.error.toStdString();
    EXPECT_FALSE(r.error.contains("damaged")) << r.error.toStdString();
}

} // namespace

// libzip comes with the zip module, loaded when the first archive is read: a module that is missing
// or is no module is named in a sentence that says what to do instead; the first one that loads is
// taken.
TEST(ZipEntry, TheZipModuleIsLoadedFromTheFirstPlaceThatHoldsIt)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(exchange::zipModuleName());
    const QString notModule = dir.filePath("not-a-module.so");
    writeBytes(notModule, "This is not a library.\n");
    QString built;
    ASSERT_NE(exchange::zipFunctions(&built), nullptr) << built.toStdString();

    const struct {
        const char* what;
        QStringList places;
        const char* says; // nullptr: loaded
    } cases[] = {
        {"nowhere", {missing}, "was not found beside the program"},
        {"not a module", {missing, notModule}, "could not be loaded"},
        {"after one that is not", {notModule, QStringLiteral(AVILOG32_ZIP_MODULE_BUILT)}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        const exchange::ZipFunctions* functions = exchange::loadZipModule(c.places, &error);
        if (!c.says) {
            ASSERT_NE(functions, nullptr) << error.toStdString();
            EXPECT_EQ(functions, exchange::zipFunctions());
            continue;
        }
        EXPECT_EQ(functions, nullptr);
        EXPECT_TRUE(error.startsWith("Avilog32 cannot read .zip files: its zip module avilog32-zip.so"))
            << error.toStdString();
        EXPECT_TRUE(error.contains(c.says)) << error.toStdString();
        EXPECT_TRUE(error.endsWith("Unpack the archive and import its .csv file instead.")) << error.toStdString();
    }
}
