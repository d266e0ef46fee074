#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

namespace engine {

class Connection;
class Database;

// A function of two texts giving a whole number, which the program's own statements on one file
// (Database::forEachSqliteRow) call by name() while this object lives. The texts reach it as the
// file holds them, UTF-8 bytes (a Null as an empty text, a number as its text), with no Value or
// QString made on the way: it is meant for work done on every row of a large read, such as telling
// what each bird record's name pair stands for inside a GROUP BY.
class PairFunction {
public:
    using Call = std::function<qint64(QByteArrayView first, QByteArrayView second)>;

    // Adds `call` to the file's functions. `call` should not throw: if it does, the statement
    // fails with its message. EngineError when the file is closed or SQLite refuses.
    static std::unique_ptr<PairFunction> add(Database& data, Call call);
    ~PairFunction();
    PairFunction(const PairFunction&) = delete;
    PairFunction& operator=(const PairFunction&) = delete;

    // The name to write in a statement: one of its own, so that two of them never meet.
    const QString& name() const { return m_name; }

    struct Holder; // what SQLite keeps of it

private:
    PairFunction(std::shared_ptr<Connection> connection, QString name, Holder* holder);

    std::shared_ptr<Connection> m_connection;
    QString m_name;
    Holder* m_holder; // owned by the connection, which frees it once the function is removed
};

} // namespace engine
