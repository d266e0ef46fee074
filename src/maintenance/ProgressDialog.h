#pragma once

#include "core/engine/Progress.h"

#include <QProgressDialog>

#include <functional>

// The box that shows how far pack, copy or import has got, in percent. It is modal and cannot be
// closed while the work runs, so no other command (and not the same one) can start meanwhile; the
// work runs in the program's one thread and lets the box redraw each time the percentage changes.
class ProgressDialog : public QProgressDialog {
    Q_OBJECT

public:
    ProgressDialog(const QString& title, const QString& text, QWidget* parent);

    // What the work is given to report its progress to this box.
    engine::Progress progress();
    // Shows the fraction done (0 to 1) as a percentage.
    void showFraction(double fraction);

    // True while any maintenance work runs: a second command must not start.
    static bool workRunning();

    // Runs maintenance work under a box titled `title` showing `text`, with the hourglass: true
    // when it completed. A failure is shown in a box titled `failureTitle`, its text followed by
    // `afterFailure`. Nothing runs while other maintenance work does.
    static bool runWork(QWidget* parent, const QString& title, const QString& text,
                        const std::function<void(const engine::Progress& progress)>& work, const QString& failureTitle,
                        const QString& afterFailure = QString());

    // Marks maintenance work as running for its lifetime.
    class Running {
    public:
        Running();
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
    };

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
