#include "editor/framework/EditorClasses.h"
#include "editor/tools/effect/EffectToolClasses.h"
#include "editor/tools/filter/FilterToolClasses.h"
#include "platform/device/PlatformClasses.h"

#include <gtest/gtest.h>

namespace {

// The classes as the library registers them at load: the platform's, the editor's, then the filters and effects.
class ToolsEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        qvRegisterPlatformClasses();
        qvRegisterEditorClasses();
        qvRegisterFilterToolClasses();
        qvRegisterEffectToolClasses();
    }
};

[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new ToolsEnvironment);

} // namespace
