/*
 * Places text boxes over a photo, lets a person restyle the selected one, and paints them into the
 * image on request. setup() must run first: it builds the working view for the boxes, the settings
 * panel, the menu tiles and the observers. Selection comes from QVTextView, whose posted
 * notifications reach setSelectedTextView(), which loads the box's style into the panel and the
 * colour tile. Edits travel the other way, through the delegate methods from the panel to the
 * selected box. executeWithCompletionBlock() deselects, takes a picture of the working view and
 * hands the painting to m_finalRender; cleanup() takes the views and observers down.
 */
#include "editor/tools/text/QVTextTool.h"

#include "editor/framework/LayerComposition.h"
#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/QVToolbarMenuItem.h"
#include "editor/framework/ToolMenuStrip.h"
#include "editor/tools/text/QVTextView.h"
#include "platform/foundation/NSNotification.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScrollView.h"

#include <algorithm>

std::string QVTextToolClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVTextTool_DefaultTitle", "Text");
}

bool QVTextToolClass::isAvailable() const { return systemVersion() >= 5.0; }

double QVTextToolClass::defaultDockedNumber() const { return 8; }

// Apart from the delete icon, these keys are the ones kTileRows and setup() pass to imageForKey(),
// so a key renamed here has to be renamed there too.
Value QVTextToolClass::optionalInfo() const
{
    Value options = Value::dictionary();
    options.set("deleteIconAssetsName", "");
    options.set("closeIconAssetsName", "");
    options.set("newTextIconAssetsName", "");
    options.set("editTextIconAssetsName", "");
    options.set("fontIconAssetsName", "");
    options.set("alignLeftIconAssetsName", "");
    options.set("alignCenterIconAssetsName", "");
    options.set("alignRightIconAssetsName", "");
    return options;
}

namespace {

struct TileRow {
    const char* titleKey;
    const char* defaultTitle;
    const char* iconKey;
    const char* iconFile;
};

// A row's position becomes its tile's tag in setMenu(), so the order must match MenuTag: row 2 is
// kColorTag, row 4 is kAlignLeftTag. The array also has to stay within the seven slots of m_tiles,
// because setMenu() indexes them without a check. The colour row has no icon, since its icon view
// serves as a swatch of the current fill and outline.
constexpr TileRow kTileRows[] = {
    { "QVTextTool_MenuItemNew", "New", "newTextIconAssetsName", "btn_add.png" },
    { "QVTextTool_MenuItemText", "Text", "editTextIconAssetsName", "icon.png" },
    { "QVTextTool_MenuItemColor", "Color", nullptr, nullptr },
    { "QVTextTool_MenuItemFont", "Font", "fontIconAssetsName", "btn_font.png" },
    { "QVTextTool_MenuItemAlignLeft", " ", "alignLeftIconAssetsName", "btn_align_left.png" },
    { "QVTextTool_MenuItemAlignCenter", " ", "alignCenterIconAssetsName", "btn_align_center.png" },
    { "QVTextTool_MenuItemAlignRight", " ", "alignRightIconAssetsName", "btn_align_right.png" },
};

} // namespace

void QVTextTool::setup()
{
    auto editor = this->editor();
    // Without a loaded view there is nothing to attach to, so no member is filled; the other
    // methods therefore test their views for null before use.
    if (!editor || !editor->isViewLoaded())
        return;
    auto self = sharedAs<QVTextTool>();
    auto imageView = editor->imageView();
    m_originalImage = imageView ? imageView->image() : nullptr;
    editor->fixZoomScaleWithAnimated(true);

    auto center = NSNotificationCenter::defaultCenter();
    center->addObserver(self, &QVTextTool::activeTextViewDidChange, QVTextView::kActiveViewDidChangeNotification);
    center->addObserver(self, &QVTextTool::activeTextViewDidTap, QVTextView::kActiveViewDidTapNotification);

    m_menuScroll = qv::makeToolMenuStrip(*editor);

    auto root = editor->view();
    CGRect frame = CGRectZero;
    // The photo's frame is in its superview's coordinates, while the working view becomes a child
    // of the root, hence the conversion. Without an image view the frame stays zero.
    if (imageView)
        frame = root->convertRectFromView(imageView->frame(), imageView->superview().get());
    m_workingView = std::make_shared<UIView>(frame);
    // Clipping cuts a box off at the photo's edge when it is dragged partly outside.
    m_workingView->setClipsToBounds(true);
    m_workingView->setBackgroundColor(nullptr);
    root->addSubview(m_workingView);

    auto theme = QVImageEditorTheme::theme();
    m_settingView = QVTextSettingView::create(CGRectMake(0, 0, root->bounds().size.width, kPanelHeight));
    CGRect panelFrame = m_settingView->frame();
    // The panel rests directly on the menu, so the strip has to exist before this point. With the
    // strip's top at 500 the panel starts at 500 - 180 = 320; without a strip it rests on the
    // bottom of the root view.
    const CGFloat menuTop = m_menuScroll ? m_menuScroll->frame().origin.y : root->bounds().size.height;
    panelFrame.origin.y = menuTop - kPanelHeight;
    m_settingView->setFrame(panelFrame);
    m_settingView->setBackgroundColor(theme->toolbarColor());
    m_settingView->setTextColor(theme->toolbarTextColor());
    // Reads back the background set two lines above, so these calls have to keep their order.
    m_settingView->setFontPickerForegroundColor(m_settingView->backgroundColor());
    m_settingView->setDelegate(std::static_pointer_cast<QVTextSettingViewDelegate>(self));
    root->addSubview(m_settingView);

    m_closeButton = UIButton::buttonWithType(UIButtonType::Custom);
    m_closeButton->setImage(imageForKey("closeIconAssetsName", "btn_delete.png"), UIControlStateNormal);
    // Top right corner of the panel: on a width of 320 the button starts at x = 288.
    m_closeButton->setFrame(CGRectMake(panelFrame.size.width - kCloseSide, 0, kCloseSide, kCloseSide));
    m_closeButton->addTarget(self, &QVTextTool::pushedButton, UIControlEventTouchUpInside);
    m_settingView->addSubview(m_closeButton);

    setMenu();
    // Starts with nothing selected. This needs the tiles and the panel in place, because it
    // disables the box-related tiles, hides the panel and fills the swatch with the panel's
    // initial colour.
    setSelectedTextView(nullptr);
    if (m_menuScroll)
        qv::slideToolMenuStripIn(*m_menuScroll, *editor);
}

void QVTextTool::cleanup()
{
    auto editor = this->editor();
    if (editor)
        editor->resetZoomScaleWithAnimated(true);
    if (auto self = sharedAs<QVTextTool>())
        NSNotificationCenter::defaultCenter()->removeObserver(self);
    if (m_settingView) {
        // Ends editing while the text field is still in the window, so the keyboard leaves with
        // the tool.
        m_settingView->endEditing(true);
        m_settingView->removeFromSuperview();
    }
    if (m_workingView)
        m_workingView->removeFromSuperview();
    // A cancelled tool leaves no box behind in the class, where it would outlive the working view.
    if (QVTextView::activeTextView())
        QVTextView::setActiveTextView(nullptr);
    // Cleared by hand: the observers were removed above, so the notification posted by the
    // deactivation no longer reaches this tool.
    m_selectedTextView.reset();
    qv::slideToolMenuStripOutAndRemove(m_menuScroll, editor);
}

// Lays the tiles out from left to right, 70 points each, so seven rows give a content width of
// 490. The tiles must be made before setSelectedTextView() can enable, colour or highlight them.
void QVTextTool::setMenu()
{
    if (!m_menuScroll)
        return;
    auto self = sharedAs<QVTextTool>();
    const CGFloat height = m_menuScroll->frame().size.height;
    CGFloat x = 0;
    long tag = 0;
    for (const TileRow& row : kTileRows) {
        auto tile = QVImageEditorTheme::menuItemWithFrame(
            CGRectMake(x, 0, kTileWidth, height), self, &QVTextTool::tappedMenuPanel, nullptr);
        tile->setTag(tag);
        tile->setTitle(QVImageEditorTheme::localizedString(row.titleKey, row.defaultTitle));
        if (row.iconKey)
            tile->setIconImage(imageForKey(row.iconKey, row.iconFile));
        // A plain black outline until a selected box or the panel supplies its own colour and
        // width.
        if (tag == kColorTag && tile->iconView()) {
            tile->iconView()->layer()->setBorderWidth(2);
            tile->iconView()->layer()->setBorderColor(UIColor::blackColor());
        }
        m_tiles[static_cast<size_t>(tag)] = tile;
        m_menuScroll->addSubview(tile);
        x += kTileWidth;
        ++tag;
    }
    qv::setToolMenuStripContentWidth(*m_menuScroll, x);
}

std::shared_ptr<QVToolbarMenuItem> QVTextTool::menuItem(long tag) const
{
    if (tag < 0 || tag >= static_cast<long>(m_tiles.size()))
        return nullptr;
    return m_tiles[static_cast<size_t>(tag)];
}

// The three middle tiles open the panel at page 0 (text), 1 (colours) or 2 (faces), and the last
// three pass the alignment numbers that setTextAlignment() expects.
void QVTextTool::tappedMenuPanel(UIGestureRecognizer& sender)
{
    auto tile = sender.view();
    if (!tile)
        return;
    switch (tile->tag()) {
    case kNewTag:
        addNewText();
        break;
    case kTextTag:
        showSettingViewWithMenuIndex(0);
        break;
    case kColorTag:
        showSettingViewWithMenuIndex(1);
        break;
    case kFontTag:
        showSettingViewWithMenuIndex(2);
        break;
    case kAlignLeftTag:
        setTextAlignment(0);
        break;
    case kAlignCenterTag:
        setTextAlignment(1);
        break;
    case kAlignRightTag:
        setTextAlignment(2);
        break;
    default:
        break;
    }
    // The tile dims at once, outside the animation, and then fades back over 0.3 seconds as an
    // answer to the tap.
    tile->setAlpha(0.2);
    UIView::animateWithDuration(0.3, [tile] { tile->setAlpha(1.0); });
}

void QVTextTool::setMenuBtnEnabled(bool enabled)
{
    // Starts after kNewTag, so a new box can still be added while nothing is selected.
    for (long tag = kTextTag; tag <= kAlignRightTag; ++tag)
        if (auto tile = menuItem(tag))
            tile->setUserInteractionEnabled(enabled);
}

void QVTextTool::setSelectedTextView(const std::shared_ptr<QVTextView>& view)
{
    // The selection changes before the panel is loaded below. A colour set on the panel may be
    // reported back through the delegate, and that report must land on this box and not on the one
    // selected before.
    if (view != m_selectedTextView)
        m_selectedTextView = view;
    setMenuBtnEnabled(view != nullptr);
    auto colorTile = menuItem(kColorTag);
    auto swatch = colorTile ? colorTile->iconView() : nullptr;
    if (view) {
        if (swatch) {
            swatch->setBackgroundColor(view->fillColor());
            swatch->layer()->setBorderColor(view->borderColor());
        }
        showSwatchBorderWidth(view->borderWidth());
        if (m_settingView) {
            m_settingView->setSelectedText(view->text());
            m_settingView->setSelectedFillColor(view->fillColor());
            m_settingView->setSelectedBorderColor(view->borderColor());
            m_settingView->setSelectedBorderWidth(view->borderWidth());
            m_settingView->setSelectedFont(view->font());
        }
        // Writes the box's own alignment back to it, which changes nothing there but lights the
        // matching tile.
        setTextAlignment(static_cast<long>(view->textAlignment()));
    } else {
        hideSettingView();
        // With no box selected the swatch shows the panel's fill colour, which is what
        // addNewText() gives the next box.
        if (swatch && m_settingView)
            swatch->setBackgroundColor(m_settingView->selectedFillColor());
        for (long tag = kAlignLeftTag; tag <= kAlignRightTag; ++tag)
            if (auto tile = menuItem(tag))
                tile->setSelected(false);
    }
}

void QVTextTool::activeTextViewDidChange(const std::shared_ptr<NSNotification>& notification)
{
    // A deactivation is posted with a null object, which ends up here as a null view and clears
    // the selection.
    setSelectedTextView(notification ? std::dynamic_pointer_cast<QVTextView>(notification->object()) : nullptr);
}

void QVTextTool::activeTextViewDidTap(const std::shared_ptr<NSNotification>&) { beginTextEditting(); }

// Adds a box in the panel's current style and opens it for editing. The box becomes active at
// once, but m_selectedTextView follows only when the posted notification is delivered on the main
// queue, after this method has returned.
void QVTextTool::addNewText()
{
    if (!m_workingView)
        return;
    const CGSize working = m_workingView->bounds().size;
    auto view = std::make_shared<QVTextView>();
    // Must come before the setters below, which do nothing until the box has its label.
    view->initWithTool(this);
    if (m_settingView) {
        view->setFillColor(m_settingView->selectedFillColor());
        view->setBorderColor(m_settingView->selectedBorderColor());
        view->setBorderWidth(m_settingView->selectedBorderWidth());
        view->setFont(m_settingView->selectedFont());
    }
    const CGSize built = view->frame().size;
    // Fits the box into 80% of the width and 20% of the height of the working view. For a 300 by
    // 400 view and a box of 150 by 100 the factors are 240 / 150 = 1.6 and 80 / 100 = 0.8, so 0.8
    // is used. An empty size is skipped to avoid dividing by zero.
    if (built.width > 0 && built.height > 0)
        view->setScale(std::min(0.8 * working.width / built.width, 0.2 * working.height / built.height));
    // Uses the frame height after scaling, so the box's top edge lies 10 points below the top of
    // the working view.
    view->setCenter(CGPointMake(working.width / 2, view->frame().size.height / 2 + 10));
    m_workingView->addSubview(view);
    QVTextView::setActiveTextView(view);
    beginTextEditting();
}

void QVTextTool::hideSettingView()
{
    if (!m_settingView)
        return;
    m_settingView->endEditing(true);
    m_settingView->setHidden(true);
}

void QVTextTool::showSettingViewWithMenuIndex(int64_t index)
{
    if (!m_settingView)
        return;
    // A hidden panel opens directly on the wanted page; a visible one slides to it.
    if (m_settingView->isHidden()) {
        m_settingView->setHidden(false);
        m_settingView->showSettingMenuWithIndex(index, false);
    } else {
        m_settingView->showSettingMenuWithIndex(index, true);
    }
}

// Shows the text page before asking for the keyboard, so that the field being typed into is in
// view.
void QVTextTool::beginTextEditting()
{
    showSettingViewWithMenuIndex(0);
    if (m_settingView)
        m_settingView->becomeFirstResponder();
}

void QVTextTool::setTextAlignment(long alignment)
{
    // The box accepts values up to Natural, while only 0 to 2 have a tile. A larger accepted value
    // is thus applied to the box and leaves all three tiles unlit.
    if (m_selectedTextView && alignment >= 0 && alignment <= static_cast<long>(NSTextAlignment::Natural))
        m_selectedTextView->setTextAlignment(static_cast<NSTextAlignment>(alignment));
    for (long tag = kAlignLeftTag; tag <= kAlignRightTag; ++tag)
        if (auto tile = menuItem(tag))
            tile->setSelected(false);
    if (alignment >= 0 && alignment <= 2)
        if (auto tile = menuItem(kAlignLeftTag + alignment))
            tile->setSelected(true);
}

// Works in two stages: while the text is being edited a press only puts the keyboard away, and the
// next press hides the panel.
void QVTextTool::pushedButton(UIButton*)
{
    if (!m_settingView)
        return;
    if (m_settingView->isFirstResponder())
        m_settingView->resignFirstResponder();
    else
        hideSettingView();
}

// Refits the box after its text or face has changed, since the setters on the box leave its size
// alone. The limits are the same 80% and 20% shares that addNewText() uses.
void QVTextTool::resizeSelectedBox()
{
    if (!m_selectedTextView || !m_workingView)
        return;
    const CGSize working = m_workingView->bounds().size;
    m_selectedTextView->sizeToFitWithMaxWidth(0.8 * working.width, 0.2 * working.height);
}

void QVTextTool::showSwatchBorderWidth(double width)
{
    auto tile = menuItem(kColorTag);
    // Scales the outline width up to points and keeps at least 2, so the swatch has a visible rim
    // even without an outline: 0.1 gives 2, 0.5 gives 5.
    if (tile && tile->iconView())
        tile->iconView()->layer()->setBorderWidth(std::max(2.0, 10 * width));
}

void QVTextTool::textSettingViewDidChangeText(QVTextSettingView&, const std::string& text)
{
    if (!m_selectedTextView)
        return;
    m_selectedTextView->setText(text);
    resizeSelectedBox();
}

// The swatch follows the panel even when no box is selected, because the chosen colour then
// applies to the next new box.
void QVTextTool::textSettingViewDidChangeFillColor(QVTextSettingView&, const std::shared_ptr<UIColor>& color)
{
    if (auto tile = menuItem(kColorTag); tile && tile->iconView())
        tile->iconView()->setBackgroundColor(color);
    if (m_selectedTextView)
        m_selectedTextView->setFillColor(color);
}

void QVTextTool::textSettingViewDidChangeBorderColor(QVTextSettingView&, const std::shared_ptr<UIColor>& color)
{
    if (auto tile = menuItem(kColorTag); tile && tile->iconView())
        tile->iconView()->layer()->setBorderColor(color);
    if (m_selectedTextView)
        m_selectedTextView->setBorderColor(color);
}

void QVTextTool::textSettingViewDidChangeBorderWidth(QVTextSettingView&, double width)
{
    showSwatchBorderWidth(width);
    if (m_selectedTextView)
        m_selectedTextView->setBorderWidth(width);
}

void QVTextTool::textSettingViewDidChangeFont(QVTextSettingView&, const std::shared_ptr<UIFont>& font)
{
    if (!m_selectedTextView)
        return;
    m_selectedTextView->setFont(font);
    resizeSelectedBox();
}

std::shared_ptr<UIImage> QVTextTool::buildImage(
    const std::shared_ptr<UIImage>& image, const std::shared_ptr<CALayer>& boxes, CGFloat workingWidth)
{
    return qv::paintLayersOverImage(image, boxes, workingWidth);
}

// Takes the picture from the live working view and paints it right away on the calling thread,
// unlike executeWithCompletionBlock(), which splits these two steps.
std::shared_ptr<UIImage> QVTextTool::buildImage(const std::shared_ptr<UIImage>& image)
{
    auto picture = qv::takeWorkingViewPicture(m_workingView.get(), image);
    return buildImage(image, picture.layers, picture.width);
}

void QVTextTool::executeWithCompletionBlock(QVImageToolCompletionBlock completionBlock)
{
    // Has to precede the picture, or the active box's handles and frame would be painted into the
    // photo.
    QVTextView::setActiveTextView(nullptr);
    // The worker paints a copy of the boxes as they stand now, never the live views of the main thread, drawn
    // again at the photo's size.
    auto picture = qv::takeWorkingViewPicture(m_workingView.get(), m_originalImage);
    m_finalRender.execute(
        std::move(completionBlock),
        [image = m_originalImage, picture] { return buildImage(image, picture.layers, picture.width); },
        QVFinalRender::Indicator::none());
}
