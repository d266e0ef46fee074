#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class App;
class QWidget;

namespace engine {
class Recordset;
}

// Saved queries: the rows NAME/SQL of table QUERY, reached through QueryRs.
namespace savedqueries {

// At most this many bytes of a saved text are ever read back.
constexpr qint64 kReadLimit = 64000;

// The text of the saved query the recordset stands on, at most its first 64,000 bytes. An
// EngineError when no row is current.
QString text(const engine::Recordset& queries);

// The statement of a saved text: everything up to and including its last "#" is remark.
QString statement(const QString& text);

enum class SaveOutcome {
    Saved,
    NotSaved, // the user gave up in the Query Name dialog or refused to overwrite
    Failed,   // the engine refused; its message has been shown
};

// Save As of the SQL editor and Finish of the query wizard: asks for a name ("Save Query As ..."),
// asks before overwriting a saved query of that name, and writes NAME and the text, the text as
// the chunks that `textFor` gives for the chosen name, one after another. A failed write is
// reported in an "Error" box and leaves nothing of itself in QUERY.
using TextFor = std::function<QStringList(const QString& name)>;
SaveOutcome saveAs(App& app, QWidget* parent, const TextFor& textFor);

} // namespace savedqueries
