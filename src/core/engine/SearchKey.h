#pragma once

#include <QString>

namespace engine {

// A name as searches compare it, so that a search typed without diacritics or special letters finds
// it: compatibility forms unified (full-width letters, ligatures), the accents of Latin, Greek and
// Cyrillic letters dropped ("Ñandú" "Nandu"), apostrophes and their look-alikes dropped ("ʻIʻiwi"
// "Iiwi", "Cooper's" "Coopers"), and ß, ø, æ, œ, ł, đ, ð, þ, ı, ħ written as ss, o, ae, oe, l, d, d,
// th, i, h. Letter case is kept (LIKE ignores it); marks that make another letter in other scripts
// (kana voicing marks, Indic vowel signs) are kept. LIKE's own characters pass unchanged, so the key
// of a typed pattern is a pattern. The SQL function SearchKey(s).
QString searchKey(const QString& text);

} // namespace engine
