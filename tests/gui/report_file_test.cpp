// A report saved as CSV (the import's, Update Species Names'): whole, or the old file left as it was
// with a sentence, wherever the disk fills.

#include "support/DiskLimit.h"
#include "support/ModalAnswers.h"

#include "gui/ReportFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray bytes(const QString& path)
{
    QFile file(path);
    // An unreadable or missing file yields an empty array, so it never equals the non-empty
    // expected contents.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(ReportFile, AtEveryBufferBoundaryTheReportIsWholeOrTheOldOneStays)
{
    QTemporaryDir dir;
    QList<QStringList> rows{{"What", "Line", "Text"}};
    // Each cell begins with '=' and holds quotes, so the writer must mark it as text and escape
    // the quotes. The 1500 rows make the file span several 16 KB buffers.
    for (int n = 0; n < 1500; ++n)
        rows << QStringList{"Texts cut", QString::number(n), QStringLiteral("=kept \"%1\", left out a little").arg(n)};
    const QString full = dir.filePath(QStringLiteral("full.csv"));
    // A first write with no disk limit gives the exact bytes that every full write must match.
    ASSERT_TRUE(reportfile::writeCsvRows(nullptr, full, rows, QStringLiteral("Import Records")));
    const QByteArray whole = bytes(full);
    ASSERT_GT(whole.size(), 3 * 16 * 1024); // a few of the file's buffers of 16 KB
    EXPECT_TRUE(whole.contains("'=kept")) << "a cell a spreadsheet would run is written as text";

    const QString out = dir.filePath(QStringLiteral("report.csv"));
    const QByteArray old("the old report");
    // Besides 0, 1, half, one byte short and exact size, each 16 KB boundary adds the room one
    // below, at and one above it. A 60000-byte file gives boundaries 16384, 32768 and 49152.
    QList<qint64> rooms{0, 1, whole.size() / 2, whole.size() - 1, whole.size()};
    for (qint64 boundary = 16 * 1024; boundary < whole.size(); boundary += 16 * 1024)
        rooms << boundary - 1 << boundary << boundary + 1;
    for (const qint64 room : rooms) {
        SCOPED_TRACE(room);
        {
            // Each case starts from the old contents, so a failed write can be shown to leave them
            // unchanged.
            QFile file(out);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(old);
        }
        std::shared_ptr<testsupport::BoxSeen> box;
        // The box answerer is set up only when the room is too small, because only then is a
        // failure message expected.
        if (room < whole.size())
            box = testsupport::answerMessageBox();
        bool saved = false;
        {
            // The limit lives only for the write: its scope closes before the file is read back.
            testsupport::DiskLimit limit(room);
            saved = reportfile::writeCsvRows(nullptr, out, rows, QStringLiteral("Import Records"));
        }
        if (room >= whole.size()) {
            EXPECT_TRUE(saved);
            EXPECT_EQ(bytes(out), whole);
        } else {
            EXPECT_FALSE(saved);
            EXPECT_EQ(box->title, QStringLiteral("Import Records"));
            EXPECT_TRUE(box->text.startsWith(QStringLiteral("The report could not be saved: ")))
                << box->text.toStdString();
            EXPECT_FALSE(box->text.contains(QStringLiteral("Unknown error"))) << box->text.toStdString();
            EXPECT_EQ(bytes(out), old);
        }
        testsupport::expectAllAnswered();
        // Whether the write succeeded or failed, only report.csv may match report*, hidden files
        // included, so no side file is left behind.
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("report*")}, QDir::Files | QDir::Hidden),
                  QStringList{"report.csv"});
    }
}
