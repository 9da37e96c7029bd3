/*
 * Hangs two optional values on any view as associated objects, each under its own key. Tool
 * information is stored as it is, while a user-info Value is wrapped in a box object when set and
 * unwrapped when read.
 */
#include "editor/framework/UIView+QVImageToolInfo.h"

#include "editor/framework/QVImageToolInfo.h"
#include "platform/runtime/ObjCAssociation.h"
#include "platform/uikit/UIView.h"

namespace {

constexpr const char* kToolInfoKey = "UIView+QVImageToolInfo_toolInfo";
constexpr const char* kUserInfoKey = "UIView+QVImageToolInfo_userInfo";

// Associated values are objects; the dictionary rides in one.
class UserInfoBox : public NSObject {
public:
    explicit UserInfoBox(Value value)
        : m_value(std::move(value))
    {
    }
    const Value& value() const { return m_value; }

private:
    Value m_value;
};

} // namespace

std::shared_ptr<QVImageToolInfo> toolInfo(const UIView& view)
{
    return qv_cast<QVImageToolInfo>(objc_getAssociatedObject(&view, kToolInfoKey));
}

void setToolInfo(UIView& view, std::shared_ptr<QVImageToolInfo> toolInfo)
{
    objc_setAssociatedObject(&view, kToolInfoKey, std::move(toolInfo), objc_AssociationPolicy::RetainNonatomic);
}

Value userInfo(const UIView& view)
{
    auto box = qv_cast<UserInfoBox>(objc_getAssociatedObject(&view, kUserInfoKey));
    // A view without a box reads as a null Value, the same as one whose user info was cleared.
    return box ? box->value() : Value();
}

void setUserInfo(UIView& view, Value userInfo)
{
    std::shared_ptr<NSObject> box;
    // A null value makes no box, and associating nullptr removes what was stored before.
    if (!userInfo.isNull())
        box = std::make_shared<UserInfoBox>(std::move(userInfo));
    objc_setAssociatedObject(&view, kUserInfoKey, std::move(box), objc_AssociationPolicy::RetainNonatomic);
}
