#include "BirdPicker.h"

#include "ReferenceList.h"

#include "core/engine/Database.h"
#include "gui/App.h"
#include "gui/Messages.h"
#include "gui/Placement.h"
#include "gui/Twips.h"
#include "widgets/IndexPanel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

namespace reference {

namespace {

constexpr int kWidth = 3150;
constexpr int kHeight = 2400;
// How far the picker's right edge stands past the right edge of the box it belongs to.
constexpr int kRightOverhang = 50;
// The gap between the box and the picker under it.
constexpr int kGap = 30;
// The pause in typing after which the filter runs.
constexpr int kFilterDelayMs = 150;

QLineEdit* nameBox(QWidget* birdWindow, int i)
{
    return birdWindow ? birdWindow->findChild<QLineEdit*>(QStringLiteral("Text1(%1)").arg(i)) : nullptr;
}

} // namespace

BirdPicker::BirdPicker(App& app, QWidget* birdWindow)
    : QFrame(birdWindow, Qt::Tool | Qt::FramelessWindowHint)
    , m_app(app)
    , m_birdWindow(birdWindow)
{
    setObjectName(QStringLiteral("Form8"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    placement::fixSize(this, kWidth, kHeight);

    const QString field = m_app.PickerField == QLatin1String("LATIN") ? QStringLiteral("LATIN")
                                                                      : QStringLiteral("ENGLISH");
    IndexPanel::Params params;
    params.database = [this] { return m_app.RefDb.get(); };
    params.recordset = &m_pickerRs;
    params.fullList = [](const QString&) { return wholeList(); };
    // A filter's matches come in the order of the list's names, whichever column is searched, an
    // entry of exactly the typed name first.
    params.search = [](const QString& column, const QString& text) { return pickerFilter(column, text); };
    // The filter takes milliseconds: it runs as soon as typing pauses.
    params.searchDelayMs = kFilterDelayMs;
    params.searchTrigger = IndexPanel::SearchTrigger::KeyPress;
    params.rowKind = IndexPanel::RowKind::TextBox;
    params.focusScrollBarOnClick = false;
    // After a filter its first match is highlighted, and Enter takes it.
    params.firstMatchCurrent = true;
    params.bare = true;
    // Up and Down move the highlight; a click or Enter chooses the entry.
    params.rowChosen = [this](engine::Recordset& entry) { choose(entry); };
    // A filter without a match keeps its text, to be corrected, and the picker stays open.
    // Its "No Records Found" box takes the focus. Until the whole list is shown again and the picker
    // has the focus back, no other window's activation closes it: a window manager may hand the
    // focus to the bird window first, and the hourglass lets that through while the list reloads.
    params.noMatchFound = [this] { m_reportingNoMatch = true; };
    params.noMatch = [this] {
        m_reportingNoMatch = false;
        m_wasActive = false;
        takeFocusBack();
    };
    params.caption = [this](engine::Recordset& entry, const QString& column) { return caption(entry, column); };
    m_panel = new IndexPanel(std::move(params), this);
    m_panel->setGeometry(0, 0, width(), height());
    layOut();
    m_panel->addChooserEntry(field, 0, field);

    setFocusProxy(m_panel->searchBox());
    if (field == QLatin1String("ENGLISH"))
        findRepeatedNames();
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &BirdPicker::closeOnOtherWindow);
    try {
        m_panel->selectFirstEntry();
    } catch (const std::exception& error) {
        showError(this, failureText(error));
    }
    m_panel->searchBox()->setFocus(Qt::OtherFocusReason);
}

BirdPicker::~BirdPicker() = default;

void BirdPicker::layOut()
{
    // The rows share the picker's height above the filter box and fill its width beside the scroll bar.
    constexpr int kMargin = 105;
    constexpr int kScrollWidth = 240;
    constexpr int kSearchHeight = 285;
    const int rowWidth = kWidth - 2 * kMargin - kScrollWidth;
    const int searchTop = kHeight - kMargin - kSearchHeight;
    const int rowPitch = (searchTop - 2 * kMargin) / IndexPanel::kRows;
    for (int r = 0; r < IndexPanel::kRows; ++r)
        m_panel->row(r)->setGeometry(twips::toPixels(kMargin, kMargin + rowPitch * r, rowWidth, rowPitch));
    m_panel->scrollBar()->setGeometry(
        twips::toPixels(kMargin + rowWidth, kMargin, kScrollWidth, rowPitch * IndexPanel::kRows));
    m_panel->searchBox()->setGeometry(twips::toPixels(kMargin, searchTop, rowWidth + kScrollWidth, kSearchHeight));
}

void BirdPicker::placeUnder(int i)
{
    QLineEdit* box = nameBox(m_birdWindow, i);
    if (!box)
        return;
    const QPoint boxRight = box->mapToGlobal(QPoint(box->width(), box->height()));
    move(boxRight.x() + twips::toPixelsX(kRightOverhang) - width(), boxRight.y() + twips::toPixelsY(kGap));
}

void BirdPicker::findRepeatedNames()
{
    if (!m_app.RefDb)
        return;
    try {
        auto repeated = m_app.RefDb->OpenRecordset(
            QStringLiteral("select ENGLISH from BIRDS group by ENGLISH having count(*) > 1"));
        for (; !repeated->Eof(); repeated->MoveNext())
            m_repeatedNames.insert(repeated->Fields(0).toText().toLower());
    } catch (const std::exception&) {
        // Without the list the rows show the names alone, as the reference list holds them.
        m_repeatedNames.clear();
    }
}

QString BirdPicker::caption(engine::Recordset& entry, const QString& field) const
{
    const QString name = entry.Fields(field).toText();
    if (field != QLatin1String("ENGLISH") || !m_repeatedNames.contains(name.toLower()))
        return name;
    return name + QStringLiteral(" (") + entry.Fields(QStringLiteral("LATIN")).toText() + QLatin1Char(')');
}

void BirdPicker::choose(engine::Recordset& entry)
{
    // Both names, whichever button opened the picker and even when one of the boxes is hidden.
    const QString english = entry.Fields(QStringLiteral("ENGLISH")).toText();
    const QString latin = entry.Fields(QStringLiteral("LATIN")).toText();
    if (QLineEdit* box = nameBox(m_birdWindow, 0))
        box->setText(english);
    if (QLineEdit* box = nameBox(m_birdWindow, 1))
        box->setText(latin);
    // The click is still being handled by the row: close once it is done.
    QTimer::singleShot(0, this, &QWidget::close);
}

void BirdPicker::takeFocusBack()
{
    raise();
    activateWindow();
    m_panel->searchBox()->setFocus(Qt::OtherFocusReason);
}

void BirdPicker::closeOnOtherWindow(QWindow* active)
{
    // Focus leaving the program, or passing through no window while a box closes, is no choice of
    // another window; neither is the picker's own "No Records Found" box, nor anything while a box
    // of the program is up. When a box closes, the window manager may hand the focus to the bird
    // window before the picker takes it back: only once the picker is active again does another
    // window's activation close it.
    if (!active || m_reportingNoMatch)
        return;
    if (QApplication::activeModalWidget()) {
        m_wasActive = false;
        return;
    }
    for (QWindow* window = active; window; window = window->transientParent()) {
        if (window == windowHandle()) {
            m_wasActive = true;
            return;
        }
    }
    // An activation still on its way from before the picker opened is not a choice of another window.
    if (m_wasActive)
        close();
}

bool BirdPicker::event(QEvent* event)
{
    // Esc belongs to the picker: it is not the bird window's key that cancels the record.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return QFrame::event(event);
}

void BirdPicker::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace reference
