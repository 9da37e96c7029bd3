#pragma once

#include "platform/services/PhotoLibrary.h"
#include "platform/uikit/UIViewController.h"

#include <memory>
#include <set>
#include <vector>

class PLManagedAsset;
class UIImageView;
class UIScrollView;

namespace qv {
class PhotoBrowserPager;
}

// The Photos app's photo browser: one photo at a time, full screen, swiped sideways between the photos of the
// library, with the position as title and a share button on the right. Its bar update, current asset and share
// action live in the class's method table and are always sent through it, so a loaded library can replace them.
class PUPhotoBrowserController : public UIViewController {
    QV_OBJECT(PUPhotoBrowserController, UIViewController)
public:
    PUPhotoBrowserController();
    ~PUPhotoBrowserController() override;

    void setAssets(std::vector<qv::PhotoAsset> assets, size_t index);
    // The library's photos after it changed: a photo that was added is shown (the last added when several were),
    // else the photo on screen stays when it is still there. Nothing happens when the same photos came back.
    void libraryDidChange(std::vector<qv::PhotoAsset> assets);
    const std::vector<qv::PhotoAsset>& assets() const { return m_assets; }
    size_t currentIndex() const { return m_index; }
    // Moves to the photo (clamped) and updates the bars through the method table.
    void showAssetAtIndex(size_t index, bool animated = false);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // Registers the host's classes and their methods.
    static void registerClasses();

private:
    // The method table's implementations, reached only through it (qv::msgSend), so a replacement always runs.
    // "currentAsset": the photo on screen, null without photos.
    std::shared_ptr<NSObject> currentAsset();
    // "_updateBarItemsAnimated:": the title and the share button.
    void updateBarItemsAnimated(bool animated);
    // "shareButtonTapped:": a share sheet for the photo on screen.
    void shareButtonTapped(NSObject* sender);

    friend class qv::PhotoBrowserPager;
    void pagerDidScroll();
    void layoutPages();
    // Decodes the photos of the pages near the one on screen (screen copies too, unless told not to) and lets go of
    // the others'.
    void loadVisibleImages(bool replaceScreenCopies = true);
    // The full photos in place of the screen copies while the browser is on screen.
    void loadFullPhotosWhenUncovered();
    void sendUpdateBarItems(bool animated);

    std::vector<qv::PhotoAsset> m_assets;
    size_t m_index { 0 };
    std::shared_ptr<UIScrollView> m_pager;
    std::shared_ptr<qv::PhotoBrowserPager> m_pagerDelegate;
    std::vector<std::shared_ptr<UIImageView>> m_pages;
    // Pages showing a screen copy instead of their decoded photo.
    std::set<const UIImageView*> m_screenCopies;
    // Out of sight since viewDidDisappear: nothing is decoded.
    bool m_covered { false };
};
