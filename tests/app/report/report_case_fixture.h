// Cases over the shipped product configuration for the report tests: a data
// manager of its own in a temporary folder, loans added by product with
// values set as a user types them.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/mng/data_mng.h"
#include "app/report/report_case.h"
#include "app/ui/config/produkt_liste.h"
#include "common/text/encoding.h"
#include <QGuiApplication>

#include "tests/support/qt_app.h"
#include "tests/support/source_dir.h"
#include "tests/support/temp_dir.h"
#include "tests/support/configuration_file.h"

namespace mirvo::test {

inline constexpr int kAnnuitet = 1, kSerie = 2, kRamme = 4;

class ReportCase : public ::testing::Test {
protected:
    static void SetUpTestSuite() { mirvo::test::ensureQtApp<QGuiApplication>(); }

    void SetUp() override {
        cfg = std::make_unique<ui::config::TProduktOppsettListe>(shippedConfigurationReadOnly());
        mng = std::make_unique<mng::TDataMng>(*cfg, dir / "Defaults.xml", dir / "Saker",
                                              [](const std::u16string&, const std::u16string&) {});
        mng->current().reset(false, false);
        rc.sak = &mng->current();
        rc.beregningsgrunnlag = [this](int i) { return report::standardBeregningsgrunnlag(sak().getItem(size_t(i))); };
        rc.versjon = u"9.8.7";
    }

    mng::TPortfolioData& sak() { return mng->current(); }

    // A loan paid out on 15.01.2025, first due a month later, with the given values ("ID", "text").
    mng::TProductData& addLoan(int product, std::vector<std::pair<std::u16string, std::u16string>> values = {}) {
        mng::TProductData& loan = sak().add(product);
        if (product != kRamme) set(loan, u"UTBDTO", u"15.01.2025"), set(loan, u"FORFDTO", u"15.02.2025");
        for (const auto& [id, text] : values) set(loan, id, text);
        return loan;
    }
    static void set(mng::TProductData& loan, std::u16string_view id, std::u16string_view text) {
        for (size_t s = 0; s < loan.count(); ++s)
            if (mng::TDataItem* item = loan.getItem(s).getData(id)) {
                if (item->setValue(mirvo::ui::script::TOleVariant::fromText(std::u16string(text))))
                    loan.notifyEditChange(item);
                return;
            }
        throw std::runtime_error("no field " + mirvo::text::toUtf8(id));
    }
    // A change row as the "Endringer" window makes one: the field, its new
    // value, the date.
    static void addChange(mng::TProductData& loan, std::u16string_view field, std::u16string_view date,
                          std::u16string_view value) {
        auto& changes = static_cast<mng::TChangesDataSection&>(*loan.getSection(u"Changes"));
        mng::TChangeDataItem* row = changes.appendRow(field);
        row->setValue(mirvo::ui::script::TOleVariant::fromText(std::u16string(value)));
        row->setDate(date);
    }
    // A change of the interest rate during the course.
    static void addRateChange(mng::TProductData& loan, std::u16string_view date, std::u16string_view rate) {
        addChange(loan, u"RNTSATS", date, rate);
    }

    TempDir dir;
    std::unique_ptr<ui::config::TProduktOppsettListe> cfg;
    std::unique_ptr<mng::TDataMng> mng;
    report::TReportCase rc;
};

inline std::string u8(std::u16string_view s) { return mirvo::text::toUtf8(s); }

}  // namespace mirvo::test
