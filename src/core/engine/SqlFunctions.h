#pragma once

struct sqlite3;

namespace engine {

// Registers the functions of the program's SQL dialect and the like() that implements its LIKE
// patterns, on one connection; EngineError if SQLite refuses one.
//
// Names ignore letter case. Texts are counted in characters, not bytes; a number given where a text
// is wanted reads in its plain form ("12", not "12.0"). A Null argument gives Null, except where
// handling Null is the point (IIf, Nz).
//   Left(s, n), Right(s, n), Mid(s, start[, length])  start counts from 1
//   Len(s), UCase(s), LCase(s), Trim(s), LTrim(s), RTrim(s)  Trim removes blanks only
//   SearchKey(s)  s as searches compare names, without accents and apostrophes (searchKey)
//   InStr([start, ]s, part)  1-based position of part in s, ignoring case; 0 when absent
//   IIf(condition, a, b)  a when condition is true (not 0, not Null), else b
//   Nz(v[, default])  v, or default (an empty text when none is given) when v is Null
//   Val(s)  the number s starts with (blanks inside are skipped, &H and &O prefixes read), 0 if none
//   CStr(v), CDbl(v), CInt(v), CLng(v)  CStr writes 1E+16 and 1.5E-12 for large and small numbers;
//                                       CInt and CLng round half to even and refuse values out of
//                                       their range; CDbl, CInt and CLng refuse a text that is no number
//   Year(d), Month(d), Day(d), DateValue(d)  d as dates::parseDateTime reads it ("02/03/97",
//                                            "2/3/1997", "1997-02-03", with or without a time);
//                                            a text that is no date gives Null. DateValue gives
//                                            "yyyy-mm-dd".
//   Now()  local time "yyyy-mm-dd hh:mm:ss"; Date()  local date "yyyy-mm-dd"
//   IsNull(v)  -1 or 0;  Int(n), Fix(n)  round down, toward zero;  Sgn(n);  Str(n)  " 5", "-5"
//   Asc(s), Chr(n)  Unicode code points;  Space(n);  String(n, c)
//   StrComp(a, b[, compare]), InStr(start, s, part, compare), Replace(s, find, with[, start[, count
//   [, compare]]])  compare 0 is exact, 1 (the default) ignores case; Replace drops the text before start
//   Format(v[, format])  the named formats (Standard, Fixed, Percent, Currency, Short Date, Long Date,
//                        ...) and patterns of 0 # . , % or of date parts (yyyy mmm dd hh nn AM/PM ...)
//   CDate(v), DateAdd(interval, n, d), DateDiff(interval, d1, d2), DatePart(interval, d),
//   DateSerial(y, m, d), Weekday(d)  intervals yyyy q m y d w ww h n s; weeks start on Sunday; dates
//                                    given as "yyyy-mm-dd" (with " hh:mm:ss" when there is a time);
//                                    CDate and DateValue of a field are translated to the field's
//                                    date key instead (see dialect::translate)
// The operators the translator turns into calls (see dialect::translate): avl_div (/, floating
// point), avl_idiv (\), avl_mod (Mod), avl_pow (^), avl_add (+, joining two texts), avl_cat (&, Null
// as an empty text), avl_xor, avl_eqv, avl_imp (-1, 0 or Null), avl_between (bounds in either order).
// Arithmetic on a text that is no number, and division by zero, fail the statement.
//   like(pattern, text)  the LIKE operator ("A LIKE B" calls like(B, A)), in the pattern language of
//                        dialect::LikePattern. LIKE ... ESCAPE (which the old dialect did not have)
//                        keeps SQLite's own meaning: "%" and "_" with that escape character.
// A function that refuses its arguments fails the statement with a sentence saying why.
void registerSqlFunctions(sqlite3* db);

} // namespace engine
