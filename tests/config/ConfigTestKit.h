#pragma once

// Helpers for the tests of the Configure dialogs and the pick-list editors: a data file opened into
// an App, a record window stand-in with a real index panel that records what the dialog asks of
// it, and the settings rows read with plain SQL.

#include "support/AppWithDataFile.h"
#include "support/ModalAnswers.h"

#include "config/ConfigCommands.h"
#include "config/ConfigurableWindow.h"
#include "widgets/IndexPanel.h"

#include <QComboBox>
#include <QMap>

#include <functional>
#include <memory>

namespace configtest {

using testsupport::answerMessageBox;
using testsupport::BoxSeen;
using testsupport::expectAllAnswered;
using testsupport::whenModal;

// A record window as the Configure dialog sees it: an index panel over the window's table, and
// applySlot calls recorded with whatever `onApply` notes at that moment.
class FakeWindow : public config::ConfigurableWindow {
public:
    FakeWindow(App& app, config::Side side)
    {
        const QString table = side == config::Side::Site ? QStringLiteral("SITLOG") : QStringLiteral("BIRDS");
        IndexPanel::Params params;
        params.database = [&app] { return app.DataDb.get(); };
        params.recordset = side == config::Side::Site ? &app.SiteRs : &app.BirdRs;
        params.fullList = [table](const QString& field) {
            return IndexPanel::Statement{QStringLiteral("select * from %1 ORDER BY %2").arg(table, field), {}};
        };
        params.search = [table](const QString& field, const QString& text) {
            return IndexPanel::Statement{QStringLiteral("select * from %1 where [%2] like ?").arg(table, field),
                                         {engine::Value(text)}};
        };
        m_panel = std::make_unique<IndexPanel>(std::move(params));
        m_panel->addChooserEntry(QStringLiteral("before"), 99, QStringLiteral("f0"));
    }

    void applySlot(int n) override
    {
        applied << n;
        if (onApply)
            onApply(n);
    }
    IndexPanel* indexPanel() const override { return m_panel.get(); }

    // The chooser's entries as "text=slot".
    QStringList chooserEntries() const
    {
        QStringList entries;
        for (int i = 0; i < m_panel->chooser()->count(); ++i)
            entries << QStringLiteral("%1=%2")
                           .arg(m_panel->chooser()->itemText(i))
                           .arg(m_panel->chooser()->itemData(i).toInt());
        return entries;
    }

    QList<int> applied;
    std::function<void(int n)> onApply;

private:
    std::unique_ptr<IndexPanel> m_panel;
};

// A data file with its default settings open in a fresh App, read back with plain SQL.
class ConfigTest : public ::testing::Test {
protected:
    ~ConfigTest() override { expectAllAnswered(); }

    testsupport::AppWithDataFile data;
    App& app = *data.app;

    // The value of a settings row; a null text when the key has no row.
    QString stored(const QString& key) const
    {
        return data.file.scalar(QStringLiteral("select VAL from VARS where VAR = ?"), {key}).toString();
    }
    void store(const QString& key, const QString& value) const
    {
        data.file.query(QStringLiteral("update VARS set VAL = ? where VAR = ?"), {value, key});
    }
    // Every settings row, to show that nothing was written.
    QMap<QString, QString> allRows() const
    {
        QMap<QString, QString> rows;
        for (const QVariantList& row : data.file.query(QStringLiteral("select RECNO, VAR, VAL from VARS")))
            rows.insert(row[0].toString() + QLatin1Char(':') + row[1].toString(), row[2].toString());
        return rows;
    }
};

} // namespace configtest
