/*
 * Builds settings rows and turns their loosely typed properties into text and flags. A factory
 * fills in the fixed fields, and properties are then added one at a time. The typed readers go
 * through propertyForKey, so an absent key reaches them as null.
 */
#include "platform/services/PSSpecifier.h"

#include "platform/graphics/UIImage.h"

#include <cmath>

std::shared_ptr<PSSpecifier> PSSpecifier::preferenceSpecifierNamed(const std::string& name,
    const std::shared_ptr<NSObject>& target, const SEL& setter, const SEL& getter, Class detail, PSCellType cell,
    Class edit)
{
    auto specifier = std::make_shared<PSSpecifier>();
    specifier->m_name = name;
    specifier->m_target = target;
    specifier->m_setter = setter;
    specifier->m_getter = getter;
    specifier->m_detail = detail;
    specifier->m_cellType = cell;
    specifier->m_edit = edit;
    return specifier;
}

std::shared_ptr<PSSpecifier> PSSpecifier::groupSpecifierWithName(const std::string& name)
{
    // Target and detail are null and both selectors empty, so a group row has nothing to read,
    // write or push.
    return preferenceSpecifierNamed(name, nullptr, {}, {}, nullptr, PSCellType::Group, nullptr);
}

const Value& PSSpecifier::propertyForKey(const std::string& key) const
{
    auto it = m_properties.find(key);
    return it == m_properties.end() ? Value::null() : it->second;
}

void PSSpecifier::setProperty(Value value, const std::string& key)
{
    // Keeps nulls out of the map, so a key in properties() has a real value.
    if (value.isNull())
        m_properties.erase(key);
    else
        m_properties[key] = std::move(value);
}

std::optional<std::string> PSSpecifier::stringPropertyForKey(const std::string& key) const
{
    const Value& value = propertyForKey(key);
    if (auto text = value.asString())
        return text;
    // The kind is tested beside the conversion, so a number is left to the branches below.
    if (auto flag = value.asBool(); value.isBool() && flag)
        return *flag ? "1" : "0";
    if (auto number = value.asInteger(); value.isInteger() && number)
        return std::to_string(*number);
    // std::to_string writes six decimals: 0.5 becomes "0.500000". Infinities and NaN give nothing.
    if (auto real = value.asReal(); value.isReal() && real && std::isfinite(*real))
        return std::to_string(*real);
    return std::nullopt;
}

bool PSSpecifier::boolPropertyForKey(const std::string& key) const
{
    return propertyForKey(key).boolValue().value_or(false);
}

void PSSpecifier::setupIconImageWithPath(const std::string& devicePath)
{
    m_iconImage = devicePath.empty() ? nullptr : UIImage::imageWithContentsOfFile(devicePath);
}

std::string PSSpecifier::description() const
{
    return "<PSSpecifier " + m_name + " cell=" + std::to_string(static_cast<long>(m_cellType)) + ">";
}
