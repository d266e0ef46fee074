#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The properties the fuzz targets check, kept apart from libFuzzer so that an ordinary test can replay
// every saved input through them. Each check takes one input as bytes and returns an empty text when
// the property holds, else what went wrong (for the fuzzer's report and the replay test's message).
// A crash or an unexpected exception inside is a finding too.
namespace fuzzchecks {

// The SQL dialect: the tokens of a statement cover it without gaps and hold what stood inside their
// quotes and brackets; translating it keeps every quoted text and bracketed name, and never lets two
// tokens run together (the translation of the statement is the translation of the statement with
// blanks between all its tokens, blanks aside; no "--", "->" or x'..' appears that SQLite would read
// as a comment, an operator or a blob).
std::string checkDialect(const uint8_t* data, size_t size);

// LIKE: the input is "pattern\ntext" (no line break: the text is empty). The engine's matcher agrees
// with a plain matcher written here, on the UTF-8 bytes and on the QString entry point.
std::string checkLike(const uint8_t* data, size_t size);

// The date parser: a date it accepts is valid, reads the same with blanks around, and reads back from
// the forms the program writes; the date-and-time parser agrees with it on the date.
std::string checkDates(const uint8_t* data, size_t size);

// The CSV reader: the first byte chooses the separator and the encoding, the rest is the file. Read
// from a file and from a pipe it gives the same rows (or an error); rows read without an error,
// written by the program's writer and read again, are the same.
std::string checkCsv(const uint8_t* data, size_t size);

// The .zip reader: the input is an archive. It is refused with a sentence, or its entry gives exactly
// as many bytes as the archive declares (never more), or a read fails with a sentence.
std::string checkZip(const uint8_t* data, size_t size);

// The import's analysis: the input is a file to import into an empty data file. It is refused with
// a sentence, or analysed; then the preview reads as many rows, writes nothing and throws nothing.
std::string checkImport(const uint8_t* data, size_t size);

} // namespace fuzzchecks
