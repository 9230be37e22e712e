#include <gtest/gtest.h>

#include <unicode/locid.h>

namespace {
// Label texts follow the user's locale; the tests pin one.
class ChartLocaleEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en_US"), status);
    }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ChartLocaleEnvironment);
} // namespace
