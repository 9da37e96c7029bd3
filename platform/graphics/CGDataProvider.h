#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// Immutable bytes shared between images, data providers and copies of them.
class CGDataProvider {
public:
    // Bytes of a full-size picture go back to the platform's kept buffers when the last user lets go of them.
    explicit CGDataProvider(std::vector<uint8_t> bytes);
    explicit CGDataProvider(std::shared_ptr<const std::vector<uint8_t>> bytes)
        : m_bytes(bytes ? std::move(bytes) : std::make_shared<const std::vector<uint8_t>>())
    {
    }

    const uint8_t* data() const { return m_bytes->data(); }
    size_t size() const { return m_bytes->size(); }
    std::span<const uint8_t> bytes() const { return { m_bytes->data(), m_bytes->size() }; }
    const std::shared_ptr<const std::vector<uint8_t>>& sharedBytes() const { return m_bytes; }

private:
    std::shared_ptr<const std::vector<uint8_t>> m_bytes;
};

using CGDataProviderRef = std::shared_ptr<const CGDataProvider>;

// Copies the bytes in.
CGDataProviderRef CGDataProviderCreateWithData(std::span<const uint8_t> bytes);
CGDataProviderRef CGDataProviderCreateWithData(std::vector<uint8_t> bytes);
// A copy of the provider's bytes (CFData); nothing for a null provider.
std::optional<std::vector<uint8_t>> CGDataProviderCopyData(const CGDataProviderRef& provider);
