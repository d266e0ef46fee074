#pragma once

#include "Rows.h"

#include "core/lists/BirdLists.h"

#include <QList>

#include <memory>

namespace engine {
class Database;
}

namespace bench {

// The rows that time the Lists window's lists (core/lists, without the window): the life list, a
// year list and a place list, each against the sqlite3 shell running the same GROUP BY by name pairs.
class ListRows {
public:
    ListRows(const DataFile& file, const QString& reference);
    ~ListRows();

    QList<InProcessRow> rows();

private:
    InProcessRow row(const QString& operation, const lists::Scope& scope);

    DataFile m_file;
    std::shared_ptr<engine::Database> m_db;
    std::unique_ptr<lists::Reference> m_reference;
    int m_year = 0;
    QString m_place;
};

} // namespace bench
