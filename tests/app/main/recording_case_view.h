// A stand-in for the main window's side of the case: it records what the
// case controller asks of the window and answers as told. Its loan list adds
// the case's loan for every new entry, as the real one does.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/main/case_controller.h"

namespace mirvo::main {

struct TQuestion {
    std::u16string caption, text;
    bool withCancel = false;
};

struct TError {
    std::u16string caption, text;
};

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

}  // namespace mirvo::main
