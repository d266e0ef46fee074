#pragma once

#include "core/data/SpeciesList.h"

#include <QDialog>
#include <QString>

class App;
class QLabel;
class QListWidget;
class QPushButton;

namespace reference {

// The Species Language dialog FormLanguage, opened from the site window's File menu while no data
// file is open. It lists the languages of the species data shipped in the program's folder
// (species/), each by its own name with the number of species it names, the language of the list in
// use marked; OK writes the list in the chosen language as the program's BIRDS.XXX, keeps the one in
// use as BIRDS.BAK, carries the user's edits over by Latin name and says what could not be.
class LanguageDialog : public QDialog {
    Q_OBJECT

public:
    LanguageDialog(App& app, QWidget* parent = nullptr);

    // False when the species data could not be read (the error has been shown).
    bool loaded() const { return m_loaded; }
    // The language of the list in use; empty when there is none or it fits no language.
    QString languageInUse() const { return m_inUse; }

    QListWidget* list() const { return m_list; }
    QPushButton* okButton() const { return m_ok; }

    // The species data's folder and the backup of the list, beside the program.
    static QString speciesFolder(const App& app);
    static QString backupPath(const App& app);

private:
    void load();
    void ok();

    App& m_app;
    species::Dataset m_dataset;
    QString m_inUse;
    bool m_loaded = false;
    QLabel* m_label;
    QListWidget* m_list;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace reference
