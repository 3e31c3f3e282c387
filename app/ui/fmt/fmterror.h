// The one exception type of the format module.
#pragma once

#include <string>

#include "common/utils/error.h"

namespace mirvo::ui::fmt {

class EFmtError : public mirvo::utils::EKavelin {
public:
    using mirvo::utils::EKavelin::EKavelin;
};

}  // namespace mirvo::ui::fmt
