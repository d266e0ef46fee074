#pragma once

#include "Rows.h"

#include "core/engine/Database.h"
#include "core/engine/Recordset.h"

#include <QHash>
#include <QList>

#include <memory>

namespace bench {

// Rows that time the engine alone under the operations of the index panels: the record sets the
// panels open and move through, without windows. Held beside the window rows they show how much of
// a figure is the engine's and how much the windows'.
class EngineRows {
public:
    EngineRows(const DataFile& file, const RowOptions& options);
    ~EngineRows();

    QList<InProcessRow> rows();

private:
    DataFile m_file;
    RowOptions m_options;
    std::shared_ptr<engine::Database> m_db;
    std::unique_ptr<engine::Recordset> m_sites;
    std::unique_ptr<engine::Recordset> m_birds;
    QHash<int, QList<qint64>> m_redrawKeys;
    qint64 m_lastSite = 0;
};

} // namespace bench
