#pragma once

#include "platform/device/DisplayBackend.h"

namespace qv {

// No window: frames are rendered only for screenshots and pixel probes.
class HeadlessDisplay final : public DisplayBackend {
public:
    std::string name() const override { return "headless"; }
};

} // namespace qv
