// The "Std.verdier" dialog: the default values of one product, edited in the
// product's own input frame and saved to the user's "Defaults.xml".
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

namespace mirvo::mng {
class TProductData;
class TProductsDefaultData;
}
namespace mirvo::ui::config {
class TProduktOppsett;
}
namespace mirvo::frame::input {
class TFrameLoanInput;
}
class QFrame;
class QPushButton;
class QScrollArea;

namespace mirvo::dlg {

struct TStdVerdiSetup {
    bool readOnly = false;  // the configuration cannot be changed: values shown, no input
    int mainWindowHeight = 0;
    // Told after the defaults were saved (the configuration backup).
    std::function<void()> onSaved;
};

class TFormStdVerdi : public QDialog {
    Q_OBJECT
public:
    TFormStdVerdi(const ui::config::TProduktOppsett& product, mng::TProductsDefaultData& defaults,
                  TStdVerdiSetup setup, QWidget* parent = nullptr);
    ~TFormStdVerdi() override;

    QScrollArea* pnInputParent = nullptr;
    QFrame* pnButtons = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    mng::TProductData* data() const { return FData; }
    frame::input::TFrameLoanInput* inputFrame() const { return FFrame.get(); }

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void restore();

    std::unique_ptr<frame::input::TFrameLoanInput> FFrame;
    mng::TProductData* FData = nullptr;
    mng::TProductsDefaultData& FDefaults;
    TStdVerdiSetup FSetup;
    struct TSnapshot;
    std::unique_ptr<TSnapshot> FSnapshot;
};

// Shows the dialog modally; true when the user confirmed with OK.
bool editStdVerdier(const ui::config::TProduktOppsett& product, mng::TProductsDefaultData& defaults,
                    TStdVerdiSetup setup, QWidget* parent);

}  // namespace mirvo::dlg
