/*
 * Implements a text box that can be moved, turned, scaled and deleted, with its text and style
 * kept in a label. initWithTool() must come first, since most other methods do nothing or return a
 * default without the label. Handles, gestures and drag arithmetic are delegated to BoxHandles,
 * while m_scale and m_arg hold the result and setScale() applies both. The active box sits in one
 * slot shared by all boxes, and changes to it are announced through post(), which is how the text
 * tool learns of them.
 */
#include "editor/tools/text/QVTextView.h"

#include "editor/framework/QVImageEditorTheme.h"
#include "editor/tools/text/QVTextLabel.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/PlatformContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/uikit/CALayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Serves as "no limit" when the label is asked for its natural size.
constexpr CGFloat kGreatest = std::numeric_limits<float>::max();

} // namespace

void QVTextView::post(const char* name, const std::shared_ptr<QVTextView>& view)
{
    // Observers run after the current event, never inside the gesture or call that caused the change.
    std::string note = name;
    // The queued block owns the box, so it is still alive at delivery even if it has been deleted
    // meanwhile. A null view is posted as a null object.
    std::shared_ptr<NSObject> object = view;
    dispatch_async(dispatch_get_main_queue(),
        [note, object] { NSNotificationCenter::defaultCenter()->postNotificationName(note, object); });
}

// Returns the slot itself by reference, so that activate() can replace its content.
std::shared_ptr<QVTextView>& QVTextView::activeView()
{
    struct Active {
        std::shared_ptr<QVTextView> view;
    };
    return qv::PlatformContext::shared()
        .service<Active>(qv::PlatformService::EditorTextInput, [](Active&) { setActiveTextView(nullptr); })
        .view;
}

void QVTextView::setActiveTextView(const std::shared_ptr<QVTextView>& view)
{
    // Posts only when activate() returns true; observers hear nothing otherwise.
    if (qv::BoxHandles::activate(activeView(), view))
        post(kActiveViewDidChangeNotification, view);
}

void QVTextView::initWithTool(const QVImageToolBase* tool)
{
    setFrame(CGRectMake(0, 0, 132, 132));

    m_label = std::make_shared<QVTextLabel>();
    m_label->setTextColor(QVImageEditorTheme::sharedToolbarTextColor());
    m_label->setNumberOfLines(0);
    m_label->setBackgroundColor(UIColor::clearColor());
    m_label->layer()->setBorderColor(UIColor::blackColor());
    m_label->layer()->setCornerRadius(3);
    m_label->setFont(UIFont::systemFontOfSize(kFontSize));
    m_label->setMinimumScaleFactor(0.02);
    m_label->setAdjustsFontSizeToFitWidth(true);
    m_label->setTextAlignment(NSTextAlignment::Center);
    // The font and the text have to be set before the label is measured below; the empty text
    // makes it measure the placeholder.
    setText("");
    addSubview(m_label);

    const CGSize size = m_label->sizeThatFits(CGSizeMake(kGreatest, kGreatest));
    m_label->setFrame(CGRectMake(kMargin, kMargin, size.width, size.height));
    // The margin goes on both sides: a label of 100 by 60 gives a box of 132 by 92.
    setFrame(CGRectMake(0, 0, size.width + 2 * kMargin, size.height + 2 * kMargin));

    // Needs the label's final frame, and must come before initGestures(), which does nothing
    // without the circle view.
    m_handles.add(sharedAs<QVTextView>(), m_label->frame(), tool);

    m_arg = 0;
    setScale(1.0);
    initGestures();
}

void QVTextView::initGestures()
{
    if (m_label && m_handles.circleView())
        m_handles.addGestures(sharedAs<QVTextView>(), *m_label);
}

std::shared_ptr<UIView> QVTextView::hitTest(CGPoint point, UIEvent* event)
{
    return qv::BoxHandles::hitOutsideMargin(*this, UIView::hitTest(point, event));
}

void QVTextView::setAvtive(bool active)
{
    // A box that was never built has nothing to show or hide.
    if (m_label)
        m_handles.setShown(active, *m_label, m_scale);
}

bool QVTextView::active() const { return m_handles.isShown(); }

void QVTextView::setScale(double scale)
{
    // Nothing finite to show for a non-finite or negative scale; keep the last good one.
    if (!std::isfinite(scale) || scale < 0 || !m_label)
        return;
    // Stored as given, with no lower bound: kMinimumScale is handed to m_handles only, so fitting
    // a long text may store 0.2. Zero is accepted as well.
    m_scale = scale;
    qv::BoxHandles::applyScale(*this, *m_label, m_label->bounds().size, scale, m_arg);
}

// Measures the label unscaled, then picks the scale that meets both limits. With maxWidth 240 the
// text wraps at 240 / 0.3 = 800. If the label comes out 400 wide with a line height of 60 and
// lineHeight is 80, the factors are 240 / 432 = 0.56 and 80 / 60 = 1.33, so 0.56 wins.
void QVTextView::sizeToFitWithMaxWidth(double maxWidth, double lineHeight)
{
    // A limit of zero, a negative one or none at all gives no usable fit: the box stays as it was.
    if (!m_label || !std::isfinite(maxWidth) || !std::isfinite(lineHeight) || maxWidth <= 0 || lineHeight <= 0)
        return;
    // A frame is only meaningful under an identity transform, so both are reset before measuring.
    // The closing setScale() puts the scale and the angle back, which is why it also runs when the
    // old scale is kept.
    setTransform(CGAffineTransformIdentity);
    m_label->setTransform(CGAffineTransformIdentity);
    const CGSize size = m_label->sizeThatFits(CGSizeMake(maxWidth / kWrapFactor, kGreatest));
    m_label->setFrame(CGRectMake(kMargin, kMargin, size.width, size.height));

    const double width = m_label->bounds().size.width + 2 * kMargin;
    const double labelLineHeight = m_label->font()->lineHeight();
    const double scale = std::min(maxWidth / width, lineHeight / labelLineHeight);
    // A font without a line height cannot bound the line: keep the scale the box had.
    setScale(std::isfinite(scale) && scale > 0 ? scale : m_scale);
}

void QVTextView::setText(const std::string& text)
{
    if (m_textSet && text == m_text)
        return;
    m_textSet = true;
    // Keeps the real text, so text() stays empty while the label shows the placeholder, and the
    // placeholder never reaches the panel as if it had been typed.
    m_text = text;
    if (m_label)
        m_label->setText(!text.empty() ? text : QVImageEditorTheme::localizedString("QVTextTool_EmptyText", "Text"));
}

std::shared_ptr<UIFont> QVTextView::font() const { return m_label ? m_label->font() : nullptr; }

// The size is fixed because the visible size comes from the scale. The box is not refitted here;
// the caller does that with sizeToFitWithMaxWidth().
void QVTextView::setFont(const std::shared_ptr<UIFont>& font)
{
    if (!m_label)
        return;
    // No face given: the system face, still at the box's size.
    m_label->setFont(font ? font->fontWithSize(kFontSize) : UIFont::systemFontOfSize(kFontSize));
}

std::shared_ptr<UIColor> QVTextView::fillColor() const { return m_label ? m_label->textColor() : nullptr; }

void QVTextView::setFillColor(std::shared_ptr<UIColor> color)
{
    if (m_label)
        m_label->setTextColor(std::move(color));
}

// This is the outline of the letters, not the border of the label's layer, which initWithTool()
// colours black.
std::shared_ptr<UIColor> QVTextView::borderColor() const { return m_label ? m_label->outlineColor() : nullptr; }

void QVTextView::setBorderColor(std::shared_ptr<UIColor> color)
{
    if (m_label)
        m_label->setOutlineColor(std::move(color));
}

double QVTextView::borderWidth() const { return m_label ? m_label->outlineWidth() : 0; }

void QVTextView::setBorderWidth(double width)
{
    if (m_label)
        m_label->setOutlineWidth(width);
}

NSTextAlignment QVTextView::textAlignment() const
{
    return m_label ? m_label->textAlignment() : NSTextAlignment::Center;
}

void QVTextView::setTextAlignment(NSTextAlignment alignment)
{
    if (m_label)
        m_label->setTextAlignment(alignment);
}

void QVTextView::pushedDeleteBtn(UIButton*)
{
    // Hold ourselves: activation and removal may drop the last other owners.
    auto self = sharedAs<QVTextView>();
    // A box outside any view has no siblings to choose from, so it only gives up the active slot
    // if it holds it.
    if (!superview()) {
        if (activeView() == self)
            setActiveTextView(nullptr);
        return;
    }
    // The successor is chosen among the text boxes while this one is still in its superview, so
    // removal comes last. If there is none, the cast gives null and no box is active.
    setActiveTextView(std::dynamic_pointer_cast<QVTextView>(qv::BoxHandles::boxAfterDeleting(
        *this, [](const UIView& view) { return dynamic_cast<const QVTextView*>(&view) != nullptr; })));
    removeFromSuperview();
}

void QVTextView::viewDidTap(UIGestureRecognizer*)
{
    auto self = sharedAs<QVTextView>();
    // Tested before the activation below: the first tap on a box only selects it, and a tap on the
    // already active box asks for editing. In the other order the first tap would start editing
    // too.
    if (active())
        post(kActiveViewDidTapNotification, self);
    setActiveTextView(self);
}

void QVTextView::viewDidPan(UIGestureRecognizer* sender)
{
    if (auto drag = qv::BoxHandles::drag(sender, *this))
        moveWithPan(drag->first, drag->second);
}

void QVTextView::moveWithPan(UIGestureRecognizerState state, CGPoint translation)
{
    // Dragging a box also selects it, so no tap is needed first.
    setActiveTextView(sharedAs<QVTextView>());
    setCenter(m_handles.movedCentre(*this, state, translation));
}

void QVTextView::circleViewDidPan(UIGestureRecognizer* sender)
{
    if (auto drag = qv::BoxHandles::drag(sender, *this))
        rotateAndScaleWithPan(drag->first, drag->second);
}

void QVTextView::rotateAndScaleWithPan(UIGestureRecognizerState state, CGPoint translation)
{
    const auto turn = m_handles.turned(*this, state, translation, { m_arg, m_scale }, s_reference);
    if (!turn)
        return;
    // The angle is stored first because setScale() applies m_arg together with the new scale.
    m_arg = turn->arg;
    setScale(turn->scale);
}
