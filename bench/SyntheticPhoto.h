#pragma once

#include <cstdint>
#include <vector>

namespace qv::bench {

enum class ChannelOrder { RGBX, BGRA };

// A deterministic stand-in for a phone photo: sky gradient, sun, rolling hills, hard-edged buildings with windows and
// sensor grain; opaque, four bytes a pixel. The scene scales with the size, so every size shows the same picture.
std::vector<uint8_t> syntheticPhoto(int width, int height, ChannelOrder order);

} // namespace qv::bench
