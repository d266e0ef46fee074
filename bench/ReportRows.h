#pragma once

#include "Rows.h"

#include <QList>

#include <memory>

class App;

namespace bench {

// The row that times Run Query's report window: opened on "select * from BIRDS" until it shows the
// last records.
class ReportRows {
public:
    explicit ReportRows(const DataFile& file);
    ~ReportRows();

    QList<InProcessRow> rows();

private:
    DataFile m_file;
    std::unique_ptr<App> m_app;
};

} // namespace bench
