#pragma once

#include "platform/graphics/CGGeometry.h"

#include <memory>

class QVImageEditorViewController;
class UIColor;
class UIImage;
class UIImageView;
class UISlider;
class UIView;

// What the splash and draw tools share: the one-finger drawing layer over the editor's image, the brush width and
// its preview disc, the wedge art of the width slider and the menu that slides over the editor's own.
namespace qv {

inline constexpr CGFloat kBrushPreviewSide = 65;
inline constexpr CGFloat kBrushMenuSliderHeight = 34;

// Brush width in the drawing layer's points for a slider value 0 to 1: value x 65, at least 1 point.
CGFloat brushWidth(float sliderValue);
// The preview's scale for a slider value: the value, at least 0.05.
CGFloat brushPreviewScale(float sliderValue);
// Scales the preview disc to the brush and keeps its ring 2 points wide on screen.
void applyBrushPreviewScale(UIView& preview, float sliderValue);

// A slider of the given width and 34 points high with empty track and thumb images and a white thumb: its art comes
// from its background colour.
std::shared_ptr<UISlider> makeBrushSlider(CGFloat width);
// The width slider's wedge: 2 points thick at the left, 0.6 x height at the right, in `color` at alpha 0.5.
std::shared_ptr<UIImage> brushWedgeImage(CGSize size, const std::shared_ptr<UIColor>& color);

// One finger for the tool, two for scrolling and zooming: the editor's scroll view pans with two fingers and
// neither of its recognisers holds touches back. Undone (to one finger) by releaseOneFinger.
void takeOneFinger(QVImageEditorViewController& editor);
void releaseOneFinger(QVImageEditorViewController& editor);

// A menu bar with the frame and colour of the editor's menu in the editor's view, starting below the screen and
// sliding into place; nullptr when the editor has no view or menu.
std::shared_ptr<UIView> addSlidingMenu(QVImageEditorViewController& editor);
// Slides the menu down out of sight and removes it when the slide ends.
void slideMenuAway(const std::shared_ptr<UIView>& menu, QVImageEditorViewController& editor);

// A round disc of the preview's size centred at (W - 35, H / 2) of a menu of that size.
std::shared_ptr<UIView> makeBrushDisc(CGSize menuSize);

} // namespace qv
