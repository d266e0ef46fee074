#include "AboutBox.h"

#include "Placement.h"
#include "ProgramIcon.h"
#include "Twips.h"

#include <QLabel>
#include <QPushButton>

AboutBox::AboutBox(QWidget* parent) : QDialog(parent, placement::fixedDialogFlags())
{
    setObjectName(QStringLiteral("Form16"));
    setWindowTitle(QStringLiteral("About"));
    placement::fixSize(this, 3840, 2535);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Image1"));
    icon->setGeometry(twips::toPixels(180, 180, 480, 480));
    icon->setPixmap(programIcon().pixmap(icon->size()));

    auto* title = new QLabel(QStringLiteral("Avilog V2.0"), this);
    title->setObjectName(QStringLiteral("Label1"));
    QFont titleFont = font();
    titleFont.setPointSizeF(12);
    title->setFont(titleFont);
    title->setGeometry(twips::toPixels(840, 150, 2850, 420));

    // The reference list is built from the eBird/Clements taxonomy, cited as its authors ask, with
    // names in other languages from a dataset under CC BY-SA 4.0, which asks for this credit.
    // The dataset's name and its licence are kept whole on their lines (non-breaking hyphens and
    // spaces).
    auto* credit = new QLabel(QStringLiteral("Species list: the eBird/Clements Checklist of Birds of the World v2025, "
                                             "Cornell Lab of Ornithology. Names in other languages: "
                                             "species\u2011names\u2011dataset by Ivo Bathke and contributors, from "
                                             "Wikispecies, CC\u00a0BY\u2011SA\u00a04.0."),
                              this);
    credit->setObjectName(QStringLiteral("Label2"));
    credit->setWordWrap(true);
    credit->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont creditFont = font();
    creditFont.setPointSizeF(font().pointSizeF() * 0.85);
    credit->setFont(creditFont);
    credit->setGeometry(twips::toPixels(840, 600, 2850, 1410));

    // The program's own licence, beside the OK button (LICENSE; the data's licences are in the
    // credit above).
    auto* licence = new QLabel(QStringLiteral("Free software under the MIT License."), this);
    licence->setObjectName(QStringLiteral("Label3"));
    licence->setWordWrap(true);
    licence->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    licence->setFont(creditFont);
    licence->setGeometry(twips::toPixels(180, 1455, 2370, 360));

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setDefault(true);
    ok->setGeometry(twips::toPixels(2640, 2055, 1020, 360));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void AboutBox::showEvent(QShowEvent* event)
{
    placement::centreOnScreen(this);
    QDialog::showEvent(event);
}
