#pragma once

#include "core/engine/Value.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace engine {
class Recordset;
}

// The keys under which windows keep their settings in the settings store, built in this one place.
// A key is the window's prefix ("f1-" site window, "f4-" bird window, "f9-" SQL editor, "f11-"
// report window, "lists-" the lists window) followed by a property word ("top", "left", "width", "height", "lock") or,
// for a field slot of a record window, the slot number and a property word ("f1-3width").
namespace settings {

// The settings of a window as a whole: its placement and its layout lock.
class WindowKeys {
public:
    static const WindowKeys& sqlEditor();    // "f9-"
    static const WindowKeys& reportWindow(); // "f11-"
    static const WindowKeys& listsWindow();  // "lists-"

    const QString& prefix() const { return m_prefix; }
    QString top() const;    // "f9-top"
    QString left() const;   // "f9-left"
    QString width() const;  // "f9-width"
    QString height() const; // "f9-height"
    QString lock() const;   // "f1-lock"; only the record windows have one

protected:
    explicit WindowKeys(const char* prefix);

private:
    QString m_prefix;
};

// A settings reader: the value of a key, Null when it has no row. The windows read through the
// application's GetVariable, the engine-only code through settings::GetVariable on a store.
using Reader = std::function<engine::Value(const QString& key)>;
// A reader of the settings in `store` through settings::GetVariable.
Reader storeReader(engine::Recordset& store);

// The field slots of a record window: slot n shows field f<n> under the label stored as its name.
class SlotKeys : public WindowKeys {
public:
    static const SlotKeys& site(); // "f1-", slots 0 to 8, the chooser offers 0 to 7 when a file opens
    static const SlotKeys& bird(); // "f4-", slots 0 to 5, the chooser offers 0 to 4 when a file opens

    // How many slots each record window has.
    static constexpr int kSiteSlots = 9;
    static constexpr int kBirdSlots = 6;
    // The frames of a record window keep their place under these slot numbers.
    static constexpr int kIndexFrame = 10;
    static constexpr int kRecordsFrame = 11;

    int count() const { return m_count; }           // 9 or 6
    int lastSlot() const { return m_count - 1; }    // 8 or 5
    int lastListed() const { return m_lastListed; } // 7 or 4

    using WindowKeys::left;
    using WindowKeys::top;
    QString name(int n) const;    // "f1-3name": the slot's label
    QString visible(int n) const; // "f1-3visible": "-1" shown, "0" hidden
    QString width(int n) const;   // "f1-3width": width of the field box in characters
    QString pick(int n) const;    // "f1-3pick": "-1" the slot offers a pick list
    QString top(int n) const;     // "f1-3top", also "f1-10top" for a frame
    QString left(int n) const;    // "f1-3left"
    QString list(int n) const;    // "f1-list3": one row per entry of the slot's pick list
    // The name a slot has when nothing better is known: "f1-3", as a new data file labels it.
    QString slotText(int n) const;
    using WindowKeys::width;

    // Whether slot n is shown: its visibility flag reads as true. A slot without a row is hidden.
    bool isVisible(const Reader& read, int n) const;
    // Whether slot n shows its pick list while a record is added or edited: it is visible and its
    // pick flag reads as true.
    bool offersPickList(const Reader& read, int n) const;
    // The labels of slots 0 to lastSlot(), in order; a slot without a row has an empty label.
    QStringList names(const Reader& read) const;

private:
    SlotKeys(const char* prefix, int count, int lastListed);
    QString slotKey(int n, const char* property) const;

    int m_count;
    int m_lastListed;
};

// A setting read as a number (positions and sizes in twips, widths in characters): empty when it
// is Null or its text does not read as a number; blanks around the number are allowed.
std::optional<double> numberValue(const engine::Value& value);

// Truth values as the slot flags store them: "-1" true, "0" false.
QString flagText(bool on);

} // namespace settings
