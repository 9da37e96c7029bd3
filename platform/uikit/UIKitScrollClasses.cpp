/*
 * Registers the scrolling classes with the shared runtime, parents before children, and gives up
 * when UIView or UIScrollView is absent.
 */
#include "platform/uikit/UIKitScrollClasses.h"

#include "platform/runtime/ObjCRuntime.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UICollectionViewCell.h"
#include "platform/uikit/UICollectionViewFlowLayout.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"

void qvRegisterUIKitScrollClasses()
{
    auto& rt = ObjCRuntime::shared();
    Class view = rt.classNamed("UIView");
    if (!view)
        return;
    Class scrollView = rt.registerClass<UIScrollView>();
    if (!scrollView)
        return;
    // Table and collection views derive from UIScrollView, hence the check above.
    rt.registerClass<UITableView>();
    rt.registerClass<UICollectionView>();
    rt.registerClass<UITableViewCell>();
    rt.registerClass<UICollectionViewCell>();
    Class layout = rt.registerClass<UICollectionViewLayout>();
    // The flow layout is a subclass of the layout just registered and is skipped without it.
    if (layout)
        rt.registerClass<UICollectionViewFlowLayout>();
}
