#pragma once
// What the tests of the page-choice windows ask of them.

#include <gtest/gtest.h>

#include <QRadioButton>

#include "PageChoiceForm.h"

namespace testing_support {

// The page whose option button is ticked, 0 for none; two ticked fail the test.
inline int tickedPage(const PageChoiceForm* f) {
    int ticked = 0;
    for (int page = 1; page <= 5; ++page) {
        if (f->option(page)->isChecked()) {
            EXPECT_EQ(ticked, 0) << "two option buttons ticked";
            ticked = page;
        }
    }
    return ticked;
}

}  // namespace testing_support
