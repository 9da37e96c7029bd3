#pragma once

#include "platform/imaging/CIFilter.h"
#include "platform/imaging/ImageNode.h"

#include <functional>

namespace qv {

// Reads a filter's inputs with the fallbacks CIFilter promises.
class FilterInputs {
public:
    FilterInputs(
        const std::map<std::string, CIFilter::Value>& values, const std::map<std::string, CIFilter::Value>& defaults)
        : m_values(values)
        , m_defaults(defaults)
    {
    }
    ImageNodePtr image(const std::string& key) const;
    double number(const std::string& key) const;
    CGPoint point(const std::string& key) const;
    CGAffineTransform transform(const std::string& key) const;

private:
    const CIFilter::Value* find(const std::string& key) const;
    const std::map<std::string, CIFilter::Value>& m_values;
    const std::map<std::string, CIFilter::Value>& m_defaults;
};

struct FilterDefinition {
    std::string name;
    // Input keys in order, the image first, with their defaults (none for the image).
    std::vector<std::pair<std::string, CIFilter::Value>> inputs;
    std::map<std::string, CIFilter::Value> defaults;
    // The output recipe; called with a non-null input image.
    std::function<ImageNodePtr(const ImageNodePtr& image, const FilterInputs& inputs)> build;
};

// Nullptr for an unknown name.
const FilterDefinition* findFilter(const std::string& name);
std::vector<std::string> filterCatalogNames();

// Samples of the curve through `points` (sorted by x; of points sharing an x the last one kept; non-finite ones
// dropped) at `count` evenly spaced x over 0..1: the natural splines of x and of y over the point index, read as y(x)
// where x first reaches it (so clamped where the curve bends back), flat beyond the end points, within 0..1.
// Fewer than two usable points give the identity.
std::vector<float> toneCurveTable(std::vector<CGPoint> points, int count);

} // namespace qv
