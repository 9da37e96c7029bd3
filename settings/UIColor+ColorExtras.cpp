/*
 * Supplies random picks from fixed colour pairs, a repeated palette list, and lighter or darker
 * variants of a colour. Both random functions build their pair on the first call and go through
 * pickFrom, which shares one generator between them. The variants go through scaledBrightness,
 * which works in hue, saturation and brightness.
 */
#include "settings/UIColor+ColorExtras.h"

#include "platform/graphics/UIColor.h"
#include "settings/UIColor+MoreColors.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <random>

namespace {

using ColorPair = std::array<std::shared_ptr<UIColor>, 2>;

std::shared_ptr<UIColor> rgba(int red, int green, int blue, double alpha)
{
    return UIColor::colorWithRed(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

const std::shared_ptr<UIColor>& pickFrom(const ColorPair& colors)
{
    static std::mutex mutex;
    static std::mt19937 generator { std::random_device {}() };
    // Both bounds are inclusive, hence size minus one: the pick is 0 or 1.
    std::uniform_int_distribution<size_t> pick(0, colors.size() - 1);
    // Drawing a number changes the shared generator, so concurrent callers must take turns.
    std::lock_guard lock(mutex);
    return colors[pick(generator)];
}

std::shared_ptr<UIColor> scaledBrightness(const std::shared_ptr<UIColor>& color, CGFloat factor)
{
    if (!color)
        return nullptr;
    CGFloat hue = 0, saturation = 0, brightness = 0, alpha = 0;
    if (!color->getHue(&hue, &saturation, &brightness, &alpha))
        return nullptr;
    // The cap matters when lightening: 0.9 * 1.3 is 1.17 and becomes 1, while 0.4 gives 0.52.
    return UIColor::colorWithHue(hue, saturation, std::min<CGFloat>(brightness * factor, 1.0), alpha);
}

} // namespace

std::shared_ptr<UIColor> OVTColorPicker_randomColor()
{
    static const ColorPair colors { rgba(0, 0, 0, 1.0 / 255.0), rgba(1, 1, 1, 1.0) };
    return pickFrom(colors);
}

std::shared_ptr<UIColor> Extras_randomColor()
{
    static const ColorPair colors { rgba(209, 0, 0, 1.0 / 255.0), rgba(50, 100, 100, 1.0) };
    return pickFrom(colors);
}

std::vector<std::shared_ptr<UIColor>> listOfRandomColorWithLength(long length)
{
    std::vector<std::shared_ptr<UIColor>> list;
    if (length < 1)
        return list;
    // Every entry is a palette object; an absurd length must not exhaust memory.
    constexpr long kMaximumRuns = 1 << 20;
    // At the cap the list holds 5 * 1048576 = 5242880 pointers, and a larger length is cut without
    // notice.
    const long runs = std::min(length, kMaximumRuns);
    list.reserve(static_cast<size_t>(runs) * 5);
    for (long run = 0; run < runs; ++run) {
        list.push_back(MoreColors::white());
        list.push_back(MoreColors::black());
        list.push_back(MoreColors::red());
        list.push_back(MoreColors::blue());
        list.push_back(MoreColors::green());
    }
    return list;
}

std::shared_ptr<UIColor> lighterColor(const std::shared_ptr<UIColor>& color) { return scaledBrightness(color, 1.3); }

std::shared_ptr<UIColor> darkerColor(const std::shared_ptr<UIColor>& color) { return scaledBrightness(color, 0.75); }
