#pragma once
// The windows a person closes with their close key (the title bar's, or Alt+F4) while
// the main window stays: each opened through its own accessor, by its class name.

#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

#include "CcForm.h"
#include "FriendForm.h"
#include "HelpForm.h"
#include "MemoryForm.h"
#include "MonthForm.h"
#include "TimeForm.h"

namespace testing_support {

inline std::vector<std::pair<const char*, std::function<QWidget*()>>> closableWindows() {
    return {
        {"FriendForm", [] { return forms::friendForm(); }},
        {"MemoryForm", [] { return forms::memoryForm(); }},
        {"CcForm", [] { return forms::ccForm(); }},
        {"TimeForm", [] { return forms::timeForm(); }},
        {"MonthForm", [] { return forms::monthForm(); }},
        {"HelpForm", [] { return forms::helpForm(); }},
    };
}

}  // namespace testing_support
