/*
 * Turns a dialog's button row read-only. It hides every direct child widget, clears their
 * default-button flags, and adds a red "Skrivebeskyttet" label and a "Lukk" button that rejects
 * the enclosing QDialog. The pair is either centred in a nested layout or appended to the row's
 * own box layout.
 */
#include "app/dlg/read_only_banner.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "app/widgets/widget_names.h"

namespace mirvo::dlg {

QPushButton* showReadOnlyBanner(QWidget* buttonRow, TBannerPlacement placement) {
    int height = 0;
    for (QWidget* child : buttonRow->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The banner's height comes from the first child that was not hidden. If every child was
        // already hidden, height stays 0 and the banner keeps its natural height.
        if (height == 0 && !child->isHidden()) height = child->sizeHint().height();
        child->hide();
        // A hidden OK button must not stay the dialog's Enter button.
        if (auto* b = qobject_cast<QPushButton*>(child)) {
            b->setDefault(false);
            b->setAutoDefault(false);
        }
    }
    auto* banner = new QLabel(QStringLiteral("Skrivebeskyttet"), buttonRow);
    widgets::setName(banner, "pnSkrivebeskyttet");
    banner->setAlignment(Qt::AlignCenter);
    banner->setStyleSheet(QStringLiteral("QLabel { background-color: red; color: yellow; font-weight: bold; border: none; }"));
    banner->setAutoFillBackground(true);
    banner->setFixedWidth(120);
    if (height > 0) banner->setFixedHeight(height);

    auto* close = new QPushButton(QStringLiteral("Lukk"), buttonRow);
    widgets::setName(close, "btnLukk");
    close->setDefault(true);
    // The button gets no connection unless the row's window is a QDialog.
    if (auto* dialog = qobject_cast<QDialog*>(buttonRow->window()))
        QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);

    auto* row = qobject_cast<QBoxLayout*>(buttonRow->layout());
    // A missing or non-box layout is replaced by a horizontal box; deleting a layout leaves its
    // widgets alive, and the hidden ones are not added again.
    if (!row) {
        delete buttonRow->layout();
        row = new QHBoxLayout(buttonRow);
    }
    if (placement == TBannerPlacement::bpCentred) {
        // A row of its own, so the stretches around the hidden buttons do
        // not pull the pair aside.
        auto* centred = new QHBoxLayout;
        centred->setSpacing(0);
        centred->addStretch();
        centred->addWidget(banner);
        centred->addSpacing(20);
        centred->addWidget(close);
        centred->addStretch();
        // Stretch 1 lets the nested row take the free width, so its own stretches centre the pair.
        row->addLayout(centred, 1);
    } else {
        row->addWidget(banner);
        row->addWidget(close);
    }
    return close;
}

}  // namespace mirvo::dlg
