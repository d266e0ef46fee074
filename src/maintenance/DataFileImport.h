#pragma once

#include "core/engine/Import.h"
#include "core/engine/Progress.h"

#include <QString>

class App;

namespace maintenance {

// Adds every site record of the data file `source`, each with its bird records, to the data file
// `destination` under new keys (engine::importRecords), in one transaction: on any failure the
// destination is left exactly as it was. The same file given twice (also by another path to it) is
// refused before either is opened. Both files are closed again when it returns. Failures are
// engine::EngineError.
engine::ImportCounts importDataFile(const QString& destination, const QString& source,
                                    const engine::Progress& progress = {});

// The same with the program's two database handles: the destination is opened as DataDb and the
// source as RefDb, and both are closed when the import ends, however it ends, so no data file is
// left open.
engine::ImportCounts importDataFile(App& app, const QString& destination, const QString& source,
                                    const engine::Progress& progress = {});

// The sentence for the same file chosen as destination and source.
QString sameFileText(const QString& destination);

} // namespace maintenance
