#pragma once

#include "core/data/SlotKeys.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace engine {
class Recordset;
}

// What the user-labelled slots hold, for exchanging records with eBird and spreadsheets.
//
// The site window's slots 1..8 (slot 0 is always the date) and the bird window's free slots 2, 3
// and 5 (0 is the English name, 1 the Latin name, 4 the number) each hold at most one role; a role
// is held by at most one slot of a window. What no slot holds comes from the defaults.
namespace exchange {

enum class Role {
    None,
    Location,
    County,
    State,
    Country,
    Latitude,
    Longitude,
    Time,
    Duration,
    Distance,
    Area,
    Observers,
    Protocol,
    Complete,
    ChecklistId,
    Comments,
    BreedingCode,
    LocationId,
};

// The name kept in the settings ("Location", "ChecklistId"); never translated.
QString roleKey(Role role);
// The role of a stored name; None for an unknown one.
Role roleFromKey(const QString& key);
// What the user reads in the role lists ("Location", "eBird checklist ID", "Distance (km)").
QString roleLabel(Role role);

// The roles a site slot may hold, and those of a bird slot; None first.
QList<Role> siteRoles();
QList<Role> birdRoles();

// The role a slot's label suggests, or None (the labels of a new data file suggest nothing).
Role guessSiteRole(const QString& label);
Role guessBirdRole(const QString& label);

class FieldRoles {
public:
    static constexpr int kSiteSlots = settings::SlotKeys::kSiteSlots;
    static constexpr int kBirdSlots = settings::SlotKeys::kBirdSlots;
    // The bird slots the user labels freely; the others hold the names and the number.
    static bool isFreeBirdSlot(int slot) { return slot == 2 || slot == 3 || slot == 5; }
    static bool isFreeSiteSlot(int slot) { return slot >= 1 && slot < kSiteSlots; }

    // The settings: one key per slot and per default, all under the prefix "role-".
    static const QString kPrefix;

    FieldRoles();

    // The roles guessed from the slot labels (site slots 0..8, bird slots 0..5; missing ones are
    // empty): a role goes to the first slot whose label suggests it.
    static FieldRoles guess(const QStringList& siteLabels, const QStringList& birdLabels);

    // The roles kept in the data file's settings; guessed from the slot labels there when the file
    // has none yet (wasSaved() is then false).
    static FieldRoles load(engine::Recordset& store);
    // Keeps every slot's role and the defaults in the settings.
    void save(engine::Recordset& store) const;
    bool wasSaved() const { return m_saved; }

    Role siteRole(int slot) const;
    Role birdRole(int slot) const;
    // Gives `slot` the role; a slot of the same window that held it before holds None. Slots that
    // take no role are left alone.
    void setSiteRole(int slot, Role role);
    void setBirdRole(int slot, Role role);

    // The slot that holds `role`, or -1.
    int siteSlotOf(Role role) const;
    int birdSlotOf(Role role) const;

    // Defaults for what no slot holds: two-letter country code, state or province code (without
    // the country prefix), protocol, number of observers, and whether checklists are complete.
    QString defaultCountry() const { return m_country; }
    QString defaultState() const { return m_state; }
    QString defaultProtocol() const { return m_protocol; }
    QString defaultObservers() const { return m_observers; }
    bool defaultComplete() const { return m_complete; }
    void setDefaultCountry(const QString& value) { m_country = cut(value); }
    void setDefaultState(const QString& value) { m_state = cut(value); }
    void setDefaultProtocol(const QString& value) { m_protocol = cut(value); }
    void setDefaultObservers(const QString& value) { m_observers = cut(value); }
    void setDefaultComplete(bool value) { m_complete = value; }

    // Equal roles and defaults (where they came from aside).
    bool operator==(const FieldRoles& other) const;

private:
    static QString cut(const QString& value) { return value.trimmed().left(40); }

    std::array<Role, kSiteSlots> m_site{};
    std::array<Role, kBirdSlots> m_bird{};
    QString m_country;
    QString m_state;
    QString m_protocol = QStringLiteral("Historical");
    QString m_observers = QStringLiteral("1");
    bool m_complete = false;
    bool m_saved = false;
};

} // namespace exchange
