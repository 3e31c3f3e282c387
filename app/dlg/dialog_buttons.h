// The button row of a dialog: OK and Avbryt at the right, named "btnOK" and
// "btnCancel", in a frame named "pnButtons".
#pragma once

#include <QString>

class QDialog;
class QFrame;
class QPushButton;
class QWidget;

namespace mirvo::dlg {

// With a dialog the buttons accept and reject it; OK is its default button.
QFrame* okCancelRow(QWidget* owner, QDialog* dialog, QPushButton*& ok, QPushButton*& cancel,
                    const QString& okText = QStringLiteral("OK"), const QString& cancelText = QStringLiteral("Avbryt"));

}  // namespace mirvo::dlg
