/*
 * Wraps one filter run in two halves: filterOnImage prepares a filter on an input, and after the
 * caller has set its parameters renderOutput or renderOutputImage draws the result.
 */
#include "editor/framework/CoreImageRender.h"

#include "platform/graphics/UIImage.h"
#include "platform/imaging/CIContext.h"
#include "platform/imaging/CIFilter.h"
#include "platform/imaging/CIImage.h"

namespace qv {

std::shared_ptr<CIFilter> filterOnImage(const std::string& name, const std::shared_ptr<UIImage>& image)
{
    return filterOnImage(name, CIImage::initWithImage(image));
}

std::shared_ptr<CIFilter> filterOnImage(const std::string& name, const std::shared_ptr<CIImage>& input)
{
    if (!input)
        return nullptr;
    auto filter = CIFilter::filterWithName(name, { { kCIInputImageKey, input } });
    if (filter)
        filter->setDefaults();
    return filter;
}

CGImageRef renderOutput(const CIFilter& filter)
{
    auto output = filter.outputImage();
    if (!output || output->isEmpty())
        return nullptr;
    // The output's own extent is used, not the input's size, because a filter may grow, shrink or
    // shift its image.
    return CIContext::contextWithOptions()->createCGImage(output, output->extent());
}

std::shared_ptr<UIImage> renderOutputImage(const CIFilter& filter)
{
    return UIImage::imageWithCGImage(renderOutput(filter));
}

} // namespace qv
