#pragma once

#include "Rows.h"

#include <QList>
#include <QString>

namespace bench {

// The rows that time the maintenance of data files, each on fresh copies so that every operation
// finds what a user's would: pack (repair, compact, check, replace), the copy wizard's new data
// file with both boxes checked, and the import of every record into an empty data file.
class MaintenanceRows {
public:
    explicit MaintenanceRows(const DataFile& file);
    ~MaintenanceRows();

    QList<InProcessRow> rows();

private:
    // A path in the folder the rows work in.
    QString work(const QString& name) const;

    DataFile m_file;
    QString m_folder;
};

} // namespace bench
