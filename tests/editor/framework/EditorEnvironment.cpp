#include "editor/framework/EditorClasses.h"
#include "platform/device/PlatformClasses.h"

#include <gtest/gtest.h>

namespace {

// The editor's classes, registered once as the library's load-time code does, after the platform's.
class EditorEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        qvRegisterPlatformClasses();
        qvRegisterEditorClasses();
    }
};

[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new EditorEnvironment);

} // namespace
