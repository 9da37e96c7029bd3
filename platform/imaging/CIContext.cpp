/*
 * Hands an image's node and the requested rectangle, rounded out to whole pixels, to the renderer,
 * keeping nothing between calls.
 */
#include "platform/imaging/CIContext.h"

#include "platform/imaging/Renderer.h"

std::shared_ptr<CIContext> CIContext::contextWithOptions(const std::map<std::string, std::string>&)
{
    return std::make_shared<CIContext>();
}

CGImageRef CIContext::createCGImage(const std::shared_ptr<CIImage>& image, CGRect fromRect) const
{
    // Stops only a missing image; an empty one goes on with a null node.
    if (!image)
        return nullptr;
    return qv::Renderer::render(image->node(), qv::IntRect::enclosing(fromRect));
}
