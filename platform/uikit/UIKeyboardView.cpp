/*
 * Lays out, draws and handles the keys of the simulated keyboard. Rows of key descriptions, in
 * relative width units, are chosen by keyboard type, and keys() turns them into frames for the
 * current bounds. Drawing and touch lookup both call keys(), with no stored layout, so what is
 * seen and what is hit agree after a change of size or traits. A finished touch is mapped to a
 * key, whose input goes to the current first responder.
 */
#include "platform/uikit/UIKeyboardView.h"

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/text/NSStringDrawing.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/uikit/ControlShapes.h"
#include "platform/uikit/UITouch.h"

#include <algorithm>
#include <string_view>

namespace {

// The space between keys and along the edges. Each key leaves it at its left and top, and the
// layout keeps one more at the right and bottom.
constexpr CGFloat kGap = 6;
constexpr CGFloat kKeyRadius = 5;
// Room kept free on each side of a caption.
constexpr CGFloat kCaptionInset = 3;
constexpr CGFloat kSmallestCaptionScale = 0.5;

// One row of keys: titles with what they type and their width in key units; a symbol replaces the title on screen.
struct RowKey {
    std::string title;
    std::string input;
    CGFloat units { 1 };
    std::string symbol {};
};

const char* const kShiftSymbol = "\u21E7";
const char* const kDeleteSymbol = "\u232B";

using Row = std::vector<RowKey>;

Row letters(std::string_view keys)
{
    Row row;
    for (char c : keys)
        row.push_back({ std::string(1, c), std::string(1, c), 1 });
    return row;
}

// The return key is missing from the last row because its title and width are known only in
// keys(). "shift" and "123" have an empty input and so type nothing.
std::vector<Row> letterRows()
{
    Row third { { "shift", "", 1.5, kShiftSymbol } };
    for (auto& key : letters("zxcvbnm"))
        third.push_back(key);
    third.push_back({ "delete", "\b", 1.5, kDeleteSymbol });
    return { letters("qwertyuiop"), letters("asdfghjkl"), third, { { "123", "", 1.5 }, { "space", " ", 5 } } };
}

// The first key of the last row has an empty title unless decimal is set. It yields no key but
// still takes one unit of width, which keeps "0" in the middle column.
std::vector<Row> digitRows(bool decimal)
{
    return {
        { { "1", "1", 1 }, { "2", "2", 1 }, { "3", "3", 1 } },
        { { "4", "4", 1 }, { "5", "5", 1 }, { "6", "6", 1 } },
        { { "7", "7", 1 }, { "8", "8", 1 }, { "9", "9", 1 } },
        { { decimal ? "." : "", decimal ? "." : "", 1 }, { "0", "0", 1 }, { "delete", "\b", 1, kDeleteSymbol } },
    };
}

} // namespace

UIKeyboardView::UIKeyboardView()
    : UIKeyboardView(CGRectZero)
{
}

UIKeyboardView::UIKeyboardView(CGRect frame)
    : UIView(frame)
{
    setBackgroundColor(UIColor::colorWithRed(0.82, 0.835, 0.86, 1));
    // The keys depend on the bounds, so a new size must redraw them and not stretch the old
    // picture.
    setContentMode(UIViewContentMode::Redraw);
}

void UIKeyboardView::setTraits(UIKeyboardType keyboardType, UIReturnKeyType returnKeyType)
{
    if (keyboardType == m_keyboardType && returnKeyType == m_returnKeyType)
        return;
    m_keyboardType = keyboardType;
    m_returnKeyType = returnKeyType;
    setNeedsDisplay();
}

bool UIKeyboardView::isPad() const
{
    return m_keyboardType == UIKeyboardType::NumberPad || m_keyboardType == UIKeyboardType::PhonePad
        || m_keyboardType == UIKeyboardType::DecimalPad;
}

std::string UIKeyboardView::returnKeyTitle(UIReturnKeyType type)
{
    switch (type) {
    case UIReturnKeyType::Go:
        return "Go";
    case UIReturnKeyType::Google:
        return "Google";
    case UIReturnKeyType::Join:
        return "Join";
    case UIReturnKeyType::Next:
        return "Next";
    case UIReturnKeyType::Route:
        return "Route";
    case UIReturnKeyType::Search:
        return "Search";
    case UIReturnKeyType::Send:
        return "Send";
    case UIReturnKeyType::Yahoo:
        return "Yahoo";
    case UIReturnKeyType::Done:
        return "Done";
    case UIReturnKeyType::EmergencyCall:
        return "Emergency Call";
    // Default leaves the switch and shares the final return with values outside the enumeration.
    case UIReturnKeyType::Default:
        break;
    }
    return "return";
}

std::vector<UIKeyboardView::Key> UIKeyboardView::keys() const
{
    std::string returnTitle = returnKeyTitle(m_returnKeyType);
    auto rows = isPad() ? digitRows(m_keyboardType == UIKeyboardType::DecimalPad) : letterRows();
    CGRect area = bounds();
    std::vector<Key> result;
    // Without an area there are no keys, which also keeps negative sizes out of the divisions
    // below.
    if (area.size.width <= 0 || area.size.height <= 0)
        return result;
    // Every row spreads over the width in units of the widest row, centred; the return key fills the last row.
    const CGFloat rowHeight = (area.size.height - kGap) / static_cast<CGFloat>(rows.size());
    CGFloat widestUnits = 0;
    for (auto& row : rows) {
        CGFloat units = 0;
        for (auto& key : row)
            units += key.units;
        widestUnits = std::max(widestUnits, units);
    }
    // For letters the widest row has 10 units, so at a width of 320 a unit is (320 - 6) / 10 =
    // 31.4 and a letter key is 25.4 wide. The nine-letter row starts half a unit in, at 15.7.
    const CGFloat unit = (area.size.width - kGap) / widestUnits;
    for (size_t r = 0; r < rows.size(); ++r) {
        CGFloat units = 0;
        for (auto& key : rows[r])
            units += key.units;
        bool lastLetterRow = !isPad() && r + 1 == rows.size();
        // The last letter row starts at the left edge instead of being centred, since the return
        // key takes what is left on its right.
        CGFloat x = lastLetterRow ? 0 : (widestUnits - units) * unit / 2;
        CGFloat y = static_cast<CGFloat>(r) * rowHeight;
        for (auto& key : rows[r]) {
            CGRect frame = CGRectMake(x + kGap, y + kGap, key.units * unit - kGap, rowHeight - kGap);
            // Moves on even for an untitled key, so its place stays empty.
            x += key.units * unit;
            if (!key.title.empty())
                result.push_back(
                    { key.title, key.input, frame, key.symbol.empty() ? key.title : key.symbol, baseFontSize() });
        }
        if (lastLetterRow) {
            // At a width of 320 the row's 6.5 units end at 204.1. That leaves 320 - 204.1 - 6 =
            // 109.9, and a key 103.9 wide that ends 6 short of the edge.
            CGFloat width = area.size.width - x - kGap;
            if (width > 0)
                result.push_back({ returnTitle, "\n", CGRectMake(x + kGap, y + kGap, width - kGap, rowHeight - kGap),
                    returnTitle, baseFontSize() });
        }
    }
    // Done last, when the frames are known, so the return title is fitted like the other captions.
    for (auto& key : result)
        key.fontSize = fittedFontSize(key.caption, key.frame.size.width - 2 * kCaptionInset, key.fontSize);
    return result;
}

CGFloat UIKeyboardView::baseFontSize() const { return isPad() ? 24 : 16; }

CGFloat UIKeyboardView::fittedFontSize(const std::string& caption, CGFloat width, CGFloat size)
{
    TextAttributes attributes;
    attributes.font = UIFont::systemFontOfSize(size);
    const CGFloat needed = sizeWithAttributes(caption, attributes).width;
    if (needed <= width || needed <= 0)
        return size;
    // Scales by the ratio of room to need, but not below half. At size 16, a caption needing 80 in
    // a room of 60 gets 12; one needing 200 stops at 8 and may still be too wide. A negative room
    // counts as 0.
    return size * std::max(kSmallestCaptionScale, std::max<CGFloat>(width, 0) / needed);
}

// A point in the gap between keys gives no key.
std::optional<UIKeyboardView::Key> UIKeyboardView::keyAtPoint(CGPoint point) const
{
    for (auto& key : keys())
        if (CGRectContainsPoint(key.frame, point))
            return key;
    return std::nullopt;
}

// Empty on purpose of the override: the base class's handling does not run, and typing waits until
// the finger lifts.
void UIKeyboardView::touchesBegan(const UITouchSet&, UIEvent*) { }

void UIKeyboardView::touchesEnded(const UITouchSet& touches, UIEvent*)
{
    if (touches.empty() || !touches.front())
        return;
    // The key is looked up where the finger lifts, so sliding to another key types that one. Only
    // the first touch of the set counts.
    auto key = keyAtPoint(touches.front()->locationInView(this));
    if (!key || key->input.empty())
        return;
    auto responder = UIResponder::currentFirstResponder();
    if (!responder)
        return;
    if (key->input == "\b")
        responder->deleteBackward();
    else
        responder->insertText(key->input);
}

void UIKeyboardView::drawRect(CGRect)
{
    auto context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    TextAttributes attributes;
    attributes.foregroundColor = UIColor::blackColor();
    attributes.alignment = NSTextAlignment::Center;
    auto keyColor = UIColor::whiteColor();
    auto functionColor = UIColor::colorWithRed(0.67, 0.70, 0.74, 1);
    for (auto& key : keys()) {
        // Letters have one-character titles, so longer ones (shift, delete, 123, space, return)
        // get the darker colour. On a digit pad the delete key stays white too.
        bool function = key.title.size() > 1 && !isPad();
        (function ? functionColor : keyColor)->setFill();
        qv::addRoundedRectPath(context, key.frame, kKeyRadius);
        CGContextFillPath(context);
        attributes.font = UIFont::systemFontOfSize(key.fontSize);
        CGFloat lineHeight = attributes.font->lineHeight();
        // A box one line high, centred on the key: with a key middle at 29 and a line height of 20
        // it starts at 19.
        CGRect textRect = CGRectMake(
            key.frame.origin.x, CGRectGetMidY(key.frame) - lineHeight / 2, key.frame.size.width, lineHeight);
        drawInRect(context, key.caption, textRect, attributes);
    }
}
