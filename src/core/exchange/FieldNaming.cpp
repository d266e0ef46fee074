/*
 * Finds a log's unused site slots and pairs them with roles an import file carries that no slot
 * holds, so those columns get fields of their own. fieldsToName reads slot labels and roles from
 * the settings store and checks SITLOG for values. withNamedFields applies the chosen pairs to a
 * copy of the roles. The order of namedRoles decides which role gets which free slot.
 */
#include "FieldNaming.h"

#include "RecordImport.h"
#include "core/data/Settings.h"
#include "core/data/SlotKeys.h"
#include "core/engine/Database.h"
#include "core/engine/Recordset.h"

namespace exchange {

namespace {

// The fields a download fills, in the order they are named, with their labels.
const QList<QPair<Role, QString>>& namedRoles()
{
    // Assignment follows this order: the first free slot takes the first listed role that the file
    // carries and no slot holds.
    static const QList<QPair<Role, QString>> roles{
        {Role::Location, QStringLiteral("Location")},    {Role::County, QStringLiteral("County")},
        {Role::State, QStringLiteral("State/Province")}, {Role::Time, QStringLiteral("Time")},
        {Role::Duration, QStringLiteral("Duration")},    {Role::Distance, QStringLiteral("Distance")},
        {Role::Observers, QStringLiteral("Observers")},
    };
    return roles;
}

// The notes slot is never named.
constexpr int kLastNamed = settings::SlotKeys::kSiteSlots - 2;

bool slotHasValues(engine::Database& data, int slot)
{
    // LIMIT 1 stops at the first row with a non-empty f<slot>, so the count is 0 or 1 however long
    // the log is; NULL and '' both count as empty.
    return data.sqliteValue(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM SITLOG WHERE coalesce(f%1, '') <> '' "
                                           "LIMIT 1)")
                                .arg(slot))
               .toInteger()
           > 0;
}

} // namespace

bool logIsEmpty(engine::Database& data)
{
    return data.sqliteValue(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM SITLOG LIMIT 1)")).toInteger() == 0;
}

QList<FieldName> fieldsToName(const ImportFile& file, engine::Database& data, engine::Recordset& store)
{
    const settings::SlotKeys& keys = settings::SlotKeys::site();
    const settings::Reader read = settings::storeReader(store);
    const FieldRoles roles = FieldRoles::load(store);
    QList<int> free;
    for (int n = 1; n <= kLastNamed; ++n) {
        const QString label = read(keys.name(n)).toText().trimmed();
        // A field the birder labelled is theirs: the log is never renamed.
        if (!label.isEmpty() && label.compare(keys.slotText(n), Qt::CaseInsensitive) != 0)
            return {};
        if (roles.siteRole(n) == Role::None && !slotHasValues(data, n))
            free << n;
    }
    const QList<Role> carried = checklistRolesOf(file);
    QList<FieldName> names;
    // With free slots {3, 4}, the file carrying Location, State and Time, and State already held,
    // Location goes to 3 and Time to 4.
    for (const auto& [role, label] : namedRoles()) {
        if (names.size() == free.size())
            break;
        if (carried.contains(role) && roles.siteSlotOf(role) < 0)
            names.append({free[names.size()], role, label});
    }
    return names;
}

FieldRoles withNamedFields(FieldRoles roles, const QList<FieldName>& names)
{
    // setSiteRole takes the role away from any other slot and ignores slots outside
    // 1..kSiteSlots-1.
    for (const FieldName& name : names)
        roles.setSiteRole(name.slot, name.role);
    return roles;
}

} // namespace exchange
