/*
 * Builds the Configure dialog of one record window, with one row of controls for each slot from 0
 * to the last slot its SlotKeys give, and keeps those controls in step with the settings table.
 * The constructor lays out the controls in twips and then load copies the stored settings into
 * them. OK runs refusal, which reports the first problem it finds and focuses the control that
 * holds it. Only when refusal finds nothing does store write every slot back through PutVariable,
 * rebuild the index panel's field chooser, apply each slot to the record window and list the index
 * again.
 */
#include "ConfigureDialog.h"

#include "ConfigurableWindow.h"
#include "core/data/Characters.h"
#include "core/data/Settings.h"
#include "gui/App.h"
#include "gui/Messages.h"
#include "gui/Placement.h"
#include "gui/Twips.h"
#include "widgets/IndexPanel.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <exception>

namespace config {

namespace {

// Design sizes in twips.
constexpr int kWidth = 4215;
// The buttons are placed up from the bottom of the dialog's height, so a different height moves
// them.
constexpr int kSiteHeight = 4830;
constexpr int kBirdHeight = 3930;
// Row n starts at 840 + n × 360 twips; slot 3, for example, starts at 1920.
constexpr int kFirstRowTop = 840;
constexpr int kRowStep = 360;
constexpr int kBoxHeight = 285;
constexpr int kCheckSize = 255;
constexpr int kLabelLeft = 480;
constexpr int kVisibleLeft = 2250;
constexpr int kWidthLeft = 2760;
// A check box is 255 twips square. The Visible and Pick List headings are centred on these left
// edges plus half of 255, which is 127.
constexpr int kPickLeft = 3630;

// The widest box the record windows lay out; a larger number would be stored but never shown.
constexpr int kMaxWidth = 1000;

// The title of every message box that refuses OK.
const QString kDataError = QStringLiteral("Data Error");

} // namespace

ConfigureDialog::ConfigureDialog(App& app, ConfigurableWindow& window, Side side, QWidget* parent)
    : QDialog(parent, placement::fixedDialogFlags())
    , m_app(app)
    , m_window(window)
    , m_side(side)
    , m_keys(slotKeys(side))
    , m_last(m_keys.lastSlot())
{
    setObjectName(side == Side::Site ? QStringLiteral("Form2") : QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Configure"));
    placement::fixSize(this, kWidth, side == Side::Site ? kSiteHeight : kBirdHeight);
    buildControls();
    // load indexes the lists that buildControls fills, so it must run after it.
    load();
}

bool ConfigureDialog::widthShown(Side side, int n)
{
    // Only the site window's slot 0 hides its width box.
    return !(side == Side::Site && n == 0);
}

bool ConfigureDialog::pickShown(Side side, int n)
{
    // Site slots 1 to 7 and bird slots 2 to 4 show a pick-list box; every other slot keeps its
    // stored flag.
    if (side == Side::Site)
        return n >= 1 && n <= 7;
    return n >= 2 && n <= 4;
}

void ConfigureDialog::buildControls()
{
    m_lock = new QCheckBox(QStringLiteral("Lock the Controls"), this);
    m_lock->setObjectName(QStringLiteral("Check0"));
    m_lock->setGeometry(twips::toPixels(120, 120, 2500, 285));

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(twips::toPixels(120, 465, kWidth - 240, 30));

    auto heading = [this](const char* name, const QString& text, int left, int width, Qt::Alignment align) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QLatin1String(name));
        label->setAlignment(align | Qt::AlignVCenter);
        label->setGeometry(twips::toPixels(left, 555, width, 240));
    };
    heading("Label2", QStringLiteral("Label"), kLabelLeft, 1500, Qt::AlignLeft);
    // Worked example: 2250 + 127 − 330 = 2047, and half of the 660-twip width puts the heading's
    // centre at 2377, the centre of the check box.
    heading("Label3", QStringLiteral("Visible"), kVisibleLeft + kCheckSize / 2 - 330, 660, Qt::AlignHCenter);
    heading("Label4", QStringLiteral("Width"), kWidthLeft - 60, 615, Qt::AlignHCenter);
    heading("Label5", QStringLiteral("Pick List"), kPickLeft + kCheckSize / 2 - 400, 800, Qt::AlignHCenter);

    // Each list gets exactly one entry per slot, in slot order, so m_labels[n] and the other lists
    // at index n belong to slot n.
    for (int n = 0; n <= m_last; ++n) {
        const int top = kFirstRowTop + n * kRowStep;
        const QString index = QStringLiteral("(%1)").arg(n);

        auto* caption = new QLabel(QStringLiteral("f%1").arg(n), this);
        caption->setObjectName(QStringLiteral("Label1") + index);
        caption->setGeometry(twips::toPixels(120, top, 330, kBoxHeight));
        caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_rowCaptions << caption;

        auto* label = new QLineEdit(this);
        label->setObjectName(QStringLiteral("Text1") + index);
        label->setGeometry(twips::toPixels(kLabelLeft, top, 1560, kBoxHeight));
        caption->setBuddy(label);
        m_labels << label;

        auto* visible = new QCheckBox(this);
        visible->setObjectName(QStringLiteral("Check1") + index);
        // Moving down 15 twips centres the 255-twip check box in the 285-twip row: (285 − 255) / 2
        // = 15.
        visible->setGeometry(twips::toPixels(kVisibleLeft, top + 15, kCheckSize, kCheckSize));
        m_visible << visible;

        auto* width = new QLineEdit(this);
        width->setObjectName(QStringLiteral("Text2") + index);
        width->setGeometry(twips::toPixels(kWidthLeft, top, 495, kBoxHeight));
        // Hidden boxes are still created and loaded, so that store can write their loaded text
        // back unchanged.
        width->setVisible(widthShown(m_side, n));
        m_widths << width;

        auto* pick = new QCheckBox(this);
        pick->setObjectName(QStringLiteral("Check2") + index);
        pick->setGeometry(twips::toPixels(kPickLeft, top + 15, kCheckSize, kCheckSize));
        pick->setVisible(pickShown(m_side, n));
        m_picks << pick;
    }

    // The buttons sit 180 twips above the bottom: for the site window, 4830 − 375 − 180 = 4275.
    const int buttonTop = (m_side == Side::Site ? kSiteHeight : kBirdHeight) - 375 - 180;
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Command2"));
    m_cancel->setGeometry(twips::toPixels(1680, buttonTop, 1095, 375));
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("Command1"));
    // As the default button, OK is what Enter triggers from a text box.
    m_ok->setDefault(true);
    m_ok->setGeometry(twips::toPixels(2940, buttonTop, 1095, 375));

    connect(m_ok, &QPushButton::clicked, this, &ConfigureDialog::okClicked);
    // reject closes the dialog without calling store.
    connect(m_cancel, &QPushButton::clicked, this, &ConfigureDialog::reject);
}

void ConfigureDialog::load()
{
    // The lock is read as a number, and any value other than 0 checks the box.
    m_lock->setChecked(m_app.GetVariable(m_keys.lock()).toInteger() != 0);
    const settings::Reader read = m_app.settingsReader();
    for (int n = 0; n <= m_last; ++n) {
        m_labels[n]->setText(read(m_keys.name(n)).toText());
        // Visibility is tested through SlotKeys, while the pick flag is tested through
        // settings::isTrue.
        m_visible[n]->setChecked(m_keys.isVisible(read, n));
        m_widths[n]->setText(read(m_keys.width(n)).toText());
        m_picks[n]->setChecked(settings::isTrue(read(m_keys.pick(n))));
    }
}

void ConfigureDialog::showEvent(QShowEvent* event)
{
    placement::centreOnScreen(this);
    QDialog::showEvent(event);
}

QString ConfigureDialog::refusal(QWidget** culprit) const
{
    // The pattern is static, so it is built only once. It accepts only digits, which rules out a
    // sign, a decimal point and inner spaces; outer spaces are trimmed away before the match.
    static const QRegularExpression wholeNumber(QStringLiteral("^[0-9]+$"));
    for (int n = 0; n <= m_last; ++n) {
        const QString field = QStringLiteral("f%1").arg(n);
        const int labelLength = characters::count(m_labels[n]->text());
        // The length is counted with characters::count and compared with the 40 characters that a
        // settings value can hold.
        if (labelLength > kValueCharacters) {
            *culprit = m_labels[n];
            return QStringLiteral("The label of field %1 is %2 characters long; a label can have at most %3 "
                                  "characters.")
                .arg(field)
                .arg(labelLength)
                .arg(kValueCharacters);
        }
        // A hidden width box is written back as it was loaded: the user cannot change it.
        if (!widthShown(m_side, n))
            continue;
        const QString width = m_widths[n]->text().trimmed();
        if (width.isEmpty()) {
            *culprit = m_widths[n];
            return QStringLiteral("The width of field %1 is empty. Enter a whole number of characters from 0 to %2.")
                .arg(field)
                .arg(kMaxWidth);
        }
        // The length test stops numbers too big for toInt from reaching the range test. "1000"
        // passes, "1001" fails on its value, and "00050" fails on its five characters even though
        // its value is 50.
        if (!wholeNumber.match(width).hasMatch() || width.size() > 4 || width.toInt() > kMaxWidth) {
            *culprit = m_widths[n];
            return QStringLiteral("The width of field %1, \"%2\", is not a whole number of characters from 0 to %3.")
                .arg(field, characters::first(width, kValueCharacters))
                .arg(kMaxWidth);
        }
    }
    // Slots above lastListed do not count here, so a slot above it that is visible on its own
    // still refuses OK.
    const int listed = m_keys.lastListed();
    bool anyListed = false;
    for (int n = 0; n <= listed; ++n)
        anyListed = anyListed || m_visible[n]->isChecked();
    if (!anyListed) {
        *culprit = m_visible[0];
        return QStringLiteral("At least one of the fields f0 to f%1 must stay visible, so that the index has a field "
                              "to list.")
            .arg(listed);
    }
    // An empty text tells okClicked that the dialog can be stored.
    return QString();
}

void ConfigureDialog::okClicked()
{
    QWidget* culprit = nullptr;
    const QString problem = refusal(&culprit);
    if (!problem.isEmpty()) {
        showMessage(this, problem, kDataError);
        if (culprit) {
            culprit->setFocus();
            // A line edit has its whole text selected, so that typing replaces the bad value.
            if (auto* box = qobject_cast<QLineEdit*>(culprit))
                box->selectAll();
        }
        return;
    }
    // Storing before accept means that exec reports Accepted only once the settings have been
    // written.
    store();
    accept();
}

void ConfigureDialog::store()
{
    // The lock is stored as "1" or "0".
    m_app.PutVariable(m_keys.lock(), m_lock->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    IndexPanel* panel = m_window.indexPanel();
    // The chooser is emptied and then refilled by the loop below, so its entries follow slot order
    // and carry the new labels.
    panel->clearChooser();
    for (int n = 0; n <= m_last; ++n) {
        const QString label = m_labels[n]->text();
        m_app.PutVariable(m_keys.name(n), label);
        // Every visible slot enters the chooser, the notes slot included.
        const bool visible = m_visible[n]->isChecked();
        if (visible)
            panel->addChooserEntry(label, n, QStringLiteral("f%1").arg(n));
        m_app.PutVariable(m_keys.visible(n), settings::flagText(visible));
        // A hidden width is written untrimmed, exactly as it was loaded.
        const QString width = widthShown(m_side, n) ? m_widths[n]->text().trimmed() : m_widths[n]->text();
        m_app.PutVariable(m_keys.width(n), width);
        m_app.PutVariable(m_keys.pick(n), settings::flagText(m_picks[n]->isChecked()));
        // applySlot runs only after every key of slot n has been written, because it reads the
        // slot back from the settings.
        m_window.applySlot(n);
    }
    try {
        // Selecting the first chooser entry lists the index again for that field.
        panel->selectFirstEntry();
    } catch (const std::exception& error) {
        // The settings are stored; only the index could not be listed again.
        showError(this, failureText(error));
    }
}

} // namespace config
