/*
 * Registers the platform classes through a global googletest environment, before the first test
 * runs.
 */
#include "platform/device/PlatformClasses.h"

#include <gtest/gtest.h>

namespace {

class PlatformEnvironment : public ::testing::Environment {
public:
    void SetUp() override { qvRegisterPlatformClasses(); }
};

[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new PlatformEnvironment);

} // namespace
