/*
 * Runs a modal pocket calculator over a TKalkulator, which owns the expression, caret and result,
 * while the dialog only turns buttons, keys and direct edits into calls on it. Each button or key
 * first hands the field's caret or selection to the calculator through syncSelection, then makes
 * the call, and refresh then copies the expression, caret and result back into the two fields. OK
 * hands back a value only when the calculator has a result, and kalkulatorDlg wraps that round
 * trip for the number fields it is registered with by installKalkulator.
 */
#include "app/dlg/form_kalkulator.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/fmt/editfilter.h"
#include "app/ui/qt_text.h"
#include "app/widgets/widget_names.h"

namespace mirvo::dlg {

using ui::calculator::kalkulatorCaption;
namespace {

using mirvo::ui::qs;

}  // namespace

TFormKalkulator::TFormKalkulator(QWidget* parent) : QDialog(parent) {
    mirvo::widgets::setName(this, "TFormKalkulator");
    setWindowTitle(qs(kalkulatorCaption(u"Mirvo")));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    edUttrykk = new QLineEdit(this);
    mirvo::widgets::setName(edUttrykk, "edUttrykk");
    // The filter sees each key press before the line edit does, so typed characters go to the
    // calculator instead of straight into the text.
    edUttrykk->installEventFilter(this);
    edSum = new QLineEdit(this);
    mirvo::widgets::setName(edSum, "edSum");
    // Read-only and unfocusable, so focus stays in the expression field and the keyboard always
    // reaches the filter.
    edSum->setReadOnly(true);
    edSum->setFocusPolicy(Qt::NoFocus);
    edSum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont big = edSum->font();
    // Both fields share the enlarged bold font, e.g. 10 pt becomes 13 pt.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    edSum->setFont(big);
    edUttrykk->setFont(big);
    layout->addWidget(edUttrykk);
    layout->addWidget(edSum);

    auto* keys = new QGridLayout;
    for (int d = 0; d <= 9; ++d) {
        // Object names run btn0 to btn9, and d is captured by value so each button sends its own
        // digit.
        btnDigit[d] = makeButton(("btn" + std::to_string(d)).c_str(), QString::number(d));
        connect(btnDigit[d], &QPushButton::clicked, this, [this, d] {
            syncSelection();
            FKalk.pressDigit(d);
            refresh();
        });
    }
    // One entry per operator key: where to store the button, its object name, its caption and the
    // key sent to the calculator.
    struct Key { QPushButton** button; const char* name; const char* caption; ui::calculator::TKnapp knapp; };
    const Key table[] = {
        {&btnAdd, "btnAdd", "+", ui::calculator::TKnapp::Add},           {&btnSub, "btnSub", "-", ui::calculator::TKnapp::Sub},
        {&btnMult, "btnMult", "x", ui::calculator::TKnapp::Mult},        {&btnDiv, "btnDiv", "/", ui::calculator::TKnapp::Div},
        {&btnPrntsStart, "btnPrntsStart", "(", ui::calculator::TKnapp::PrntsStart},
        {&btnPrntsStopp, "btnPrntsStopp", ")", ui::calculator::TKnapp::PrntsStopp},
        {&btnPrsnt, "btnPrsnt", "%", ui::calculator::TKnapp::Prsnt},     {&btnErLik, "btnErLik", "=", ui::calculator::TKnapp::ErLik},
        {&btnBlankUt, "btnBlankUt", "C", ui::calculator::TKnapp::BlankUt}, {&btnSlett, "btnSlett", "\u2190", ui::calculator::TKnapp::Slett},
        {&btnPkt, "btnPkt", ",", ui::calculator::TKnapp::Pkt},
    };
    for (const Key& k : table) {
        *k.button = makeButton(k.name, QString::fromUtf8(k.caption));
        // Copied out of the table, which lives only while the constructor runs, so the lambda
        // keeps the value itself.
        ui::calculator::TKnapp knapp = k.knapp;
        connect(*k.button, &QPushButton::clicked, this, [this, knapp] { press(knapp); });
    }
    btnSlett->setToolTip(QStringLiteral("Slett siste tegn"));
    // Rows as on a pocket calculator.
    QPushButton* grid[5][4] = {
        {btnBlankUt, btnPrntsStart, btnPrntsStopp, btnSlett},
        {btnDigit[7], btnDigit[8], btnDigit[9], btnDiv},
        {btnDigit[4], btnDigit[5], btnDigit[6], btnMult},
        {btnDigit[1], btnDigit[2], btnDigit[3], btnSub},
        {btnDigit[0], btnPkt, btnPrsnt, btnAdd},
    };
    // Five rows of four keys, then = spanning all four columns below them.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c) keys->addWidget(grid[r][c], r, c);
    keys->addWidget(btnErLik, 5, 0, 1, 4);
    layout->addLayout(keys);

    auto* buttons = new QHBoxLayout;
    btnReturner = makeButton("btnReturner", QStringLiteral("OK"));
    btnAvbryt = makeButton("btnAvbryt", QStringLiteral("Avbryt"));
    btnReturner->setDefault(true);
    connect(btnReturner, &QPushButton::clicked, this, &TFormKalkulator::returner);
    connect(btnAvbryt, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(btnReturner);
    buttons->addWidget(btnAvbryt);
    layout->addLayout(buttons);

    // The whole edited text and caret go to the calculator, and refresh then replaces them with
    // its version; edits seen while refresh is writing (FShowing) are skipped.
    connect(edUttrykk, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Paste, cut and the control's own deletes.
        if (FShowing) return;
        FKalk.setEditText(text.toStdU16String(), edUttrykk->cursorPosition());
        refresh();
    });
    // Fills both fields from the calculator's initial state, before start is called.
    refresh();
}

QPushButton* TFormKalkulator::makeButton(const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    mirvo::widgets::setName(b, name);
    // Not auto-default and unfocusable, so a click never takes focus from the expression field or
    // becomes the Enter target.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumWidth(44);
    return b;
}

void TFormKalkulator::start(double value, std::u16string_view initialOp) {
    FKalk.start(value, initialOp);
    refresh();
}

void TFormKalkulator::syncSelection() {
    // Example: with "34" selected in "12+34" the calculator gets (3, 2); with no selection and the
    // caret at the end it gets (5, 0).
    int start = edUttrykk->hasSelectedText() ? edUttrykk->selectionStart() : edUttrykk->cursorPosition();
    int length = edUttrykk->hasSelectedText() ? int(edUttrykk->selectedText().size()) : 0;
    FKalk.setSelection(start, length);
}

void TFormKalkulator::press(ui::calculator::TKnapp knapp) {
    syncSelection();
    // A key the calculator refuses beeps, but the fields are refreshed either way.
    if (!FKalk.press(knapp)) QApplication::beep();
    refresh();
    // Puts focus back in the field after a mouse click on a key.
    edUttrykk->setFocus();
}

void TFormKalkulator::typed(char16_t c) {
    syncSelection();
    // Same path as press for typed characters, Backspace arriving as '\b'; focus is already in the
    // field.
    if (!FKalk.keyPress(c)) QApplication::beep();
    refresh();
}

void TFormKalkulator::refresh() {
    FShowing = true;
    edUttrykk->setText(QString::fromStdU16String(FKalk.expression()));
    edUttrykk->setCursorPosition(FKalk.caret());
    edSum->setText(QString::fromStdU16String(FKalk.resultText()));
    QPalette p = edSum->palette();
    // The result turns red for any state other than Normal and otherwise keeps the dialog's normal
    // text color.
    p.setColor(QPalette::Text, FKalk.resultState() == ui::calculator::TResultState::Normal ? palette().color(QPalette::Text)
                                                                           : QColor(Qt::red));
    edSum->setPalette(p);
    FShowing = false;
}

void TFormKalkulator::returner() {
    // result() is empty when the display shows an error state, and the dialog then stays open.
    auto v = FKalk.result();
    if (!v) {
        // "ERROR" or "OVERFLOW" is nothing to hand back.
        QApplication::beep();
        return;
    }
    FValue = *v;
    accept();
}

bool TFormKalkulator::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses in the expression field are handled; everything else takes Qt's normal
    // path.
    if (watched != edUttrykk || event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: returner(); return true;
        case Qt::Key_Escape: reject(); return true;
        case Qt::Key_Backspace: typed(u'\b'); return true;
        // Tab passes on to Qt's normal handling.
        case Qt::Key_Tab: return false;
        // Caret moves, Delete, and the clipboard keys are the control's own.
        case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Home: case Qt::Key_End: case Qt::Key_Delete:
            return false;
        default: break;
    }
    // Ctrl, Alt and Meta combinations go to the line edit, so Ctrl+V and Ctrl+X come back through
    // textEdited; Shift is not in the mask, so shifted characters such as + are typed.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    QString text = key->text();
    // Keys with no text or with several characters, such as F1 or Shift alone, are swallowed here.
    if (text.size() != 1) return true;  // dropped
    typed(text.at(0).unicode());
    return true;
}

bool kalkulatorDlg(double& value, std::u16string_view initialOp, QWidget* parent) {
    // Without a parent the active window owns the dialog; value is written only on OK, so Avbryt
    // leaves it unchanged.
    TFormKalkulator form(parent ? parent : QApplication::activeWindow());
    form.start(value, initialOp);
    if (form.exec() != QDialog::Accepted) return false;
    value = form.value();
    return true;
}

void installKalkulator() {
    // The registered callback passes no parent, so the active window is used.
    ui::fmt::installCalculator([](double& value, std::u16string_view op) { return kalkulatorDlg(value, op); });
}

}  // namespace mirvo::dlg
