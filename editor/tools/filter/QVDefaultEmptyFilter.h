#pragma once

#include "editor/tools/filter/QVFilterBase.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/imaging/CIFilter.h"

#include <string>
#include <utility>
#include <vector>

// The filter that carries all the behaviour: each filter class finds its row of the filter table by its own class
// name. This one is "None" and leaves the image as it is.
class QVDefaultEmptyFilter : public QVFilterBase {
    QV_OBJECT(QVDefaultEmptyFilter, QVFilterBase)
};

class QVDefaultEmptyFilterClass : public QVFilterBaseClass {
public:
    // The row's title, localised.
    std::string defaultTitle() const override;
    // Whether the running system version reaches the row's "version"; false for a class without a row.
    bool isAvailable() const override;
    // The row's "dockedNum".
    double defaultDockedNumber() const override;
    std::shared_ptr<UIImage> applyFilter(const std::shared_ptr<UIImage>& image) const override;

    // Class name -> { "name", "title", "version", "dockedNum" }, built anew (titles localised) on every call.
    static Value defaultFilterInfo();
    // The value under `key` in this class's row; null when the row or the key is missing.
    Value defaultInfoForKey(const std::string& key) const;
    // The engine's filter name; the empty filter's own class name stands for no filter at all.
    std::string filterName() const;

    // The image through the named engine filter with its defaults (the vignette centred on the image, radius half
    // its shorter side, intensity 0.9), rendered over the output's whole extent at scale 1, orientation up.
    // "QVDefaultEmptyFilter" answers the image itself; an unknown name or a failed render answers nullptr.
    static std::shared_ptr<UIImage> filteredImage(const std::shared_ptr<UIImage>& image, const std::string& filterName);
    // The vignette's inputs for an image of `size` points at `scale`: centred, intensity 0.9, radius half the
    // shorter side, all in pixels.
    static std::vector<std::pair<std::string, CIFilter::Value>> vignetteInputs(CGSize size, CGFloat scale);
};

inline constexpr const char* kQVDefaultEmptyFilterName = "QVDefaultEmptyFilter";
