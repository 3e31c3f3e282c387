// The case controller without a window: a real case of the shipped
// configuration in a temporary folder, and a recording view standing in for
// the window's side of the case.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/main/case_controller.h"
#include "app/mng/data_mng.h"
#include "app/ui/config/produkt_liste.h"
#include "common/text/encoding.h"
#include "tests/support/configuration_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/widgets_app.h"

namespace mirvo::main {

struct TQuestion {
    std::u16string caption, text;
    bool withCancel = false;
};

struct TError {
    std::u16string caption, text;
};

// Records what the controller asks of the window and answers as told. Its
// loan list adds the case's loan for every new entry, as the real one does.
class TRecordingView : public TCaseView {
public:
    TCaseController* controller = nullptr;
    TCaseAnswer answer = TCaseAnswer::Cancel;
    std::filesystem::path saveAnswer, openAnswer;
    std::vector<TQuestion> questions;
    std::vector<TError> errors;
    std::vector<std::u16string> offeredNames;  // one per save dialog
    int openDialogs = 0, released = 0, shown = 0, entries = 0, captions = 0;

    TCaseAnswer ask(const std::u16string& caption, const std::u16string& text, bool withCancel) override {
        questions.push_back({caption, text, withCancel});
        return answer;
    }
    void showError(const std::u16string& caption, const std::u16string& text) override {
        errors.push_back({caption, text});
    }
    std::filesystem::path chooseSaveFile(const std::filesystem::path&, const std::u16string& offered) override {
        offeredNames.push_back(offered);
        return saveAnswer;
    }
    std::filesystem::path chooseOpenFile(const std::filesystem::path&) override {
        ++openDialogs;
        return openAnswer;
    }
    void releaseLoans() override { ++released; }
    void showLoans() override { ++shown; }
    void addLoanEntry() override {
        ++entries;
        controller->loanEntryAdded();
    }
    void updateCaption() override { ++captions; }
};

class TCaseFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        mirvo::test::ensureWidgetsApp();
        // The program's configuration, as the case's loans look it up.
        if (!mirvo::ui::config::hasProduktOppsett())
            mirvo::ui::config::installProduktOppsett(
                std::make_unique<mirvo::ui::config::TProduktOppsettListe>(mirvo::test::shippedConfigurationReadOnly()));
    }

    void SetUp() override {
        data = std::make_unique<mirvo::mng::TDataMng>(mirvo::ui::config::produktOppsett(), dir / "Defaults.xml", dir / "Saker",
                                               [this](const std::u16string& caption, const std::u16string& text) {
                                                   dataErrors.push_back(mirvo::text::toUtf8(caption + u": " + text));
                                               });
        controller = std::make_unique<TCaseController>(sak(), view);
        view.controller = controller.get();
    }
    void TearDown() override { EXPECT_TRUE(dataErrors.empty()) << dataErrors.front(); }

    mirvo::mng::TPortfolioData& sak() { return data->current(); }

    mirvo::test::TempDir dir;
    std::vector<std::string> dataErrors;
    std::unique_ptr<mirvo::mng::TDataMng> data;
    TRecordingView view;
    std::unique_ptr<TCaseController> controller;
};

}  // namespace mirvo::main
