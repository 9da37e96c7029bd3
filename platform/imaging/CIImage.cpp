/*
 * Builds image recipes by wrapping nodes: cropping and transforming make a new CIImage over a new
 * node and leave this one unchanged. A null m_node stands for the empty image and is passed to the
 * node factories as it is.
 */
#include "platform/imaging/CIImage.h"

#include "platform/graphics/UIImage.h"
#include "platform/imaging/AffineNode.h"
#include "platform/imaging/CropNode.h"
#include "platform/imaging/SourceNode.h"

std::shared_ptr<CIImage> CIImage::imageWithCGImage(const CGImageRef& image)
{
    auto node = qv::SourceNode::make(image);
    // Without this check a failed source would come back as an empty image instead of null.
    if (!node)
        return nullptr;
    return std::make_shared<CIImage>(std::move(node));
}

std::shared_ptr<CIImage> CIImage::initWithImage(const std::shared_ptr<UIImage>& image)
{
    if (!image)
        return nullptr;
    return imageWithCGImage(image->CGImage());
}

std::shared_ptr<CIImage> CIImage::emptyImage() { return std::make_shared<CIImage>(); }

CGRect CIImage::extent() const { return m_node ? m_node->extent().cgRect() : CGRectZero; }

std::shared_ptr<CIImage> CIImage::imageByCroppingToRect(CGRect rect) const
{
    return std::make_shared<CIImage>(qv::CropNode::make(m_node, qv::IntRect::enclosing(rect)));
}

std::shared_ptr<CIImage> CIImage::imageByApplyingTransform(const CGAffineTransform& transform) const
{
    return std::make_shared<CIImage>(qv::AffineNode::make(m_node, transform));
}
