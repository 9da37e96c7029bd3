/*
 * Checks an image view's touch handling, its sizing and its drawing. Hit tests go through the
 * window, sizes are read from views that are in no window, and drawing is judged by sampling
 * pixels of a Screen. The sampled points follow from the scale and offset that each content mode
 * gives a small two-coloured image.
 */
#include "UIControlTestSupport.h"
#include "support/SyntheticImages.h"

#include "platform/uikit/UIImageView.h"

using namespace controls_test;

TEST_F(UIKitTest, ImageViewTakesNoTouchesUntilEnabled)
{
    auto behind = addView(CGRectMake(0, 0, 200, 200));
    auto imageView = std::make_shared<UIImageView>(CGRectMake(0, 0, 100, 100));
    behind->addSubview(imageView);
    EXPECT_FALSE(imageView->isUserInteractionEnabled());
    // With interaction off, the hit falls through to the superview, although the image view covers
    // the point.
    EXPECT_EQ(window->hitTest({ 50, 50 }, nullptr), behind);
    imageView->setUserInteractionEnabled(true);
    EXPECT_EQ(window->hitTest({ 50, 50 }, nullptr), imageView);
}

TEST(UIImageViewModel, SizesFollowTheImage)
{
    auto image = testimages::filled({ 30, 20 }, UIColor::redColor(), 2);
    UIImageView fromImage(image);
    EXPECT_EQ(fromImage.frame(), CGRectMake(0, 0, 30, 20));
    UIImageView framed(CGRectMake(5, 5, 100, 100));
    EXPECT_EQ(framed.sizeThatFits(CGSizeZero), CGSizeZero);
    framed.setImage(image);
    // Setting an image keeps the frame.
    EXPECT_EQ(framed.frame(), CGRectMake(5, 5, 100, 100));
    EXPECT_EQ(framed.sizeThatFits(CGSizeZero), CGSizeMake(30, 20));
    EXPECT_EQ(framed.contentMode(), UIViewContentMode::ScaleToFill);
    framed.setImage(nullptr);
    // An image without content measures like no image at all: the fitting size goes back to zero.
    framed.setImage(std::make_shared<UIImage>());
    EXPECT_EQ(framed.sizeThatFits(CGSizeZero), CGSizeZero);
}

TEST_F(UIKitTest, ImageViewDrawsByContentModeAndHighlight)
{
    window->setBackgroundColor(UIColor::whiteColor());
    // A 20 x 10 image: red left half, green right half.
    UIGraphicsBeginImageContextWithOptions({ 20, 10 }, false, 1);
    UIColor::redColor()->setFill();
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 10, 10));
    UIColor::greenColor()->setFill();
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(10, 0, 10, 10));
    // The image has to be fetched before the context ends, since it comes from the current
    // context.
    auto halves = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();

    // A tile: aspect fill in a clipping 40 x 40 square shows the middle 20 x 10 -> 80 x 40, cut to 40 wide.
    auto tile = std::make_shared<UIImageView>(CGRectMake(10, 10, 40, 40));
    tile->setContentMode(UIViewContentMode::ScaleAspectFill);
    tile->setClipsToBounds(true);
    tile->setImage(halves);
    window->addSubview(tile);
    auto fit = std::make_shared<UIImageView>(CGRectMake(100, 10, 40, 40));
    fit->setContentMode(UIViewContentMode::ScaleAspectFit);
    fit->setImage(halves);
    fit->setHighlightedImage(testimages::filled({ 4, 4 }, UIColor::blueColor()));
    window->addSubview(fit);

    // The fill scale is the larger of 40/20 and 40/10, so 4, and the colours meet at x 30, the
    // tile's centre. The fit scale is the smaller, 2: the image is 40 x 20 and covers y 20 to 40,
    // which leaves y 15 as background and puts y 30 inside the picture.
    Screen screen(*window, 160, 60);
    expectPixel(screen.at(15, 30), { 255, 0, 0, 255 }, "fill: left half");
    expectPixel(screen.at(45, 30), { 0, 255, 0, 255 }, "fill: right half");
    expectPixel(screen.at(55, 30), { 255, 255, 255, 255 }, "fill: clipped overflow");
    expectPixel(screen.at(105, 15), { 255, 255, 255, 255 }, "fit: letterbox");
    expectPixel(screen.at(105, 30), { 255, 0, 0, 255 }, "fit: image");

    // The square 4 x 4 image fits the 40 x 40 view exactly, so blue also covers (105, 15), which
    // was background before. A second Screen is needed to see the change.
    fit->setHighlighted(true);
    Screen highlighted(*window, 160, 60);
    expectPixel(highlighted.at(105, 15), { 0, 0, 255, 255 }, "highlighted image");
}
