/*
 * Builds the Species Language dialog and switches the reference list to the chosen language. The
 * window is laid out in twips, and the constructor ends with load, which reads the species data
 * from the program's folder and adds one list row per language, each row holding its code under
 * Qt::UserRole. OK, or a double-click, reads the list in use and passes it through switchLanguage
 * for the chosen code. It then replaces the reference file, keeping a backup, reports what
 * happened and accepts. ok does nothing unless load succeeded and set m_loaded.
 */
#include "LanguageDialog.h"

#include "core/data/Taxonomy.h"

#include "core/data/LanguageSwitch.h"
#include "core/engine/Sentences.h"
#include "gui/App.h"
#include "gui/Hourglass.h"
#include "gui/Messages.h"
#include "gui/Placement.h"
#include "gui/Twips.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>

#include <exception>

namespace reference {

namespace {

// Every size and position here is in twips; twips::toPixels converts them when the geometry is
// set.
constexpr int kWidth = 4800;
constexpr int kHeight = 4560;
constexpr int kMargin = 120;
constexpr int kButtonWidth = 1095;
constexpr int kButtonHeight = 375;
const QString kTitle = QStringLiteral("Species Language");
// How many of the edits that could not be carried over the closing box names.
constexpr int kListedEdits = 12;

// How many species of the new list kept their English name, for want of one in the language.
QString englishNamesText(const species::LanguageSwitch& result)
{
    // No fallback gives "none of them…". Otherwise sentences::plural picks "its" or "their" from
    // the count, and the count is formatted in the user's locale.
    if (result.fallbacks == 0)
        return QStringLiteral("none of them under its English name");
    return QStringLiteral("%1 of them under %2 English name")
        .arg(QLocale().toString(result.fallbacks),
             sentences::plural(result.fallbacks, QStringLiteral("its"), QStringLiteral("their")));
}

// A code with no known native name is shown bare; otherwise the caption reads "Name (code)".
QString languageCaption(const QString& code)
{
    const QString name = species::nativeLanguageName(code);
    return name.isEmpty() ? code : QStringLiteral("%1 (%2)").arg(name, code);
}

// Turns the hourglass off however the work ends.
struct HourglassOn {
    // The hourglass goes on at construction and off at destruction, so an exception leaving the
    // try block still turns it off.
    HourglassOn() { ToggleHourglass(); }
    ~HourglassOn() { HourglassOff(); }
};

} // namespace

// load is the last step, after the currentItemChanged connection, so selecting a row while loading
// already enables OK.
LanguageDialog::LanguageDialog(App& app, QWidget* parent) : QDialog(parent, placement::fixedDialogFlags()), m_app(app)
{
    setObjectName(QStringLiteral("FormLanguage"));
    setWindowTitle(kTitle);
    placement::fixSize(this, kWidth, kHeight);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setWordWrap(true);
    m_label->setText(QStringLiteral("The language of the species names in the reference list. The list in use is "
                                    "kept as BIRDS.BAK; your changes to it are carried over."));
    m_label->setGeometry(twips::toPixels(kMargin, kMargin, kWidth - 2 * kMargin, 600));

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list runs from 780 twips down to a margin above the buttons: 4560 − 780 − 240 − 375 =
    // 3165 twips high.
    m_list->setGeometry(
        twips::toPixels(kMargin, 780, kWidth - 2 * kMargin, kHeight - 780 - 2 * kMargin - kButtonHeight));

    // Both buttons share one row at the bottom. Cancel's left edge is 4800 − 1095 − 120 = 3585,
    // and OK's is 4800 − 2 × 1215 = 2370, which leaves a 120-twip gap between them.
    const int buttonTop = kHeight - kMargin - kButtonHeight;
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("Command1(0)"));
    m_ok->setDefault(true);
    m_ok->setGeometry(twips::toPixels(kWidth - 2 * (kButtonWidth + kMargin), buttonTop, kButtonWidth, kButtonHeight));
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Command1(1)"));
    m_cancel->setGeometry(twips::toPixels(kWidth - kButtonWidth - kMargin, buttonTop, kButtonWidth, kButtonHeight));

    connect(m_ok, &QPushButton::clicked, this, &LanguageDialog::ok);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &LanguageDialog::ok);
    // OK is enabled only while some row is current.
    connect(m_list, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* item) { m_ok->setEnabled(item != nullptr); });

    placement::centreOnScreen(this);
    load();
}

// Both paths are built from AppDir, so they follow wherever the program is installed.
QString LanguageDialog::speciesFolder(const App& app)
{
    return app.AppDir + QStringLiteral("/species");
}

QString LanguageDialog::backupPath(const App& app)
{
    return app.AppDir + QStringLiteral("/BIRDS.BAK");
}

void LanguageDialog::load()
{
    // OK stays off until a row becomes current. A read failure returns before any row is added, so
    // OK stays disabled.
    m_ok->setEnabled(false);
    try {
        HourglassOn hourglass;
        // The world list comes from the taxonomy beside the package's files; a folder without it (an
        // older installation) gives the list of the package alone.
        const QString taxonomy = speciesFolder(m_app) + QLatin1Char('/') + species::kTaxonomyFile;
        m_dataset = QFile::exists(taxonomy) ? species::readWorldDataset(taxonomy, speciesFolder(m_app))
                                            : species::readDataset(speciesFolder(m_app));
        // Without a reference file, m_inUse stays empty, no row is marked "(in use)" and the first
        // row is selected below.
        if (QFile::exists(m_app.referenceFilePath()))
            m_inUse = species::languageOf(m_dataset, species::readReferenceFile(m_app.referenceFilePath()));
    } catch (const std::exception& error) {
        showError(
            this,
            QStringLiteral("The species data in the program's folder could not be read. %1").arg(failureText(error)));
        return;
    }

    const QLocale locale;
    // Each row reads like "Name (code) — 1,234 species", with the count formatted in the user's
    // locale.
    for (const species::LanguageCount& count : species::languageCounts(m_dataset)) {
        QString caption =
            QStringLiteral("%1 \u2014 %2 species").arg(languageCaption(count.code), locale.toString(count.named));
        if (count.code == m_inUse)
            caption += QStringLiteral(" (in use)");
        auto* item = new QListWidgetItem(caption, m_list);
        item->setData(Qt::UserRole, count.code);
        if (count.code == m_inUse)
            m_list->setCurrentItem(item);
    }
    // The first language is preselected when none is in use. An empty list leaves no current row,
    // so OK stays disabled.
    if (!m_list->currentItem() && m_list->count() > 0)
        m_list->setCurrentRow(0);
    // Set only after a successful read; loaded() reports it, and ok refuses to run without it.
    m_loaded = true;
}

void LanguageDialog::ok()
{
    QListWidgetItem* item = m_list->currentItem();
    // Guards against a double-click or click arriving with no row current or before the data was
    // read.
    if (!item || !m_loaded)
        return;
    const QString code = item->data(Qt::UserRole).toString();
    const QString path = m_app.referenceFilePath();
    species::LanguageSwitch result;
    try {
        HourglassOn hourglass;
        // A missing reference file counts as an empty list in use, so there are no edits to carry
        // over.
        const QList<species::Species> current = QFile::exists(path) ? species::readReferenceFile(path)
                                                                    : QList<species::Species>();
        result = species::switchLanguage(m_dataset, current, code);
        // An exception from reading, switching or writing shows its message and returns, and the
        // dialog stays open.
        species::replaceReferenceFile(result.species, path, backupPath(m_app));
    } catch (const std::exception& error) {
        showError(this, failureText(error));
        return;
    }

    const QLocale locale;
    QString text = QStringLiteral("The reference list is now in %1: %2 species, %3.")
                       .arg(languageCaption(code), locale.toString(result.species.size()), englishNamesText(result));
    // The carried-over sentence appears only when at least one edit was carried.
    if (result.carried > 0)
        text += QStringLiteral("\n\n%1 carried over.")
                    .arg(sentences::counted(result.carried, QStringLiteral("of your changes to the list was"),
                                            QStringLiteral("of your changes to the list were")));
    if (!result.notCarried.isEmpty()) {
        text += QStringLiteral("\n\nNot carried over:");
        // At most kListedEdits edits are named. For example, 15 uncarried edits list 12 lines and
        // then "and 3 more."
        for (int i = 0; i < result.notCarried.size() && i < kListedEdits; ++i)
            text += QStringLiteral("\n- ") + result.notCarried.at(i);
        if (result.notCarried.size() > kListedEdits)
            text += QStringLiteral("\n- and %1 more.").arg(result.notCarried.size() - kListedEdits);
    }
    // The backup path is shown with the platform's own separators.
    text += QStringLiteral("\n\nThe list used before is kept as %1.").arg(QDir::toNativeSeparators(backupPath(m_app)));
    showMessage(this, text, kTitle, QMessageBox::Ok, QMessageBox::Information);
    // The dialog closes with Accepted only after the user has dismissed the report.
    accept();
}

} // namespace reference
