#pragma once

class App;
class QWidget;

// The maintenance commands of the site window's File menu. They work on data files that are not
// open, and each does nothing while another maintenance command is still at work.
namespace maintenance {

// Pack (mFPack): asks, lets the user choose a data file, then repairs and compacts it in place
// (packDataFile), with the hourglass and a progress box. A failure shows "Pack Error" with its
// sentence; success says how much space was reclaimed.
void packDatabase(App& app, QWidget* parent);

// Copy Wizard (mFCopy): shows the copy wizard Form13 modally.
void showCopyWizard(App& app, QWidget* parent);

// Import Wizard (mFMerge): shows the import wizard Form15 modally. It borrows DataDb and RefDb and
// leaves both closed.
void showImportWizard(App& app, QWidget* parent);

} // namespace maintenance
