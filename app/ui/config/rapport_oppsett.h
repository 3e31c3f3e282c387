// Report lists of a product: which results of the calculation library are
// shown in the result views and in print, under which captions.
#pragma once

#include "app/ui/config/oppsett_base.h"

namespace mirvo::ui::config {

// One calculated result of a report list.
class TBeregnetElementOppsett : public TOppsettBaseClass {
public:
    using TOppsettBaseClass::TOppsettBaseClass;

    const std::u16string& ID() const { return FID; }
    const std::u16string& beskrivelse() const { return FBeskrivelse; }
    bool visibleInMiniView() const { return FVisibleInMiniView; }
    bool visibleInStdView() const { return FVisibleInStdView; }
    bool visibleInPrint() const { return FVisibleInPrint; }
    const std::u16string& outputPrefix() const { return FOutputPrefix; }
    const std::u16string& outputPostfix() const { return FOutputPostfix; }

    void setID(std::u16string_view v) { setValue(FID, std::u16string(v)); }
    void setBeskrivelse(std::u16string_view v) { setValue(FBeskrivelse, std::u16string(v)); }
    void setVisibleInMiniView(bool v) { setValue(FVisibleInMiniView, v); }
    void setVisibleInStdView(bool v) { setValue(FVisibleInStdView, v); }
    void setVisibleInPrint(bool v) { setValue(FVisibleInPrint, v); }
    void setOutputPrefix(std::u16string_view v) { setValue(FOutputPrefix, std::u16string(v)); }
    void setOutputPostfix(std::u16string_view v) { setValue(FOutputPostfix, std::u16string(v)); }

    void save(xml::TXMLElement& e) const override;
    // An empty stored caption keeps the current one.
    void load(const xml::TXMLElement& e) override;
    void assign(const TOppsettBaseClass& source) override;
    std::unique_ptr<TOppsettBaseClass> copy(TOppsettBaseClass* parent) const override;

private:
    std::u16string FID;
    std::u16string FBeskrivelse;
    bool FVisibleInMiniView = false;
    bool FVisibleInStdView = false;
    bool FVisibleInPrint = false;
    std::u16string FOutputPrefix;
    std::u16string FOutputPostfix;
};

// One report list (key figures, a schedule, an analysis); its ID is fixed at
// creation.
class TBeregnetOppsettListe : public TOppsettList<TBeregnetElementOppsett, TLoadPolicy::MergeByID> {
public:
    explicit TBeregnetOppsettListe(std::u16string_view id, TOppsettBaseClass* parent = nullptr)
        : TOppsettList(parent), FID(id) {}

    const std::u16string& ID() const { return FID; }
    const std::u16string& beskrivelse() const { return FBeskrivelse; }
    const std::u16string& command() const { return FCommand; }
    void setBeskrivelse(std::u16string_view v) { setValue(FBeskrivelse, std::u16string(v)); }
    void setCommand(std::u16string_view v) { setValue(FCommand, std::u16string(v)); }

    TBeregnetElementOppsett& add();
    TBeregnetElementOppsett& addElement(std::u16string_view id, std::u16string_view caption, bool mini, bool std,
                                        bool print, std::u16string_view prefix = {},
                                        std::u16string_view postfix = {});

    void save(xml::TXMLElement& e) const override;
    // Merges the stored elements by ID.
    void load(const xml::TXMLElement& e) override;
    void assign(const TOppsettBaseClass& source) override;
    std::unique_ptr<TOppsettBaseClass> copy(TOppsettBaseClass* parent) const override;

private:
    std::u16string FID;
    std::u16string FBeskrivelse;
    std::u16string FCommand;
};

// The report lists of one product.
class TProduktRapporterListe : public TOppsettList<TBeregnetOppsettListe, TLoadPolicy::MergeByID> {
public:
    using TOppsettList::TOppsettList;

    // Always appends a new list.
    TBeregnetOppsettListe& add(std::u16string_view id);

    void save(xml::TXMLElement& e) const override;
    // Merges the stored lists by ID.
    void load(const xml::TXMLElement& e) override;
    void assign(const TOppsettBaseClass& source) override;
    std::unique_ptr<TOppsettBaseClass> copy(TOppsettBaseClass* parent) const override;
};

// The built-in report lists, appended (never merged) to a product's lists.
void addNedbetlaanReports(TProduktRapporterListe& lists);
void addRammelaanReports(TProduktRapporterListe& lists);
void addFellesReports(TProduktRapporterListe& lists);

}  // namespace mirvo::ui::config
