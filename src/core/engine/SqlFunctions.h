#pragma once

struct sqlite3;

namespace engine {

// Registers the functions of the program's SQL dialect (Left, Mid, InStr, IIf, Nz, Val, Year,
// DateValue, ...) and the like() that implements its LIKE patterns, on one connection.
void registerSqlFunctions(sqlite3* db);

} // namespace engine
