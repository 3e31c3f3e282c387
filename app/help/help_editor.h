// The help-text editor "KavHelp  -  Konfigurering av hjelpetekster ": the
// topics as rows with their buttons on the left, the focused topic's ID,
// title, body and search words on the right with insert templates and a
// preview; saving writes "HelpConfig.xml" (in the user modes its "custom_"
// copy).
#pragma once

#include <QDialog>
#include <QString>

#include <filesystem>
#include <functional>
#include <utility>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace mirvo::help {

class THelpBrowser;
class THelpCfgItem;
class THelpCfgMng;

// A template put into a text at the caret: "*" marks the place of the
// selected text [selStart, selEnd). Answers the new text and the caret.
std::pair<QString, int> applyTemplate(const QString& text, int selStart, int selEnd, const QString& tmpl);
// The table and bullet-list templates (lines end with CR LF).
QString tableTemplate(int rows, int columns);
QString listTemplate(int items);
// The search words with a selected word added: trimmed, first letter in
// upper case, joined with ", ".
QString addSearchWord(const QString& words, const QString& selection);
// Copies a picture into the folder "HelpImages" under a name that is free
// there (the file's own name, else name_2, name_3, ...); a picture that is
// in the folder already is used as it is. Answers the name; raises EHelpCfg
// when the copy fails.
QString copyHelpImage(const std::filesystem::path& picture, const std::filesystem::path& helpImagesDir);

// Asks for the registration of the changed configuration (user modes);
// true when it was registered. None: not registered.
using TAskRegisterCfg = std::function<bool(QWidget* parent)>;
void setAskRegisterCfg(TAskRegisterCfg ask);

// "KavHelp - Link": a topic ("Hjelpeemne"), a web address ("Internettside",
// more than 7 characters) or an e-mail address ("Epostadresse"); OK with
// incomplete input says "Mangler data!" / "Må angi fullstendig linkinformasjon!".
class TFormHelpLink : public QDialog {
public:
    TFormHelpLink(const THelpCfgItem& root, QWidget* parent = nullptr);
    // "goto:" + ID, the address, or "mailto:" + address; empty while incomplete.
    QString target() const;

private:
    QRadioButton *FTopic, *FWeb, *FMail;
    QComboBox* FTopics;
    QLineEdit *FAddress, *FMailAddress;
};

class TFormHelpEdit : public QDialog {
    Q_OBJECT
public:
    // `pageDir`: where the preview page goes (empty: the private temporary
    // folder); `imagesDir`: the configuration folder's "HelpImages".
    TFormHelpEdit(THelpCfgMng& cfg, bool readOnly, std::filesystem::path pageDir, std::filesystem::path imagesDir,
                  QWidget* parent = nullptr);
    ~TFormHelpEdit() override;

    THelpCfgItem* current() const { return FCurrent; }
    void setCurrent(THelpCfgItem* topic);
    // Whether the texts were saved while the window was open.
    bool saved() const { return FSaved; }
    // Applies pending edits of the right side at once.
    void applyEdits();
    // The template at the caret of the body.
    void insertTemplate(const QString& tmpl);
    // The picture file into "HelpImages" and its element at the caret.
    void insertPicture(const QString& file);
    // Saves and closes ("Aktiver").
    void activate();
    // Who opens the ID list's PDF file (the desktop's viewer unless set).
    void setFileOpener(std::function<void(const std::filesystem::path&)> f) { FFileOpener = std::move(f); }
    // "Vis ID-liste": every topic's ID and title as a PDF report, opened.
    void showIdList();
    // Runs after every save (the configuration's state and registration).
    void setAfterSave(std::function<void(QWidget*)> f) { FAfterSave = std::move(f); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void buildRows();
    void addRow(THelpCfgItem& topic);
    void later(std::function<void()> op);
    void fillEditor();
    void refreshPreview();
    void saveTexts();
    void askPicture();
    void askTable();
    void askList();
    void askLink();
    QWidget* buildRight();

    THelpCfgMng& FCfg;
    bool FReadOnly;
    std::filesystem::path FPageDir;
    std::filesystem::path FImagesDir;
    THelpCfgItem* FCurrent = nullptr;
    bool FFilling = false;
    bool FSaved = false;
    bool FActivated = false;
    QScrollArea* FListArea = nullptr;
    QWidget* FList = nullptr;
    QVBoxLayout* FListLayout = nullptr;
    QLineEdit* FEdId = nullptr;
    QLineEdit* FEdTitle = nullptr;
    QPlainTextEdit* FEdText = nullptr;
    QLineEdit* FEdWords = nullptr;
    QPushButton* FBtnWord = nullptr;
    THelpBrowser* FPreview = nullptr;
    QTimer* FApplyTimer = nullptr;
    QWidget* FRight = nullptr;
    std::function<void(QWidget*)> FAfterSave;
    std::function<void(const std::filesystem::path&)> FFileOpener;
};

// After a save of the help texts: the configuration is marked as not saved,
// in the user modes unless its registration succeeds.
void markConfigurationChanged(QWidget* parent);

// Whether the main window offers the editor: help texts are loaded and the
// configuration can be changed.
bool canEditHelpTexts(bool cfgReadOnly);
// Opens the editor (after closing the help window); true when the help
// texts were saved.
bool editHelpTexts(QWidget* parent);

}  // namespace mirvo::help
