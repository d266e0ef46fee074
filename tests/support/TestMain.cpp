#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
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
    return RUN_ALL_TESTS();
}
