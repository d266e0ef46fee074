#include "core/engine/Dialect.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using engine::dialect::likeMatch;
using engine::dialect::LikePattern;

namespace {

struct LikeCase {
    const char* pattern;
    const char* text;
    bool matches;
};

const LikeCase kCases[] = {
    // Runs and single characters.
    {"*", "", true},
    {"*", "anything at all", true},
    {"**", "", true},
    {"", "", true},
    {"", "a", false},
    {"abc", "abc", true},
    {"abc", "abcd", false},
    {"abc", "ab", false},
    {"a?c", "abc", true},
    {"a?c", "ac", false},
    {"a#c", "a5c", true},
    {"a#c", "abc", false},
    {"###", "1997", false},
    {"a*b*c", "aXbYc", true},
    {"a*b*c", "aXcYb", false},
    {"*ab", "abab", true},
    {"*ab", "aab", true},
    {"*a*a*a*", "aaa", true},
    {"*a*a*a*", "aa", false},
    {"*a?", "xaab", true},

    // Searches as the index panels send them.
    {"*owl*", "Great Horned Owl", true},
    {"*Owl*", "owlet", true},
    {"*owl*", "Blue Jay", false},
    {"*o'b*", "O'Brien's", true},
    {"*o'b*", "Obrien", false},

    // Sets.
    {"[a-c]*", "Bird", true},
    {"[A-C]*", "bird", true},
    {"[a-c]*", "dove", false},
    {"[!a-c]*", "dove", true},
    {"[!a-c]*", "Bird", false},
    {"[xyz]", "Y", true},
    {"[-a]", "-", true},
    {"[a-]", "-", true},
    {"[z-a]", "m", true},
    {"a[]b", "ab", true},
    {"[!]", "q", true},

    // Pattern characters taken literally.
    {"[*]*", "*star", true},
    {"[*]*", "star", false},
    {"[?]", "?", true},
    {"[?]", "a", false},
    {"[#]1", "#1", true},
    {"[#]1", "11", false},
    {"[[]x]", "[x]", true},
    {"[abc", "[abc", true},
    {"%", "%", true},
    {"%", "abc", false},
    {"_", "a", false},

    // Letters beyond ASCII, case folded; characters, not bytes.
    {"ä*", "Ärger", true},
    {"*Ä*", "bär", true},
    {"*ÄR", "BÄR", true},
    {"[ä-ö]", "Ö", true},
    {"[A-Z]", "é", false},
    {"?", "é", true},
    {"??", "é", false},
    {"caf?", "café", true},
    {"*É", "café", true},
    {"Σ*", "σίγμα", true},
    {"*ς", "ΛΟΓΟΣ", true},
    {"?x", "😀x", true},
    {"#", "٣", false},
    {"*k*", "\u212A", true}, // KELVIN SIGN folds to k
    {"*s", "ſ", true},       // LATIN SMALL LETTER LONG S folds to s
    {"*K*", "\u212A", true},
};

} // namespace

TEST(Like, PatternLanguageOfTheOldEngine)
{
    for (const LikeCase& c : kCases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.text);
        EXPECT_EQ(likeMatch(QString::fromUtf8(c.pattern), QString::fromUtf8(c.text)), c.matches);
    }
}

TEST(Like, OnePatternMatchesManyTexts)
{
    // The SQL like() keeps one pattern for a whole statement: no state may carry over between rows.
    const LikePattern pattern("*ab");
    EXPECT_TRUE(pattern.matches("xab"));
    EXPECT_FALSE(pattern.matches("xa"));
    EXPECT_TRUE(pattern.matches("ab"));
    EXPECT_FALSE(pattern.matches(""));
    EXPECT_TRUE(pattern.matches("abab"));
}

TEST(Like, BytesThatAreNotUtf8CountAsOneCharacterEach)
{
    EXPECT_TRUE(LikePattern("?").matches("\xff"));
    EXPECT_TRUE(LikePattern("a?b").matches("a\xc3"
                                           "b")); // a lead byte cut short
    EXPECT_TRUE(LikePattern("a??b").matches("a\x80\x80"
                                            "b")); // stray continuation bytes
    EXPECT_TRUE(LikePattern("*owl").matches("\xe2\x82owl"));

    // Forms that decode to a character only by a looser reading are invalid bytes too, to every
    // pattern alike: an overlong "A", a surrogate, a value past U+10FFFF.
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    } const cases[] = {
        {"A", "\xe0\x81\x81", false},    {"*A", "\xe0\x81\x81", false}, {"*A*", "\xe0\x81\x81", false},
        {"???", "\xe0\x81\x81", true},   {"?", "\xe0\x81\x81", false},  {"/", "\xc0\xaf", false},
        {"??", "\xc0\xaf", true},        {"???", "\xed\xa0\x80", true}, {"????", "\xf4\x90\x80\x80", true},
        {"?", "\xf0\x9f\x90\xa6", true}, {"?", "\xef\xbf\xbf", true}, // the highest characters stay one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern + std::string(" ~ ") + c.text);
        EXPECT_EQ(LikePattern(c.pattern).matches(c.text), c.matches);
        EXPECT_EQ(LikePattern(c.pattern).matches(std::string("x") + c.text + "y"), false);
        EXPECT_EQ(LikePattern(std::string("x") + c.pattern + "y").matches(std::string("x") + c.text + "y"), c.matches);
    }
}

namespace {

// A plain recursive matcher over folded characters, to hold the fast one against.
bool referenceMatch(const std::u32string& p, size_t pi, const std::u32string& t, size_t ti)
{
    if (pi == p.size())
        return ti == t.size();
    if (p[pi] == U'*')
        return referenceMatch(p, pi + 1, t, ti) || (ti < t.size() && referenceMatch(p, pi, t, ti + 1));
    if (ti == t.size())
        return false;
    const char32_t c = QChar::toCaseFolded(t[ti]);
    bool one = false;
    if (p[pi] == U'?') {
        one = true;
    } else if (p[pi] == U'[') { // the generator writes only [xy] and [!x]
        const size_t close = p.find(U']', pi);
        const bool negated = p[pi + 1] == U'!';
        bool in = false;
        for (size_t k = pi + (negated ? 2 : 1); k < close; ++k)
            in = in || QChar::toCaseFolded(p[k]) == c;
        return in != negated && referenceMatch(p, close + 1, t, ti + 1);
    } else {
        one = QChar::toCaseFolded(p[pi]) == c;
    }
    return one && referenceMatch(p, pi + 1, t, ti + 1);
}

} // namespace

TEST(Like, AgreesWithAPlainMatcherOnRandomPatterns)
{
    const std::vector<std::u32string> patternPieces = {U"a", U"B", U"ä", U"*", U"*", U"?", U"[ab]", U"[!a]", U"Ä"};
    const std::u32string textChars = U"aAbBäÄc";
    std::mt19937 random(1997);
    int matched = 0;
    for (int round = 0; round < 5000; ++round) {
        std::u32string pattern;
        for (int k = int(random() % 7); k > 0; --k)
            pattern += patternPieces[random() % patternPieces.size()];
        std::u32string text;
        for (int k = int(random() % 9); k > 0; --k)
            text += textChars[random() % textChars.size()];
        const bool expected = referenceMatch(pattern, 0, text, 0);
        matched += expected ? 1 : 0;
        const QString qPattern = QString::fromUcs4(pattern.data(), qsizetype(pattern.size()));
        const QString qText = QString::fromUcs4(text.data(), qsizetype(text.size()));
        ASSERT_EQ(likeMatch(qPattern, qText), expected) << qPattern.toStdString() << " ~ " << qText.toStdString();
    }
    EXPECT_GT(matched, 200); // the generator makes both outcomes
}
