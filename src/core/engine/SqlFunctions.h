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
//   InStr([start, ]s, part)  1-based position of part in s, ignoring case; 0 when absent
//   IIf(condition, a, b)  a when condition is true (not 0, not Null), else b
//   Nz(v[, default])  v, or default (an empty text when none is given) when v is Null
//   Val(s)  the number s starts with (blanks inside are skipped, &H and &O prefixes read), 0 if none
//   CStr(v), CDbl(v), CInt(v), CLng(v)  CInt and CLng round half to even and refuse values out of
//                                       their range; CDbl, CInt and CLng refuse a text that is no number
//   Year(d), Month(d), Day(d), DateValue(d)  d as dates::parseDateTime reads it ("02/03/97",
//                                            "2/3/1997", "1997-02-03", with or without a time);
//                                            a text that is no date gives Null. DateValue gives
//                                            "yyyy-mm-dd".
//   Now()  local time "yyyy-mm-dd hh:mm:ss"; Date()  local date "yyyy-mm-dd"
//   like(pattern, text)  the LIKE operator ("A LIKE B" calls like(B, A)), in the pattern language of
//                        dialect::LikePattern. LIKE ... ESCAPE (which the old dialect did not have)
//                        keeps SQLite's own meaning: "%" and "_" with that escape character.
// A function that refuses its arguments fails the statement with a sentence saying why.
void registerSqlFunctions(sqlite3* db);

} // namespace engine
