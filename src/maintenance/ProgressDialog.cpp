#include "ProgressDialog.h"

#include "gui/Hourglass.h"
#include "gui/Messages.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

int g_running = 0;

// Work that ends sooner than this shows no box at all.
constexpr int kShowAfterMs = 400;

} // namespace

ProgressDialog::ProgressDialog(const QString& title, const QString& text, QWidget* parent)
    : QProgressDialog(text, QString(), 0, 100, parent)
{
    setObjectName(QStringLiteral("dlgProgress"));
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setCancelButton(nullptr);
    setAutoClose(false);
    setAutoReset(false);
    setMinimumDuration(kShowAfterMs);
    setMinimumWidth(320);
    setValue(0);
}

engine::Progress ProgressDialog::progress()
{
    return [this](double fraction) { showFraction(fraction); };
}

void ProgressDialog::showFraction(double fraction)
{
    const int percent = int(std::floor(std::clamp(fraction, 0.0, 1.0) * 100.0));
    // Each change of the value lets the box redraw, which is worth it only when the number shown
    // changes; the box appears by itself once the work has taken a moment.
    if (percent != value())
        setValue(percent);
}

bool ProgressDialog::workRunning()
{
    return g_running > 0;
}

bool ProgressDialog::runWork(QWidget* parent, const QString& title, const QString& text,
                             const std::function<void(const engine::Progress& progress)>& work,
                             const QString& failureTitle, const QString& afterFailure)
{
    if (workRunning())
        return false;
    Running running;
    ToggleHourglass();
    try {
        ProgressDialog box(title, text, parent);
        work(box.progress());
    } catch (const std::exception& error) {
        showError(parent, failureText(error) + afterFailure, failureTitle);
        return false;
    }
    HourglassOff();
    return true;
}

ProgressDialog::Running::Running()
{
    ++g_running;
}

ProgressDialog::Running::~Running()
{
    --g_running;
}

void ProgressDialog::closeEvent(QCloseEvent* event)
{
    // The work cannot be stopped half-way from here; the box closes when it ends.
    event->ignore();
}

void ProgressDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QProgressDialog::keyPressEvent(event);
}
