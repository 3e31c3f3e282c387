// The help texts of the program: a tree of topics, each with an ID, a title,
// a body of HTML and search words, read from and written to "HelpConfig.xml"
// (in the user modes its "custom_" copy). Every topic carries marks that
// tell what was changed in a user mode, so that a bank's own texts can be
// told from the standard ones.
//
// A file that cannot be read is reported and the manager refuses to save
// until a later load succeeds, so an empty tree never overwrites the
// user's file.
#pragma once

#include "app/ui/xml/xml_doc.h"
#include "common/utils/error.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mirvo::help {

class THelpCfgMng;
class TKeyWordsMng;

class EHelpCfg : public mirvo::utils::EKavelin {
public:
    using EKavelin::EKavelin;
};

// One topic; owned by its parent's child list.
class THelpCfgItem {
public:
    THelpCfgItem(THelpCfgMng* owner, THelpCfgItem* parent);
    virtual ~THelpCfgItem();
    THelpCfgItem(const THelpCfgItem&) = delete;
    THelpCfgItem& operator=(const THelpCfgItem&) = delete;

    // Reads the topic and its children from an "item" element.
    virtual void load(const mirvo::ui::xml::TXMLElement& e);
    // Writes the topic and its children into an "item" element; the marks
    // are written as they stand only with `withMarks`, else false.
    virtual void save(mirvo::ui::xml::TXMLElement& e, bool withMarks) const;

    THelpCfgMng* owner() const { return FOwner; }
    THelpCfgItem* parent() const { return FParent; }
    size_t count() const { return FItems.size(); }
    THelpCfgItem& item(size_t i) const { return *FItems.at(i); }
    THelpCfgItem* firstChild() const { return FItems.empty() ? nullptr : FItems.front().get(); }
    // The place among the parent's children (0 for the root).
    size_t index() const;
    // 0 for a top-level topic, -1 for the root.
    int level() const;

    const std::u16string& id() const { return FId; }
    const std::u16string& title() const { return FTitle; }
    const std::u16string& content() const { return FContent; }
    const std::u16string& keyWords() const { return FKeyWords; }
    // The IDs this topic had before renames since the last load, each
    // followed by ";", newest first (user modes only).
    const std::u16string& oldIDs() const { return FOldIDs; }
    // A value equal to the current one changes nothing.
    void setId(std::u16string_view v);
    void setTitle(std::u16string_view v);
    void setContent(std::u16string_view v);
    void setKeyWords(std::u16string_view v);

    bool positionChanged() const { return FPositionChanged; }
    bool contentChanged() const { return FContentChanged; }
    bool customCreated() const { return FCustomCreated; }
    bool customEdited() const { return FCustomEdited; }

    // Appends a new topic (body "<p></p>").
    THelpCfgItem& addChild();
    // Removes this topic and its subtree from its parent; `this` is gone
    // afterwards. Not for the root.
    void deleteItem();
    bool canMoveUp() const;
    bool canMoveDown() const;
    bool canMoveLeft() const;
    bool canMoveRight() const;
    // Swap with the neighbour.
    void moveUp();
    void moveDown();
    // Leaves the parent and follows it in the grandparent.
    void moveLeft();
    // Becomes the last child of the previous sibling.
    void moveRight();

    // The next and previous topic in tree order (depth first, the root
    // left out); none past either end.
    THelpCfgItem* next() const;
    THelpCfgItem* prev() const;

    // The topic page (see help_page.h).
    std::u16string htmlOutput() const;
    // Copies the pictures of the topic page into `pageDir` beside the page.
    void makeImagesAvailable(const std::filesystem::path& pageDir) const;

protected:
    void clearItems() { FItems.clear(); }
    // Sets ID and title without marking anything.
    void setIdentity(std::u16string_view id, std::u16string_view title) {
        FId = id;
        FTitle = title;
    }

private:
    friend class THelpCfgMng;
    void edited(bool position);
    void clearMarks();
    std::unique_ptr<THelpCfgItem> takeOut();
    void insertChild(size_t at, std::unique_ptr<THelpCfgItem> child);

    THelpCfgMng* FOwner;
    THelpCfgItem* FParent;
    std::vector<std::unique_ptr<THelpCfgItem>> FItems;
    std::u16string FId;
    std::u16string FTitle;
    std::u16string FContent = u"<p></p>";
    std::u16string FKeyWords;
    std::u16string FOldIDs;
    bool FPositionChanged = false;
    bool FContentChanged = false;
    bool FCustomCreated = false;
    bool FCustomEdited = false;
};

// The invisible root: ID "Root", title "Mirvo Hjelpetekst"; the top-level
// topics are its children.
class THelpCfgRoot : public THelpCfgItem {
public:
    explicit THelpCfgRoot(THelpCfgMng* owner);
    void clear();
};

// Where the help file is read and written, and the mode that decides the marks.
struct THelpCfgSetup {
    // The file to read (forSave false) or to write (forSave true).
    std::function<std::u16string(bool forSave)> fileName;
    // A user mode (Restricted, Normal): marks are kept and written.
    std::function<bool()> userMode;
    // The file of a configuration-folder name such as "HelpImages/x.png".
    std::function<std::filesystem::path(std::u16string_view name)> cfgFile;
};
// getCfgFileName("HelpConfig.xml", ...) and the mode of the application state.
THelpCfgSetup defaultHelpCfgSetup();

class THelpCfgMng {
public:
    // Loads the file at once; a file that cannot be read leaves the tree
    // empty, and loadError() tells why.
    explicit THelpCfgMng(THelpCfgSetup setup = defaultHelpCfgSetup());
    ~THelpCfgMng();
    THelpCfgMng(const THelpCfgMng&) = delete;
    THelpCfgMng& operator=(const THelpCfgMng&) = delete;

    THelpCfgRoot& root() const { return *FRoot; }
    bool changed() const { return FChanged; }
    bool userMode() const { return FSetup.userMode(); }

    // Reads the file; a missing file gives an empty tree. Raises EHelpCfg
    // for a file that cannot be read (the tree is then empty and saving is
    // refused until a load succeeds).
    void load();
    // Writes the tree when it changed, then loads the file again. Raises
    // EHelpCfg when the file cannot be written.
    void save();
    // The message of the last failed load; empty after a good one.
    const std::u16string& loadError() const { return FLoadError; }

    // Whether the topic is in the tree (it may have been deleted).
    bool contains(const THelpCfgItem* topic) const;
    // Depth first from the root; IDs compared ignoring case.
    THelpCfgItem* findItem(std::u16string_view id) const;
    // The keyword index, built when missing.
    const TKeyWordsMng& keywords();

    // The configuration-folder file of a relative name.
    std::filesystem::path cfgFile(std::u16string_view name) const { return FSetup.cfgFile(name); }

    // Something was edited: the index is dropped.
    void setChanged();
    // Called after every load (the topics are new objects then).
    void setOnLoaded(std::function<void()> f) { FOnLoaded = std::move(f); }

private:
    THelpCfgSetup FSetup;
    std::unique_ptr<THelpCfgRoot> FRoot;
    bool FChanged = false;
    bool FLoadFailed = false;
    std::u16string FLoadError;
    std::unique_ptr<TKeyWordsMng> FKeywordsMng;
    std::function<void()> FOnLoaded;
};

}  // namespace mirvo::help
