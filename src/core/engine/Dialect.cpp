#include "Dialect.h"

namespace engine::dialect {

QList<Token> tokenize(const QString&)
{
    return {};
}

QString translate(const QString& sql)
{
    return sql;
}

bool likeMatch(const QString&, const QString&)
{
    return false;
}

} // namespace engine::dialect
