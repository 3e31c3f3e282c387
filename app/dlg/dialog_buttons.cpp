/*
 * Builds the shared OK/cancel row in a frame owned by `owner` and hands the two buttons back
 * through the reference parameters.
 */
#include "app/dlg/dialog_buttons.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>

#include "app/widgets/widget_names.h"

namespace mirvo::dlg {

QFrame* okCancelRow(QWidget* owner, QDialog* dialog, QPushButton*& ok, QPushButton*& cancel, const QString& okText,
                    const QString& cancelText) {
    auto* row = new QFrame(owner);
    widgets::setName(row, "pnButtons");
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 4, 0, 0);
    // The leading stretch pushes both buttons to the right edge.
    h->addStretch();
    ok = new QPushButton(okText, row);
    widgets::setName(ok, "btnOK");
    cancel = new QPushButton(cancelText, row);
    widgets::setName(cancel, "btnCancel");
    h->addWidget(ok);
    h->addWidget(cancel);
    // With a null dialog the buttons are created unconnected, and the caller must wire them
    // itself.
    if (dialog) {
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
        QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    }
    return row;
}

}  // namespace mirvo::dlg
