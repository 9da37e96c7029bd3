#pragma once

#include "platform/graphics/CGAffineTransform.h"
#include "platform/graphics/CGImage.h"
#include "platform/imaging/ImageNode.h"
#include "platform/runtime/NSObject.h"

#include <memory>

class UIImage;

// An image as a recipe: nothing is computed until a CIContext renders it. Pixel units, origin at the bottom left;
// an image made from a bitmap has the extent (0, 0, width, height). Immutable and safe to share between threads.
class CIImage : public NSObject {
    QV_OBJECT(CIImage, NSObject)
public:
    CIImage() = default;
    explicit CIImage(qv::ImageNodePtr node)
        : m_node(std::move(node))
    {
    }

    // Nullptr for a null image or one without pixels.
    static std::shared_ptr<CIImage> imageWithCGImage(const CGImageRef& image);
    // The UIImage's bitmap as stored (scale and orientation are not applied, as on the device).
    static std::shared_ptr<CIImage> initWithImage(const std::shared_ptr<UIImage>& image);
    static std::shared_ptr<CIImage> imageWithImage(const std::shared_ptr<UIImage>& image)
    {
        return initWithImage(image);
    }
    // No pixels at all; its extent is empty.
    static std::shared_ptr<CIImage> emptyImage();

    // Integral; CGRectZero for the empty image.
    CGRect extent() const;
    // The part inside the rectangle (rounded out to whole pixels); the empty image when nothing is left.
    std::shared_ptr<CIImage> imageByCroppingToRect(CGRect rect) const;
    // The empty image for a singular or non-finite transform.
    std::shared_ptr<CIImage> imageByApplyingTransform(const CGAffineTransform& transform) const;

    const qv::ImageNodePtr& node() const { return m_node; }
    bool isEmpty() const { return !m_node; }

private:
    qv::ImageNodePtr m_node;
};
