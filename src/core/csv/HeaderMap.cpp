/*
 * Maps each header name, trimmed and case-folded, to its column, so names and aliases are found
 * whatever their case or surrounding spaces.
 */
#include "Csv.h"

namespace csv {

HeaderMap::HeaderMap(const QStringList& header) : m_count(int(header.size()))
{
    for (int i = 0; i < header.size(); ++i) {
        const QString name = key(header.at(i));
        if (!m_columns.contains(name))
            m_columns.insert(name, i);
    }
}

QString HeaderMap::key(const QString& name)
{
    return name.trimmed().toCaseFolded();
}

int HeaderMap::column(const QStringList& nameAndAliases) const
{
    for (const QString& name : nameAndAliases) {
        // Aliases are tried in the order given, so an earlier name wins even when a later one
        // stands further left.
        const auto found = m_columns.constFind(key(name));
        if (found != m_columns.constEnd())
            return found.value();
    }
    return -1;
}

} // namespace csv
