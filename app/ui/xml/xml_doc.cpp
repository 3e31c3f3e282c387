/*
 * Implements an editable XML tree owned by a TXMLDoc. Elements own their children through
 * unique_ptr, and every element carries a pointer to the owning document, whose flags (read-only,
 * loading, encoding) govern every change and every save. Path lookups split backslash paths name
 * by name, matching names exactly and with case, and getChild and getElement create what is
 * missing. TXMLList is a cached view that filters a parent's children by name on each call.
 * Parsing is handed to TXMLParser and writing to TXMLWriter, with the document's encoding deciding
 * how text becomes bytes.
 */
#include "app/ui/xml/xml_doc.h"

#include "app/ui/xml/xml_parser.h"
#include "common/text/casing.h"
#include "common/text/encoding.h"
#include "common/utils/atomic_file.h"
#include "common/utils/error.h"
#include "common/utils/file_utils.h"

#include <algorithm>
#include <iterator>
#include <istream>
#include <ostream>

namespace mirvo::ui::xml {
namespace {

constexpr char16_t kPathSeparator = u'\\';

// The first name of a path and, when there is a separator, the rest.
std::pair<std::u16string_view, std::optional<std::u16string_view>> splitPath(std::u16string_view path) {
    // "a\b\c" gives ("a", "b\c"); "a" gives ("a", none); "a\" gives ("a", "") and so an empty name
    // next.
    size_t sep = path.find(kPathSeparator);
    if (sep == std::u16string_view::npos) return {path, std::nullopt};
    return {path.substr(0, sep), path.substr(sep + 1)};
}

bool sameText(std::u16string_view a, std::u16string_view b) {
    // Lengths are compared first as a cheap early exit; the text is then compared upper-cased, so
    // "Post" matches "POST".
    return a.size() == b.size() && text::upperCase(a) == text::upperCase(b);
}

std::string readStream(std::istream& in) {
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// ---- TXMLElement ----

TXMLElement::TXMLElement(TXMLDoc* owner, TXMLElement* parent, std::u16string_view name)
    : FOwner(owner), FParent(parent), FName(name) {
    checkName(name);
}

// Without this loop, destroying a root with a 10,000-level chain below it would nest 10,000
// destructor calls.
TXMLElement::~TXMLElement() {
    // Without recursion: a deep tree would otherwise take one stack frame
    // per level. Each element is emptied of its children before it goes.
    std::vector<std::unique_ptr<TXMLElement>> pending = std::move(FChildren);
    while (!pending.empty()) {
        std::unique_ptr<TXMLElement> e = std::move(pending.back());
        pending.pop_back();
        // Each popped element's children move into pending before it is destroyed, so its own
        // destructor finds FChildren empty and never recurses.
        for (auto& c : e->FChildren) pending.push_back(std::move(c));
        e->FChildren.clear();
    }
}

void TXMLElement::checkName(std::u16string_view name) {
    // Rejects the empty name, a leading digit such as "2a", and any space, control character,
    // quote, &, <, > or /; other characters such as ':' pass.
    bool ok = !name.empty() && !(name[0] >= u'0' && name[0] <= u'9');
    for (char16_t c : name)
        // "/" too: the writer could not write such a name back readably.
        if (c <= 32 || c == u'"' || c == u'&' || c == u'\'' || c == u'<' || c == u'>' || c == u'/') ok = false;
    if (!ok) raiseInvalidName(name);
}

void TXMLElement::checkWritable() const {
    // FLoading is set only while the parser runs, so a read-only document can still be filled from
    // text but not changed afterwards.
    if (FOwner->FReadOnly && !FOwner->FLoading) throw EXMLReadOnly();
}

TXMLElement& TXMLElement::appendChild(std::u16string_view name) {
    checkWritable();
    // The constructor validates the name, so an invalid name throws before anything is appended.
    FChildren.push_back(std::make_unique<TXMLElement>(FOwner, this, name));
    return *FChildren.back();
}

TXMLElement* TXMLElement::firstChildNamed(std::u16string_view name) const {
    for (const auto& c : FChildren)
        if (c->FName == name) return c.get();
    return nullptr;
}

TXMLElement& TXMLElement::getChild(std::u16string_view tagPath) {
    TXMLElement* e = this;
    for (;;) {
        auto [name, rest] = splitPath(tagPath);
        TXMLElement* c = e->firstChildNamed(name);
        // A path with an empty segment, such as "a\\b", throws on the empty name, but elements
        // already appended for earlier segments stay.
        e = c ? c : &e->appendChild(name);
        if (!rest) return *e;
        tagPath = *rest;
    }
}

TXMLElement* TXMLElement::findChild(std::u16string_view tagPath) const {
    const TXMLElement* e = this;
    for (;;) {
        auto [name, rest] = splitPath(tagPath);
        e = e->firstChildNamed(name);
        // The const_cast lets a const lookup return an editable element; a missing segment ends
        // the walk with null.
        if (!e || !rest) return const_cast<TXMLElement*>(e);
        tagPath = *rest;
    }
}

TXMLElement& TXMLElement::getChildByIndex(size_t i) const {
    if (i >= FChildren.size()) throw std::out_of_range("XML child index out of range");
    return *FChildren[i];
}

TXMLList& TXMLElement::getList(std::u16string_view tagName) {
    // Lists are kept per element and name, so the returned reference stays valid while the element
    // lives, across clear() too.
    for (const auto& l : FLists)
        if (l->name() == tagName) return *l;
    FLists.push_back(std::make_unique<TXMLList>(FOwner, this, tagName));
    return *FLists.back();
}

std::optional<std::u16string> TXMLElement::value() const {
    // An empty value and a never-set value both read as none.
    if (FValue.empty()) return std::nullopt;
    return FValue;
}

void TXMLElement::setValue(std::u16string_view v) {
    checkWritable();
    FValue = v;
}

void TXMLElement::setCData(bool on) {
    checkWritable();
    FCData = on;
}

std::optional<std::u16string> TXMLElement::getAttrib(std::u16string_view name) const {
    for (const auto& [n, v] : FAttribs)
        if (n == name) return v;
    return std::nullopt;
}

void TXMLElement::setAttrib(std::u16string_view name, std::u16string_view value) {
    checkWritable();
    // An existing name is replaced in place without re-checking it; only a new name goes through
    // checkName. After loading duplicates, only the first copy changes.
    for (auto& [n, v] : FAttribs) {
        if (n == name) {
            v = value;
            return;
        }
    }
    checkName(name);
    FAttribs.emplace_back(name, value);
}

const std::pair<std::u16string, std::u16string>& TXMLElement::getAttribByIndex(size_t i) const {
    if (i >= FAttribs.size()) throw std::out_of_range("XML attribute index out of range");
    return FAttribs[i];
}

bool TXMLElement::existsAndHasData(std::u16string_view tagPath) const {
    const TXMLElement* e = findChild(tagPath);
    // Present but with neither value nor children counts as no data; attributes alone do not
    // count.
    return e && e->hasData();
}

// Comments and list views stay; only children, attributes, value and the CDATA flag go.
void TXMLElement::clear() {
    FChildren.clear();
    FAttribs.clear();
    FValue.clear();
    FCData = false;
}

void TXMLElement::parseInto(std::u16string_view text) {
    checkWritable();
    // The parser gets this element as its target, so parsed elements become its children and a
    // closing tag cannot climb above it.
    TXMLParser(*FOwner, this).run(text);
}

void TXMLElement::add(std::u16string_view xmlText) { parseInto(xmlText); }

TXMLElement* TXMLElement::add(const TXMLDoc& doc) {
    // An empty source returns none before the read-only check, so it never throws EXMLReadOnly.
    if (!doc.root()) return nullptr;
    checkWritable();
    // The copy is complete before it is attached, so copying a document into
    // one of its own elements cannot see the copy itself.
    FChildren.push_back(copyOf(*doc.root(), this));
    return FChildren.back().get();
}

std::unique_ptr<TXMLElement> TXMLElement::copyOf(const TXMLElement& source, TXMLElement* parent) {
    // The copy takes the parent's owner, so it obeys the target document's flags; the CDATA flag
    // and comments are not carried over.
    auto copy = std::make_unique<TXMLElement>(parent->FOwner, parent, source.FName);
    copy->FValue = source.FValue;
    copy->FAttribs = source.FAttribs;
    for (const auto& c : source.FChildren) copy->FChildren.push_back(copyOf(*c, copy.get()));
    return copy;
}

// The writer adds the document's declaration and DOCTYPE when the header is on, even when this is
// a nested element.
std::u16string TXMLElement::text() const { return TXMLWriter(*FOwner).write(*this); }

void TXMLElement::setText(std::u16string_view xmlText) {
    checkWritable();
    clear();
    parseInto(xmlText);
}

void TXMLElement::save(std::ostream& out) const {
    // Encoded in the document's current encoding, the one named in the declaration that text()
    // writes.
    std::string bytes = encodeText(text(), FOwner->FEncoding);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

void TXMLElement::save(const std::filesystem::path& fileName) const {
    utils::writeFileAtomic(fileName, encodeText(text(), FOwner->FEncoding));
}

void TXMLElement::load(std::istream& in) {
    std::string bytes = readStream(in);
    // Unlike TXMLDoc::load there is no byte-order mark or declaration check: the document's
    // current encoding decides, ISO-8859 text being read as Windows-1252.
    parseInto(FOwner->FEncoding == TXMLEncoding::encUTF8 ? text::fromUtf8(bytes) : text::fromCp1252(bytes));
}

void TXMLElement::load(const std::filesystem::path& fileName) {
    std::string bytes = utils::readFileWithRetry(fileName);
    parseInto(FOwner->FEncoding == TXMLEncoding::encUTF8 ? text::fromUtf8(bytes) : text::fromCp1252(bytes));
}

// ---- TXMLList ----

TXMLElement& TXMLList::add() { return FParent->appendChild(FName); }

TXMLElement& TXMLList::getItem(size_t i) const {
    for (const auto& c : FParent->FChildren)
        if (c->FName == FName && i-- == 0) return *c;
    throw std::out_of_range("XML list index out of range");
}

// Each call walks all children, so counting and indexing cost grows with the parent's whole child
// list.
size_t TXMLList::count() const {
    size_t n = 0;
    for (const auto& c : FParent->FChildren)
        if (c->FName == FName) ++n;
    return n;
}

std::pair<int, TXMLElement*> TXMLList::search(std::u16string_view name, std::u16string_view value,
                                             TListSeekKind seekFor) const {
    // A blank in the name splits it, in attribute mode only, into sub-element path and attribute
    // name: "Adr Type" looks up attribute Type on each child's Adr element.
    size_t blank = name.find(u' ');
    int index = 0;
    for (const auto& c : FParent->FChildren) {
        if (c->FName != FName) continue;
        TXMLElement* found = nullptr;
        if (seekFor == TListSeekKind::seekListChild) {
            TXMLElement* sub = c->findChild(name);
            // Child mode returns the sub-element found, not the list child; both attribute modes
            // return the list child itself.
            if (sub && sameText(sub->FValue, value)) found = sub;
        } else if (blank != std::u16string_view::npos) {
            TXMLElement* sub = c->findChild(name.substr(0, blank));
            auto attr = sub ? sub->getAttrib(name.substr(blank + 1)) : std::nullopt;
            if (attr && sameText(*attr, value)) found = c.get();
        } else {
            auto attr = c->getAttrib(name);
            if (attr && sameText(*attr, value)) found = c.get();
        }
        if (found) return {index, found};
        // The index counts only children of the list's name, so it matches getItem's numbering; no
        // match gives -1.
        ++index;
    }
    return {-1, nullptr};
}

int TXMLList::indexOf(std::u16string_view name, std::u16string_view value, TListSeekKind seekFor) const {
    return search(name, value, seekFor).first;
}

TXMLElement* TXMLList::seekElement(std::u16string_view name, std::u16string_view value,
                                   TListSeekKind seekFor) const {
    return search(name, value, seekFor).second;
}

// ---- TXMLDoc ----

TXMLDoc::TXMLDoc() = default;
TXMLDoc::~TXMLDoc() = default;

// Only the tree goes; encoding, read-only and the other flags keep their values.
void TXMLDoc::clear() { FRoot.reset(); }

void TXMLDoc::parse(std::u16string_view text) {
    clear();
    // No target: the first start tag becomes the root. An error partway leaves the elements read
    // so far.
    TXMLParser(*this, nullptr).run(text);
}

// decodeXmlFile picks the encoding from a byte-order mark or the declaration before parsing.
void TXMLDoc::load(std::istream& in) { parse(decodeXmlFile(readStream(in))); }

void TXMLDoc::load(const std::filesystem::path& fileName) { parse(decodeXmlFile(utils::readFileWithRetry(fileName))); }

void TXMLDoc::setText(std::u16string_view xmlText) { parse(xmlText); }

std::u16string TXMLDoc::text() const {
    // A document without a root gives empty text here, while saving it throws instead.
    if (!FRoot) return {};
    return TXMLWriter(*this).write(*FRoot);
}

std::string TXMLDoc::encodedText() const {
    if (!FRoot) throw mirvo::utils::EKavelin("Kan ikke lagre XML uten rotelement");
    return encodeText(text(), FEncoding);
}

void TXMLDoc::save(std::ostream& out) const {
    std::string bytes = encodedText();
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

void TXMLDoc::save(const std::filesystem::path& fileName, utils::TLinks links) const {
    utils::writeFileAtomic(fileName, encodedText(), links);
}

TXMLElement& TXMLDoc::getElement(std::u16string_view tagPath) {
    // With root Cfg, "Cfg\Net\Port" walks into the root's children, creating Net and Port when
    // missing; "Other\x" raises EXMLRoot, since a document has only one root name.
    if (tagPath.empty()) throw mirvo::utils::EKavelin("Ingen path angitt for xml-element!");
    auto [first, rest] = splitPath(tagPath);
    if (!FRoot) {
        // Same read-only rule as checkWritable, checked here because no element exists yet to ask.
        if (FReadOnly && !FLoading) throw EXMLReadOnly();
        FRoot = std::make_unique<TXMLElement>(this, nullptr, first);
    } else if (FRoot->FName != first) {
        throw EXMLRoot(first);
    }
    return rest ? FRoot->getChild(*rest) : *FRoot;
}

TXMLElement* TXMLDoc::findElement(std::u16string_view tagPath) const {
    if (tagPath.empty() || !FRoot) return nullptr;
    auto [first, rest] = splitPath(tagPath);
    // A root-name mismatch gives none here, where getElement would throw.
    if (FRoot->FName != first) return nullptr;
    return rest ? FRoot->findChild(*rest) : FRoot.get();
}

bool TXMLDoc::existsAndHasData(std::u16string_view tagPath) const {
    const TXMLElement* e = findElement(tagPath);
    return e && e->hasData();
}

bool endsComplete(std::u16string_view text, const TXMLDoc& doc) {
    while (!text.empty() && text.back() <= u' ') text.remove_suffix(1);
    size_t lt = text.rfind(u'<');
    if (!doc.root() || lt == std::u16string_view::npos || text.back() != u'>') return false;
    std::u16string_view last = text.substr(lt);
    std::u16string closing = u"</" + doc.root()->name();
    // With root Cfg, text ending in "</Cfg >" passes, whereas "</CfgX>" and a text cut off at
    // "</Cf" do not.
    if (last.starts_with(closing) &&
        std::all_of(last.begin() + closing.size(), last.end() - 1, [](char16_t c) { return c <= u' '; }))
        return true;
    // A root with no children may have been written self-closing, as "<Cfg/>".
    return doc.root()->childCount() == 0 && last.ends_with(u"/>");
}

}  // namespace mirvo::ui::xml
