/*
 * Turns a byte vector or span into a shared immutable buffer, and hands the storage to
 * qv::recycleBytes when the last reference to it drops. The span overload copies its input, while
 * the vector overload moves it.
 */
#include "platform/graphics/CGDataProvider.h"

#include "platform/graphics/PrefaultedBytes.h"

namespace {

// Owns the bytes of a provider; the provider's pointer aliases `bytes`.
struct RecycledOnRelease {
    explicit RecycledOnRelease(std::vector<uint8_t> b)
        : bytes(std::move(b))
    {
    }
    ~RecycledOnRelease() { qv::recycleBytes(std::move(bytes)); }
    RecycledOnRelease(const RecycledOnRelease&) = delete;
    RecycledOnRelease& operator=(const RecycledOnRelease&) = delete;

    std::vector<uint8_t> bytes;
};

std::shared_ptr<const std::vector<uint8_t>> recycledOnRelease(std::vector<uint8_t> bytes)
{
    auto owner = std::make_shared<RecycledOnRelease>(std::move(bytes));
    // This shares the owner's reference count but points at its vector. A holder of sharedBytes()
    // therefore keeps the bytes alive after the provider is gone, and recycling waits for that
    // holder too.
    return { owner, &owner->bytes };
}

} // namespace

CGDataProvider::CGDataProvider(std::vector<uint8_t> bytes)
    : m_bytes(recycledOnRelease(std::move(bytes)))
{
}

CGDataProviderRef CGDataProviderCreateWithData(std::span<const uint8_t> bytes)
{
    return std::make_shared<const CGDataProvider>(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

CGDataProviderRef CGDataProviderCreateWithData(std::vector<uint8_t> bytes)
{
    return std::make_shared<const CGDataProvider>(std::move(bytes));
}

std::optional<std::vector<uint8_t>> CGDataProviderCopyData(const CGDataProviderRef& provider)
{
    if (!provider)
        return std::nullopt;
    return std::vector<uint8_t>(provider->data(), provider->data() + provider->size());
}
