/*
 * A file chooser made of a name box, a file list, a folder tree, a place box and a filter box; the
 * tree and the list each have their own QFileSystemModel. setFolder is the only method that sets
 * m_folder. It updates the place box, the tree's root and current item, and the file list's root,
 * and it emits folderChanged when the folder really changes. The tree, the place box and the
 * filter feed back into setFolder or into the file model's name filter, and choosing a file copies
 * its name into the name box. The folder model reads in the background, so a single-shot timer
 * shows the current folder again once the folders above it have been read.
 */
#include "FileChooserPanel.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>

namespace {

// Mounts of the system's own that hold no user files.
bool isSystemMount(const QString& root)
{
    // The slash added to each prefix keeps a root such as "/devices" from matching "/dev".
    for (const char* prefix : {"/proc", "/sys", "/dev", "/run", "/snap", "/boot/efi"}) {
        const QString p = QLatin1String(prefix);
        if (root == p || root.startsWith(p + QLatin1Char('/')))
            return true;
    }
    return false;
}

// True when `path` is `root` or lies inside it.
bool isInside(const QString& path, const QString& root)
{
    // "/" needs its own case, because "/" plus "/" gives "//", which no path starts with.
    if (root == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

} // namespace

FileChooserPanel::FileChooserPanel(int nameIndex, int listNumber, QWidget* parent)
    : QWidget(parent)
    , m_name(new QLineEdit(this))
    , m_files(new QListView(this))
    , m_folders(new QTreeView(this))
    , m_places(new QComboBox(this))
    , m_filter(new QComboBox(this))
    , m_folderModel(new QFileSystemModel(this))
    , m_fileModel(new QFileSystemModel(this))
    , m_revealTimer(new QTimer(this))
{
    const QString k = QString::number(listNumber);
    // The numbers passed in keep the names of two panels in one dialog apart, for example "File1"
    // and "File2".
    m_name->setObjectName(QStringLiteral("Text1(%1)").arg(nameIndex));
    m_files->setObjectName(QStringLiteral("File") + k);
    m_folders->setObjectName(QStringLiteral("Dir") + k);
    m_places->setObjectName(QStringLiteral("Drive") + k);
    m_filter->setObjectName(QStringLiteral("Combo") + k);

    m_folderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_folderModel->setReadOnly(true);
    m_folders->setModel(m_folderModel);
    // Only column 0, the name, stays visible; QFileSystemModel also has columns for size, type and
    // date.
    for (int column = 1; column < m_folderModel->columnCount(); ++column)
        m_folders->hideColumn(column);
    m_folders->header()->hide();
    m_folders->setUniformRowHeights(true);

    m_fileModel->setFilter(QDir::Files);
    // Files that fail the name filter are hidden rather than shown disabled.
    m_fileModel->setNameFilterDisables(false);
    m_fileModel->setReadOnly(true);
    m_files->setModel(m_fileModel);

    m_filter->addItem(QStringLiteral("Access (*.mdb)"));
    m_filter->addItem(QStringLiteral("All (*.*)"));
    // The first addItem already made index 0 current, but the currentIndexChanged connection below
    // did not exist yet, so the filter is applied here by hand.
    applyFilter(0);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    grid->addWidget(m_name, 0, 0);
    grid->addWidget(m_files, 1, 0);
    grid->addWidget(m_filter, 2, 0);
    grid->addWidget(m_folders, 0, 1, 2, 1);
    grid->addWidget(m_places, 2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    fillPlaces();
    // fillPlaces must run first, because showPlaceOf searches the place box for a root. The panel
    // starts in the process's current directory.
    setFolder(QDir::currentPath());

    connect(m_places, &QComboBox::activated, this, &FileChooserPanel::choosePlace);
    connect(m_folders->selectionModel(), &QItemSelectionModel::currentChanged, this, &FileChooserPanel::folderClicked);
    // A file chosen by the mouse or the arrow keys; entering the list alone chooses none.
    connect(m_files->selectionModel(), &QItemSelectionModel::selectionChanged, this, &FileChooserPanel::fileClicked);
    connect(m_filter, &QComboBox::currentIndexChanged, this, &FileChooserPanel::applyFilter);
    // Once a folder above the chosen one has been read and sorted, the chosen one is shown again.
    m_revealTimer->setSingleShot(true);
    m_revealTimer->setInterval(50);
    connect(m_revealTimer, &QTimer::timeout, this, &FileChooserPanel::revealFolder);
    connect(m_folderModel, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        // The timer starts for m_folder itself or for any folder above it. The slash is added
        // unless the loaded path already ends in one, as "/" does, so "/home/ab" is not taken as
        // lying inside "/home/a". Restarting the timer on each load gives a single revealFolder
        // for several loads within 50 ms.
        if (m_folder == loaded
            || m_folder.startsWith(loaded.endsWith(QLatin1Char('/')) ? loaded : loaded + QLatin1Char('/')))
            m_revealTimer->start();
    });
}

void FileChooserPanel::fillPlaces()
{
    const QString home = QDir::homePath();
    // Home is always entry 0; each entry's tooltip shows its full path.
    m_places->addItem(QStringLiteral("Home"), home);
    m_places->setItemData(0, home, Qt::ToolTipRole);
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        if (!volume.isValid() || !volume.isReady() || isSystemMount(root) || roots.contains(root))
            continue;
        roots << root;
    }
    // "/" is always present, so every absolute path has a place. After sorting it comes first
    // among the roots, since it is a prefix of every other root.
    if (!roots.contains(QStringLiteral("/")))
        roots << QStringLiteral("/");
    roots.sort();
    for (const QString& root : roots) {
        m_places->addItem(root, root);
        m_places->setItemData(m_places->count() - 1, root, Qt::ToolTipRole);
    }
}

QString FileChooserPanel::folder() const
{
    return m_folder;
}

QString FileChooserPanel::place() const
{
    return m_places->currentData().toString();
}

void FileChooserPanel::choosePlace(int index)
{
    const QString root = m_places->itemData(index).toString();
    if (!root.isEmpty())
        setFolder(root);
}

// The place whose root holds the path most closely is shown, and the folder tree starts at it.
void FileChooserPanel::showPlaceOf(const QString& path)
{
    // The longest matching root wins: for "/home/user/birds", both Home at "/home/user" and "/"
    // match, and Home is chosen. A path under no root changes nothing.
    int best = -1;
    int bestLength = -1;
    for (int i = 0; i < m_places->count(); ++i) {
        const QString root = m_places->itemData(i).toString();
        if (isInside(path, root) && root.size() > bestLength) {
            best = i;
            bestLength = int(root.size());
        }
    }
    if (best < 0)
        return;
    const QString root = m_places->itemData(best).toString();
    if (m_places->currentIndex() != best)
        m_places->setCurrentIndex(best);
    // The tree's root is reset only when it differs, so moving between folders within one place
    // leaves the tree as it is.
    if (m_folderModel->rootPath() != root) {
        m_folderModel->setRootPath(root);
        m_folders->setRootIndex(m_folderModel->index(root));
    }
}

void FileChooserPanel::setFolder(const QString& path)
{
    const QString folder = QDir(path).absolutePath();
    // A path that is not an existing folder is ignored, and nothing changes.
    if (!QFileInfo(folder).isDir())
        return;
    const bool changed = folder != m_folder;
    m_folder = folder;
    showPlaceOf(folder);
    revealFolder();
    if (m_fileModel->rootPath() != folder) {
        m_fileModel->setRootPath(folder);
        m_files->setRootIndex(m_fileModel->index(folder));
    }
    if (changed)
        Q_EMIT folderChanged(folder);
}

// The folder tree reads folders in the background: the chosen folder is shown open and in view
// now, and again when the folders above it have been read.
void FileChooserPanel::revealFolder()
{
    const QModelIndex index = m_folderModel->index(m_folder);
    // The index stays invalid until the model has read the folders above m_folder; the timer calls
    // this method again after that.
    if (!index.isValid())
        return;
    if (m_folders->currentIndex() != index)
        m_folders->setCurrentIndex(index);
    m_folders->scrollTo(index);
}

void FileChooserPanel::folderClicked()
{
    // currentChanged also fires when revealFolder sets the current item. setFolder then finds the
    // same folder and emits nothing.
    const QModelIndex index = m_folders->currentIndex();
    if (index.isValid())
        setFolder(m_folderModel->filePath(index));
}

void FileChooserPanel::fileClicked()
{
    const QModelIndexList chosen = m_files->selectionModel()->selectedIndexes();
    // An empty selection, as when the selection is cleared, leaves the name box as it is.
    if (chosen.isEmpty())
        return;
    const QModelIndex index = chosen.constFirst();
    if (!m_fileModel->isDir(index))
        m_name->setText(m_fileModel->fileName(index));
}

void FileChooserPanel::applyFilter(int index)
{
    // Index 1, "All (*.*)", uses "*" so that files without a dot are listed too; every other index
    // uses "*.mdb".
    m_fileModel->setNameFilters({index == 1 ? QStringLiteral("*") : QStringLiteral("*.mdb")});
}

int FileChooserPanel::filterIndex() const
{
    return m_filter->currentIndex();
}

void FileChooserPanel::setFilterIndex(int index)
{
    m_filter->setCurrentIndex(index);
}

QString FileChooserPanel::name() const
{
    return m_name->text();
}

void FileChooserPanel::setName(const QString& name)
{
    m_name->setText(name);
}

QString FileChooserPanel::fullPath() const
{
    // An empty name gives an empty string rather than the folder's path, and callers test for
    // that.
    if (m_name->text().isEmpty())
        return QString();
    // QDir::filePath returns an absolute name unchanged, so a full path typed into the name box
    // overrides m_folder.
    return QDir(m_folder).filePath(m_name->text());
}

void FileChooserPanel::takeChoicesFrom(const FileChooserPanel& other)
{
    // A folder that no longer exists is ignored by setFolder, which leaves this panel's folder as
    // it was, but the filter is still copied.
    setFolder(other.folder());
    setFilterIndex(other.filterIndex());
}
