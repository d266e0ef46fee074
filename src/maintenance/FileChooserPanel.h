#pragma once

#include <QString>
#include <QWidget>

class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QListView;
class QTimer;
class QTreeView;

// The file chooser of the copy and import wizards: a list of places (home and the mounted
// volumes) in the role of a drive list, a folder tree, a file list with its filter combo, and a
// name box. Choosing a place shows its folders; choosing a folder shows its files; clicking a file
// puts its bare name into the name box, where the user may also type one. The full path is the
// folder plus the name in the box. The lists start at the current directory.
//
// Controls are named as in the wizards: the name box Text1(n), the file list Filek, the folder
// tree Dirk, the place list Drivek and the filter combo Combok, where n is `nameIndex` and k is
// `listNumber`.
class FileChooserPanel : public QWidget {
    Q_OBJECT

public:
    FileChooserPanel(int nameIndex, int listNumber, QWidget* parent = nullptr);

    // The folder whose files are listed.
    QString folder() const;
    void setFolder(const QString& path);
    // The root of the chosen place.
    QString place() const;
    // 0 "Access (*.mdb)", 1 "All (*.*)".
    int filterIndex() const;
    void setFilterIndex(int index);
    // The text of the name box.
    QString name() const;
    void setName(const QString& name);
    // The folder plus the name box's text (a name typed with its own full path stands for itself).
    QString fullPath() const;

    // Shows the place, folder and filter of `other` (the name box is left alone).
    void takeChoicesFrom(const FileChooserPanel& other);

    QLineEdit* nameBox() const { return m_name; }
    QListView* fileList() const { return m_files; }
    QTreeView* folderTree() const { return m_folders; }
    QComboBox* placeList() const { return m_places; }
    QComboBox* filterCombo() const { return m_filter; }

Q_SIGNALS:
    void folderChanged(const QString& path);

private:
    void fillPlaces();
    void choosePlace(int index);
    void showPlaceOf(const QString& path);
    void revealFolder();
    void folderClicked();
    void fileClicked();
    void applyFilter(int index);

    QLineEdit* m_name;
    QListView* m_files;
    QTreeView* m_folders;
    QComboBox* m_places;
    QComboBox* m_filter;
    QFileSystemModel* m_folderModel;
    QFileSystemModel* m_fileModel;
    QTimer* m_revealTimer;
    QString m_folder;
};
