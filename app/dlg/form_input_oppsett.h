// The input-window editor: one dialog per product group with a page per
// input window ("Mirvo  -  Skjermbildeoppsett: " + the product). Each page
// edits a working copy of its window: the elements drawn as the window will
// show them, buttons to insert, move, delete and clear, and the attribute
// editor of the focused field. The working copies reach the product only
// when the dialog closes with OK, and only when the IDs of each window are
// unique.
#pragma once

#include <QDialog>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>


class QCheckBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTabWidget;

namespace mirvo::frame::input {
class TWndElements;
class TWndElement;
}
namespace mirvo::frame {
class TFrameInputAttr;
}
// Forward declarations only: moc cannot parse the configuration model's
// Norwegian identifiers.
namespace mirvo::ui::config {
class TInputElementOppsett;
class TInputOppsett;
class TProduktOppsett;
class TSkjermElementOppsett;
enum class TProduktGruppe;
}

namespace mirvo::dlg {

// "AvailableFields.xml" in the program folder.
std::filesystem::path availableFieldsFile();

// ---- insert and delete choices

class TFormInsertElement : public QDialog {
    Q_OBJECT
public:
    // productType "NBLN" or "RMLN"; the window's ID picks the offered fields.
    TFormInsertElement(std::u16string_view productType, std::u16string_view windowID,
                       const std::filesystem::path& availableFields, QWidget* parent = nullptr);
    ~TFormInsertElement() override;

    QRadioButton* rbPredefinert = nullptr;
    QRadioButton* rbEgendefinert = nullptr;
    QRadioButton* rbSkille = nullptr;
    QListWidget* lbFelter = nullptr;
    QPushButton* btnAlle = nullptr;
    QPushButton* btnIngen = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    const ui::config::TInputOppsett& availableFields() const { return *FAvailableFields; }
    // 0 predefined fields, 1 a field of one's own, 2 a separator.
    int choice() const;
    // Appends the chosen elements to the window; new IDs come from nextID
    // ("FELT" or "SKILLE" as prefix). "Ukjent type skjermelement!" for any
    // other choice.
    void insertInto(ui::config::TInputOppsett& window,
                    const std::function<std::u16string(std::u16string_view prefix)>& nextID) const;

private:
    void updateLayout();
    std::u16string FProdukttype;
    std::u16string FGruppering;
    std::unique_ptr<ui::config::TInputOppsett> FAvailableFields;
};

class TFormDeleteElement : public QDialog {
    Q_OBJECT
public:
    TFormDeleteElement(const QString& field, const QString& place, QWidget* parent = nullptr);
    QRadioButton* rbFelt = nullptr;
    QRadioButton* rbPlass = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};

// 1 deletes the field, 2 all fields of its place, 0 nothing.
int askDeleteElement(QWidget* parent, const ui::config::TInputElementOppsett& field);

// ---- one window

class TFrameListInputOppsett : public QWidget {
    Q_OBJECT
public:
    struct TSetup {
        bool readOnly = false;
        std::filesystem::path availableFields;
        // A new ID with the prefix, not used in any window of the product.
        std::function<std::u16string(std::u16string_view prefix)> nextID;
    };
    TFrameListInputOppsett(TSetup setup, QWidget* parent = nullptr);
    ~TFrameListInputOppsett() override;

    void initGruppe(ui::config::TProduktGruppe group);
    void putList(const ui::config::TInputOppsett& window);
    // Copies the working copy into the window when it has changed.
    void getList(ui::config::TInputOppsett& window) const;
    // Applies a pending attribute change, then checks the IDs.
    void validate();
    void flushPending();

    ui::config::TInputOppsett& workingCopy() const { return *FList; }
    frame::input::TWndElements* view() const { return FViewMng.get(); }
    frame::TFrameInputAttr* attributeEditor() const { return FAttr; }
    // The configuration object of the focused element, or none.
    const ui::config::TSkjermElementOppsett* focusedElement() const { return FFocusedCfg; }
    // Focuses the element that shows the object (as a click does).
    void focusElement(const ui::config::TSkjermElementOppsett* element);

    void btnAddClick();
    void btnMoveUpClick();
    void btnMoveDownClick();
    void btnDeleteClick();
    void btnClearClick();

    QScrollArea* sbElements = nullptr;
    QWidget* pnElements = nullptr;
    QWidget* pnAttr = nullptr;
    QLabel* pnPlaceholder = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnMoveUp = nullptr;
    QPushButton* btnMoveDown = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnClear = nullptr;
    QFrame* pnButtons = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TLocation;
    TLocation locate(const ui::config::TSkjermElementOppsett* element) const;
    void syncView();
    void updateBtns();
    void focusFirst();
    void focusLast();
    void onFocus(frame::input::TWndElement& e);
    void paintFocus();
    void attrChanged();
    void showPlaceholder();
    frame::input::TWndElement* elementOf(const ui::config::TSkjermElementOppsett* element) const;

    TSetup FSetup;
    int FProduktgruppe = 1;  // TProduktGruppe
    std::unique_ptr<ui::config::TInputOppsett> FList;
    std::unique_ptr<frame::input::TWndElements> FViewMng;
    frame::TFrameInputAttr* FAttr = nullptr;
    const ui::config::TSkjermElementOppsett* FFocusedCfg = nullptr;
    bool FKeepAttributes = false;
    // Content panel of each element of the view.
    std::map<QWidget*, frame::input::TWndElement*> FPanels;
};

// ---- the dialog

class TFormInputOppsett : public QDialog {
    Q_OBJECT
public:
    struct TSetup {
        bool readOnly = false;
        std::filesystem::path availableFields = availableFieldsFile();
    };
    // Pages for the group's windows, filled from the product (a missing
    // window is added to it empty, unless read-only).
    TFormInputOppsett(ui::config::TProduktOppsett& product, TSetup setup, QWidget* parent = nullptr);

    QTabWidget* pcPages = nullptr;
    const std::vector<TFrameListInputOppsett*>& pages() const { return FPages; }

    // Pending attribute changes first; a window with repeated IDs keeps the
    // dialog open (error box "Advarsel!!") on its page.
    void accept() override;
    // Copies the changed working copies into the product.
    void commit();

private:
    std::u16string nextID(std::u16string_view prefix) const;

    ui::config::TProduktOppsett& FProduct;
    TSetup FSetup;
    std::vector<TFrameListInputOppsett*> FPages;
    std::vector<std::u16string> FWindowIDs;
};

// The windows "Initial", "Changes", "Details" of an installment-loan
// product, and "Part1" to "Part8" of a framework-credit product. True after
// OK.
bool editNblnInputOppsett(QWidget* parent, ui::config::TProduktOppsett& product, bool readOnly);
bool editRammelaanInputOppsett(QWidget* parent, ui::config::TProduktOppsett& product, bool readOnly);

}  // namespace mirvo::dlg
