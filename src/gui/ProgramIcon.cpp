#include "ProgramIcon.h"

#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

namespace {

const QString kIconFile = QStringLiteral(":/icons/avilog32.png");

// An icon made when it is first drawn or asked for its sizes.
class DeferredIcon : public QIconEngine {
public:
    explicit DeferredIcon(std::function<QIcon()> make, QIcon made = {})
        : m_make(std::move(make))
        , m_made(std::move(made))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        made().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return made().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return made().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return made().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return made().availableSizes(mode, state);
    }
    // Not made only to be asked: an icon that turns out empty says so once made.
    bool isNull() override { return m_make ? false : m_made.isNull(); }
    QString key() const override { return QStringLiteral("DeferredIcon"); }
    QIconEngine* clone() const override { return new DeferredIcon(m_make, m_made); }

private:
    const QIcon& made()
    {
        if (m_make) {
            m_made = m_make();
            m_make = nullptr;
        }
        return m_made;
    }

    std::function<QIcon()> m_make; // null once made
    QIcon m_made;
};

} // namespace

QIcon deferredIcon(std::function<QIcon()> make)
{
    return QIcon(new DeferredIcon(std::move(make)));
}

QIcon programIcon()
{
    return deferredIcon([] {
        // Read as the PNG it is. Left to find the format itself, Qt's reader first loads every image
        // plugin (Qt Svg's among them) to ask whether it reads PNG.
        QImageReader reader(kIconFile, "png");
        reader.setAutoDetectImageFormat(false);
        return QIcon(QPixmap::fromImage(reader.read()));
    });
}
