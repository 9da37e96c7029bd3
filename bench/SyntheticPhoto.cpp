/*
 * Computes each pixel's colour from its position, with sky, sun, hills and buildings layered so
 * that a later one overwrites an earlier one, then adds noise from a generator with a fixed start.
 * The noise is drawn row by row as red, green, blue, so both channel orders give the same colours
 * at one size.
 */
#include "bench/SyntheticPhoto.h"

#include <algorithm>
#include <cmath>

namespace qv::bench {

std::vector<uint8_t> syntheticPhoto(int width, int height, ChannelOrder order)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    uint32_t state = 2463534242u;
    // A xorshift step; a state of 0 would stay 0 forever. The remainder, 0 to 16, becomes -8 to 8.
    auto grain = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return int(state % 17) - 8;
    };
    // Windows and blocks keep their size relative to a 4032-pixel-wide photo.
    const double unit = double(width) / 4032;
    const int red = order == ChannelOrder::RGBX ? 0 : 2, blue = 2 - red;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double fx = double(x) / width, fy = double(y) / height;
            double r = 90 + 110 * fy, g = 150 + 60 * fy, b = 235 - 40 * fy;
            if (std::hypot(fx - 0.75, fy - 0.2) < 0.06)
                r = 255, g = 240, b = 190;
            if (fy > 0.62 + 0.06 * std::sin(fx * 9.0) + 0.03 * std::sin(fx * 31.0 + 1.0))
                r = 40 + 50 * fy, g = 110 + 40 * std::sin(fx * 200.0) * std::sin(fy * 150.0), b = 45;
            // Blocks 1, 4, 7, 10 and 13 are buildings; block 4 has its top at 0.45 + 0.1 * 3 / 5 =
            // 0.51 of the height.
            const int block = int(fx * 4032 / 300);
            if (block % 3 == 1 && fy > 0.45 + 0.1 * double((block * 7) % 5) / 5 && fy < 0.8) {
                const bool window = int(x / (40 * unit)) % 2 == 0 && int(y / (60 * unit)) % 2 == 0;
                r = window ? 230 : 120, g = window ? 220 : 100, b = window ? 150 : 95;
            }
            uint8_t* p = pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
            p[red] = uint8_t(std::clamp(int(r) + grain(), 0, 255));
            p[1] = uint8_t(std::clamp(int(g) + grain(), 0, 255));
            p[blue] = uint8_t(std::clamp(int(b) + grain(), 0, 255));
            p[3] = 255;
        }
    }
    return pixels;
}

} // namespace qv::bench
