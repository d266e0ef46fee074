#pragma once

#include "Pack.h"
#include "core/engine/FileCheck.h"
#include "core/engine/Import.h"

#include <QString>

// The sentences with which pack, copy and import say what they did.
namespace maintenance {

// "birds.mdb was packed: 412 KB reclaimed (1.2 MB before, 820 KB now)."
QString packedText(const QString& path, const PackResult& result);

// "fresh.mdb was made from birds.mdb: 120 settings and 2 saved queries copied, no site or bird
// records."
QString copiedText(const QString& source, const QString& destination, const engine::RecordCounts& copied);

// "12 site records and 140 bird records were imported from old.mdb into log.mdb."
QString importedText(const QString& destination, const QString& source, const engine::ImportCounts& added);

} // namespace maintenance
