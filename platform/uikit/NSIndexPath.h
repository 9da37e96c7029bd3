#pragma once

#include <compare>
#include <string>

// A row (or item) in a section of a table or collection view. A plain value: it is compared, sorted and copied
// freely, and there is no nil index path (callers that may have none use std::optional).
class NSIndexPath {
public:
    constexpr NSIndexPath() = default;
    constexpr NSIndexPath(long section, long row)
        : m_section(section)
        , m_row(row)
    {
    }
    static constexpr NSIndexPath indexPathForRow(long row, long section) { return { section, row }; }
    static constexpr NSIndexPath indexPathForItem(long item, long section) { return { section, item }; }

    constexpr long section() const { return m_section; }
    constexpr long row() const { return m_row; }
    constexpr long item() const { return m_row; }

    // Section first, then row: the order in which the rows stand on screen.
    constexpr auto operator<=>(const NSIndexPath&) const = default;

    std::string description() const { return "{" + std::to_string(m_section) + ", " + std::to_string(m_row) + "}"; }

private:
    long m_section { 0 };
    long m_row { 0 };
};
