/*
 * Keeps a list of texts and a change count behind one mutex; reads hand out copies, so no caller
 * holds a reference into the shared list.
 */
#include "platform/uikit/UIPasteboard.h"

#include "platform/foundation/PlatformContext.h"

std::shared_ptr<UIPasteboard> UIPasteboard::generalPasteboard()
{
    return qv::PlatformContext::shared().sharedObject<UIPasteboard>(qv::PlatformService::Pasteboard);
}

std::optional<std::string> UIPasteboard::string() const
{
    std::lock_guard lock(m_mutex);
    if (m_strings.empty())
        return std::nullopt;
    return m_strings.front();
}

void UIPasteboard::setString(std::string text) { setStrings({ std::move(text) }); }

std::vector<std::string> UIPasteboard::strings() const
{
    std::lock_guard lock(m_mutex);
    return m_strings;
}

void UIPasteboard::setStrings(std::vector<std::string> texts)
{
    std::lock_guard lock(m_mutex);
    // Replaces the whole list; the count rises even when the same texts are set again.
    m_strings = std::move(texts);
    ++m_changeCount;
}

int64_t UIPasteboard::changeCount() const
{
    std::lock_guard lock(m_mutex);
    return m_changeCount;
}
