#include "ListRows.h"

#include "core/data/LanguageSwitch.h"
#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/engine/Value.h"

#include <stdexcept>

namespace bench {

namespace {

// The place of the first sighting is the site record's first field, as in a data file whose
// location is its first field.
constexpr int kFirstPlaceSlot = 1;

// The list's statement with its values written in, for the shell.
QString shellStatement(const lists::Scope& scope)
{
    QString sql = lists::listStatement(scope, kFirstPlaceSlot);
    const QList<QString> params = lists::scopeParams(scope);
    for (qsizetype i = params.size(); i >= 1; --i)
        sql.replace(QStringLiteral("?%1").arg(i), sqlLiteral(params.at(i - 1)));
    return sql + QLatin1Char(';');
}

} // namespace

ListRows::ListRows(const DataFile& file, const QString& reference) : m_file(file)
{
    m_db = engine::OpenDatabase(m_file.path, engine::FileKind::DataFile);
    m_reference = std::make_unique<lists::Reference>(species::readReferenceFile(reference));
    // A year in the middle of the log, and its most frequent place.
    const QList<int> years = lists::yearsPresent(*m_db);
    if (years.isEmpty())
        throw std::runtime_error("The data file has no dated site records.");
    m_year = years.at(years.size() / 2);
    m_place =
        m_db->sqliteValue(QStringLiteral("SELECT f1 FROM SITLOG GROUP BY f1 ORDER BY count(*) DESC LIMIT 1")).toText();
}

ListRows::~ListRows()
{
    m_db->Close();
}

InProcessRow ListRows::row(const QString& operation, const lists::Scope& scope)
{
    InProcessRow row;
    row.operation = operation;
    row.target = 1.5;
    row.program = [this, scope](int) {
        const lists::List list = lists::computeList(*m_db, *m_reference, scope, kFirstPlaceSlot,
                                                    lists::Order::Taxonomic);
        if (list.species == 0)
            throw std::runtime_error("The list holds no species.");
    };
    row.shellSetup = shellOpenAndReadSchema(m_file.path);
    const QString sql = shellStatement(scope);
    row.shell = [sql](int) { return ShellStep{{}, sql}; };
    return row;
}

QList<InProcessRow> ListRows::rows()
{
    return {row(QStringLiteral("Lists: the life list (every bird record, counted as species)"), lists::Scope::life()),
            row(QStringLiteral("Lists: a year list (%1, through the date index)").arg(m_year),
                lists::Scope::ofYear(m_year)),
            row(QStringLiteral("Lists: a place list (\"%1\" of the first site field)").arg(m_place),
                lists::Scope::ofPlace(kFirstPlaceSlot, m_place))};
}

} // namespace bench
