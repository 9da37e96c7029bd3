#include "editor/framework/UIDevice+SystemVersion.h"

#include "platform/foundation/DeviceSettings.h"

#include <gtest/gtest.h>

namespace {

class SystemVersion : public ::testing::Test {
protected:
    void TearDown() override { DeviceSettings::shared().reset(); }
};

TEST_F(SystemVersion, IsTheFloatReadingWidened)
{
    const struct {
        const char* text;
        double expected;
    } cases[] = { { "8.1", double(8.1f) }, { "8.1.2", double(8.1f) }, { "7.0", 7.0 }, { "5", 5.0 }, { "", 0.0 },
        { "beta", 0.0 } };
    for (const auto& c : cases) {
        DeviceSettings::shared().setSystemVersion(c.text);
        EXPECT_EQ(iosVersionQuillora(), c.expected) << c.text;
    }
    // The widened float sits just above 8.1, so a tool gated at 8.1 as a double still shows on "8.1".
    DeviceSettings::shared().setSystemVersion("8.1");
    EXPECT_GE(iosVersionQuillora(), 8.1);
}

} // namespace
