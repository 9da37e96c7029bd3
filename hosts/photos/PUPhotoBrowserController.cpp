#include "hosts/photos/PUPhotoBrowserController.h"

#include "hosts/photos/PLManagedAsset.h"
#include "platform/foundation/Dispatch.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/runtime/ObjCMessage.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/uikit/UIActivityViewController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace qv {

class PhotoBrowserPager final : public UIScrollViewDelegate {
public:
    explicit PhotoBrowserPager(std::weak_ptr<PUPhotoBrowserController> browser)
        : m_browser(std::move(browser))
    {
    }
    void scrollViewDidScroll(UIScrollView&) override
    {
        if (auto browser = m_browser.lock())
            browser->pagerDidScroll();
    }

private:
    std::weak_ptr<PUPhotoBrowserController> m_browser;
};

} // namespace qv

namespace {

// What a page shows while the browser is covered: the photo shrunk by the largest power of two that still leaves a
// pixel for every screen pixel (the copy the screen already drew it from), at the photo's size in points. The
// photo itself when it is not much larger than its page, nullptr when no copy can be made.
std::shared_ptr<UIImage> screenCopy(const std::shared_ptr<UIImage>& photo, CGSize page)
{
    const CGSize points = photo->size();
    if (!(points.width > 0) || !(points.height > 0) || !(page.width > 0) || !(page.height > 0))
        return photo;
    const double screenPixelsPerPoint
        = std::min(page.width / points.width, page.height / points.height) * UIScreen::mainScreen()->scale();
    const unsigned factor = CGImage::reductionFactor(photo->scale() / screenPixelsPerPoint);
    if (factor < 2)
        return photo;
    auto reduced = photo->CGImage()->reducedBGRA(factor);
    if (!reduced)
        return nullptr;
    auto image = CGImage::createWithPixels(
        reduced->width, reduced->height, qv::PixelFormat::BGRA, reduced->width * 4, reduced->pixels);
    return image ? UIImage::imageWithCGImage(image, photo->scale() / factor, photo->imageOrientation()) : nullptr;
}

} // namespace

PUPhotoBrowserController::PUPhotoBrowserController() = default;
PUPhotoBrowserController::~PUPhotoBrowserController() = default;

void PUPhotoBrowserController::registerClasses()
{
    auto& rt = ObjCRuntime::shared();
    if (objc_getClass("PUPhotoBrowserController"))
        return;
    Class asset = rt.registerClass<PLManagedAsset>();
    class_addMethod(asset, "pathForOriginalFile", IMP::method(&PLManagedAsset::pathForOriginalFile));
    Class browser = rt.registerClass<PUPhotoBrowserController>();
    class_addMethod(browser, "currentAsset", IMP::method(&PUPhotoBrowserController::currentAsset));
    class_addMethod(
        browser, "_updateBarItemsAnimated:", IMP::method(&PUPhotoBrowserController::updateBarItemsAnimated));
    class_addMethod(browser, "shareButtonTapped:", IMP::method(&PUPhotoBrowserController::shareButtonTapped));
}

void PUPhotoBrowserController::setAssets(std::vector<qv::PhotoAsset> assets, size_t index)
{
    m_assets = std::move(assets);
    m_index = m_assets.empty() ? 0 : std::min(index, m_assets.size() - 1);
    if (isViewLoaded()) {
        layoutPages();
        sendUpdateBarItems(false);
    }
}

void PUPhotoBrowserController::libraryDidChange(std::vector<qv::PhotoAsset> assets)
{
    auto sameId = [](const qv::PhotoAsset& a, const qv::PhotoAsset& b) { return a.id == b.id; };
    if (std::equal(assets.begin(), assets.end(), m_assets.begin(), m_assets.end(), sameId))
        return;
    auto isKnown = [&](const qv::PhotoAsset& asset) {
        return std::any_of(m_assets.begin(), m_assets.end(), [&](const auto& known) { return known.id == asset.id; });
    };
    const auto added = std::find_if(assets.rbegin(), assets.rend(), [&](const auto& asset) { return !isKnown(asset); });
    size_t index = std::min(m_index, assets.empty() ? 0 : assets.size() - 1);
    if (added != assets.rend()) {
        index = size_t(std::distance(added, assets.rend())) - 1;
    } else if (m_index < m_assets.size()) {
        const auto current = std::find_if(
            assets.begin(), assets.end(), [&](const auto& asset) { return asset.id == m_assets[m_index].id; });
        if (current != assets.end())
            index = size_t(current - assets.begin());
    }
    setAssets(std::move(assets), index);
}

std::shared_ptr<NSObject> PUPhotoBrowserController::currentAsset()
{
    if (m_index >= m_assets.size())
        return nullptr;
    return PLManagedAsset::create(m_assets[m_index]);
}

void PUPhotoBrowserController::sendUpdateBarItems(bool animated)
{
    qv::msgSend<void, bool>(this, "_updateBarItemsAnimated:", animated);
}

void PUPhotoBrowserController::updateBarItemsAnimated(bool animated)
{
    auto item = navigationItem();
    item->setTitle(m_assets.empty() ? std::string("No Photos")
                                    : std::to_string(m_index + 1) + " of " + std::to_string(m_assets.size()));
    auto share = UIBarButtonItem::initWithBarButtonSystemItem(
        UIBarButtonSystemItem::Action, sharedAs<PUPhotoBrowserController>(), "shareButtonTapped:");
    share->setEnabled(!m_assets.empty());
    item->setRightBarButtonItems({ share }, animated);
}

void PUPhotoBrowserController::shareButtonTapped(NSObject*)
{
    if (m_index >= m_assets.size())
        return;
    auto image = UIImage::imageWithContentsOfFile(m_assets[m_index].file);
    if (!image)
        return;
    // The host offers no activities of its own; a list (not nil) is what lets loaded libraries add theirs.
    auto sheet = UIActivityViewController::create({ image }, UIActivityList {});
    if (sheet)
        presentViewController(sheet, true);
}

void PUPhotoBrowserController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(UIColor::blackColor());
    m_pager = std::make_shared<UIScrollView>();
    m_pager->setFrame(root->bounds());
    m_pager->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    m_pager->setPagingEnabled(true);
    m_pager->setShowsHorizontalScrollIndicator(false);
    m_pager->setShowsVerticalScrollIndicator(false);
    m_pagerDelegate = std::make_shared<qv::PhotoBrowserPager>(sharedAs<PUPhotoBrowserController>());
    m_pager->setDelegate(std::static_pointer_cast<UIScrollViewDelegate>(m_pagerDelegate));
    root->addSubview(m_pager);
    layoutPages();
}

void PUPhotoBrowserController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    // The screen copies show while the cover slides away; a page without one (the library changed meanwhile) has
    // its photo decoded now.
    m_covered = false;
    loadVisibleImages(false);
    sendUpdateBarItems(animated);
}

void PUPhotoBrowserController::viewDidAppear(bool animated)
{
    UIViewController::viewDidAppear(animated);
    // On the next turn of the main loop, when the controller that covered the browser and the pictures it holds are
    // gone.
    dispatch_async(dispatch_get_main_queue(), [weakSelf = weak_from_this()] {
        if (auto strong = std::static_pointer_cast<PUPhotoBrowserController>(weakSelf.lock()))
            strong->loadFullPhotosWhenUncovered();
    });
}

void PUPhotoBrowserController::loadFullPhotosWhenUncovered()
{
    // Not when something has begun to cover the browser again meanwhile.
    if (isAppeared())
        loadVisibleImages();
}

void PUPhotoBrowserController::viewDidDisappear(bool animated)
{
    UIViewController::viewDidDisappear(animated);
    // Covered (by the editor, which makes its own full-size copies): a decoded photo is tens of megabytes, so the
    // pages keep only what the screen needs and the photos are read again once the browser is back.
    m_covered = true;
    loadVisibleImages();
    for (auto& page : m_pages) {
        if (page->image() && !m_screenCopies.contains(page.get())) {
            auto copy = screenCopy(page->image(), page->bounds().size);
            page->setImage(copy);
            if (copy)
                m_screenCopies.insert(page.get());
        }
    }
}

void PUPhotoBrowserController::viewDidLayoutSubviews()
{
    UIViewController::viewDidLayoutSubviews();
    if (m_pager && !m_pages.empty() && m_pages.front()->frame().size.width != m_pager->bounds().size.width)
        layoutPages();
}

void PUPhotoBrowserController::layoutPages()
{
    if (!m_pager)
        return;
    for (auto& page : m_pages)
        page->removeFromSuperview();
    m_pages.clear();
    m_screenCopies.clear();
    const CGSize size = m_pager->bounds().size;
    for (size_t i = 0; i < m_assets.size(); ++i) {
        auto page = std::make_shared<UIImageView>(CGRectMake(size.width * i, 0, size.width, size.height));
        page->setContentMode(UIViewContentMode::ScaleAspectFit);
        page->setBackgroundColor(UIColor::blackColor());
        m_pager->addSubview(page);
        m_pages.push_back(page);
    }
    m_pager->setContentSize(CGSizeMake(size.width * m_assets.size(), size.height));
    m_pager->setContentOffset(CGPointMake(size.width * m_index, 0), false);
    loadVisibleImages();
}

void PUPhotoBrowserController::loadVisibleImages(bool replaceScreenCopies)
{
    // Only the photo on screen and its neighbours are decoded; the others let go of theirs. A covered browser
    // decodes nothing.
    for (size_t i = 0; i < m_pages.size(); ++i) {
        auto& page = m_pages[i];
        const bool near = i + 1 >= m_index && i <= m_index + 1;
        const bool screenCopy = m_screenCopies.contains(page.get());
        if (near && !m_covered && (!page->image() || (screenCopy && replaceScreenCopies))) {
            page->setImage(UIImage::imageWithContentsOfFile(m_assets[i].file));
            m_screenCopies.erase(page.get());
        } else if (!near && page->image()) {
            page->setImage(nullptr);
            m_screenCopies.erase(page.get());
        }
    }
}

void PUPhotoBrowserController::showAssetAtIndex(size_t index, bool animated)
{
    if (m_assets.empty())
        return;
    index = std::min(index, m_assets.size() - 1);
    if (m_pager)
        m_pager->setContentOffset(CGPointMake(m_pager->bounds().size.width * index, 0), animated);
    if (index != m_index) {
        m_index = index;
        loadVisibleImages();
        sendUpdateBarItems(animated);
    }
}

void PUPhotoBrowserController::pagerDidScroll()
{
    const CGFloat width = m_pager ? m_pager->bounds().size.width : 0;
    if (width <= 0 || m_assets.empty())
        return;
    const double page = std::round(m_pager->contentOffset().x / width);
    const size_t index = page <= 0 ? 0 : std::min(static_cast<size_t>(page), m_assets.size() - 1);
    if (index != m_index) {
        m_index = index;
        loadVisibleImages();
        sendUpdateBarItems(true);
    }
}
