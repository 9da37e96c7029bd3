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
    Class scrollView = rt.registerClass<UIScrollView>("UIScrollView", view);
    if (!scrollView)
        return;
    rt.registerClass<UITableView>("UITableView", scrollView);
    rt.registerClass<UICollectionView>("UICollectionView", scrollView);
    rt.registerClass<UITableViewCell>("UITableViewCell", view);
    rt.registerClass<UICollectionViewCell>("UICollectionViewCell", view);
    Class layout = rt.registerClass<UICollectionViewLayout>("UICollectionViewLayout", NSObject::staticClass());
    if (layout)
        rt.registerClass<UICollectionViewFlowLayout>("UICollectionViewFlowLayout", layout);
}
