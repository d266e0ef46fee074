/*
 * Builds the dialog that sets, for each site and bird slot that can take one, the role it plays in
 * exchanges, and the defaults used where no slot holds a value, then keeps them in the data file's
 * settings. The constructor builds one group box per record window through slotsBox, which fills
 * m_siteCombos or m_birdCombos by slot index with null entries for fixed slots, then the defaults
 * box, and only then loads FieldRoles into the widgets through showRoles. While the user chooses,
 * roleChosen keeps each role on at most one slot of a window. OK reads the widgets back through
 * shownRoles and saves; a failed save shows the error and leaves the dialog open.
 */
#include "ExchangeFieldsDialog.h"

#include "ExportRun.h"
#include "gui/App.h"
#include "gui/Messages.h"
#include "gui/Placement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

namespace exchange {

namespace {

// Each item carries its Role as int data, so comboRole and setComboRole work by data, not by text
// or position; items follow the order of `roles`.
QComboBox* roleCombo(const QList<Role>& roles, const QString& name, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    for (Role role : roles)
        combo->addItem(roleLabel(role), int(role));
    return combo;
}

// A null combo, as a fixed slot has in the lists, reads as Role::None, so callers may pass any
// entry of m_siteCombos or m_birdCombos.
Role comboRole(const QComboBox* combo)
{
    return combo ? Role(combo->currentData().toInt()) : Role::None;
}

// A role the combo does not offer gives index -1 from findData, and then the first item of the
// list is shown instead.
void setComboRole(QComboBox* combo, Role role)
{
    const int index = combo->findData(int(role));
    combo->setCurrentIndex(index < 0 ? 0 : index);
}

// Used only for bird slots that isFreeBirdSlot rejects: slot 0 and slot 1 hold the names, and any
// other fixed slot is shown as the number.
QString fixedBirdSlot(int slot)
{
    return slot == 0   ? QStringLiteral("English name")
           : slot == 1 ? QStringLiteral("Latin name")
                       : QStringLiteral("Number");
}

// Every fixed site slot is shown as the date, whatever its index.
QString fixedSiteSlot(int)
{
    return QStringLiteral("Date");
}

} // namespace

// The slots of one record window as the dialog lists them.
struct ExchangeFieldsDialog::WindowSlots {
    QString title;
    QString objectName; // of the group box
    QString window;     // "Site" or "Bird", in the names of the labels and lists
    // Held by reference, so the SlotKeys object passed in must outlive this struct.
    const settings::SlotKeys& keys;
    // The number of rows of the group box and the size of the combo list slotsBox builds.
    int count;
    // Decides per slot whether it gets a role list or the text from `fixed`.
    bool (*isFree)(int slot);
    QString (*fixed)(int slot); // what a slot that takes no role holds
    QList<Role> roles;
};

ExchangeFieldsDialog::ExchangeFieldsDialog(App& app, QWidget* parent) : QDialog(parent), m_app(app)
{
    setObjectName(QStringLiteral("FormExchangeFields"));
    setWindowTitle(QStringLiteral("Exchange Fields"));

    // The slots and the defaults scroll on a low screen; OK and Cancel stay in view.
    auto* outer = new QVBoxLayout(this);
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    m_note = new QLabel(body);
    m_note->setObjectName(QStringLiteral("lblNote"));
    m_note->setWordWrap(true);
    layout->addWidget(m_note);

    auto* columns = new QHBoxLayout;
    columns->addWidget(slotsBox({QStringLiteral("Site window"), QStringLiteral("fraSite"), QStringLiteral("Site"),
                                 settings::SlotKeys::site(), FieldRoles::kSiteSlots, FieldRoles::isFreeSiteSlot,
                                 fixedSiteSlot, siteRoles()},
                                m_siteCombos));
    // AlignTop keeps the bird box at its own height at the top of the row instead of stretching to
    // the height of the site box.
    columns->addWidget(slotsBox({QStringLiteral("Bird window"), QStringLiteral("fraBird"), QStringLiteral("Bird"),
                                 settings::SlotKeys::bird(), FieldRoles::kBirdSlots, FieldRoles::isFreeBirdSlot,
                                 fixedBirdSlot, birdRoles()},
                                m_birdCombos),
                       0, Qt::AlignTop);
    layout->addLayout(columns);
    layout->addWidget(defaultsBox());
    outer->addWidget(placement::scrolling(body, this));
    // okCancelButtons stores the new buttons in m_ok and m_cancel, which the two connects below
    // need.
    outer->addWidget(okCancelButtons(this, &m_ok, &m_cancel));
    connect(m_ok, &QPushButton::clicked, this, &ExchangeFieldsDialog::ok);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Loaded after the combos exist, since showRoles writes into them; wasSaved picks which note
    // is shown.
    const FieldRoles roles = FieldRoles::load(*app.VarsRs);
    m_note->setText(roles.wasSaved()
                        ? QStringLiteral("What each slot holds when records are exported to eBird or a spreadsheet, "
                                         "or imported from them.")
                        : QStringLiteral("Guessed from the slot labels: check each slot, then press OK to keep the "
                                         "choices in this data file."));
    showRoles(roles);

    // A role is held by one slot of a window: choosing it for another slot takes it from the first.
    for (QComboBox* combo : m_siteCombos) {
        // activated is emitted only for the user's choice, not for setCurrentIndex, so roleChosen
        // clearing another combo does not set off a chain of further clearings.
        if (combo)
            connect(combo, &QComboBox::activated, this, [this, combo] { roleChosen(combo, m_siteCombos); });
    }
    for (QComboBox* combo : m_birdCombos) {
        if (combo)
            connect(combo, &QComboBox::activated, this, [this, combo] { roleChosen(combo, m_birdCombos); });
    }
}

QGroupBox* ExchangeFieldsDialog::slotsBox(const WindowSlots& window, QList<QComboBox*>& combos)
{
    auto* box = new QGroupBox(window.title, this);
    box->setObjectName(window.objectName);
    auto* grid = new QGridLayout(box);
    // Sized to the slot count with nulls, so the index is the slot number and fixed slots stay
    // null.
    combos = QList<QComboBox*>(window.count, nullptr);
    for (int slot = 0; slot < window.count; ++slot) {
        // The label shows the slot name kept in the data file's variables.
        auto* label = new QLabel(m_app.GetVariable(window.keys.name(slot)).toText(), box);
        label->setObjectName(QStringLiteral("lbl%1(%2)").arg(window.window).arg(slot));
        grid->addWidget(label, slot, 0);
        if (!window.isFree(slot)) {
            grid->addWidget(new QLabel(window.fixed(slot), box), slot, 1);
            continue;
        }
        QComboBox* combo = roleCombo(window.roles, QStringLiteral("cbo%1(%2)").arg(window.window).arg(slot), box);
        // The buddy lets the label's mnemonic move focus to the role list.
        label->setBuddy(combo);
        grid->addWidget(combo, slot, 1);
        combos[slot] = combo;
    }
    return box;
}

QGroupBox* ExchangeFieldsDialog::defaultsBox()
{
    auto* defaults = new QGroupBox(QStringLiteral("When no slot holds it"), this);
    defaults->setObjectName(QStringLiteral("fraDefaults"));
    auto* form = new QFormLayout(defaults);
    m_country = new QLineEdit(defaults);
    m_country->setObjectName(QStringLiteral("txtCountry"));
    m_country->setMaxLength(40);
    m_country->setToolTip(QStringLiteral("Two-letter country code, as US or AU"));
    m_state = new QLineEdit(defaults);
    m_state->setObjectName(QStringLiteral("txtState"));
    m_state->setMaxLength(40);
    m_state->setToolTip(QStringLiteral("State or province code without the country, as NC or NSW"));
    m_protocol = new QComboBox(defaults);
    m_protocol->setObjectName(QStringLiteral("cboProtocol"));
    // Editable so a protocol other than the four listed can be typed; the limit below matches the
    // other boxes.
    m_protocol->setEditable(true);
    m_protocol->addItems({QStringLiteral("Historical"), QStringLiteral("Incidental"), QStringLiteral("Stationary"),
                          QStringLiteral("Traveling")});
    m_protocol->lineEdit()->setMaxLength(40);
    m_observers = new QLineEdit(defaults);
    m_observers->setObjectName(QStringLiteral("txtObservers"));
    m_observers->setMaxLength(40);
    m_complete = new QCheckBox(QStringLiteral("All birds seen were recorded"), defaults);
    m_complete->setObjectName(QStringLiteral("chkComplete"));
    form->addRow(QStringLiteral("&Country:"), m_country);
    form->addRow(QStringLiteral("&State/Province:"), m_state);
    form->addRow(QStringLiteral("&Protocol:"), m_protocol);
    form->addRow(QStringLiteral("&Observers:"), m_observers);
    form->addRow(QString(), m_complete);
    return defaults;
}

void ExchangeFieldsDialog::showRoles(const FieldRoles& roles)
{
    // Null entries are fixed slots and have nothing to show.
    for (int slot = 0; slot < m_siteCombos.size(); ++slot) {
        if (m_siteCombos[slot])
            setComboRole(m_siteCombos[slot], roles.siteRole(slot));
    }
    for (int slot = 0; slot < m_birdCombos.size(); ++slot) {
        if (m_birdCombos[slot])
            setComboRole(m_birdCombos[slot], roles.birdRole(slot));
    }
    m_country->setText(roles.defaultCountry());
    m_state->setText(roles.defaultState());
    m_protocol->setCurrentText(roles.defaultProtocol());
    m_observers->setText(roles.defaultObservers());
    m_complete->setChecked(roles.defaultComplete());
}

void ExchangeFieldsDialog::roleChosen(QComboBox* chosen, const QList<QComboBox*>& window)
{
    const Role role = comboRole(chosen);
    // None may sit on any number of slots, so it never takes anything from another slot.
    if (role == Role::None)
        return;
    // For example, if site slot 2 holds a role and the user picks it for slot 5, slot 2 is set
    // back to None.
    for (QComboBox* other : window) {
        if (other && other != chosen && comboRole(other) == role)
            setComboRole(other, Role::None);
    }
}

FieldRoles ExchangeFieldsDialog::shownRoles() const
{
    FieldRoles roles;
    // Null combos give None, so every slot index gets a role, fixed ones included.
    for (int slot = 0; slot < m_siteCombos.size(); ++slot)
        roles.setSiteRole(slot, comboRole(m_siteCombos[slot]));
    for (int slot = 0; slot < m_birdCombos.size(); ++slot)
        roles.setBirdRole(slot, comboRole(m_birdCombos[slot]));
    roles.setDefaultCountry(m_country->text());
    roles.setDefaultState(m_state->text());
    roles.setDefaultProtocol(m_protocol->currentText());
    roles.setDefaultObservers(m_observers->text());
    roles.setDefaultComplete(m_complete->isChecked());
    return roles;
}

void ExchangeFieldsDialog::ok()
{
    const FieldRoles roles = shownRoles();
    try {
        // Saved before accept, so a throwing save leaves the dialog open with the error shown and
        // accepts nothing.
        roles.save(*m_app.VarsRs);
    } catch (const std::exception& error) {
        showError(this, failureText(error));
        return;
    }
    accept();
}

void showExchangeFields(App& app, QWidget* parent)
{
    // Without the settings recordset there is nothing to load roles from or save them to, so no
    // dialog opens.
    if (!app.VarsRs)
        return;
    ExchangeFieldsDialog dialog(app, parent);
    dialog.exec();
}

} // namespace exchange
