#pragma once

#include "Rows.h"

#include <QHash>
#include <QList>
#include <QPointer>

#include <memory>

class App;
class SiteWindow;
class IndexPanel;
class QLineEdit;
namespace reference {
class BirdPicker;
}

namespace bench {

// Rows that time the program's own code paths in its real windows (on the platform the benchmark
// runs on, offscreen by default): opening a data file, the index panels' reload, redraw and search,
// and adding a bird record through the bird window's Add and Update.
class WindowRows {
public:
    // Makes the windows in the data file's folder (so BIRDS.XXX is found there) and shows them.
    WindowRows(const DataFile& file, const RowOptions& options);
    ~WindowRows();

    QList<InProcessRow> rows();

private:
    // What the Open command does once its dialog has named the file.
    void openFile();
    IndexPanel* sitePanel() const;
    IndexPanel* birdPanel() const;
    // The RECNO of the current record of SiteRs.
    qint64 currentSite() const;
    // The bird records in the data file.
    qint64 birdCount() const;
    // The quick-entry rows: a keystroke of the median time among common prefixes, or the slowest.
    enum class QuickKeystroke { Median, Slowest };
    InProcessRow quickEntryRow(QuickKeystroke which);
    QString chooseQuickPrefix(QuickKeystroke which);
    QLineEdit* quickLine() const;

    DataFile m_file;
    RowOptions m_options;
    std::unique_ptr<App> m_app;
    std::unique_ptr<SiteWindow> m_siteWindow;
    QHash<int, QList<qint64>> m_redrawKeys;
    QStringList m_reloadFields;
    qint64 m_birdsBefore = 0; // bird records before an add
    QPointer<reference::BirdPicker> m_picker;
    QString m_quickPrefix; // what the quick-entry rows type
};

} // namespace bench
