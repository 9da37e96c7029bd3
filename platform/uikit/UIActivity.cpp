#include "platform/uikit/UIActivity.h"

#include "platform/runtime/ObjCRuntime.h"

std::string UIActivity::activityType() const { return NSStringFromClass(getClass()); }

void UIActivity::beginRun(FinishHandler handler)
{
    m_finish = std::move(handler);
    m_running = true;
}

void UIActivity::activityDidFinish(bool completed)
{
    if (!m_running)
        return;
    m_running = false;
    // The handler may drop the last reference to the sheet that holds us.
    auto keep = sharedAs<UIActivity>();
    auto finish = std::move(m_finish);
    m_finish = nullptr;
    if (finish)
        finish(*this, completed);
}
