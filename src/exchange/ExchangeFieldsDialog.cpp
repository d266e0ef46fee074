#include "ExchangeFieldsDialog.h"

#include "ExportRun.h"
#include "core/gui/App.h"
#include "core/gui/Messages.h"
#include "core/gui/Placement.h"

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

QComboBox* roleCombo(const QList<Role>& roles, const QString& name, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    for (Role role : roles)
        combo->addItem(roleLabel(role), int(role));
    return combo;
}

Role comboRole(const QComboBox* combo)
{
    return combo ? Role(combo->currentData().toInt()) : Role::None;
}

void setComboRole(QComboBox* combo, Role role)
{
    const int index = combo->findData(int(role));
    combo->setCurrentIndex(index < 0 ? 0 : index);
}

} // namespace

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

    auto* site = new QGroupBox(QStringLiteral("Site window"), body);
    site->setObjectName(QStringLiteral("fraSite"));
    auto* siteGrid = new QGridLayout(site);
    m_siteCombos = QList<QComboBox*>(FieldRoles::kSiteSlots, nullptr);
    for (int slot = 0; slot < FieldRoles::kSiteSlots; ++slot) {
        auto* label = new QLabel(app.GetVariable(settings::SlotKeys::site().name(slot)).toText(), site);
        label->setObjectName(QStringLiteral("lblSite(%1)").arg(slot));
        siteGrid->addWidget(label, slot, 0);
        if (!FieldRoles::isFreeSiteSlot(slot)) {
            siteGrid->addWidget(new QLabel(QStringLiteral("Date"), site), slot, 1);
            continue;
        }
        QComboBox* combo = roleCombo(siteRoles(), QStringLiteral("cboSite(%1)").arg(slot), site);
        label->setBuddy(combo);
        siteGrid->addWidget(combo, slot, 1);
        m_siteCombos[slot] = combo;
    }
    auto* bird = new QGroupBox(QStringLiteral("Bird window"), body);
    bird->setObjectName(QStringLiteral("fraBird"));
    auto* birdGrid = new QGridLayout(bird);
    m_birdCombos = QList<QComboBox*>(FieldRoles::kBirdSlots, nullptr);
    for (int slot = 0; slot < FieldRoles::kBirdSlots; ++slot) {
        auto* label = new QLabel(app.GetVariable(settings::SlotKeys::bird().name(slot)).toText(), bird);
        label->setObjectName(QStringLiteral("lblBird(%1)").arg(slot));
        birdGrid->addWidget(label, slot, 0);
        if (!FieldRoles::isFreeBirdSlot(slot)) {
            const QString fixed = slot == 0   ? QStringLiteral("English name")
                                  : slot == 1 ? QStringLiteral("Latin name")
                                              : QStringLiteral("Number");
            birdGrid->addWidget(new QLabel(fixed, bird), slot, 1);
            continue;
        }
        QComboBox* combo = roleCombo(birdRoles(), QStringLiteral("cboBird(%1)").arg(slot), bird);
        label->setBuddy(combo);
        birdGrid->addWidget(combo, slot, 1);
        m_birdCombos[slot] = combo;
    }
    auto* columns = new QHBoxLayout;
    columns->addWidget(site);
    columns->addWidget(bird, 0, Qt::AlignTop);
    layout->addLayout(columns);

    auto* defaults = new QGroupBox(QStringLiteral("When no slot holds it"), body);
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
    layout->addWidget(defaults);
    outer->addWidget(placement::scrolling(body, this));

    outer->addWidget(okCancelButtons(this, &m_ok, &m_cancel));
    connect(m_ok, &QPushButton::clicked, this, &ExchangeFieldsDialog::ok);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    const FieldRoles roles = FieldRoles::load(*app.VarsRs);
    m_note->setText(roles.wasSaved()
                        ? QStringLiteral("What each slot holds when records are exported to eBird or a spreadsheet, "
                                         "or imported from them.")
                        : QStringLiteral("Guessed from the slot labels: check each slot, then press OK to keep the "
                                         "choices in this data file."));
    showRoles(roles);

    // A role is held by one slot of a window: choosing it for another slot takes it from the first.
    for (QComboBox* combo : m_siteCombos) {
        if (combo)
            connect(combo, &QComboBox::activated, this, [this, combo] { roleChosen(combo, m_siteCombos); });
    }
    for (QComboBox* combo : m_birdCombos) {
        if (combo)
            connect(combo, &QComboBox::activated, this, [this, combo] { roleChosen(combo, m_birdCombos); });
    }
}

void ExchangeFieldsDialog::showRoles(const FieldRoles& roles)
{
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
    if (role == Role::None)
        return;
    for (QComboBox* other : window) {
        if (other && other != chosen && comboRole(other) == role)
            setComboRole(other, Role::None);
    }
}

FieldRoles ExchangeFieldsDialog::shownRoles() const
{
    FieldRoles roles;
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
        roles.save(*m_app.VarsRs);
    } catch (const std::exception& error) {
        showError(this, failureText(error));
        return;
    }
    accept();
}

void showExchangeFields(App& app, QWidget* parent)
{
    if (!app.VarsRs)
        return;
    ExchangeFieldsDialog dialog(app, parent);
    dialog.exec();
}

} // namespace exchange
