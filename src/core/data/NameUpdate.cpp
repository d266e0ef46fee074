/*
 * Lists the English and Latin name pairs of a data file's bird records that the matcher's list
 * does not hold, each with a proposed current name, then renames the pairs the user accepts and
 * turns the outcome into rows for a CSV report. The old pair carried in a Rename is the one
 * namesNotOnList read, so renameRecords finds the records by those same stored values.
 */
#include "NameUpdate.h"

#include "core/engine/Database.h"
#include "core/engine/Value.h"

#include <algorithm>

namespace species {

QList<OldName> namesNotOnList(engine::Database& data, const SpeciesMatcher& matcher)
{
    QList<OldName> names;
    // The names compare ignoring letter case, as the fields do: one pair per spelling group.
    data.forEachSqliteRow(QStringLiteral("SELECT f0, f1, Count(*) FROM BIRDS GROUP BY f0, f1"), {},
                          [&names, &matcher](const QList<engine::Value>& values) {
                              OldName name;
                              name.english = values.at(0).toText();
                              name.latin = values.at(1).toText();
                              name.records = int(values.at(2).toInteger());
                              // Pairs with both names blank, or held by the list exactly, get no
                              // entry; only the rest are sent to propose.
                              if ((name.english.trimmed().isEmpty() && name.latin.trimmed().isEmpty())
                                  || matcher.contains(name.english, name.latin))
                                  return true;
                              name.proposal = matcher.propose(name.english, name.latin);
                              names.append(std::move(name));
                              return true;
                          });
    // Most records first, e.g. 12 before 3; equal counts go by English name ignoring case, and the
    // stable sort keeps the query's order for full ties.
    std::stable_sort(names.begin(), names.end(), [](const OldName& a, const OldName& b) {
        if (a.records != b.records)
            return a.records > b.records;
        return a.english.compare(b.english, Qt::CaseInsensitive) < 0;
    });
    return names;
}

QList<RenameResult> renameRecords(engine::Database& data, const QList<Rename>& renames)
{
    QList<RenameResult> results;
    engine::Transaction transaction(data);
    for (const Rename& rename : renames) {
        // The pair as the records hold it (the fields compare ignoring letter case); an empty name is
        // stored as no value or as an empty text.
        QString where;
        // The two new names fill the SET placeholders first, so each WHERE value that condition
        // appends must come after them, in the same order as its placeholder.
        QList<engine::Value> params{engine::Value(rename.to.english), engine::Value(rename.to.latin)};
        const auto condition = [&where, &params](const QString& field, const QString& value) {
            if (!where.isEmpty())
                where += QStringLiteral(" AND ");
            // An empty old name adds no parameter: english "" and latin "Anas sp." give "(f0 IS
            // NULL OR f0 = '') AND f1 = ?" with three parameters.
            if (value.isEmpty()) {
                where += QStringLiteral("(%1 IS NULL OR %1 = '')").arg(field);
            } else {
                where += QStringLiteral("%1 = ?").arg(field);
                params << engine::Value(value);
            }
        };
        condition(QStringLiteral("f0"), rename.english);
        condition(QStringLiteral("f1"), rename.latin);
        data.executeSqlite(QStringLiteral("UPDATE BIRDS SET f0 = ?, f1 = ? WHERE ") + where, params);
        // Read straight after its own update, so each result holds only that rename's count.
        results.append({rename.english, rename.latin, rename.to.english, rename.to.latin, data.RecordsAffected()});
    }
    // Reached only when every update has run; an exception from any of them skips the commit.
    transaction.commit();
    return results;
}

QList<QStringList> renameReportRows(const QList<RenameResult>& results)
{
    QList<QStringList> rows{{QStringLiteral("Old English name"), QStringLiteral("Old Latin name"),
                             QStringLiteral("New English name"), QStringLiteral("New Latin name"),
                             QStringLiteral("Records")}};
    for (const RenameResult& r : results)
        rows.append({r.fromEnglish, r.fromLatin, r.toEnglish, r.toLatin, QString::number(r.records)});
    return rows;
}

QString proposalText(ProposalKind kind)
{
    switch (kind) {
    case ProposalKind::SameLatin:
        return QStringLiteral("same scientific name");
    case ProposalKind::GenusMove:
        return QStringLiteral("genus moved");
    case ProposalKind::SameEnglish:
        return QStringLiteral("same English name");
    // Leaves the switch, so None is reported as "none".
    case ProposalKind::None:
        break;
    }
    return QStringLiteral("none");
}

} // namespace species
