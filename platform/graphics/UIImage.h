#pragma once

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/runtime/NSObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The device's numbering.
enum class UIImageOrientation {
    Up = 0,
    Down = 1,
    Left = 2, // the stored picture turned 90 degrees counterclockwise to display it
    Right = 3, // turned 90 degrees clockwise (a portrait photo of the phone camera)
    UpMirrored = 4,
    DownMirrored = 5,
    LeftMirrored = 6,
    RightMirrored = 7,
};

// A CGImage with a scale and an orientation. Immutable; safe on any thread.
class UIImage : public NSObject {
    QV_OBJECT(UIImage, NSObject)
public:
    UIImage() = default;
    UIImage(CGImageRef image, CGFloat scale, UIImageOrientation orientation);

    // Nullptr for a null image.
    static std::shared_ptr<UIImage> imageWithCGImage(const CGImageRef& image);
    static std::shared_ptr<UIImage> imageWithCGImage(
        const CGImageRef& image, CGFloat scale, UIImageOrientation orientation);
    // A device path, resolved under the device root. The scale comes from an "@2x" / "@3x" suffix of the file
    // name (before the extension); the orientation from the EXIF tag of a JPEG. Nullptr when the file is missing
    // or does not decode.
    static std::shared_ptr<UIImage> imageWithContentsOfFile(const std::string& devicePath);
    static std::shared_ptr<UIImage> initWithContentsOfFile(const std::string& devicePath)
    {
        return imageWithContentsOfFile(devicePath);
    }
    // PNG or JPEG, recognised by content. Nullptr for anything else, truncated or corrupt data, absurd sizes.
    static std::shared_ptr<UIImage> imageWithData(std::span<const uint8_t> data, CGFloat scale = 1);

    // In points: pixel size over scale, width and height exchanged for the quarter-turn orientations.
    CGSize size() const;
    CGFloat scale() const { return m_scale; }
    UIImageOrientation imageOrientation() const { return m_orientation; }
    const CGImageRef& CGImage() const { return m_image; }

    // Drawing into the current UIGraphics context (nothing without one), orientation applied: the picture
    // appears upright in a UIKit (y-down) context. Plain draws use normal blending at alpha 1.
    void drawAtPoint(CGPoint point) const;
    void drawAtPoint(CGPoint point, CGBlendMode blendMode, CGFloat alpha) const;
    void drawInRect(CGRect rect) const;
    void drawInRect(CGRect rect, CGBlendMode blendMode, CGFloat alpha) const;
    // Same, into the given context.
    void drawInContext(const CGContextRef& context, CGRect rect) const;

    std::string description() const override;

private:
    CGImageRef m_image;
    CGFloat m_scale { 1 };
    UIImageOrientation m_orientation { UIImageOrientation::Up };
};

// The pixels of the CGImage as they are stored (orientation not applied, as on the device), quality 0..1 (1.0 is
// libjpeg quality 100). Nothing for a nil image or one without pixels.
std::optional<std::vector<uint8_t>> UIImageJPEGRepresentation(const std::shared_ptr<UIImage>& image, CGFloat quality);
// Straight RGBA PNG of the CGImage's pixels (grey images stay grey), orientation not applied.
std::optional<std::vector<uint8_t>> UIImagePNGRepresentation(const std::shared_ptr<UIImage>& image);

namespace qv {
// Maps the stored picture's pixel space (u right, v down from row 0) onto a displayed rectangle of `displayed`
// size (y growing from the rectangle's min y), orientation applied.
CGAffineTransform orientationTransform(UIImageOrientation orientation, CGSize storedPixels, CGRect displayed);
bool isQuarterTurn(UIImageOrientation orientation);
} // namespace qv
