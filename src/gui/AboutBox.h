#pragma once

#include <QDialog>

// The About box: the program's icon, name and version, and the credit for the species list.
class AboutBox : public QDialog {
    Q_OBJECT

public:
    explicit AboutBox(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
};
