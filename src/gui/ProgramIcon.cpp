#include "ProgramIcon.h"

#include <QIconEngine>
#include <QPainter>

namespace {

const QString kIconFile = QStringLiteral(":/icons/avilog32.png");

// An icon of one image file that reads the file when it is first drawn or asked for its sizes.
class DeferredFileIcon : public QIconEngine {
public:
    explicit DeferredFileIcon(QString path, QIcon loaded = {}) : m_path(std::move(path)), m_loaded(std::move(loaded)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        loaded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return loaded().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return loaded().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return loaded().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return loaded().availableSizes(mode, state);
    }
    QString key() const override { return QStringLiteral("DeferredFileIcon"); }
    QIconEngine* clone() const override { return new DeferredFileIcon(m_path, m_loaded); }

private:
    const QIcon& loaded()
    {
        if (m_loaded.isNull())
            m_loaded = QIcon(m_path);
        return m_loaded;
    }

    QString m_path;
    QIcon m_loaded;
};

} // namespace

QIcon programIcon()
{
    return QIcon(new DeferredFileIcon(kIconFile));
}
