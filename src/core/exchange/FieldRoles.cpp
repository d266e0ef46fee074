/*
 * Maps roles to their stored keys and labels, and guesses roles from slot labels by matching whole
 * words. Keeps a FieldRoles in the settings store under keys that start with "role-". load treats
 * the key of site slot 1 as the sign of saved roles and otherwise guesses from the labels; save
 * writes every site slot from 1, the free bird slots and the five defaults. The setters keep each
 * role in at most one slot per window by clearing its previous holder, and ignore slots or roles
 * outside the allowed lists.
 */
#include "FieldRoles.h"

#include "core/data/Settings.h"
#include "core/engine/Recordset.h"

#include <QRegularExpression>

namespace exchange {

namespace {

struct RoleInfo {
    Role role;
    const char* key;
    const char* label;
};

// Lookups scan this table linearly; roleFromKey matches keys ignoring case, and the None entry is
// the fallback for anything not found.
constexpr RoleInfo kRoles[] = {
    {Role::None, "None", "(nothing to exchange)"},
    {Role::Location, "Location", "Location"},
    {Role::County, "County", "County"},
    {Role::State, "State", "State/Province"},
    {Role::Country, "Country", "Country code"},
    {Role::Latitude, "Latitude", "Latitude"},
    {Role::Longitude, "Longitude", "Longitude"},
    {Role::Time, "Time", "Start time"},
    {Role::Duration, "Duration", "Duration (minutes)"},
    {Role::Distance, "Distance", "Distance (km)"},
    {Role::Area, "Area", "Area (hectares)"},
    {Role::Observers, "Observers", "Number of observers"},
    {Role::Protocol, "Protocol", "Protocol"},
    {Role::Complete, "Complete", "All birds reported (Y/N)"},
    {Role::ChecklistId, "ChecklistId", "eBird checklist ID"},
    {Role::Comments, "Comments", "Comments"},
    {Role::BreedingCode, "BreedingCode", "Breeding code"},
    {Role::LocationId, "LocationId", "eBird location ID"},
};

const RoleInfo& info(Role role)
{
    for (const RoleInfo& entry : kRoles) {
        if (entry.role == role)
            return entry;
    }
    // A role not in the table gets None's key and label.
    return kRoles[0];
}

// The words of a label, lower case, separated by one space and padded by one on each side, so
// that " start time " contains " time " but " timer " does not.
QString words(const QString& label)
{
    // Each run of characters that are neither letters nor digits becomes one space: "Duration
    // (min)" becomes " duration min ".
    static const QRegularExpression nonWord(QStringLiteral("[^\\p{L}\\p{N}]+"));
    QString text = label.toLower();
    text.replace(nonWord, QStringLiteral(" "));
    return QLatin1Char(' ') + text.simplified() + QLatin1Char(' ');
}

struct Guess {
    Role role;
    QStringList phrases;
};

Role guess(const QString& label, const QList<Guess>& table)
{
    const QString text = words(label);
    // A label made only of spaces or punctuation suggests nothing.
    if (text.trimmed().isEmpty())
        return Role::None;
    // Entries are tried in table order and the first phrase found wins: "eBird location ID" gives
    // LocationId, whose entry comes before ChecklistId's "ebird".
    for (const Guess& entry : table) {
        for (const QString& phrase : entry.phrases) {
            if (text.contains(QLatin1Char(' ') + phrase + QLatin1Char(' ')))
                return entry.role;
        }
    }
    return Role::None;
}

QString siteKey(int slot)
{
    // siteKey(3) is "role-site3"; birdKey(2) is "role-bird2".
    return FieldRoles::kPrefix + QStringLiteral("site%1").arg(slot);
}

QString birdKey(int slot)
{
    return FieldRoles::kPrefix + QStringLiteral("bird%1").arg(slot);
}

} // namespace

const QString FieldRoles::kPrefix = QStringLiteral("role-");

QString roleKey(Role role)
{
    return QString::fromLatin1(info(role).key);
}

Role roleFromKey(const QString& key)
{
    for (const RoleInfo& entry : kRoles) {
        if (key.compare(QLatin1String(entry.key), Qt::CaseInsensitive) == 0)
            return entry.role;
    }
    return Role::None;
}

QString roleLabel(Role role)
{
    return QString::fromUtf8(info(role).label);
}

QList<Role> siteRoles()
{
    // Besides ordering the choices, this list is what setSiteRole accepts; BreedingCode is absent,
    // so no site slot can hold it.
    return {Role::None,      Role::Location,  Role::LocationId, Role::County,      Role::State,    Role::Country,
            Role::Latitude,  Role::Longitude, Role::Time,       Role::Duration,    Role::Distance, Role::Area,
            Role::Observers, Role::Protocol,  Role::Complete,   Role::ChecklistId, Role::Comments};
}

QList<Role> birdRoles()
{
    return {Role::None, Role::Comments, Role::BreedingCode};
}

// Because Latitude is listed before Longitude, a label such as "Lat/Long" becomes " lat long " and
// gives Latitude; "Party size" gives Observers.
Role guessSiteRole(const QString& label)
{
    // The more particular phrases first: "location id" before "location", "duration (min)"
    // before "time".
    static const QList<Guess> table = {
        {Role::LocationId, {QStringLiteral("location id"), QStringLiteral("loc id"), QStringLiteral("locality id")}},
        {Role::ChecklistId,
         {QStringLiteral("submission id"), QStringLiteral("checklist id"), QStringLiteral("ebird id"),
          QStringLiteral("ebird"), QStringLiteral("submission")}},
        {Role::Latitude, {QStringLiteral("latitude"), QStringLiteral("lat")}},
        {Role::Longitude,
         {QStringLiteral("longitude"), QStringLiteral("long"), QStringLiteral("lon"), QStringLiteral("lng")}},
        {Role::Complete,
         {QStringLiteral("all obs reported"), QStringLiteral("all observations reported"), QStringLiteral("complete")}},
        {Role::Observers,
         {QStringLiteral("observers"), QStringLiteral("number of observers"), QStringLiteral("party size"),
          QStringLiteral("party")}},
        {Role::Duration, {QStringLiteral("duration"), QStringLiteral("minutes"), QStringLiteral("mins")}},
        {Role::Distance, {QStringLiteral("distance"), QStringLiteral("km"), QStringLiteral("miles")}},
        {Role::Area,
         {QStringLiteral("area"), QStringLiteral("hectares"), QStringLiteral("ha"), QStringLiteral("acres")}},
        {Role::Protocol, {QStringLiteral("protocol"), QStringLiteral("method")}},
        {Role::County, {QStringLiteral("county"), QStringLiteral("district"), QStringLiteral("parish")}},
        {Role::State, {QStringLiteral("state"), QStringLiteral("province"), QStringLiteral("prov")}},
        {Role::Country, {QStringLiteral("country"), QStringLiteral("nation")}},
        {Role::Time, {QStringLiteral("time"), QStringLiteral("start")}},
        {Role::Location,
         {QStringLiteral("location"), QStringLiteral("locality"), QStringLiteral("place"), QStringLiteral("site"),
          QStringLiteral("where"), QStringLiteral("loc")}},
        {Role::Comments,
         {QStringLiteral("comments"), QStringLiteral("comment"), QStringLiteral("notes"), QStringLiteral("note"),
          QStringLiteral("remarks")}},
    };
    return guess(label, table);
}

Role guessBirdRole(const QString& label)
{
    // BreedingCode is tried first, so "Breeding notes" gives BreedingCode rather than Comments.
    static const QList<Guess> table = {
        {Role::BreedingCode, {QStringLiteral("breeding"), QStringLiteral("atlas code")}},
        {Role::Comments,
         {QStringLiteral("comments"), QStringLiteral("comment"), QStringLiteral("notes"), QStringLiteral("note"),
          QStringLiteral("remarks"), QStringLiteral("details")}},
    };
    return guess(label, table);
}

FieldRoles::FieldRoles()
{
    // Every slot starts as None, including site slot 0 and the fixed bird slots, which no setter
    // ever changes.
    m_site.fill(Role::None);
    m_bird.fill(Role::None);
}

bool FieldRoles::operator==(const FieldRoles& other) const
{
    // m_saved is not compared, so loaded roles equal guessed roles with the same content.
    return m_site == other.m_site && m_bird == other.m_bird && m_country == other.m_country && m_state == other.m_state
           && m_protocol == other.m_protocol && m_observers == other.m_observers && m_complete == other.m_complete;
}

FieldRoles FieldRoles::guess(const QStringList& siteLabels, const QStringList& birdLabels)
{
    FieldRoles roles;
    // Site slot 0 (the date) is skipped. When two labels suggest the same role, the lower slot
    // keeps it and the later one stays None.
    for (int slot = 1; slot < kSiteSlots && slot < siteLabels.size(); ++slot) {
        const Role role = guessSiteRole(siteLabels.at(slot));
        if (role != Role::None && roles.siteSlotOf(role) < 0)
            roles.m_site[slot] = role;
    }
    for (int slot = 0; slot < kBirdSlots && slot < birdLabels.size(); ++slot) {
        if (!isFreeBirdSlot(slot))
            continue;
        const Role role = guessBirdRole(birdLabels.at(slot));
        if (role != Role::None && roles.birdSlotOf(role) < 0)
            roles.m_bird[slot] = role;
    }
    return roles;
}

FieldRoles FieldRoles::load(engine::Recordset& store)
{
    // A null value for site slot 1's key means nothing was saved; the roles are then guessed and
    // m_saved stays false.
    if (settings::GetVariable(store, siteKey(1)).isNull()) {
        const settings::Reader read = settings::storeReader(store);
        return guess(settings::SlotKeys::site().names(read), settings::SlotKeys::bird().names(read));
    }
    FieldRoles roles;
    roles.m_saved = true;
    // A missing key keeps the fallback; for the defaults that is the member's initial value
    // (protocol "Historical", observers "1", empty country and state).
    auto text = [&store](const QString& key, const QString& fallback) {
        const engine::Value value = settings::GetVariable(store, key);
        return value.isNull() ? fallback : value.toText();
    };
    for (int slot = 1; slot < kSiteSlots; ++slot)
        roles.setSiteRole(slot, roleFromKey(text(siteKey(slot), QString())));
    for (int slot = 0; slot < kBirdSlots; ++slot) {
        if (isFreeBirdSlot(slot))
            roles.setBirdRole(slot, roleFromKey(text(birdKey(slot), QString())));
    }
    roles.setDefaultCountry(text(kPrefix + QStringLiteral("country"), roles.m_country));
    roles.setDefaultState(text(kPrefix + QStringLiteral("state"), roles.m_state));
    roles.setDefaultProtocol(text(kPrefix + QStringLiteral("protocol"), roles.m_protocol));
    roles.setDefaultObservers(text(kPrefix + QStringLiteral("observers"), roles.m_observers));
    // Read with settings::isTrue, matching save's "-1" for true and "0" for false.
    roles.m_complete = settings::isTrue(settings::GetVariable(store, kPrefix + QStringLiteral("complete")));
    return roles;
}

void FieldRoles::save(engine::Recordset& store) const
{
    for (int slot = 1; slot < kSiteSlots; ++slot)
        settings::PutVariable(store, siteKey(slot), roleKey(m_site[slot]));
    for (int slot = 0; slot < kBirdSlots; ++slot) {
        if (isFreeBirdSlot(slot))
            settings::PutVariable(store, birdKey(slot), roleKey(m_bird[slot]));
    }
    settings::PutVariable(store, kPrefix + QStringLiteral("country"), m_country);
    settings::PutVariable(store, kPrefix + QStringLiteral("state"), m_state);
    settings::PutVariable(store, kPrefix + QStringLiteral("protocol"), m_protocol);
    settings::PutVariable(store, kPrefix + QStringLiteral("observers"), m_observers);
    settings::PutVariable(store, kPrefix + QStringLiteral("complete"),
                          m_complete ? QStringLiteral("-1") : QStringLiteral("0"));
}

Role FieldRoles::siteRole(int slot) const
{
    // Out-of-range slots read as None instead of indexing past the array.
    return slot >= 0 && slot < kSiteSlots ? m_site[slot] : Role::None;
}

Role FieldRoles::birdRole(int slot) const
{
    return slot >= 0 && slot < kBirdSlots ? m_bird[slot] : Role::None;
}

void FieldRoles::setSiteRole(int slot, Role role)
{
    if (!isFreeSiteSlot(slot) || !siteRoles().contains(role))
        return;
    if (role != Role::None) {
        // Clearing every earlier holder before assigning keeps a role in at most one slot; None is
        // exempt, since many slots hold it.
        for (Role& held : m_site) {
            if (held == role)
                held = Role::None;
        }
    }
    m_site[slot] = role;
}

void FieldRoles::setBirdRole(int slot, Role role)
{
    if (!isFreeBirdSlot(slot) || !birdRoles().contains(role))
        return;
    if (role != Role::None) {
        for (Role& held : m_bird) {
            if (held == role)
                held = Role::None;
        }
    }
    m_bird[slot] = role;
}

int FieldRoles::siteSlotOf(Role role) const
{
    if (role == Role::None)
        return -1;
    // Slot 0 never holds a role, so the search starts at 1.
    for (int slot = 1; slot < kSiteSlots; ++slot) {
        if (m_site[slot] == role)
            return slot;
    }
    return -1;
}

int FieldRoles::birdSlotOf(Role role) const
{
    if (role == Role::None)
        return -1;
    // Fixed bird slots always hold None and None was excluded above, so starting at 0 only ever
    // finds free slots.
    for (int slot = 0; slot < kBirdSlots; ++slot) {
        if (m_bird[slot] == role)
            return slot;
    }
    return -1;
}

} // namespace exchange
