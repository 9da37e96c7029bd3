/*
 * Joins a catalog definition with the values a caller sets, and turns the two into an output
 * recipe on request. The definition supplies the accepted keys, the defaults and the build
 * function, while m_values holds only what was set, so a new filter starts with an empty map.
 * Nothing built is cached: every request for the output calls build again with the current values.
 */
#include "platform/imaging/CIFilter.h"

#include "platform/imaging/FilterCatalog.h"

std::shared_ptr<CIFilter> CIFilter::filterWithName(const std::string& name)
{
    const auto* definition = qv::findFilter(name);
    if (!definition)
        return nullptr;
    return std::make_shared<CIFilter>(*definition);
}

// Pairs are applied in order, so a repeated key keeps its last value.
std::shared_ptr<CIFilter> CIFilter::filterWithName(
    const std::string& name, const std::vector<std::pair<std::string, Value>>& keysAndValues)
{
    auto filter = filterWithName(name);
    if (filter)
        for (const auto& [key, value] : keysAndValues)
            filter->setValue(value, key);
    return filter;
}

std::vector<std::string> CIFilter::filterNames() { return qv::filterCatalogNames(); }

// Keeps a pointer, not a copy, so the definition must outlive the filter.
CIFilter::CIFilter(const qv::FilterDefinition& definition)
    : m_definition(&definition)
{
}

const std::string& CIFilter::name() const { return m_definition->name; }

void CIFilter::setDefaults()
{
    // Overwrites only keys that have a default; a value set under another key stays.
    for (const auto& [key, value] : m_definition->defaults)
        m_values[key] = value;
}

void CIFilter::setValue(const Value& value, const std::string& key)
{
    for (const auto& input : m_definition->inputs)
        if (input.first == key) {
            m_values[key] = value;
            return;
        }
}

CIFilter::Value CIFilter::valueForKey(const std::string& key) const
{
    if (key == kCIOutputImageKey) {
        // A null output becomes the empty Value, not a Value holding a null image pointer.
        if (auto image = outputImage())
            return image;
        return {};
    }
    // Sees stored values only: an input never set answers empty here even when it has a default.
    auto it = m_values.find(key);
    return it == m_values.end() ? Value {} : it->second;
}

std::vector<std::string> CIFilter::inputKeys() const
{
    std::vector<std::string> keys;
    for (const auto& input : m_definition->inputs)
        keys.push_back(input.first);
    return keys;
}

std::map<std::string, CIFilter::Value> CIFilter::attributes() const { return m_definition->defaults; }

std::shared_ptr<CIImage> CIFilter::outputImage() const
{
    qv::FilterInputs inputs(m_values, m_definition->defaults);
    auto image = inputs.image(kCIInputImageKey);
    if (!image) {
        // An empty input image gives an empty output; a missing one gives none.
        auto it = m_values.find(kCIInputImageKey);
        // The lookup above gives null in both cases, so the stored value decides: a null pointer
        // or another type counts as missing.
        if (it != m_values.end())
            if (auto p = std::get_if<std::shared_ptr<CIImage>>(&it->second); p && *p)
                return CIImage::emptyImage();
        return nullptr;
    }
    return std::make_shared<CIImage>(m_definition->build(image, inputs));
}
