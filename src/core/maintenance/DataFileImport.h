#pragma once

#include "core/engine/Import.h"
#include "core/engine/Progress.h"

#include <QString>

namespace maintenance {

// Adds every site record of the data file `source`, each with its bird records, to the data file
// `destination` under new keys (engine::importRecords), in one transaction: on any failure the
// destination is left exactly as it was. The same file given twice (also by another path to it) is
// refused before either is opened. Both files are closed again when it returns. Failures are
// engine::EngineError.
engine::ImportCounts importDataFile(const QString& destination, const QString& source,
                                    const engine::Progress& progress = {});

// Refuses, before either file is opened, the same file given twice (also by another path to it) and a
// destination the user may not write. Throws engine::EngineError.
void refuseImport(const QString& destination, const QString& source);

// The sentence for the same file chosen as destination and source.
QString sameFileText(const QString& destination);

} // namespace maintenance
