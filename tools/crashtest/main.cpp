// avilog32-maintain: the maintenance work of Avilog32 from the command line.
//
//   avilog32-maintain pack FILE
//   avilog32-maintain copy SOURCE DESTINATION [--no-config] [--no-queries]
//   avilog32-maintain import DESTINATION SOURCE
//   avilog32-maintain check FILE                     full check and record counts
//   avilog32-maintain show copy|import [PAGE] [NAME]  shows a wizard on a page (for a look at it)
//   avilog32-maintain show progress|pack              shows the progress box, or starts Pack
//   avilog32-maintain show import-run DEST SOURCE     runs the import wizard on two files
//
// With --progress the percentage is written to standard error as the work goes on. The crash test
// (crashtest.sh) stops this program at random moments and checks the files afterwards.

#include "core/engine/EngineError.h"
#include "core/engine/FileCheck.h"
#include "core/maintenance/DataFileCopy.h"
#include "core/maintenance/DataFileImport.h"
#include "core/maintenance/Pack.h"
#include "gui/App.h"
#include "maintenance/CopyWizard.h"
#include "maintenance/FileChooserPanel.h"
#include "maintenance/ImportWizard.h"
#include "maintenance/MaintenanceCommands.h"
#include "maintenance/ProgressDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: avilog32-maintain pack FILE | copy SOURCE DESTINATION [--no-config] [--no-queries] |\n"
                         "       import DESTINATION SOURCE | check FILE | show copy|import [PAGE] [NAME] |\n"
                         "       show progress|pack | show import-run DESTINATION SOURCE\n"
                         "       [--progress]\n");
    return 2;
}

engine::Progress printer(bool wanted)
{
    if (!wanted)
        return {};
    QElapsedTimer timer;
    timer.start();
    return [last = -1, timer](double fraction) mutable {
        const int percent = int(fraction * 100);
        if (percent != last)
            std::fprintf(stderr, "%d%% %.2f s\n", percent, timer.elapsed() / 1000.0);
        last = percent;
    };
}

// Shows a window: the copy or import wizard on a given page (pressing Next with the name given), or
// the progress box at 42 per cent.
int show(const QStringList& args)
{
    const QString what = args.value(0);
    const int page = args.value(1, QStringLiteral("0")).toInt();
    const QString name = args.value(2);
    if (what == QLatin1String("progress")) {
        ProgressDialog box(QStringLiteral("DB Import Wizard"),
                           QStringLiteral("Importing the records of old.mdb into birds.mdb."), nullptr);
        box.setMinimumDuration(0);
        box.show();
        box.showFraction(0.42);
        return qApp->exec();
    }
    App app;
    if (what == QLatin1String("pack")) {
        maintenance::packDatabase(app, nullptr);
        return 0;
    }
    if (what == QLatin1String("import-run")) {
        // The import wizard at work: args are the destination and the source in the current folder.
        maintenance::ImportWizard wizard(app);
        wizard.show();
        wizard.findChild<QLineEdit*>(QStringLiteral("Text1(0)"))->setText(args.value(1));
        wizard.findChild<QPushButton*>(QStringLiteral("Command1(0)"))->click();
        wizard.findChild<QLineEdit*>(QStringLiteral("Text1(1)"))->setText(args.value(2));
        QTimer::singleShot(200, &wizard,
                           [&wizard] { wizard.findChild<QPushButton*>(QStringLiteral("Command1(3)"))->click(); });
        return qApp->exec();
    }
    std::unique_ptr<QDialog> wizard;
    if (what == QLatin1String("copy"))
        wizard = std::make_unique<maintenance::CopyWizard>();
    else if (what == QLatin1String("import"))
        wizard = std::make_unique<maintenance::ImportWizard>(app);
    else
        return usage();
    wizard->show();
    if (!name.isEmpty()) {
        for (int i = 0; i < 2; ++i) {
            if (auto* box = wizard->findChild<QLineEdit*>(QStringLiteral("Text1(%1)").arg(i)))
                box->setText(i == 0 ? name : QStringLiteral("new.mdb"));
        }
    }
    // Next on each page up to the one asked for.
    const std::array<int, 2> next{0, 2};
    for (int p = 0; p < page && p < 2; ++p) {
        if (auto* button = wizard->findChild<QPushButton*>(QStringLiteral("Command1(%1)").arg(next[p])))
            button->click();
    }
    return qApp->exec();
}

} // namespace

int main(int argc, char** argv)
{
    // Windows only for "show": the work itself runs anywhere, also without a display.
    const bool windows = argc > 1 && QByteArray(argv[1]) == "show";
    std::unique_ptr<QCoreApplication> application = windows ? std::make_unique<QApplication>(argc, argv)
                                                            : std::make_unique<QCoreApplication>(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool progress = args.removeAll(QStringLiteral("--progress")) > 0;
    maintenance::CopyChoices choices;
    choices.keepConfiguration = args.removeAll(QStringLiteral("--no-config")) == 0;
    choices.keepQueries = args.removeAll(QStringLiteral("--no-queries")) == 0;
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();

    QElapsedTimer timer;
    timer.start();
    try {
        if (command == QLatin1String("pack") && args.size() == 1) {
            maintenance::packDataFile(args[0], printer(progress));
        } else if (command == QLatin1String("copy") && args.size() == 2) {
            maintenance::copyDataFile(args[0], args[1], choices, printer(progress));
        } else if (command == QLatin1String("import") && args.size() == 2) {
            const engine::ImportCounts added = maintenance::importDataFile(args[0], args[1], printer(progress));
            std::printf("imported %lld site records, %lld bird records\n", static_cast<long long>(added.sites),
                        static_cast<long long>(added.birds));
        } else if (command == QLatin1String("check") && args.size() == 1) {
            const engine::FileCheck check = engine::checkDataFile(args[0], engine::CheckDepth::Full, printer(progress));
            std::printf("%s: %lld sites, %lld birds, %lld settings, %lld queries\n",
                        check.sound() ? "ok" : qPrintable(check.problems.join(QStringLiteral("; "))),
                        static_cast<long long>(check.counts.sites), static_cast<long long>(check.counts.birds),
                        static_cast<long long>(check.counts.settings), static_cast<long long>(check.counts.queries));
            if (!check.sound())
                return 1;
        } else if (command == QLatin1String("show")) {
            return show(args);
        } else {
            return usage();
        }
    } catch (const std::exception& error) {
        const auto* engineError = dynamic_cast<const engine::EngineError*>(&error);
        std::fprintf(stderr, "avilog32-maintain: %s\n", engineError ? qPrintable(engineError->text()) : error.what());
        return 1;
    }
    std::fprintf(stderr, "%s done in %.2f s\n", qPrintable(command), timer.elapsed() / 1000.0);
    return 0;
}
