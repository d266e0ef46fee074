#pragma once

#include "core/entry/QuickEntry.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <utility>

class App;
class BirdWindow;
class QLabel;
class QLineEdit;
class QListWidget;
class QWidget;

namespace engine {
class Database;
}

// The quick-entry line of the bird window: txtQuick, where the birder types a 4-letter code or
// word starts with a count ("3 amro"), the candidates lstQuick shown above it at every keystroke,
// and lblQuick, where the line says what it did. Enter adds the highlighted species to the current
// outing through the bird window's own record writing (or adds the count to the species' record
// when the outing has it already); Ctrl+Z in the empty line takes back the last bird it added.
class QuickEntryLine : public QObject {
    Q_OBJECT

public:
    QuickEntryLine(App& app, BirdWindow& window, QWidget* area);
    ~QuickEntryLine() override;

    QLineEdit* line() const { return m_line; }
    // Null until the first candidates show.
    QListWidget* candidateList() const { return m_list; }
    QLabel* messageLabel() const { return m_message; }

    // The cursor in the line (Ctrl+K), its text selected.
    void focusLine();
    // After a site record was added: the line invites the birds of the new outing.
    void offer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What Enter and Ctrl+Z did, so that Ctrl+Z can take it back.
    struct Done {
        qint64 link = -1;   // the site record it was done on
        qint64 key = -1;    // the bird record
        bool added = false; // a new record (else a count added to an existing one)
        double before = 0;  // the record's number before the count was added
        QString english;
    };

    void place();
    // lstQuick, made at its first use.
    QListWidget* list();
    // The reference list as quick entry searches it, read again when the reference file changed.
    void readListIfChanged();
    // The list if it changed, and the records per entry of the open data file.
    void refresh();
    // Records per entry of the list in this data file, by English name.
    void countRecorded();
    void showCandidates();
    void moveHighlight(int rows);
    void take();
    void takeBack();
    void say(const QString& text);
    // The bird record of the outing `link` for `english`, with its number; key -1 when there is none.
    std::pair<qint64, double> recordOnOuting(qint64 link, const QString& english) const;

    App& m_app;
    BirdWindow& m_window;
    QLineEdit* m_line = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_message = nullptr;

    QList<quickentry::Entry> m_entries;
    QHash<QString, int> m_byEnglish; // lower-case English name to its first entry
    const engine::Database* m_listRead = nullptr;
    qint64 m_listCount = -1;
    QHash<int, int> m_recorded;
    const engine::Database* m_countedIn = nullptr; // the data file m_recorded was counted in
    QList<int> m_shown;                            // the entries lstQuick lists, in its order
    QList<Done> m_done;
};
