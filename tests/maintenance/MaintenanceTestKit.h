#pragma once

// Helpers for the maintenance tests: data files filled with plain SQL, their records as text to
// compare, and answers to the modal boxes and dialogs the commands show.

#include "support/ModalAnswers.h"
#include "support/TempDataFile.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace mtest {

using testsupport::answerFileDialog;
using testsupport::answerMessageBox;
using testsupport::BoxSeen;
using testsupport::DialogSeen;
using testsupport::NoModalExpected;
using testsupport::whenModal;

// Fills a data file: `sites` site records with `birdsPerSite` bird records each, three settings
// rows and two saved queries. Texts name their record ("site 7", "bird 7.2") so that a test can
// tell which record a copy came from.
inline void fill(const testsupport::TempDataFile& files, const QString& file, int sites, int birdsPerSite,
                 const QString& tag = QStringLiteral("s"))
{
    files.execFile(
        file,
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO SITLOG (f0, f1, f2, f8) SELECT '01/02/03', '%3 site ' || i, 'place ' || (i %% 7), 'note ' || "
            "i FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
            "INSERT INTO BIRDS (LINK, f0, f1, f4, f5) SELECT s.RECNO, '%3 bird ' || s.RECNO || '.' || n.i, 'Latin', "
            "n.i, "
            "'seen' FROM SITLOG s, n WHERE s.f1 LIKE '%3 site %%' ORDER BY s.RECNO, n.i;"
            "INSERT INTO VARS (VAR, VAL) VALUES ('f1-0name', 'Date'), ('f1-1name', 'Site'), ('f1-list1', 'Pond');"
            "INSERT INTO QUERY (NAME, SQL) VALUES ('All', 'select * from SITLOG'), ('Ducks', 'select * from BIRDS')")
            .arg(sites)
            .arg(birdsPerSite)
            .arg(tag)
            .replace(QStringLiteral("%%"), QStringLiteral("%")));
}

// Every record of the four tables as text, keys included, in key order.
inline QStringList records(const testsupport::TempDataFile& files, const QString& file)
{
    QStringList lines;
    for (const char* table : {"SITLOG", "BIRDS", "VARS", "QUERY"}) {
        for (const QVariantList& row :
             files.queryFile(file, QStringLiteral("SELECT * FROM %1 ORDER BY RECNO").arg(table))) {
            QStringList values;
            for (const QVariant& value : row)
                values << (value.isNull() ? QStringLiteral("<null>") : value.toString());
            lines << QLatin1String(table) + QLatin1Char(':') + values.join(QLatin1Char('|'));
        }
    }
    return lines;
}

// What PRAGMA integrity_check says of a file.
inline QString integrity(const testsupport::TempDataFile& files, const QString& file)
{
    QStringList lines;
    for (const QVariantList& row : files.queryFile(file, QStringLiteral("PRAGMA integrity_check")))
        lines << row.value(0).toString();
    return lines.join(QLatin1Char('\n'));
}

inline qint64 count(const testsupport::TempDataFile& files, const QString& file, const char* table)
{
    return files.queryFile(file, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)))
        .value(0)
        .value(0)
        .toLongLong();
}

// Presses element `index` of the button array Command1, as the user can: only when it is shown
// and enabled.
inline void press(QWidget* window, int index)
{
    auto* button = window->findChild<QPushButton*>(QStringLiteral("Command1(%1)").arg(index));
    ASSERT_NE(button, nullptr) << "no Command1(" << index << ")";
    ASSERT_TRUE(button->isVisible()) << "Command1(" << index << ") is not shown";
    ASSERT_TRUE(button->isEnabled()) << "Command1(" << index << ") is disabled";
    button->click();
}

// Types into the name box Text1(index).
inline void type(QWidget* window, int index, const QString& text)
{
    auto* box = window->findChild<QLineEdit*>(QStringLiteral("Text1(%1)").arg(index));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    box->setText(text);
}

// The caption of the page frame in front.
inline QString frameInFront(QWidget* window)
{
    for (auto* frame : window->findChildren<QGroupBox*>()) {
        if (frame->objectName().startsWith(QLatin1String("Frame1(")) && frame->isVisible())
            return frame->title();
    }
    return QString();
}

// Records, and closes, every modal window that `wanted` picks while it lives: a box or dialog
// that should not have been shown, or one whose text a test reads after the command ended.
class ModalSpy {
public:
    explicit ModalSpy(std::function<bool(QWidget*)> wanted) : m_wanted(std::move(wanted))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !m_wanted(modal))
                return;
            QString what = QString::fromLatin1(modal->metaObject()->className()) + QLatin1String(": ")
                           + modal->windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                what += QLatin1String(": ") + box->text();
            seen << what;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        m_timer.start();
    }
    QStringList seen;

private:
    std::function<bool(QWidget*)> m_wanted;
    QTimer m_timer;
};

// Makes `folder` the current directory for the lifetime of the object: the file chooser starts there.
class CurrentFolder {
public:
    explicit CurrentFolder(const QString& folder) : m_previous(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~CurrentFolder() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

} // namespace mtest
