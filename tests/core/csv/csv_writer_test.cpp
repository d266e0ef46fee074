// The CSV writer: quoting, and cells a spreadsheet would run as formulas.

#include "core/csv/Csv.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

QByteArray written(const QStringList& row, csv::Formulas formulas)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    EXPECT_TRUE(buffer.open(QIODevice::WriteOnly));
    csv::Writer writer(&buffer, false, formulas);
    writer.writeRow(row);
    EXPECT_TRUE(writer.ok());
    EXPECT_EQ(csv::Writer::rowBytes(row, formulas), bytes.size());
    return bytes;
}

TEST(CsvWriter, FormulasAreDefusedForSpreadsheetsAndKeptForData)
{
    const struct {
        const char* cell;
        const char* defused; // the line written for a spreadsheet
    } cases[] = {
        {R"x(=HYPERLINK("http://x","y"))x", R"x("'=HYPERLINK(""http://x"",""y"")")x"},
        {"@SUM(A1:A9)", "'@SUM(A1:A9)"},
        {"+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0"},
        {"-2+3+cmd|' /C calc'!A0", "'-2+3+cmd|' /C calc'!A0"},
        {"\tindented", "'\tindented"},
        {"\rx", "\"'\rx\""},
        // Plain numbers and names stay as they are.
        {"-79.0512", "-79.0512"},
        {"+12", "+12"},
        {"12", "12"},
        {"Smith-Jones", "Smith-Jones"},
        {"a = b", "a = b"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        const QString cell = QString::fromUtf8(c.cell);
        EXPECT_EQ(csv::looksLikeFormula(cell), QByteArray(c.defused) != QByteArray(c.cell)
                                                   && QByteArray(c.defused) != "\"" + QByteArray(c.cell) + "\"");
        EXPECT_EQ(written({cell}, csv::Formulas::Defuse), QByteArray(c.defused) + "\r\n");
    }
    // eBird's upload reads data, not formulas: its cells are written as given.
    EXPECT_EQ(written({"=1+1", "-x"}, csv::Formulas::Keep), QByteArray("=1+1,-x\r\n"));
}

} // namespace
