#pragma once

#include "platform/graphics/CGImage.h"

#include <memory>
#include <string>

class CIFilter;
class CIImage;
class UIImage;

namespace qv {

// A filter of the engine made on `image` (wrapped as stored) with its defaults set; nullptr for a null image or an
// unknown name.
std::shared_ptr<CIFilter> filterOnImage(const std::string& name, const std::shared_ptr<UIImage>& image);
// The same on an image of the engine, such as another filter's output.
std::shared_ptr<CIFilter> filterOnImage(const std::string& name, const std::shared_ptr<CIImage>& input);
// The filter's output rendered over its whole extent with a fresh context; nullptr when there is nothing to show.
CGImageRef renderOutput(const CIFilter& filter);
// The same as an image of scale 1, orientation up.
std::shared_ptr<UIImage> renderOutputImage(const CIFilter& filter);

} // namespace qv
