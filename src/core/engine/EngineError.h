#pragma once

#include <QString>

#include <stdexcept>

namespace engine {

// A failure of the engine. Its text is one sentence a user understands, naming the file, table or
// field involved; the windows show it in their "Error" boxes as it is.
class EngineError : public std::runtime_error {
public:
    // What the caller may want to tell apart from other failures.
    enum class Cause {
        Other,
        InUse,      // another program holds the file: the same work may succeed later
        Unfinished, // a change a stopped program left behind must be undone first, which reading cannot
        Damaged,    // a file of ours whose pages cannot be read as they should
        Deleted,    // the record was deleted meanwhile (by another program, or another recordset)
        Changed,    // the record is no longer as it was read: another program changed it meanwhile
    };

    explicit EngineError(const QString& text, Cause cause = Cause::Other)
        : std::runtime_error(text.toStdString())
        , m_text(text)
        , m_cause(cause)
    {
    }
    const QString& text() const { return m_text; }
    Cause cause() const { return m_cause; }

private:
    QString m_text;
    Cause m_cause;
};

} // namespace engine
