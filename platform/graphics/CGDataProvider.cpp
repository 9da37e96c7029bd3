#include "platform/graphics/CGDataProvider.h"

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
