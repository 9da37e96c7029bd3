#pragma once

#include "platform/graphics/CGImage.h"
#include "platform/imaging/CIFilter.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class UIImage;
class UIView;

namespace qv {

// The inputs an effect sets on its filter after the defaults, in the order it sets them.
using EffectInputs = std::vector<std::pair<std::string, CIFilter::Value>>;

// `image` through the named filter with its defaults and then `inputs`, rendered over the output's whole extent;
// nullptr when the engine gives nothing.
CGImageRef renderEffect(
    const std::string& filterName, const std::shared_ptr<UIImage>& image, const EffectInputs& inputs);

// Scalars go to the engine as single-precision numbers.
inline CIFilter::Value floatNumber(double value) { return double(float(value)); }

// The effect's transparent layer over `superView`'s whole bounds, added to it.
std::shared_ptr<UIView> makeEffectContainer(const std::shared_ptr<UIView>& superView, CGRect frame);

} // namespace qv
