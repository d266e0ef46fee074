// Replays every saved fuzz input (tests/fuzz/corpus/<target>/) through the checks the fuzz targets
// run, so that an input that once failed keeps being tried on every test run, without clang.
#include "FuzzChecks.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

struct Target {
    const char* name;
    std::string (*check)(const uint8_t*, size_t);
};

const Target kTargets[] = {
    {"dialect", fuzzchecks::checkDialect}, {"like", fuzzchecks::checkLike}, {"dates", fuzzchecks::checkDates},
    {"csv", fuzzchecks::checkCsv},         {"zip", fuzzchecks::checkZip},   {"import", fuzzchecks::checkImport},
};

class FuzzCorpusTest : public ::testing::TestWithParam<Target> {};

} // namespace

TEST_P(FuzzCorpusTest, EverySavedInputPassesItsCheck)
{
    const QDir folder(QStringLiteral(AVILOG_FUZZ_CORPUS) + u'/' + QLatin1String(GetParam().name));
    const QStringList inputs = folder.entryList(QDir::Files, QDir::Name);
    // Each target keeps at least its seeds; an empty folder means the corpus was not found.
    ASSERT_FALSE(inputs.isEmpty()) << folder.path().toStdString();
    for (const QString& name : inputs) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(GetParam().check(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())), "")
            << "input " << name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpusTest, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& test) { return std::string(test.param.name); });
