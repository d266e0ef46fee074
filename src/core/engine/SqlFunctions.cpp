#include "SqlFunctions.h"

#include <sqlite3.h>

namespace engine {

void registerSqlFunctions(sqlite3*)
{
}

} // namespace engine
