#pragma once

#include <QByteArray>
#include <QIODevice>

#include <cstring>
#include <utility>

namespace testsupport {

// A device that cannot seek, as a pipe: it gives its bytes a piece of at most 1,000 at a time, so a
// reader cannot look at the whole file first. Open it for reading before use.
class Pipe : public QIODevice {
public:
    explicit Pipe(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 n = qMin<qint64>(qMin<qint64>(max, 1000), m_bytes.size() - m_at);
        std::memcpy(data, m_bytes.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_at = 0;
};

} // namespace testsupport
