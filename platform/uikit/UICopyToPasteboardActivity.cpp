/*
 * Copies the strings and URLs among shared items to the pasteboard. textsOf does the filtering for
 * both the availability check and the preparation, so the two agree on what counts as copyable.
 * prepareWithActivityItems has to run before performActivity, which writes whatever list was
 * stored last.
 */
#include "platform/uikit/UICopyToPasteboardActivity.h"

#include "platform/foundation/NSURL.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/NSStringObject.h"
#include "platform/uikit/UIPasteboard.h"

std::vector<std::string> UICopyToPasteboardActivity::textsOf(const UIActivityItems& items)
{
    std::vector<std::string> texts;
    for (const auto& item : items) {
        // Items of other kinds are skipped, and an empty string still counts as a text.
        if (auto text = qv_cast<NSStringObject>(item))
            texts.push_back(text->string());
        else if (auto url = qv_cast<NSURL>(item))
            texts.push_back(url->absoluteString());
    }
    return texts;
}

bool UICopyToPasteboardActivity::canPerformWithActivityItems(const UIActivityItems& items)
{
    return !textsOf(items).empty();
}

void UICopyToPasteboardActivity::prepareWithActivityItems(const UIActivityItems& items) { m_texts = textsOf(items); }

void UICopyToPasteboardActivity::performActivity()
{
    UIPasteboard::generalPasteboard()->setStrings(m_texts);
    activityDidFinish(true);
}

std::shared_ptr<UIImage> UICopyToPasteboardActivity::activityImage() const
{
    // Two sheets, one over the other, on a white tile.
    constexpr CGFloat kSize = 60;
    // Scale 0 asks for the screen's own scale, and false keeps the bitmap's alpha channel.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(kSize, kSize), false, 0);
    if (auto c = UIGraphicsGetCurrentContext()) {
        CGContextSetRGBFillColor(c, 1, 1, 1, 1);
        CGContextFillRect(c, CGRectMake(0, 0, kSize, kSize));
        CGContextSetRGBStrokeColor(c, 0.2, 0.2, 0.2, 1);
        CGContextSetLineWidth(c, 2.5);
        CGContextStrokeRect(c, CGRectMake(16, 12, 22, 28));
        CGContextSetRGBFillColor(c, 1, 1, 1, 1);
        // This white fill hides the first sheet's lines inside the overlap, x 23 to 38 and y 20 to
        // 40, so the second sheet looks on top.
        CGContextFillRect(c, CGRectMake(23, 20, 22, 28));
        CGContextStrokeRect(c, CGRectMake(23, 20, 22, 28));
    }
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}
