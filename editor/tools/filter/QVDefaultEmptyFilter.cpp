/*
 * Holds the table of stock filters and the class-side code that runs them. A class method asks
 * defaultInfoForKey for one value, which looks up the row under the runtime name of the class, so
 * a single implementation serves every filter. applyFilter takes the engine's filter name from
 * that row and passes it to the static filteredImage, which sets up the Core Image filter and
 * renders it. No state is kept between calls.
 */
#include "editor/tools/filter/QVDefaultEmptyFilter.h"

#include "editor/framework/CoreImageRender.h"
#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/UIDevice+SystemVersion.h"
#include "platform/graphics/UIImage.h"
#include "platform/imaging/CIFilter.h"
#include "platform/imaging/CIVector.h"

#include <algorithm>
#include <array>

namespace {

// className is the lookup key and must equal the registered class name letter for letter. It also
// forms the localisation key, as in "QVDefaultSepiaFilter_DefaultTitle".
struct FilterRow {
    const char* className;
    const char* filterName;
    const char* defaultTitle;
    // Lowest system version that offers the filter; 0 sets no lower bound.
    double version;
    double dockedNum;
};

// The size is spelled out, so it must change with the rows. Too many rows do not compile; too few
// leave zero-filled rows, whose null className would then be turned into a std::string.
constexpr std::array<FilterRow, 14> kFilterRows { {
    { "QVDefaultEmptyFilter", "QVDefaultEmptyFilter", "None", 0, 0 },
    { "QVDefaultLinearFilter", "CISRGBToneCurveToLinear", "Linear", 7, 1 },
    { "QVDefaultVignetteFilter", "CIVignetteEffect", "Vignette", 7, 2 },
    { "QVDefaultInstantFilter", "CIPhotoEffectInstant", "Instant", 7, 3 },
    { "QVDefaultProcessFilter", "CIPhotoEffectProcess", "Process", 7, 4 },
    { "QVDefaultTransferFilter", "CIPhotoEffectTransfer", "Transfer", 7, 5 },
    { "QVDefaultSepiaFilter", "CISepiaTone", "Sepia", 5, 6 },
    { "QVDefaultChromeFilter", "CIPhotoEffectChrome", "Chrome", 7, 7 },
    { "QVDefaultFadeFilter", "CIPhotoEffectFade", "Fade", 7, 8 },
    { "QVDefaultCurveFilter", "CILinearToSRGBToneCurve", "Curve", 7, 9 },
    { "QVDefaultTonalFilter", "CIPhotoEffectTonal", "Tonal", 7, 10 },
    { "QVDefaultNoirFilter", "CIPhotoEffectNoir", "Noir", 7, 11 },
    { "QVDefaultMonoFilter", "CIPhotoEffectMono", "Mono", 7, 12 },
    { "QVDefaultInvertFilter", "CIColorInvert", "Invert", 6, 13 },
} };

} // namespace

Value QVDefaultEmptyFilterClass::defaultFilterInfo()
{
    Value table = Value::dictionary();
    for (const auto& row : kFilterRows) {
        const std::string className = row.className;
        Value info = Value::dictionary();
        info.set("name", row.filterName);
        info.set("title", QVImageEditorTheme::localizedString(className + "_DefaultTitle", row.defaultTitle));
        info.set("version", row.version);
        info.set("dockedNum", row.dockedNum);
        table.set(className, std::move(info));
    }
    return table;
}

// The whole table is rebuilt for each lookup. A class without a row gets a null value, which its
// callers turn into an empty name, an empty title, number 0 and "not available".
Value QVDefaultEmptyFilterClass::defaultInfoForKey(const std::string& key) const
{
    Value table = defaultFilterInfo();
    const Value& row = table[name()];
    if (!row.isDictionary())
        return {};
    return row[key];
}

std::string QVDefaultEmptyFilterClass::filterName() const
{
    return defaultInfoForKey("name").asString().value_or(std::string());
}

std::string QVDefaultEmptyFilterClass::defaultTitle() const
{
    return defaultInfoForKey("title").asString().value_or(std::string());
}

bool QVDefaultEmptyFilterClass::isAvailable() const
{
    // A class without a row has no filter to run, so it is never offered.
    auto version = defaultInfoForKey("version").floatValue();
    // Tests that a version is present, not that it is non-zero, so the empty filter with its
    // version 0 still counts as available.
    return version && iosVersionQuillora() >= *version;
}

double QVDefaultEmptyFilterClass::defaultDockedNumber() const
{
    return defaultInfoForKey("dockedNum").floatValue().value_or(0);
}

std::shared_ptr<UIImage> QVDefaultEmptyFilterClass::applyFilter(const std::shared_ptr<UIImage>& image) const
{
    return filteredImage(image, filterName());
}

std::vector<std::pair<std::string, CIFilter::Value>> QVDefaultEmptyFilterClass::vignetteInputs(
    CGSize size, CGFloat scale)
{
    // An image of 400 x 300 points at scale 2 gives the centre (400, 300) and the radius 300. The
    // intensity passes through float, so the engine gets about 0.89999998 rather than the double
    // 0.9.
    return { { kCIInputCenterKey, CIVector::initWithX(size.width * scale * 0.5, size.height * scale * 0.5) },
        { kCIInputIntensityKey, double(0.9f) },
        { kCIInputRadiusKey, double(float(std::min(size.width, size.height) * scale * 0.5)) } };
}

std::shared_ptr<UIImage> QVDefaultEmptyFilterClass::filteredImage(
    const std::shared_ptr<UIImage>& image, const std::string& filterName)
{
    // Answered before any engine work: the caller gets the same image object back, not a copy.
    if (filterName == kQVDefaultEmptyFilterName)
        return image;
    auto filter = qv::filterOnImage(filterName, image);
    if (!filter)
        return nullptr;
    // The vignette's centre and radius depend on the image's size, so they are worked out for each
    // image; the other filters run on the inputs they already have.
    if (filterName == "CIVignetteEffect") {
        for (const auto& [key, value] : vignetteInputs(image->size(), image->scale()))
            filter->setValue(value, key);
    }
    return qv::renderOutputImage(*filter);
}
