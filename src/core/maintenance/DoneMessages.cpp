/*
 * Builds the sentences shown after a pack, a copy and an import. Files are named by their last
 * path part only, and sizes use the locale's traditional units with one decimal.
 */
#include "DoneMessages.h"
#include "core/engine/Sentences.h"

#include <QFileInfo>
#include <QLocale>

namespace maintenance {

namespace {

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// The traditional format counts in powers of 1024 with units such as KB and MB, keeping one
// decimal place.
QString size(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

QString packedText(const QString& path, const PackResult& result)
{
    const QString done = QStringLiteral("%1 was %2")
                             .arg(fileName(path),
                                  result.repaired ? QStringLiteral("repaired and packed") : QStringLiteral("packed"));
    // Reclaimed is before minus after. Zero or a negative value takes the no-space sentence, which
    // shows only the new size; a file that grew from 500 to 520 bytes is one such case.
    const qint64 reclaimed = result.bytesBefore - result.bytesAfter;
    if (reclaimed <= 0)
        return QStringLiteral("%1; there was no space to reclaim (%2 now).").arg(done, size(result.bytesAfter));
    return QStringLiteral("%1: %2 reclaimed (%3 before, %4 now).")
        .arg(done, size(reclaimed), size(result.bytesBefore), size(result.bytesAfter));
}

QString copiedText(const QString& source, const QString& destination, const engine::RecordCounts& copied)
{
    return QStringLiteral("%1 was made from %2: %3 and %4 copied, no site or bird records.")
        .arg(fileName(destination), fileName(source),
             sentences::counted(copied.settings, QStringLiteral("setting"), QStringLiteral("settings")),
             sentences::counted(copied.queries, QStringLiteral("saved query"), QStringLiteral("saved queries")));
}

QString importedText(const QString& destination, const QString& source, const engine::ImportCounts& added)
{
    // A zero site count takes its own sentence, which names only the two files; no bird count is
    // shown then.
    if (added.sites == 0)
        return QStringLiteral("%1 holds no site records, so nothing was imported into %2.")
            .arg(fileName(source), fileName(destination));
    return QStringLiteral("%1 and %2 were imported from %3 into %4.")
        .arg(sentences::counted(added.sites, QStringLiteral("site record"), QStringLiteral("site records")),
             sentences::counted(added.birds, QStringLiteral("bird record"), QStringLiteral("bird records")),
             fileName(source), fileName(destination));
}

} // namespace maintenance
