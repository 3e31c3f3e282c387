/*
 * Keeps the help topics as a tree of THelpCfgItem objects under a THelpCfgRoot that THelpCfgMng
 * owns, and reads and writes the whole tree as nested "item" elements. Each edit goes through a
 * setter or a move on a topic. That sets the topic's marks and calls the manager's setChanged,
 * which drops the cached keyword index so keywords() builds it again. save() writes only a changed
 * tree and then calls load(), so all topic objects are replaced after a save. A failed load
 * empties the tree and blocks saving until a later load succeeds.
 */
#include "app/help/help_cfg.h"

#include "app/help/help_index.h"
#include "app/help/help_page.h"
#include "app/ui/config/oppsett_types.h"
#include "app/ui/settings/app_state.h"
#include "app/ui/xml/xml_text.h"
#include "common/text/casing.h"
#include "common/text/encoding.h"
#include "common/utils/app_mng.h"
#include "common/utils/file_utils.h"
#include "common/utils/os_error.h"

#include <algorithm>
#include <exception>
#include <system_error>

namespace mirvo::help {
namespace {

namespace xml = mirvo::ui::xml;
using ui::config::childBool;
using ui::config::childText;
using ui::config::writeBool;
using ui::config::writeChild;

// EKavelin errors carry their own UTF-16 message; any other exception is described by failureText
// and converted from UTF-8.
std::u16string messageOf(const std::exception& e) {
    if (auto* k = dynamic_cast<const mirvo::utils::EKavelin*>(&e)) return k->message();
    return mirvo::text::fromUtf8(mirvo::utils::failureText(e));
}

// Whether `id` is one of the ";"-separated entries of `list`, ignoring case. The loop stops at the
// end of the list, so a trailing ";" adds no entry. "OLD;Prev;" with id "prev" gives true, and an
// empty list gives false for any id.
bool listed(std::u16string_view list, std::u16string_view id) {
    const std::u16string up = mirvo::text::upperCase(id);
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(u';', start);
        if (end == std::u16string_view::npos) end = list.size();
        if (mirvo::text::upperCase(list.substr(start, end - start)) == up) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

// ---- THelpCfgItem ---------------------------------------------------------------

THelpCfgItem::THelpCfgItem(THelpCfgMng* owner, THelpCfgItem* parent) : FOwner(owner), FParent(parent) {}

THelpCfgItem::~THelpCfgItem() = default;

// Replaces the children with new objects built from the nested "item" elements and skips other
// child elements. A topic without keywords gets its title as keywords. The rename history is not
// read from the file, so it starts empty after every load.
void THelpCfgItem::load(const xml::TXMLElement& e) {
    FItems.clear();
    FId = childText(e, u"id");
    FTitle = childText(e, u"title");
    FContent = childText(e, u"content");
    FKeyWords = childText(e, u"keywords");
    if (FKeyWords.empty()) FKeyWords = FTitle;
    FOldIDs.clear();
    FPositionChanged = childBool(e, u"positionChanged");
    FContentChanged = childBool(e, u"contentChanged");
    FCustomCreated = childBool(e, u"customCreated");
    // customEdited is not stored in the file; it is rebuilt here from the two change marks that
    // are.
    FCustomEdited = FPositionChanged || FContentChanged;
    for (size_t i = 0; i < e.childCount(); ++i) {
        const xml::TXMLElement& c = e.getChildByIndex(i);
        if (c.name() != u"item") continue;
        FItems.push_back(std::make_unique<THelpCfgItem>(FOwner, this));
        FItems.back()->load(c);
    }
}

// With withMarks false every mark is written as false, so a file saved outside the user modes
// carries no marks. Each child is added to the element's "item" list in child order.
void THelpCfgItem::save(xml::TXMLElement& e, bool withMarks) const {
    writeChild(e, u"id", FId);
    writeChild(e, u"title", FTitle);
    writeChild(e, u"content", FContent);
    writeChild(e, u"keywords", FKeyWords);
    writeBool(e, u"positionChanged", withMarks && FPositionChanged);
    writeBool(e, u"contentChanged", withMarks && FContentChanged);
    writeBool(e, u"customCreated", withMarks && FCustomCreated);
    for (const auto& c : FItems) c->save(e.getList(u"item").add(), withMarks);
}

// Found by a linear search of the parent's list.
size_t THelpCfgItem::index() const {
    if (!FParent) return 0;
    const auto& siblings = FParent->FItems;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return i;
    return 0;
}

// Counts the ancestors less one: a child of the root has one ancestor and gives 0, a grandchild
// gives 1, and the root gives -1.
int THelpCfgItem::level() const {
    int n = -1;
    for (const THelpCfgItem* p = FParent; p; p = p->FParent) ++n;
    return n;
}

// Sets the position or content mark. customEdited is set only in a user mode. The manager is told,
// so the whole tree counts as changed.
void THelpCfgItem::edited(bool position) {
    (position ? FPositionChanged : FContentChanged) = true;
    if (FOwner && FOwner->userMode()) FCustomEdited = true;
    if (FOwner) FOwner->setChanged();
}

void THelpCfgItem::clearMarks() {
    FPositionChanged = FContentChanged = FCustomCreated = FCustomEdited = false;
    for (auto& c : FItems) c->clearMarks();
}

// In a user mode the old, non-empty ID is put in front of the history unless it is already listed
// there. Renaming "A" to "B" and then to "C" gives "B;A;"; renaming back to "A" then gives
// "C;B;A;".
void THelpCfgItem::setId(std::u16string_view v) {
    if (v == FId) return;
    if (FOwner && FOwner->userMode() && !FId.empty() && !listed(FOldIDs, FId)) FOldIDs = FId + u";" + FOldIDs;
    FId = v;
    edited(false);
}

void THelpCfgItem::setTitle(std::u16string_view v) {
    if (v == FTitle) return;
    FTitle = v;
    edited(false);
}

void THelpCfgItem::setContent(std::u16string_view v) {
    if (v == FContent) return;
    FContent = v;
    edited(false);
}

// Keywords mark the tree as changed but set no edit mark on the topic.
void THelpCfgItem::setKeyWords(std::u16string_view v) {
    if (v == FKeyWords) return;
    FKeyWords = v;
    if (FOwner) FOwner->setChanged();
}

// A topic added in a user mode is marked as custom-created.
THelpCfgItem& THelpCfgItem::addChild() {
    FItems.push_back(std::make_unique<THelpCfgItem>(FOwner, this));
    THelpCfgItem& c = *FItems.back();
    if (FOwner && FOwner->userMode()) c.FCustomCreated = true;
    if (FOwner) FOwner->setChanged();
    return c;
}

// Detaches this topic from its parent's list and hands ownership to the caller. FParent stays as
// it was until insertChild sets it. The topic needs a parent; the callers check for one first.
std::unique_ptr<THelpCfgItem> THelpCfgItem::takeOut() {
    auto& siblings = FParent->FItems;
    auto it = siblings.begin() + std::ptrdiff_t(index());
    std::unique_ptr<THelpCfgItem> self = std::move(*it);
    siblings.erase(it);
    return self;
}

// A position past the end appends: at = 99 in a list of 3 puts the child fourth.
void THelpCfgItem::insertChild(size_t at, std::unique_ptr<THelpCfgItem> child) {
    child->FParent = this;
    FItems.insert(FItems.begin() + std::ptrdiff_t(std::min(at, FItems.size())), std::move(child));
}

// The root is never removed. The owner is read first. The topic and its subtree are destroyed when
// `self` leaves scope, after setChanged has run.
void THelpCfgItem::deleteItem() {
    if (!FParent) return;
    THelpCfgMng* owner = FOwner;
    std::unique_ptr<THelpCfgItem> self = takeOut();
    if (owner) owner->setChanged();
    // `self` (this) is freed here.
}

bool THelpCfgItem::canMoveUp() const { return FParent && index() > 0; }
bool THelpCfgItem::canMoveDown() const { return FParent && index() + 1 < FParent->FItems.size(); }
// Moving left needs a grandparent, so top-level topics cannot move left. Moving right needs a
// previous sibling to become the new parent.
bool THelpCfgItem::canMoveLeft() const { return FParent && FParent->FParent; }
bool THelpCfgItem::canMoveRight() const { return canMoveUp(); }

void THelpCfgItem::moveUp() {
    if (!canMoveUp()) return;
    size_t i = index();
    std::swap(FParent->FItems[i], FParent->FItems[i - 1]);
    edited(true);
}

void THelpCfgItem::moveDown() {
    if (!canMoveDown()) return;
    size_t i = index();
    std::swap(FParent->FItems[i], FParent->FItems[i + 1]);
    edited(true);
}

// The slot after the old parent is worked out before takeOut, because taking this topic out does
// not shift the old parent in the grandparent's list. A parent at index 2 under the root puts this
// topic at index 3 of the root.
void THelpCfgItem::moveLeft() {
    if (!canMoveLeft()) return;
    THelpCfgItem* oldParent = FParent;
    THelpCfgItem* grand = oldParent->FParent;
    size_t at = oldParent->index() + 1;
    grand->insertChild(at, takeOut());
    edited(true);
}

// The new parent is the sibling before this topic. It is looked up while this topic is still in
// the list, and its pointer stays valid after takeOut.
void THelpCfgItem::moveRight() {
    if (!canMoveRight()) return;
    THelpCfgItem* newParent = FParent->FItems[index() - 1].get();
    newParent->insertChild(newParent->FItems.size(), takeOut());
    edited(true);
}

// Depth-first pre-order: the first child if there is one, else the next sibling of this topic or
// of the nearest ancestor that has one. For A(A1, A2), B the order is A, A1, A2, B, and B gives
// null. Called on the root, it gives the first top-level topic.
THelpCfgItem* THelpCfgItem::next() const {
    if (!FItems.empty()) return FItems.front().get();
    for (const THelpCfgItem* t = this; t->FParent; t = t->FParent) {
        size_t i = t->index();
        if (i + 1 < t->FParent->FItems.size()) return t->FParent->FItems[i + 1].get();
    }
    return nullptr;
}

// The reverse of next(): the deepest last descendant of the previous sibling, or the parent when
// this is a first child. The first top-level topic gives null, because the root is never returned.
THelpCfgItem* THelpCfgItem::prev() const {
    if (!FParent) return nullptr;
    size_t i = index();
    if (i == 0) return FParent->FParent ? FParent : nullptr;
    THelpCfgItem* t = FParent->FItems[i - 1].get();
    while (!t->FItems.empty()) t = t->FItems.back().get();
    return t;
}

std::u16string THelpCfgItem::htmlOutput() const { return topicHtml(*this); }

void THelpCfgItem::makeImagesAvailable(const std::filesystem::path& pageDir) const {
    copyImages(htmlOutput(), *this, pageDir);
}

// ---- THelpCfgRoot ---------------------------------------------------------------

THelpCfgRoot::THelpCfgRoot(THelpCfgMng* owner) : THelpCfgItem(owner, nullptr) { clear(); }

void THelpCfgRoot::clear() {
    clearItems();
    setIdentity(u"Root", u"Mirvo Hjelpetekst");
}

// ---- THelpCfgMng ----------------------------------------------------------------

THelpCfgSetup defaultHelpCfgSetup() {
    THelpCfgSetup s;
    // Each lambda reads the application state when it is called, so a later mode change is seen by
    // the next load or save.
    s.fileName = [](bool forSave) { return mirvo::ui::settings::appState().getCfgFileName(u"HelpConfig.xml", forSave); };
    s.userMode = [] { return mirvo::ui::settings::appState().isUserMode(); };
    s.cfgFile = [](std::u16string_view name) {
        return std::filesystem::path(mirvo::utils::appMng().getCfgFile(name));
    };
    return s;
}

// Only EHelpCfg is caught; that is what load() raises for a file it cannot read.
THelpCfgMng::THelpCfgMng(THelpCfgSetup setup) : FSetup(std::move(setup)), FRoot(std::make_unique<THelpCfgRoot>(this)) {
    try {
        load();
    } catch (const EHelpCfg&) {
        // Kept in loadError(); the program shows it and goes on without help.
    }
}

THelpCfgMng::~THelpCfgMng() = default;

// Dropping the keyword index makes the next keywords() call build it from the edited tree.
void THelpCfgMng::setChanged() {
    FChanged = true;
    FKeywordsMng.reset();
}

// The guard object calls the load callback however load() ends: after a good read, after a missing
// file or after a thrown error.
void THelpCfgMng::load() {
    struct TLoaded {
        const std::function<void()>& f;
        ~TLoaded() {
            if (f) f();
        }
    } loaded{FOnLoaded};
    FRoot->clear();
    FKeywordsMng.reset();
    FChanged = false;
    FLoadFailed = false;
    FLoadError.clear();
    // A missing file, or one whose existence cannot be checked, leaves an empty tree and no error.
    const std::u16string name = FSetup.fileName(false);
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::path(name), ec)) return;
    try {
        std::u16string text = xml::decodeXmlFile(mirvo::utils::readFileWithRetry(std::filesystem::path(name)));
        xml::TXMLDoc doc;
        doc.setText(text);
        // A document that is cut off, or whose root is not "item", counts as unreadable. It is
        // raised here and then wrapped below like any other failure.
        if (!xml::endsComplete(text, doc) || doc.root()->name() != u"item")
            throw EHelpCfg(u"Filen er tom eller ufullstendig (avbrutt skriving?)");
        FRoot->load(*doc.root());
    } catch (const std::exception& e) {
        // Any failure, even one after part of the tree was read, leaves an empty tree and blocks
        // save() until a later load succeeds.
        FRoot->clear();
        FLoadFailed = true;
        FLoadError = u"Kan ikke lese hjelpetekstfilen \"" + name + u"\": " + messageOf(e);
        throw EHelpCfg(FLoadError);
    }
}

void THelpCfgMng::save() {
    // Nothing is written while the tree is unchanged or while the stack is unwinding from an
    // exception.
    if (!FChanged || std::uncaught_exceptions() > 0) return;
    if (FLoadFailed)
        throw EHelpCfg(u"Hjelpetekstene ble ikke lest inn og lagres derfor ikke, for ikke å overskrive \"" +
                       FSetup.fileName(false) + u"\". Rett opp filen og start programmet på nytt.");
    // In a user mode the marks are written as they stand. Otherwise they are written as false and,
    // after a good write, also cleared in memory.
    const bool marks = userMode();
    xml::TXMLDoc doc;
    doc.setFormattedOutput(true);
    doc.setEncoding(xml::TXMLEncoding::encUTF8);
    FRoot->save(doc.getElement(u"item"), marks);
    // The target can differ from the file that load() reads, because forSave is true here.
    const std::u16string name = FSetup.fileName(true);
    try {
        doc.save(std::filesystem::path(name));
    } catch (const std::exception& e) {
        throw EHelpCfg(u"Kan ikke lagre hjelpetekstfilen \"" + name + u"\": " + messageOf(e));
    }
    if (!marks) FRoot->clearMarks();
    FChanged = false;
    // Reloading rebuilds every topic object and runs the load callback, so pointers to the old
    // topics are stale afterwards.
    load();
}

// Starts at the root itself, so the root's ID also matches, then walks the topics in tree order.
// When IDs repeat, the first match wins.
THelpCfgItem* THelpCfgMng::findItem(std::u16string_view id) const {
    for (THelpCfgItem* t = FRoot.get(); t; t = (t == FRoot.get() ? FRoot->firstChild() : t->next()))
        if (mirvo::text::sameText(t->id(), id)) return t;
    return nullptr;
}

// The root is not counted. A topic removed with deleteItem or replaced by a reload is not found.
bool THelpCfgMng::contains(const THelpCfgItem* topic) const {
    for (THelpCfgItem* t = FRoot->firstChild(); t; t = t->next())
        if (t == topic) return true;
    return false;
}

// Built from the root on first use and kept until setChanged or load drops it.
const TKeyWordsMng& THelpCfgMng::keywords() {
    if (!FKeywordsMng) FKeywordsMng = std::make_unique<TKeyWordsMng>(*FRoot);
    return *FKeywordsMng;
}

}  // namespace mirvo::help
