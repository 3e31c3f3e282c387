// Base classes of the configuration tree: the parent link and change
// tracking shared by every configuration object, and the owning ordered
// list that the windows, places and report lists build on.
//
// changed() marks an object and walks up the parent chain until it meets an
// object inside an update or load bracket (that one is marked but stops the
// walk). Setters call it only on a real change.
#pragma once

#include "app/ui/config/oppsett_types.h"

#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

namespace mirvo::ui::config {

class TOppsettBaseClass {
public:
    explicit TOppsettBaseClass(TOppsettBaseClass* parent = nullptr) : FParent(parent) {}
    virtual ~TOppsettBaseClass() = default;
    TOppsettBaseClass(const TOppsettBaseClass&) = delete;
    TOppsettBaseClass& operator=(const TOppsettBaseClass&) = delete;

    virtual void save(xml::TXMLElement& e) const {}
    virtual void load(const xml::TXMLElement& e) {}
    // Adds the element's ID to the list; fails on a repeat.
    virtual void checkIDs(TIDListe& ids) const {}
    // Copies from an object of the same class (inside an update bracket).
    virtual void assign(const TOppsettBaseClass& source) {}
    virtual void clearChangeFlags() { FChanged = false; }
    // A new object of the same class, parented to `parent`, assigned from
    // this one.
    virtual std::unique_ptr<TOppsettBaseClass> copy(TOppsettBaseClass* parent) const = 0;

    void changed();
    void beginUpdate() { ++FInUpdate; }
    void endUpdate();
    void beginLoad() { ++FInUpdate; }
    void endLoad() { --FInUpdate; }

    bool isChanged() const { return FChanged; }
    TOppsettBaseClass* parent() const { return FParent; }
    void setParent(TOppsettBaseClass* parent) { FParent = parent; }

protected:
    // Stores the value and reports a change only when it differs.
    template <class V, class W>
    void setValue(V& field, W&& value) {
        if (field == value) return;
        field = std::forward<W>(value);
        changed();
    }

    TOppsettBaseClass* FParent;
    int32_t FInUpdate = 0;
    bool FChanged = false;
};

// Brackets that end also when an error leaves the scope.
class TUpdateGuard {
public:
    explicit TUpdateGuard(TOppsettBaseClass& o) : FObj(o) { FObj.beginUpdate(); }
    ~TUpdateGuard() { FObj.endUpdate(); }
    TUpdateGuard(const TUpdateGuard&) = delete;
    TUpdateGuard& operator=(const TUpdateGuard&) = delete;

private:
    TOppsettBaseClass& FObj;
};
class TLoadGuard {
public:
    explicit TLoadGuard(TOppsettBaseClass& o) : FObj(o) { FObj.beginLoad(); }
    ~TLoadGuard() { FObj.endLoad(); }
    TLoadGuard(const TLoadGuard&) = delete;
    TLoadGuard& operator=(const TLoadGuard&) = delete;

private:
    TOppsettBaseClass& FObj;
};

// The source of an assign as its own class; fails for another class.
template <class T>
const T& sameClass(const TOppsettBaseClass& source) {
    const T* s = dynamic_cast<const T*>(&source);
    if (!s) throw EOppsett(u"Kan ikke kopiere oppsett av en annen type");
    return *s;
}

// The body of every copy(): a new T made with `args` (the parent last),
// assigned from `source`.
template <class T, class... A>
std::unique_ptr<TOppsettBaseClass> copyAssigned(const TOppsettBaseClass& source, A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    c->assign(source);
    return c;
}

// Ordered list that owns its items.
class TOppsettListBaseClass : public TOppsettBaseClass {
public:
    using TOppsettBaseClass::TOppsettBaseClass;

    size_t count() const { return FItems.size(); }
    // Fails for an index outside 0 .. count - 1.
    TOppsettBaseClass& getItem(size_t index) const;
    // Position of the item, -1 when it is not in the list.
    int indexOfItem(const TOppsettBaseClass& item) const;
    // Removes and frees the item.
    void deleteItem(const TOppsettBaseClass& item);
    void switchPlace(size_t a, size_t b);
    void clear();
    void clearChangeFlags() override;

protected:
    template <class T>
    T& append(std::unique_ptr<T> item) {
        T& ref = *item;
        ref.setParent(this);
        FItems.push_back(std::move(item));
        return ref;
    }
    // Replaces the items by copies of the source's items.
    void assignItems(const TOppsettListBaseClass& source);
    // Each item as a child element `name` of `e`, in order.
    void saveItems(xml::TXMLElement& e, std::u16string_view name) const;

    std::vector<std::unique_ptr<TOppsettBaseClass>> FItems;
};

// How a list's load() takes the stored items: each appended as a new item,
// or read into the item of its "ID" (appended when the list lacks it), so
// that a file changes the items a list has already, and an ID named twice
// is read into the same item.
enum class TLoadPolicy { Append, MergeByID };

// A list whose items are all of one class, loaded by the policy.
template <class T, TLoadPolicy Policy = TLoadPolicy::Append>
class TOppsettList : public TOppsettListBaseClass {
public:
    using TOppsettListBaseClass::TOppsettListBaseClass;
    T& operator[](size_t index) const { return static_cast<T&>(getItem(index)); }
    // Position of the item whose ID() equals `id` (exact comparison); -1
    // when there is none.
    template <class K>
    int indexOf(const K& id) const {
        for (size_t i = 0; i < count(); ++i)
            if ((*this)[i].ID() == id) return static_cast<int>(i);
        return -1;
    }
    // The item whose ID() equals `id` (exact comparison), or a new one with
    // that ID appended.
    T& itemByID(std::u16string_view id) {
        const int i = indexOf(id);
        return i >= 0 ? (*this)[i] : addItem(id);
    }

protected:
    // Whether an item takes its ID at creation (a text or a number), never later.
    static constexpr bool kFixedID =
        std::is_constructible_v<T, std::u16string_view> || std::is_constructible_v<T, int32_t>;

    // A new item appended and reported as a change, with the ID.
    T& addItem(std::u16string_view id = {}) {
        std::unique_ptr<T> made;
        if constexpr (std::is_constructible_v<T, std::u16string_view>) made = std::make_unique<T>(id);
        else if constexpr (std::is_constructible_v<T, int32_t>) made = std::make_unique<T>(parseInt(id));
        else made = std::make_unique<T>();
        T& item = append(std::move(made));
        changed();
        if constexpr (!kFixedID)
            if (!id.empty()) item.setID(id);
        return item;
    }
    // Reads the child elements `name` of `e` into items by the list's
    // policy, inside a load bracket. An item whose ID is fixed at creation
    // takes the stored "ID"; any other reads it with the rest.
    void loadItems(const xml::TXMLElement& e, std::u16string_view name) {
        TLoadGuard guard(*this);
        for (const xml::TXMLElement* item : childrenNamed(e, name)) {
            if constexpr (Policy == TLoadPolicy::MergeByID) itemByID(attribText(*item, u"ID")).load(*item);
            else if constexpr (kFixedID) addItem(attribText(*item, u"ID")).load(*item);
            else addItem().load(*item);
        }
    }
    // The body of assign() for a list without fields of its own: copies of
    // the items of a list of the same class TList, in one update bracket.
    template <class TList>
    void assignItemsOf(const TOppsettBaseClass& source) {
        TUpdateGuard guard(*this);
        assignItems(sameClass<TList>(source));
    }
};

}  // namespace mirvo::ui::config
