#include "platform/uikit/UIPasteboard.h"

std::shared_ptr<UIPasteboard> UIPasteboard::generalPasteboard()
{
    static const auto pasteboard = std::make_shared<UIPasteboard>();
    return pasteboard;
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
    m_strings = std::move(texts);
    ++m_changeCount;
}

int64_t UIPasteboard::changeCount() const
{
    std::lock_guard lock(m_mutex);
    return m_changeCount;
}
