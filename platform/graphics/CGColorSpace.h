#pragma once

#include <cstddef>
#include <memory>

enum class CGColorSpaceModel { Unknown = -1, Monochrome = 0, RGB = 1, Pattern = 6 };

// A colour space. Only the two device spaces (and the pattern space of pattern colours) exist here; instances are
// shared and immutable, so they are safe to use from any thread.
class CGColorSpace {
public:
    explicit CGColorSpace(CGColorSpaceModel model)
        : m_model(model)
    {
    }

    CGColorSpaceModel model() const { return m_model; }
    // Colour components without alpha: 1 for grey, 3 for RGB, 0 for patterns.
    size_t numberOfComponents() const;

private:
    CGColorSpaceModel m_model { CGColorSpaceModel::RGB };
};

using CGColorSpaceRef = std::shared_ptr<const CGColorSpace>;

CGColorSpaceRef CGColorSpaceCreateDeviceRGB();
CGColorSpaceRef CGColorSpaceCreateDeviceGray();
CGColorSpaceRef CGColorSpaceCreatePattern(const CGColorSpaceRef& base);
CGColorSpaceModel CGColorSpaceGetModel(const CGColorSpaceRef& space);
size_t CGColorSpaceGetNumberOfComponents(const CGColorSpaceRef& space);
