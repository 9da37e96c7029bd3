#pragma once

#include "platform/runtime/NSObject.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The device's general pasteboard: the texts that Copy put out last, for this process (the simulated device runs
// one app a process). Any thread.
class UIPasteboard : public NSObject {
    QV_OBJECT(UIPasteboard, NSObject)
public:
    static std::shared_ptr<UIPasteboard> generalPasteboard();

    UIPasteboard() = default;

    // The first text, nothing when the pasteboard holds none.
    std::optional<std::string> string() const;
    void setString(std::string text);
    std::vector<std::string> strings() const;
    void setStrings(std::vector<std::string> texts);
    // Goes up with every change.
    int64_t changeCount() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_strings;
    int64_t m_changeCount { 0 };
};
