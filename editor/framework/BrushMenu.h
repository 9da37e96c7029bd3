#pragma once

#include "platform/foundation/Value.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UITapGestureRecognizer.h"

#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

class QVImageEditorViewController;
class UIColor;
class UIImage;

// What the splash and draw tools share: the one-finger drawing layer over the editor's image, the strokes drawn on
// it and the composition over the photo, the brush width and its preview disc, the wedge art of the width slider and
// the menu that slides over the editor's own.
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
// The wedge for the slider's size in the menu's text colour; none without a slider.
std::shared_ptr<UIImage> brushWedgeImage(const UIView* slider);
// The menu's text colour (the preview's ring, the wedge, the eraser's disc): the theme's toolbar text colour, or the
// shared one without a theme.
std::shared_ptr<UIColor> brushMenuTextColor();
// The tools' optional information: the eraser icon's asset name, empty for the bundled picture.
Value brushToolOptions();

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

// The width slider and the brush preview at the menu's right end, in the menu: the slider of the menu's width less
// 90 points at `sliderOrigin`, at 0.1 over its wedge; the disc that shows the brush, with a 1-point ring in the
// menu's text colour, scaled to the slider's value; a full-size disc at alpha 0.3 over it that takes the eraser's
// tap; the eraser icon on top, hidden. The discs get their colours from the tool. The menu does not clip them.
// In this order: the width slider, the stroke preview, its background disc and the eraser icon.
using BrushControls = std::tuple<std::shared_ptr<UISlider>, std::shared_ptr<UIView>, std::shared_ptr<UIView>,
    std::shared_ptr<UIImageView>>;
BrushControls addBrushControls(UIView& menu, CGPoint sliderOrigin, std::shared_ptr<UIImage> eraserImage);
// The same, with the slider's changes sent to the tool's widthSliderDidChange and the background disc's tap to its
// strokePreviewDidTap.
template<class Tool>
BrushControls addBrushControls(
    UIView& menu, CGPoint sliderOrigin, const std::shared_ptr<Tool>& tool, std::shared_ptr<UIImage> eraserImage)
{
    auto controls = addBrushControls(menu, sliderOrigin, std::move(eraserImage));
    std::get<0>(controls)->addTarget(tool, &Tool::widthSliderDidChange, UIControlEventValueChanged);
    auto tap = std::make_shared<UITapGestureRecognizer>();
    tap->addTarget(tool, &Tool::strokePreviewDidTap);
    std::get<2>(controls)->addGestureRecognizer(tap);
    return controls;
}

// The photo the editor shows; none without an editor or image view.
std::shared_ptr<UIImage> editorImage(const QVImageEditorViewController* editor);

// A tool's drawing layer: a view of the editor's image view's size laid over it (so it zooms and scrolls with it),
// drawn on with one finger through `pan` while two fingers scroll and zoom (takeOneFinger), then the tool's menu
// sliding in over the editor's (addSlidingMenu). The layer and the menu; neither, and nothing changed, without an
// editor or image view.
std::pair<std::shared_ptr<UIImageView>, std::shared_ptr<UIView>> addDrawingLayer(
    QVImageEditorViewController* editor, const std::shared_ptr<UIPanGestureRecognizer>& pan);
// The same, with the drag sent to the tool's drawingViewDidPan.
template<class Tool>
std::pair<std::shared_ptr<UIImageView>, std::shared_ptr<UIView>> addDrawingLayer(
    QVImageEditorViewController* editor, const std::shared_ptr<Tool>& tool)
{
    auto pan = std::make_shared<UIPanGestureRecognizer>();
    pan->addTarget(tool, &Tool::drawingViewDidPan);
    return addDrawingLayer(editor, pan);
}
// Undoes addDrawingLayer: the layer goes, the image view takes no touches, one finger scrolls again and the menu
// slides away. The touch-delay settings stay as they were set.
void removeDrawingLayer(QVImageEditorViewController* editor, const std::shared_ptr<UIImageView>& layer,
    const std::shared_ptr<UIView>& menu);

// The segment a one-finger drag on the layer adds: from the last position (the touch itself as the drag begins, so
// a drag starts with a dot) to the touch; none once the drag has ended or was cancelled, which is not the person's
// stroke. `last` follows the touch either way.
std::optional<std::pair<CGPoint, CGPoint>> brushSegment(
    const UIGestureRecognizer& pan, const UIView& layer, CGPoint& last);
// A new bitmap of `size` at the screen's scale, not opaque: `prepare` lays what the stroke goes over and sets its
// colour and blending, then the straight stroke of `width` with round caps from `from` to `to`. None when no bitmap
// could be made.
std::shared_ptr<UIImage> drawBrushStroke(CGSize size, CGFloat width, CGPoint from, CGPoint to,
    const std::function<void(const CGContextRef& context)>& prepare);
// The photo with `layer` stretched over it, at `size` and the photo's scale; without a layer the photo as it is,
// without a photo none. Any thread.
std::shared_ptr<UIImage> composeOverPhoto(
    const std::shared_ptr<UIImage>& photo, const std::shared_ptr<UIImage>& layer, CGSize size);

} // namespace qv
