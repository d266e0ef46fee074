#pragma once

#include <QString>

#include <stdexcept>

namespace engine {

// A failure of the engine. Its text is one sentence a user understands, naming the file, table or
// field involved; the windows show it in their "Error" boxes as it is.
class EngineError : public std::runtime_error {
public:
    explicit EngineError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

} // namespace engine
