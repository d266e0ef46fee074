#pragma once

#include "core/data/SlotKeys.h"

#include <QDialog>
#include <QString>

#include <array>

class App;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace query {

// The query wizard (Form10): four pages that build a query over the site records, the bird records
// or both, with at most two conditions, and save it by name in table QUERY.
//
// Page 1 chooses the data, page 2 the fields (one check box per visible slot), pages 3 and 4 one
// condition each. The fourteen buttons Command1(0..13) share one handler that dispatches on the
// index.
class QueryWizard : public QDialog {
    Q_OBJECT

public:
    static constexpr int kPages = 4;
    static constexpr int kSiteBoxes = settings::SlotKeys::kSiteSlots - 1; // site slots 0 to 7, all but the note
    static constexpr int kBirdBoxes = settings::SlotKeys::kBirdSlots - 1; // bird slots 0 to 4, all but the note
    static constexpr int kButtons = 14;

    explicit QueryWizard(App& app, QWidget* parent = nullptr);

    QGroupBox* page(int n) const { return m_pages[n]; }
    QPushButton* button(int i) const { return m_buttons[i]; }
    QCheckBox* siteBox(int n) const { return m_siteBoxes[n]; }
    QCheckBox* birdBox(int n) const { return m_birdBoxes[n]; }
    QRadioButton* dataOption(int i) const { return m_dataOptions[i]; }
    QRadioButton* comparisonOption(int i) const { return m_comparisons[i]; }
    QComboBox* fieldList(int i) const { return m_fieldLists[i]; }
    QLineEdit* valueBox(int i) const { return m_values[i]; }
    // The page now shown, 0 to 3.
    int currentPage() const;

    // Form-level state: the field expressions of the chosen fields, parallel to the field lists,
    // and the word that joins the two conditions.
    std::array<QString, 21> FieldExprs;
    QString Conjunction;

    // Names the query and writes it; level 1 without a condition, 2 with the first, 3 with both.
    void SaveWizardQuery(int level);

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum class Wording { And, Other };

    void buildDataPage();
    void buildFieldPage();
    void buildConditionPage(int page);
    QPushButton* makeButton(int index, const QString& caption, QGroupBox* page, double left);
    void command1Click(int index);
    void showPage(int page, QWidget* focus);

    void prepareCheckBoxes();
    bool checkFieldChoice();
    void fillFieldLists();
    bool checkCondition(int condition, Wording wording);

    App& m_app;
    std::array<QGroupBox*, kPages> m_pages{};
    std::array<QPushButton*, kButtons> m_buttons{};
    std::array<QRadioButton*, 3> m_dataOptions{};
    std::array<QCheckBox*, kSiteBoxes> m_siteBoxes{};
    std::array<QCheckBox*, kBirdBoxes> m_birdBoxes{};
    std::array<QComboBox*, 2> m_fieldLists{};
    std::array<QRadioButton*, 6> m_comparisons{};
    std::array<QLineEdit*, 8> m_values{};
};

} // namespace query
