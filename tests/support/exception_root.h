// A table of exceptions that must each be caught as the one root, EKavelin,
// with their message in both its forms.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>

#include "common/text/encoding.h"
#include "common/utils/error.h"

namespace mirvo::test {

struct RootCase {
    const char* type;
    std::function<void()> raise;
    std::u16string message;
};

inline void expectCaughtAsRoot(std::span<const RootCase> cases) {
    for (const RootCase& c : cases) {
        SCOPED_TRACE(c.type);
        bool caught = false;
        try {
            c.raise();
        } catch (const utils::EKavelin& e) {
            caught = true;
            EXPECT_EQ(e.message(), c.message);
            EXPECT_EQ(std::string(e.what()), text::toUtf8(c.message));
        } catch (...) {
        }
        EXPECT_TRUE(caught);
    }
}

}  // namespace mirvo::test
