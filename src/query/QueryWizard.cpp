/*
 * Builds and drives the four-page Query Wizard, which gathers a data source, the fields to show
 * and up to two conditions, then hands them to wizardquery::lines through savedqueries::saveAs.
 * The pages are group boxes stacked in one place; showPage makes one of them visible and
 * currentPage finds it. Every button is stored in m_buttons by a fixed index and routed to
 * command1Click, whose switch moves between pages, validates and saves. The field page's check
 * boxes fill FieldExprs and both condition combo boxes in the same order, so a combo index picks
 * the matching field expression. The Finish button that is pressed sets how many conditions are
 * saved.
 */
#include "QueryWizard.h"

#include "SavedQueries.h"
#include "WizardQuery.h"
#include "core/data/Settings.h"
#include "gui/App.h"
#include "gui/Messages.h"
#include "gui/Placement.h"
#include "gui/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace query {

namespace {

// The pages lie on one another and fill the window.
constexpr double kPageLeft = 120;
// The window is fixed at 5535 by 4485, so 120 + 5295 + 120 fills its width and 120 + 4245 + 120
// its height.
constexpr double kPageTop = 120;
constexpr double kPageWidth = 5295;
constexpr double kPageHeight = 4245;
// Buttons sit at the same height on every page; 3690 + 375 = 4065 stays inside the page height of
// 4245.
constexpr double kButtonTop = 3690;
constexpr double kButtonHeight = 375;
constexpr double kRowHeight = 300;

const QString kExplanation = QStringLiteral(
    "By completing each of these forms, you will create an SQL, structured query language, statement.  An SQL "
    "statement is a set of instructions for the database on how to present its data.  After you save your SQL "
    "statement, you must run it with Reports > Run Query.  The statement is saved in the data file.  SQL is a very "
    "powerful language.  If you want to generate more complicated Statements, get a good book on Microsoft Access.");

const QString kLikeNote = QStringLiteral(
    "* Like is like EQUALS except that the * wild card character can be used.  For example F* will match "
    "everything that starts with a capitol 'F'.  *est* will match a substring with 'est' in it.");

// A box holds a number when its whole text reads as one; an empty box does not.
bool holdsNumber(const QLineEdit* box)
{
    const QString text = box->text().trimmed();
    if (text.isEmpty())
        return false;
    bool ok = false;
    text.toDouble(&ok);
    return ok;
}

QString indexed(const char* name, int index)
{
    // Builds indexed object names, e.g. indexed("Command1", 4) gives "Command1(4)".
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

} // namespace

QueryWizard::QueryWizard(App& app, QWidget* parent) : QDialog(parent, placement::fixedDialogFlags()), m_app(app)
{
    setObjectName(QStringLiteral("Form10"));
    setWindowTitle(QStringLiteral("Query Wizard"));
    placement::fixSize(this, 5535, 4485);

    const QStringList captions{QStringLiteral("Data to Include"), QStringLiteral("Fields to Include"),
                               QStringLiteral("Conditions"), QStringLiteral("Conditions")};
    // Only page 0 starts visible; each page takes its caption by index, so kPages must not exceed
    // the four captions.
    for (int n = 0; n < kPages; ++n) {
        auto* page = new QGroupBox(captions[n], this);
        page->setObjectName(indexed("Frame1", n));
        page->setGeometry(twips::toPixels(kPageLeft, kPageTop, kPageWidth, kPageHeight));
        page->setVisible(n == 0);
        m_pages[n] = page;
    }
    // The builders fill m_buttons at fixed indices, so all of them must run before the loop below
    // connects m_buttons.
    buildDataPage();
    buildFieldPage();
    buildConditionPage(2);
    buildConditionPage(3);

    // Each button's index is captured by value, so command1Click learns which button was pressed.
    for (int i = 0; i < kButtons; ++i)
        connect(m_buttons[i], &QPushButton::clicked, this, [this, i] { command1Click(i); });
}

QPushButton* QueryWizard::makeButton(int index, const QString& caption, QGroupBox* page, double left)
{
    auto* button = new QPushButton(caption, page);
    button->setObjectName(indexed("Command1", index));
    // All buttons share width and top and differ only in left edge, e.g. 4140 places Cancel at the
    // right of each page.
    button->setGeometry(twips::toPixels(left, kButtonTop, 915, kButtonHeight));
    m_buttons[index] = button;
    return button;
}

void QueryWizard::buildDataPage()
{
    QGroupBox* page = m_pages[0];
    const QStringList options{QStringLiteral("Site Data"), QStringLiteral("Bird Data"),
                              QStringLiteral("Bird Data Grouped by Each Site")};
    for (int i = 0; i < 3; ++i) {
        auto* option = new QRadioButton(options[i], page);
        option->setObjectName(indexed("Option2", i));
        option->setGeometry(twips::toPixels(360, 360 + i * 360, 4200, kRowHeight));
        m_dataOptions[i] = option;
    }
    // Grouped starts checked, so the field page offers both columns by default.
    m_dataOptions[2]->setChecked(true);

    auto* explanation = new QLabel(kExplanation, page);
    explanation->setObjectName(QStringLiteral("Label3"));
    explanation->setWordWrap(true);
    explanation->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    explanation->setGeometry(twips::toPixels(240, 1500, 4815, 2040));

    // Next is index 0 and Cancel index 1; command1Click switches on these indices.
    makeButton(0, QStringLiteral("&Next"), page, 3120);
    makeButton(1, QStringLiteral("&Cancel"), page, 4140);
}

void QueryWizard::buildFieldPage()
{
    QGroupBox* page = m_pages[1];
    // Both columns start checked and hidden; Next on page 1 shows the boxes of the visible slots.
    for (int n = 0; n < kSiteBoxes; ++n) {
        auto* box = new QCheckBox(page);
        box->setObjectName(indexed("Check2", n));
        // Box n sits at 330 + 390·n, e.g. box 2 at 1110; the site column is at left 360 and the
        // bird column at 2820.
        box->setGeometry(twips::toPixels(360, 330 + n * 390, 2280, kRowHeight));
        box->setChecked(true);
        box->hide();
        m_siteBoxes[n] = box;
    }
    for (int n = 0; n < kBirdBoxes; ++n) {
        auto* box = new QCheckBox(page);
        box->setObjectName(indexed("Check3", n));
        box->setGeometry(twips::toPixels(2820, 330 + n * 390, 2280, kRowHeight));
        box->setChecked(true);
        box->hide();
        m_birdBoxes[n] = box;
    }
    makeButton(2, QStringLiteral("&Back"), page, 1080);
    makeButton(3, QStringLiteral("&Next"), page, 2100);
    makeButton(4, QStringLiteral("&Finish"), page, 3120);
    makeButton(5, QStringLiteral("&Cancel"), page, 4140);
}

void QueryWizard::buildConditionPage(int pageNumber)
{
    QGroupBox* page = m_pages[pageNumber];
    const int condition = pageNumber - 2; // 0 on page 3, 1 on page 4
    // Condition 0 uses options 0–2 and boxes 0–3, and condition 1 uses options 3–5 and boxes 4–7,
    // so both pages share m_comparisons and m_values.
    const int firstOption = condition * 3;
    const int firstBox = condition * 4;

    auto* where = new QLabel(QStringLiteral("Where"), page);
    where->setObjectName(indexed("Label1", condition));
    where->setGeometry(twips::toPixels(240, 405, 1200, 285));
    auto* fields = new QComboBox(page);
    fields->setObjectName(indexed("Combo1", condition));
    fields->setEditable(false);
    fields->setGeometry(twips::toPixels(1560, 360, 3480, 345));
    m_fieldLists[condition] = fields;

    const QStringList options{QStringLiteral("Equals"), QStringLiteral("Between"),
                              condition == 0 ? QStringLiteral("Like*") : QStringLiteral("Like")};
    const double rowTops[] = {900, 1365, 1830};
    for (int i = 0; i < 3; ++i) {
        auto* option = new QRadioButton(options[i], page);
        option->setObjectName(indexed("Option1", firstOption + i));
        option->setGeometry(twips::toPixels(240, rowTops[i] + 15, 1290, kRowHeight));
        m_comparisons[firstOption + i] = option;
    }
    // Equals starts checked; the three radio buttons on a page exclude one another because they
    // share the group box as parent.
    m_comparisons[firstOption]->setChecked(true);

    auto makeBox = [this, page, firstBox](int i, double left, double top, double width) {
        auto* box = new QLineEdit(page);
        box->setObjectName(indexed("Text1", firstBox + i));
        box->setGeometry(twips::toPixels(left, top, width, 330));
        m_values[firstBox + i] = box;
    };
    // Box 0 holds the Equals value, boxes 1 and 2 the Between bounds on one row, and box 3 the
    // Like pattern; checkCondition and SaveWizardQuery read them at these offsets.
    makeBox(0, 1560, rowTops[0], 3480);
    makeBox(1, 1560, rowTops[1], 1500);
    auto* andLabel = new QLabel(QStringLiteral("And"), page);
    // The "And" labels are Label2(0) on page 3 and Label2(2) on page 4.
    andLabel->setObjectName(indexed("Label2", condition * 2));
    andLabel->setAlignment(Qt::AlignCenter);
    andLabel->setGeometry(twips::toPixels(3060, rowTops[1] + 30, 480, 285));
    makeBox(2, 3540, rowTops[1], 1500);
    makeBox(3, 1560, rowTops[2], 3480);

    if (condition == 0) {
        auto* note = new QLabel(kLikeNote, page);
        note->setObjectName(QStringLiteral("Label4"));
        note->setWordWrap(true);
        note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        note->setGeometry(twips::toPixels(360, 2340, 4695, 1230));
        // And and Or both lead to page 4 and differ only in the Conjunction they set.
        makeButton(6, QStringLiteral("&And"), page, 60);
        makeButton(7, QStringLiteral("&Or"), page, 1080);
        makeButton(8, QStringLiteral("&Back"), page, 2100);
        makeButton(9, QStringLiteral("&Finish"), page, 3120);
        makeButton(10, QStringLiteral("&Cancel"), page, 4140);
    } else {
        makeButton(11, QStringLiteral("&Back"), page, 2100);
        makeButton(12, QStringLiteral("&Finish"), page, 3120);
        makeButton(13, QStringLiteral("&Cancel"), page, 4140);
    }
}

// Centring happens on each show, after the fixed size is in place.
void QueryWizard::showEvent(QShowEvent* event)
{
    placement::centreOnScreen(this);
    QDialog::showEvent(event);
}

// isHidden is used rather than isVisible so the answer also holds before the dialog is shown; if
// every page is hidden the result is -1.
int QueryWizard::currentPage() const
{
    for (int n = 0; n < kPages; ++n) {
        if (!m_pages[n]->isHidden())
            return n;
    }
    return -1;
}

// Exactly one page stays visible, and focus must be a real widget, since it is used without a
// check.
void QueryWizard::showPage(int page, QWidget* focus)
{
    for (int n = 0; n < kPages; ++n)
        m_pages[n]->setVisible(n == page);
    focus->setFocus();
}

void QueryWizard::command1Click(int index)
{
    switch (index) {
    // The check boxes are refreshed from settings on every Next, because the data choice may have
    // changed on page 1.
    case 0:
        prepareCheckBoxes();
        showPage(1, m_buttons[4]);
        break;
    case 2:
        showPage(0, m_buttons[0]);
        break;
    case 3:
        // The field lists are rebuilt on every Next, which resets both condition combos to their
        // first field.
        if (checkFieldChoice()) {
            fillFieldLists();
            showPage(2, m_buttons[9]);
        }
        break;
    case 4:
        if (checkFieldChoice()) {
            fillFieldLists();
            // Finish on the field page saves at level 1, with no conditions.
            SaveWizardQuery(1);
            accept();
        }
        break;
    case 6:
    case 7:
        // Conjunction is stored before the check; it only goes into the query at level 3, which is
        // reachable only through these two buttons.
        Conjunction = index == 6 ? QStringLiteral("AND") : QStringLiteral("OR");
        // And uses the "value" wording in its messages; Or and the Finish buttons use the "string"
        // wording, and the checks are otherwise the same.
        if (checkCondition(0, index == 6 ? Wording::And : Wording::Other))
            showPage(3, m_buttons[12]);
        break;
    case 8:
        showPage(1, m_buttons[4]);
        break;
    case 9:
        if (checkCondition(0, Wording::Other)) {
            SaveWizardQuery(2);
            accept();
        }
        break;
    case 11:
        showPage(2, m_buttons[9]);
        break;
    case 12:
        if (checkCondition(1, Wording::Other)) {
            SaveWizardQuery(3);
            accept();
        }
        break;
    case 1:
    case 5:
    case 10:
    case 13:
        // All four Cancel buttons end here, and nothing is saved.
        reject();
        break;
    default:
        break;
    }
}

void QueryWizard::prepareCheckBoxes()
{
    const bool site = !m_dataOptions[1]->isChecked(); // Site Data or grouped
    const bool bird = !m_dataOptions[0]->isChecked(); // Bird Data or grouped
    // Settings are read afresh each time. A slot's box shows only when its column is wanted and
    // the settings mark that slot visible, and its Tag holds the field expression, e.g. site slot
    // 3 gets "SITLOG.F3".
    const settings::Reader read = m_app.settingsReader();
    const settings::SlotKeys& siteKeys = settings::SlotKeys::site();
    for (int n = 0; n < kSiteBoxes; ++n) {
        QCheckBox* box = m_siteBoxes[n];
        // Hiding each box first clears boxes shown for an earlier data choice; their checked state
        // is kept.
        box->hide();
        if (site && siteKeys.isVisible(read, n)) {
            box->setText(read(siteKeys.name(n)).toText());
            box->setProperty("Tag", QStringLiteral("SITLOG.F%1").arg(n));
            box->show();
        }
    }
    const settings::SlotKeys& birdKeys = settings::SlotKeys::bird();
    for (int n = 0; n < kBirdBoxes; ++n) {
        QCheckBox* box = m_birdBoxes[n];
        box->hide();
        if (bird && birdKeys.isVisible(read, n)) {
            box->setText(read(birdKeys.name(n)).toText());
            box->setProperty("Tag", QStringLiteral("BIRDS.F%1").arg(n));
            box->show();
        }
    }
}

bool QueryWizard::checkFieldChoice()
{
    auto chosen = [](const auto& boxes) {
        int count = 0;
        for (const QCheckBox* box : boxes) {
            if (!box->isHidden() && box->isChecked())
                ++count;
        }
        return count;
    };
    // Only boxes that are both visible and checked count: Site Data needs one site box, Bird Data
    // one bird box, and Grouped one of each.
    const int site = chosen(m_siteBoxes);
    const int bird = chosen(m_birdBoxes);
    if ((m_dataOptions[0]->isChecked() && site == 0) || (m_dataOptions[1]->isChecked() && bird == 0)) {
        showMessage(this, QStringLiteral("Must check a box"), QStringLiteral("Error"));
        return false;
    }
    if (m_dataOptions[2]->isChecked() && (site == 0 || bird == 0)) {
        showMessage(this, QStringLiteral("Must check a box from each column"), QStringLiteral("Error"));
        return false;
    }
    return true;
}

void QueryWizard::fillFieldLists()
{
    // Both combos get the same items in the same order as FieldExprs, so combo index k maps to
    // FieldExprs[k].
    for (QComboBox* list : m_fieldLists)
        list->clear();
    // Clearing first means no expression from an earlier pass remains beyond the new count.
    FieldExprs.fill(QString());
    int k = 0;
    auto add = [this, &k](const auto& boxes) {
        for (const QCheckBox* box : boxes) {
            if (box->isHidden() || !box->isChecked())
                continue;
            for (QComboBox* list : m_fieldLists)
                list->addItem(box->text());
            FieldExprs[k++] = box->property("Tag").toString();
        }
    };
    // Site fields come before bird fields, in the same order as on the page.
    if (!m_dataOptions[1]->isChecked())
        add(m_siteBoxes);
    if (!m_dataOptions[0]->isChecked())
        add(m_birdBoxes);
    // Each combo starts on its first field; the chosen >= 0 tests later cover a combo that got no
    // items.
    for (QComboBox* list : m_fieldLists)
        list->setCurrentIndex(0);
}

bool QueryWizard::checkCondition(int condition, Wording wording)
{
    const bool isAnd = wording == Wording::And;
    const int firstOption = condition * 3;
    const int firstBox = condition * 4;
    auto empty = [this, firstBox](int i) { return m_values[firstBox + i]->text().isEmpty(); };
    auto fail = [this](const QString& text) {
        showMessage(this, text, QStringLiteral("Error"));
        return false;
    };

    const QString matchOne = isAnd ? QStringLiteral("You must enter a value to match")
                                   : QStringLiteral("You must enter a string to match");
    // Only the boxes of the checked comparison must be filled: Equals needs box 0, Between boxes 1
    // and 2, and Like box 3.
    if (m_comparisons[firstOption]->isChecked() && empty(0))
        return fail(matchOne);
    if (m_comparisons[firstOption + 1]->isChecked() && (empty(1) || empty(2)))
        return fail(isAnd ? QStringLiteral("You must enter a value to match in both boxes")
                          : QStringLiteral("You must enter a string to match in both boxes"));
    if (m_comparisons[firstOption + 2]->isChecked() && empty(3))
        return fail(matchOne);

    const int chosen = m_fieldLists[condition]->currentIndex();
    const QString field = chosen >= 0 ? FieldExprs[size_t(chosen)] : QString();
    // For this field at least one of the page's four boxes must read as a number; every box is
    // looked at, not only those of the chosen comparison.
    if (field == wizardquery::kNumberField) {
        bool anyNumber = false;
        for (int i = 0; i < 4; ++i)
            anyNumber = anyNumber || holdsNumber(m_values[firstBox + i]);
        if (!anyNumber)
            return fail(QStringLiteral("You need to enter a number"));
    }
    return true;
}

void QueryWizard::SaveWizardQuery(int level)
{
    // The first combo lists every chosen field, so its items give the captions, and FieldExprs
    // gives the matching expressions in the same order.
    const QComboBox* labels = m_fieldLists[0];
    QStringList fields;
    QStringList captions;
    for (int k = 0; k < labels->count(); ++k) {
        fields << FieldExprs[size_t(k)];
        captions << labels->itemText(k);
    }

    // Reads one condition page: Between takes boxes 1 and 2, Like takes box 3, and Equals, the
    // fallback when neither of those is checked, takes box 0.
    auto conditionOf = [this](int condition) {
        const int firstOption = condition * 3;
        const int firstBox = condition * 4;
        wizardquery::Condition result;
        const int chosen = m_fieldLists[condition]->currentIndex();
        result.field = chosen >= 0 ? FieldExprs[size_t(chosen)] : QString();
        if (m_comparisons[firstOption + 1]->isChecked()) {
            result.comparison = wizardquery::Comparison::Between;
            result.low = m_values[firstBox + 1]->text();
            result.high = m_values[firstBox + 2]->text();
        } else if (m_comparisons[firstOption + 2]->isChecked()) {
            result.comparison = wizardquery::Comparison::Like;
            result.value = m_values[firstBox + 3]->text();
        } else {
            result.comparison = wizardquery::Comparison::Equals;
            result.value = m_values[firstBox]->text();
        }
        return result;
    };

    // Grouped is kept when neither Site Data nor Bird Data is checked.
    wizardquery::Source source = wizardquery::Source::Grouped;
    if (m_dataOptions[0]->isChecked())
        source = wizardquery::Source::Site;
    else if (m_dataOptions[1]->isChecked())
        source = wizardquery::Source::Bird;

    std::optional<wizardquery::Condition> first;
    std::optional<wizardquery::Condition> second;
    // Level 1 leaves both conditions empty, level 2 sets the first and level 3 both; Conjunction
    // only matters together with the second.
    if (level >= 2)
        first = conditionOf(0);
    if (level >= 3)
        second = conditionOf(1);

    // The first line of the header carries the name chosen in the Query Name dialog.
    savedqueries::saveAs(m_app, this, [&](const QString& name) {
        // The lambda takes the name from saveAs and builds the lines from the fields, source and
        // conditions captured above.
        return wizardquery::lines(name, fields, captions, source, first, Conjunction, second);
    });
    accept();
}

} // namespace query
