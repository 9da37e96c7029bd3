/*
 * Builds the tree of tool nodes from classes, then sorts, searches and prints it. A class and its
 * subclasses become nodes filled from their class-side defaults, and children come from what each
 * class reports as its subtools. Sorting happens on read and reorders the stored children in
 * place, so a later search walks whatever order was left. Printing goes in two steps, from node to
 * dictionary value and from there to indented text.
 */
#include "editor/framework/QVImageToolInfo.h"

#include "editor/framework/QVClassList.h"
#include "editor/framework/QVImageToolProtocol.h"
#include "editor/framework/QVPreferences.h"
#include "editor/framework/UIColor+Quillora8.h"
#include "editor/framework/UIImage+ImageTint.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/runtime/ObjCRuntime.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace {

// Old-style property-list text, as the device printed collections.
bool needsQuotes(const std::string& text)
{
    // Unquoted, an empty string would vanish and leave "title = ;" in the output.
    if (text.empty())
        return true;
    return std::any_of(text.begin(), text.end(), [](unsigned char c) {
        // Bytes from 0x80 up count as plain, so accented UTF-8 text alone needs no quotes, while a
        // space or a hyphen forces them. Taking the byte as unsigned keeps isalnum within its
        // valid range.
        return !(std::isalnum(c) || c == '_' || c == '.' || c == '/' || c == '$' || c == ':' || c >= 0x80);
    });
}

std::string quoted(const std::string& text)
{
    if (!needsQuotes(text))
        return text;
    std::string out = "\"";
    // A quote or backslash gets a backslash in front, and a newline becomes a backslash and an n,
    // so a string stays on one output line.
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

std::string numberText(double number)
{
    char text[32];
    // Whole values lose their fraction, so 3.0 prints as 3, and the not-found docked number prints
    // as 9.223372036854776e+18. The longest result, with sign and three-digit exponent, fits the
    // buffer.
    std::snprintf(text, sizeof text, "%.16g", number);
    return text;
}

void describe(const Value& value, int level, std::string& out)
{
    // Items sit four spaces deeper than their closing bracket: 4 and 0 at level 0, 8 and 4 at
    // level 1. The opening bracket takes no indent because it continues a line already begun.
    const std::string indent(4 * (level + 1), ' ');
    const std::string closing(4 * level, ' ');
    switch (value.type()) {
    case Value::Type::Dictionary: {
        out += "{\n";
        for (auto& [key, item] : *value.asDictionary()) {
            out += indent + quoted(key) + " = ";
            describe(item, level + 1, out);
            out += ";\n";
        }
        out += closing + "}";
        break;
    }
    case Value::Type::Array: {
        out += "(\n";
        const auto& items = *value.asArray();
        for (size_t i = 0; i < items.size(); ++i) {
            out += indent;
            describe(items[i], level + 1, out);
            // The comma separates items, so the last goes without one, unlike dictionary entries,
            // which each end in a semicolon.
            out += i + 1 < items.size() ? ",\n" : "\n";
        }
        out += closing + ")";
        break;
    }
    case Value::Type::String:
        out += quoted(*value.stringPointer());
        break;
    case Value::Type::Bool:
        out += *value.asBool() ? "1" : "0";
        break;
    case Value::Type::Integer:
        out += std::to_string(*value.asInteger());
        break;
    case Value::Type::Real:
        out += numberText(*value.asReal());
        break;
    case Value::Type::Data:
        out += "<" + std::to_string(value.asData()->size()) + " bytes>";
        break;
    case Value::Type::Date:
        out += numberText(value.asDate()->secondsSinceReferenceDate);
        break;
    case Value::Type::Null:
        out += "(null)";
        break;
    }
}

} // namespace

std::string QVImageToolInfo::toolName() const
{
    // The view controller's name with or without the leading underscore its C++ form drops.
    if (m_toolName == "_QVImageEditorViewController" || m_toolName == "QVImageEditorViewController")
        return "QVImageEditor";
    return m_toolName;
}

std::shared_ptr<UIImage> QVImageToolInfo::iconImage() const
{
    Value preferences = QVPreferences::dictionary();
    auto tintText = QVPreferences::colorText(preferences, QVPreferences::kImageTint);
    auto tint = quilloraColorWithHex(tintText ? tintText->c_str() : nullptr);
    bool colorsEnabled = QVPreferences::boolValue(preferences, QVPreferences::kEnableColors);
    if (!m_iconImagePath)
        return nullptr;
    auto image = UIImage::imageWithContentsOfFile(*m_iconImagePath);
    // With colours off, the file's image is returned as loaded; a failed load returns null before
    // the tint step.
    if (!image || !colorsEnabled)
        return image;
    return quilloraImageTintedWithColor(image, tint);
}

const std::vector<std::shared_ptr<QVImageToolInfo>>& QVImageToolInfo::sortedSubtools() const
{
    // Stable, so tools sharing a docked number (the sticker-type tools) keep registration order.
    std::stable_sort(m_subtools.begin(), m_subtools.end(),
        [](const auto& a, const auto& b) { return a->dockedNumber() < b->dockedNumber(); });
    return m_subtools;
}

std::shared_ptr<QVImageToolInfo> QVImageToolInfo::subToolInfoWithToolName(
    const std::string& toolName, bool recursive) const
{
    // Depth first: a child is tested before its own subtree, and that subtree before the next
    // sibling, so the first match on this path wins among duplicates. The receiving node itself is
    // not tested.
    for (const auto& child : m_subtools) {
        if (!child)
            continue;
        // Compares the translated name, so the editor's node is found as "QVImageEditor" and not
        // under its class name.
        if (child->toolName() == toolName)
            return child;
        if (recursive) {
            if (auto found = child->subToolInfoWithToolName(toolName, true))
                return found;
        }
    }
    return nullptr;
}

void QVImageToolInfo::setObject(const Value& object, const std::string& key, Value& dictionary)
{
    // A null leaves the key out altogether, so a node without options prints no optionalInfo entry
    // instead of "(null)".
    if (!object.isNull())
        dictionary.set(key, object);
}

Value QVImageToolInfo::descriptionDictionary() const
{
    Value dictionary = Value::dictionary();
    setObject(toolName(), "toolName", dictionary);
    setObject(m_title, "title", dictionary);
    // Stored as text because a Bool would print as 1 or 0.
    setObject(m_available ? "YES" : "NO", "available", dictionary);
    setObject(m_dockedNumber, "dockedNumber", dictionary);
    if (m_iconImagePath)
        setObject(*m_iconImagePath, "iconImagePath", dictionary);
    Value subtools = Value::array();
    for (const auto& child : sortedSubtools()) {
        if (child)
            subtools.append(child->descriptionDictionary());
    }
    // An empty array is not null, so a leaf still prints its subtools entry, as an empty pair of
    // parentheses.
    setObject(subtools, "subtools", dictionary);
    setObject(m_optionalInfo, "optionalInfo", dictionary);
    return dictionary;
}

std::string QVImageToolInfo::description() const
{
    std::string text;
    describe(descriptionDictionary(), 0, text);
    return text;
}

std::string QVImageToolInfo::toolTreeDescriptionWithSpace(const std::string& space) const
{
    std::string text = space + toolName() + "\n";
    // Children follow their parent's line in docked order, each level four spaces further in.
    for (const auto& child : sortedSubtools()) {
        if (child)
            text += child->toolTreeDescriptionWithSpace(space + "    ");
    }
    return text;
}

std::string QVImageToolInfo::toolTreeDescription() const { return "\n" + toolTreeDescriptionWithSpace(""); }

std::shared_ptr<QVImageToolInfo> QVImageToolInfo::toolInfoForToolClass(Class toolClass)
{
    if (!toolClass || !toolClass->conformsToProtocol(kQVImageToolProtocol))
        return nullptr;
    auto tool = metaclass<QVImageToolProtocol>(toolClass);
    // The base tool class reports itself unavailable, so a tool gets a node only once its own
    // class side overrides that.
    if (!tool || !tool->isAvailable())
        return nullptr;
    auto info = std::make_shared<QVImageToolInfo>();
    info->setToolName(NSStringFromClass(toolClass));
    info->setTitle(tool->defaultTitle());
    info->setAvailable(true);
    info->setDockedNumber(tool->defaultDockedNumber());
    info->setIconImagePath(tool->defaultIconImagePath());
    // The children are built during this call, so asking for the root class yields the whole tree
    // at once.
    info->setSubtools(tool->subtools());
    Value options = tool->optionalInfo();
    // Anything but a dictionary is replaced by null.
    info->setOptionalInfo(options.isDictionary() ? std::move(options) : Value());
    return info;
}

std::vector<std::shared_ptr<QVImageToolInfo>> QVImageToolInfo::toolsWithToolClass(Class toolClass)
{
    std::vector<std::shared_ptr<QVImageToolInfo>> tools;
    // The class itself comes first, then its subclasses in the order the class list gives them,
    // which the stable sort later keeps among equal docked numbers. Classes without a node are
    // skipped, so the result may be empty.
    if (auto info = toolInfoForToolClass(toolClass))
        tools.push_back(std::move(info));
    for (Class subclass : QVClassList::subclassesOfClass(toolClass)) {
        if (auto info = toolInfoForToolClass(subclass))
            tools.push_back(std::move(info));
    }
    return tools;
}
