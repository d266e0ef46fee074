/*
 * Reads the taxonomy CSV into a Dataset with one entry per taxon, each carrying its TaxonInfo and
 * its English common name. It can then give those entries names in other languages by joining the
 * package's entries on the case-folded Latin name. addNames resolves REPORT_AS codes against the
 * taxonomy's own entries, so it must run on what readTaxonomy returned; readWorldDataset chains
 * the two. Every failure is a std::runtime_error naming the file by its native path.
 */
#include "Taxonomy.h"

#include "core/csv/Csv.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <stdexcept>

namespace species {

namespace {

// Being [[noreturn]], a call needs no return or break after it, so the checks below read as plain
// guards.
[[noreturn]] void failWith(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

// Collapsing blanks and folding case makes "Parus  major" and "parus major" the same key, on both
// sides of the join.
QString latinKey(const QString& latin)
{
    return latin.simplified().toCaseFolded();
}

// "Southern Brown Kiwi (South I.)" -> " (South I.)"; empty without a qualifier.
QString qualifier(const QString& english)
{
    // open > 0 requires text before the parenthesis, so a name that starts with "(" or has no
    // closing ")" at its end gets no qualifier.
    const qsizetype open = english.indexOf(QLatin1Char('('));
    return open > 0 && english.endsWith(QLatin1Char(')')) ? QLatin1Char(' ') + english.mid(open) : QString();
}

} // namespace

Dataset readTaxonomy(const QString& csvPath)
{
    const QString shown = QDir::toNativeSeparators(csvPath);
    QFile file(csvPath);
    if (!file.open(QIODevice::ReadOnly))
        failWith(QStringLiteral("Could not read the taxonomy %1: %2.").arg(shown, file.errorString()));
    csv::Reader reader(&file, csv::Encoding::Utf8);
    QStringList row;
    if (!reader.readRow(row))
        failWith(QStringLiteral("The taxonomy %1 is empty. %2").arg(shown, reader.errorString()));
    const csv::HeaderMap header(row);
    enum Column { Order, Category, Code, English, Latin, TaxOrder, Family, ReportAs, ColumnCount };
    const char* const names[ColumnCount] = {"TAXON_ORDER", "CATEGORY", "SPECIES_CODE", "PRIMARY_COM_NAME",
                                            "SCI_NAME",    "ORDER",    "FAMILY",       "REPORT_AS"};
    int columns[ColumnCount];
    // Columns are found by their header names, so their order in the file does not matter; a
    // single missing column rejects the whole file.
    for (int c = 0; c < ColumnCount; ++c) {
        columns[c] = header.column({QString::fromLatin1(names[c])});
        if (columns[c] < 0)
            failWith(QStringLiteral("The taxonomy %1 has no column %2.").arg(shown, QString::fromLatin1(names[c])));
    }

    Dataset dataset;
    dataset.taxonomic = true;
    dataset.files = 1;
    while (reader.readRow(row)) {
        ++dataset.read;
        const auto value = [&row, &columns](Column c) { return csv::field(row, columns[c]).trimmed(); };
        Dataset::Entry entry;
        entry.latin = value(Latin).simplified();
        const QString english = value(English).simplified();
        TaxonInfo& taxon = entry.taxon;
        taxon.category = value(Category);
        taxon.code = value(Code);
        bool ok = false;
        taxon.taxonOrder = value(Order).toInt(&ok);
        // One bad row aborts the whole read rather than being skipped: a non-numeric TAXON_ORDER
        // (ok false) or one of 0 or below fails here.
        if (english.isEmpty() || entry.latin.isEmpty() || taxon.code.isEmpty() || !ok || taxon.taxonOrder <= 0)
            failWith(QStringLiteral("Line %1 of the taxonomy %2 lacks a name, a code or its place in the order.")
                         .arg(reader.lineNumber())
                         .arg(shown));
        taxon.reportAs = value(ReportAs);
        taxon.order = value(TaxOrder);
        taxon.family = value(Family);
        // Lengths count UCS-4 code points, so a character outside the 16-bit range counts once. A
        // species is kept even when it is too long; only other categories are dropped.
        if (taxon.category != QLatin1String("species")
            && (english.toUcs4().size() > kNameSize || entry.latin.toUcs4().size() > kNameSize)) {
            ++dataset.tooLong;
            continue;
        }
        // English is the only language the taxonomy itself supplies; every other name comes from
        // addNames.
        entry.names.append({kEnglish, english});
        dataset.entries.append(std::move(entry));
    }
    // readRow returns false both at the end of the file and on an error; only a non-empty
    // errorString marks the error.
    if (!reader.errorString().isEmpty())
        failWith(QStringLiteral("The taxonomy %1 could not be read: %2").arg(shown, reader.errorString()));
    return dataset;
}

void addNames(Dataset& taxonomy, const Dataset& names)
{
    // Each language's first name for a Latin name, over all the package's entries that bear it.
    QHash<QString, QList<std::pair<QString, QString>>> byLatin;
    for (const Dataset::Entry& entry : names.entries) {
        if (entry.latin.isEmpty())
            continue;
        // English names are skipped because the taxonomy's own English name already stands first.
        // The none_of check keeps the first name seen per language across all package entries with
        // that Latin name.
        QList<std::pair<QString, QString>>& known = byLatin[latinKey(entry.latin)];
        for (const auto& codeAndName : entry.names) {
            // Named parts of the pair, not a structured binding: clang before 16 cannot capture one.
            const QString& code = codeAndName.first;
            const QString& name = codeAndName.second;
            if (code == kEnglish || name.isEmpty())
                continue;
            if (std::none_of(known.cbegin(), known.cend(), [&code](const auto& pair) { return pair.first == code; }))
                known.append({code, name});
        }
    }
    // Built before the main loop, so a REPORT_AS may refer to any taxon of the file; if a code
    // occurs twice, the later row's Latin name wins.
    QHash<QString, QString> latinOfCode;
    for (const Dataset::Entry& entry : std::as_const(taxonomy.entries))
        latinOfCode.insert(entry.taxon.code, entry.latin);

    for (Dataset::Entry& entry : taxonomy.entries) {
        const QString& category = entry.taxon.category;
        QString latin;
        QString suffix;
        // A non-species without REPORT_AS, and a REPORT_AS code not in the file, leave latin
        // empty, so that entry keeps only its English name.
        if (category == QLatin1String("species")) {
            latin = entry.latin;
        } else if (!entry.taxon.reportAs.isEmpty()) {
            latin = latinOfCode.value(entry.taxon.reportAs);
            suffix = qualifier(entry.name(kEnglish));
        }
        if (latin.isEmpty())
            continue;
        const auto found = byLatin.constFind(latinKey(latin));
        if (found == byLatin.cend())
            continue;
        // For example, a form "Great Tit (Turkestan)" reported as the species with German
        // "Kohlmeise" gets "Kohlmeise (Turkestan)".
        for (const auto& [code, name] : *found)
            entry.names.append({code, name + suffix});
    }
}

Dataset readWorldDataset(const QString& csvPath, const QString& speciesFolder)
{
    Dataset dataset = readTaxonomy(csvPath);
    // An empty folder yields a dataset named in English only.
    if (!speciesFolder.isEmpty())
        addNames(dataset, readDataset(speciesFolder));
    return dataset;
}

} // namespace species
