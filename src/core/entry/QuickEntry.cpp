/*
 * Builds and searches the entries used for quick typing of names. codes() derives up to three
 * distinct four-letter codes from an English and a Latin name, and makeEntry() collects each
 * entry's lower-case search words. candidates() matches typed text against codes and word
 * prefixes, then ranks the matches, with those already recorded first. parseLine() separates a
 * leading or trailing count, or an "x" meaning present, from the name typed.
 */
#include "QuickEntry.h"

#include "core/engine/SearchKey.h"

#include <QRegularExpression>

#include <algorithm>

namespace quickentry {

namespace {

// Upper-case letters of a word as codes use them: accents and apostrophes dropped, letters only.
QString letters(const QString& word)
{
    QString out;
    for (const QChar c : engine::searchKey(word)) {
        if (c.isLetter())
            out += c.toUpper();
    }
    return out;
}

QString withoutParentheses(const QString& name)
{
    // Removes each (…) and […] group: "Robin (European)" becomes "Robin".
    static const QRegularExpression parentheses(QStringLiteral("\\([^)]*\\)|\\[[^\\]]*\\]"));
    QString text = name;
    if (text.contains(QLatin1Char('(')) || text.contains(QLatin1Char('[')))
        text.remove(parentheses);
    return text.simplified();
}

QString codeOf(const QStringList& words)
{
    QStringList w;
    for (const QString& word : words) {
        const QString l = letters(word);
        if (!l.isEmpty())
            w << l;
    }
    // "Blackbird" gives BLAC, "Song Thrush" SOTH, "Great Spotted Woodpecker" GSWO, four or more
    // words their first four initials. Short words can leave fewer than four letters ("Tui" gives
    // TUI), which addCode drops.
    switch (w.size()) {
    case 0:
        return QString();
    case 1:
        return w[0].left(4);
    case 2:
        return w[0].left(2) + w[1].left(2);
    case 3:
        return w[0].left(1) + w[1].left(1) + w[2].left(2);
    default:
        return w[0].left(1) + w[1].left(1) + w[2].left(1) + w[3].left(1);
    }
}

void addCode(QStringList& codes, const QString& code)
{
    // Only four-letter codes are kept, each once, in the order they were first added.
    if (code.size() == 4 && !codes.contains(code))
        codes << code;
}

} // namespace

QStringList codes(const QString& english, const QString& latin)
{
    QStringList result;
    const QString name = withoutParentheses(english);
    const QStringList whole = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Hyphens count as word breaks for the first code only. "Black-headed Gull" gives BHGU this
    // way and BLGU as two words, and the Latin name "Larus ridibundus" adds LARI. The order
    // matters, because candidates() ranks by the position of the typed code.
    QString broken = name;
    broken.replace(QLatin1Char('-'), QLatin1Char(' '));
    addCode(result, codeOf(broken.split(QLatin1Char(' '), Qt::SkipEmptyParts)));
    addCode(result, codeOf(whole));
    const QStringList scientific = withoutParentheses(latin).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (scientific.size() >= 2)
        addCode(result, letters(scientific[0]).left(2) + letters(scientific[1]).left(2));
    return result;
}

Entry makeEntry(const QString& english, const QString& latin, const QString& local, bool oneSpecies, bool group)
{
    // A local name equal to the English one is stored empty, so it adds no words.
    Entry entry{english, latin, local == english ? QString() : local, oneSpecies, group, codes(english, latin), {}};
    static const QRegularExpression separators(QStringLiteral("[\\s\\-/()\\[\\],.]+"));
    for (const QString& name : {english, latin, entry.local}) {
        for (const QString& word : engine::searchKey(name).toLower().split(separators, Qt::SkipEmptyParts)) {
            if (!entry.words.contains(word))
                entry.words << word;
        }
    }
    return entry;
}

QList<int> candidates(const QList<Entry>& list, const QString& typed, const QHash<int, int>& recorded, int limit)
{
    // The typed text is split at blanks only, and both it and the entry words are lower case.
    const QStringList parts = engine::searchKey(typed).toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    const bool oneWord = parts.size() == 1;
    // A single four-letter word is also tried as a whole code; a single two- or three-letter word
    // may instead match the start of any code.
    const QString code = oneWord && parts[0].size() == 4 ? parts[0].toUpper() : QString();
    const QString codeStart = oneWord && (parts[0].size() == 2 || parts[0].size() == 3) ? parts[0].toUpper()
                                                                                        : QString();
    constexpr int kNoCode = 99;

    struct Found {
        int index;
        int records;
        int code; // which of the entry's codes was typed whole, kNoCode for none
    };
    QList<Found> found;
    for (int i = 0; i < list.size(); ++i) {
        const Entry& e = list[i];
        // byCode is the code's position in the entry's list, 0 for the hyphen-split English code,
        // so that code ranks above the Latin one.
        const int byCode = code.isEmpty() ? -1 : int(e.codes.indexOf(code));
        bool byWords = true;
        // Each typed part must begin some word of the entry: "gr sp" matches Great Spotted
        // Woodpecker.
        for (const QString& part : parts) {
            if (std::none_of(e.words.cbegin(), e.words.cend(),
                             [&part](const QString& w) { return w.startsWith(part); })) {
                byWords = false;
                break;
            }
        }
        if (!byWords && !codeStart.isEmpty())
            byWords = std::any_of(e.codes.cbegin(), e.codes.cend(),
                                  [&codeStart](const QString& c) { return c.startsWith(codeStart); });
        if (byCode >= 0 || byWords)
            found.append({i, recorded.value(i), byCode >= 0 ? byCode : kNoCode});
    }
    // Order: recorded entries before unrecorded ones, more records first, then a lower code
    // position, single species before others, non-groups before groups, and finally list order.
    // Indices missing from `recorded` count as 0.
    std::stable_sort(found.begin(), found.end(), [&list](const Found& a, const Found& b) {
        if ((a.records > 0) != (b.records > 0))
            return a.records > 0;
        if (a.records != b.records)
            return a.records > b.records;
        if (a.code != b.code)
            return a.code < b.code;
        const Entry& ea = list[a.index];
        const Entry& eb = list[b.index];
        if (ea.oneSpecies != eb.oneSpecies)
            return ea.oneSpecies;
        if (ea.group != eb.group)
            return !ea.group;
        return a.index < b.index;
    });
    QList<int> result;
    // A limit of zero or less gives an empty list.
    for (int i = 0; i < found.size() && i < limit; ++i)
        result << found[i].index;
    return result;
}

Line parseLine(const QString& text)
{
    // A leading number or "x" is followed by blanks or directly by a letter: "3 robin" and
    // "3robin" both give 3 and "robin".
    static const QRegularExpression countFirst(QStringLiteral("^\\s*(\\d+|[xX])(?:\\s+|(?=[^\\d\\s]))(.*)$"));
    static const QRegularExpression countLast(QStringLiteral("^(.*\\S)\\s+(\\d+)\\s*$"));
    Line line;
    line.query = text.simplified();
    const auto first = countFirst.match(text);
    // A count alone, such as "12", has no name after it, so the whole line stays the query.
    if (first.hasMatch() && !first.captured(2).trimmed().isEmpty()) {
        const QString count = first.captured(1);
        // "x" alone before a name is "present"; "xeno" is a name.
        if (count.compare(QLatin1String("x"), Qt::CaseInsensitive) == 0) {
            // "x robin" marks the name present with count 0; for "xeno" the second character is
            // not a blank, so the line is returned with the whole text as its query.
            if (text.trimmed().size() > 1 && text.trimmed().at(1).isSpace()) {
                line.present = true;
                line.count = 0;
                line.query = first.captured(2).simplified();
            }
            return line;
        }
        // A number too large for int reads as 0.
        line.count = count.toInt();
        line.query = first.captured(2).simplified();
        return line;
    }
    // Only when no leading count matched: "robin 3" gives 3 and "robin". "3 robin 4" has already
    // taken 3, leaving "robin 4" as the query.
    const auto last = countLast.match(text);
    if (last.hasMatch()) {
        line.count = last.captured(2).toInt();
        line.query = last.captured(1).simplified();
    }
    return line;
}

} // namespace quickentry
