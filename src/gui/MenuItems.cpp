#include "MenuItems.h"

#include <QActionEvent>
#include <QHash>
#include <QVariant>

namespace menuitems {

namespace {

// What of a menu bar's item its place and size depend on.
struct ItemLook {
    QString text;
    qint64 icon = 0;
    QFont font;
    bool visible = true;
    bool separator = false;
    QMenu* menu = nullptr;

    static ItemLook of(const QAction* action)
    {
        return {action->text(),      action->icon().cacheKey(), action->font(),
                action->isVisible(), action->isSeparator(),     action->menu()};
    }
    bool operator==(const ItemLook& other) const
    {
        return text == other.text && icon == other.icon && font == other.font && visible == other.visible
               && separator == other.separator && menu == other.menu;
    }
};

// Hands a menu bar only the changes of its items that can move them. A menu bar lays out all its
// items again, measuring each caption, whenever one of them changes, and disabling a window
// disables its menus, each of which disables its item on the bar: the bar of a record window was
// laid out again once per menu at each Add and Update of the other window, though nothing on it
// moved. A change of an item's enabled state alone now only repaints the item.
class ItemPlaces : public QObject {
public:
    explicit ItemPlaces(QMenuBar* bar) : QObject(bar), m_bar(bar) { bar->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_bar)
            return false;
        switch (event->type()) {
        case QEvent::ActionAdded:
        case QEvent::ActionChanged: {
            QAction* action = static_cast<QActionEvent*>(event)->action();
            const ItemLook look = ItemLook::of(action);
            const auto known = m_laidOut.constFind(action);
            const bool placesKept = known != m_laidOut.constEnd() && *known == look;
            m_laidOut.insert(action, look);
            // A native menu bar (macOS) hears of every change, its enabled state included.
            if (event->type() == QEvent::ActionChanged && placesKept && !m_bar->isNativeMenuBar()) {
                m_bar->update(m_bar->actionGeometry(action));
                return true;
            }
            return false;
        }
        case QEvent::ActionRemoved:
            m_laidOut.remove(static_cast<QActionEvent*>(event)->action());
            return false;
        default:
            return false;
        }
    }

private:
    QMenuBar* m_bar;
    QHash<const QAction*, ItemLook> m_laidOut;
};

} // namespace

void keepItemPlaces(QMenuBar* bar)
{
    static const char* const kept = "avilog32ItemPlacesKept";
    if (bar->property(kept).toBool())
        return;
    bar->setProperty(kept, true);
    new ItemPlaces(bar);
}

} // namespace menuitems
