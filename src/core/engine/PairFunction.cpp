#include "PairFunction.h"

#include "Connection.h"
#include "Database.h"

#include <sqlite3.h>

#include <atomic>
#include <exception>

namespace engine {

struct PairFunction::Holder {
    Call call; // emptied when the function is given up while SQLite still holds it
};

namespace {

void callPairFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const auto* holder = static_cast<const PairFunction::Holder*>(sqlite3_user_data(context));
    if (!holder->call) {
        sqlite3_result_error(context, "The function is no longer available.", -1);
        return;
    }
    // sqlite3_value_bytes after sqlite3_value_text: the length of the text just made.
    const auto text = [](sqlite3_value* value) {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return bytes ? QByteArrayView(bytes, sqlite3_value_bytes(value)) : QByteArrayView();
    };
    try {
        const QByteArrayView first = text(arguments[0]);
        sqlite3_result_int64(context, holder->call(first, text(arguments[1])));
    } catch (const std::exception& failure) {
        sqlite3_result_error(context, failure.what(), -1);
    }
}

void deleteHolder(void* holder)
{
    delete static_cast<PairFunction::Holder*>(holder);
}

} // namespace

std::unique_ptr<PairFunction> PairFunction::add(Database& data, Call call)
{
    static std::atomic<quint64> made{0};
    const std::shared_ptr<Connection> connection = data.connection();
    sqlite3* db = connection->handle();
    const QString name = QStringLiteral("avilog_pair_%1").arg(++made);
    const QByteArray utf8 = name.toUtf8();
    auto* holder = new Holder{std::move(call)};
    // SQLite owns the holder from here, and frees it even when it refuses the function.
    const int rc = sqlite3_create_function_v2(db, utf8.constData(), 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, holder,
                                              callPairFunction, nullptr, nullptr, deleteHolder);
    if (rc != SQLITE_OK)
        throw connection->error(rc);
    return std::unique_ptr<PairFunction>(new PairFunction(connection, name, holder));
}

PairFunction::PairFunction(std::shared_ptr<Connection> connection, QString name, Holder* holder)
    : m_connection(std::move(connection))
    , m_name(std::move(name))
    , m_holder(holder)
{
}

PairFunction::~PairFunction()
{
    // A closed file has freed the holder with its functions.
    if (!m_connection->isOpen())
        return;
    m_holder->call = nullptr;
    // Refused (SQLITE_BUSY) while another statement of the file is part way through its rows: the
    // emptied function then stays until the file closes.
    const QByteArray name = m_name.toUtf8();
    sqlite3_create_function_v2(m_connection->handle(), name.constData(), 2, SQLITE_UTF8, nullptr, nullptr, nullptr,
                               nullptr, nullptr);
}

} // namespace engine
