#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view testsOfOption = "--tests-of=";

// Takes --tests-of=<file> out of the arguments (QApplication and GoogleTest never see it, nor the
// copies a death test starts) and returns the file, or an empty text when it was not given.
std::string takeTestsOf(int& argc, char** argv)
{
    std::string file;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        if (arg.substr(0, testsOfOption.size()) == testsOfOption)
            file = arg.substr(testsOfOption.size());
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return file;
}

bool isSourceFile(std::string_view path, std::string_view file)
{
    if (path == file)
        return true;
    return path.size() > file.size() && path.substr(path.size() - file.size()) == file
           && path[path.size() - file.size() - 1] == '/';
}

// One test program holds the tests of a whole folder; ctest starts it once per source file. Sets
// the filter to the tests defined in `file` (a path ending in it, as the CMakeLists.txt lists it).
// False when the program has no test of that file.
bool keepOnlyTestsOf(const std::string& file)
{
    std::string filter;
    const auto* unit = ::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit->total_test_suite_count(); ++s) {
        const auto* suite = unit->GetTestSuite(s);
        for (int t = 0; t < suite->total_test_count(); ++t) {
            const auto* info = suite->GetTestInfo(t);
            if (!isSourceFile(info->file(), file))
                continue;
            if (!filter.empty())
                filter += ':';
            filter += std::string(suite->name()) + '.' + info->name();
        }
    }
    if (filter.empty())
        return false;
    GTEST_FLAG_SET(filter, filter);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string testsOf = takeTestsOf(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Every test process gets a temporary folder of its own, and the programs it starts inherit it
    // through TMPDIR: the single-instance lock of an Avilog32 running on the machine, and whatever
    // another test leaves in the system's folder, are never seen. The folder goes when the tests end.
    QTemporaryDir ownTemp(QDir::tempPath() + QStringLiteral("/avilog32-test-XXXXXX"));
    if (!ownTemp.isValid()) {
        std::fprintf(stderr, "Cannot make a temporary folder in %s\n", qPrintable(QDir::tempPath()));
        return 2;
    }
    qputenv("TMPDIR", QFile::encodeName(ownTemp.path()));
    // The list of recent files the program keeps for the user goes there too.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(ownTemp.path() + QStringLiteral("/config")));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!testsOf.empty() && !keepOnlyTestsOf(testsOf)) {
        std::fprintf(stderr, "This program has no tests of %s\n", testsOf.c_str());
        return 2;
    }
    return RUN_ALL_TESTS();
}
