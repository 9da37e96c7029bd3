/*
 * Works on UTF-8 text that is addressed by UTF-16 positions: it turns positions into byte offsets,
 * replaces ranges, finds composed characters and measures where a caret goes. One walk over lead
 * bytes underlies these conversions, counting two units for a four-byte sequence and one for any
 * shorter one. Composed characters are found by decoding the text and asking of each code point
 * whether it joins the one before. Caret measurement first sanitises the text, then lays it out
 * with Pango while holding the font registry's lock.
 */
#include "platform/uikit/UITextInput.h"

#include "platform/foundation/NSString.h"
#include "platform/graphics/internal/TextHandles.h"
#include "platform/graphics/text/FontRegistry.h"
#include "platform/graphics/text/UIFont.h"

#include <glib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace qv {

namespace {

// Bytes of the UTF-8 sequence a lead byte starts; a stray continuation byte or an invalid lead counts as one.
size_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead >> 5) == 0x6)
        return 2;
    if ((lead >> 4) == 0xE)
        return 3;
    if ((lead >> 3) == 0x1E)
        return 4;
    return 1;
}

struct CodePoint {
    char32_t value { 0 };
    size_t utf16Start { 0 };
    size_t byteStart { 0 };
};

// Does not validate: a stray byte becomes a code point of its own value, and a sequence cut off by
// the end of the text is decoded from the bytes that are left.
std::vector<CodePoint> decode(std::string_view text)
{
    std::vector<CodePoint> points;
    points.reserve(text.size());
    size_t units = 0;
    size_t i = 0;
    while (i < text.size()) {
        size_t length = std::min(sequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
        char32_t value = length == 1 ? static_cast<unsigned char>(text[i]) : 0;
        if (length > 1) {
            // The mask keeps the lead byte's payload bits. For E2 82 AC the length is 3, so 0xE2 &
            // 0x0F gives 2, and the two continuation bytes make it 0x82 and then 0x20AC.
            value = static_cast<unsigned char>(text[i]) & (0x7F >> length);
            for (size_t k = 1; k < length; ++k)
                value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        points.push_back({ value, units, i });
        units += length == 4 ? 2 : 1;
        i += length;
    }
    return points;
}

bool isRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

// Whether the character belongs to the character sequence that `previous` is part of.
bool extendsPrevious(const std::vector<CodePoint>& points, size_t index)
{
    char32_t c = points[index].value;
    char32_t previous = points[index - 1].value;
    if (previous == '\r' && c == '\n')
        return true;
    // A zero width joiner binds on both sides, so it joins what precedes it and pulls in what
    // follows.
    if (c == 0x200D || previous == 0x200D)
        return true;
    if ((c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) || (c >= 0x1F3FB && c <= 0x1F3FF)
        || (c >= 0xE0020 && c <= 0xE007F))
        return true;
    // The bound is needed because a four-byte lead can decode to a value beyond the last Unicode
    // code point, 0x10FFFF.
    if (c < 0x110000 && g_unichar_ismark(static_cast<gunichar>(c)))
        return true;
    if (isRegionalIndicator(c) && isRegionalIndicator(previous)) {
        // Flags pair up from the start of a run of indicators.
        size_t run = 0;
        for (size_t k = index; k > 0 && isRegionalIndicator(points[k - 1].value); --k)
            ++run;
        // An odd number of indicators before this one means it closes a pair. In a run of four,
        // the second and fourth extend (1 and 3 before them), while the third, with 2 before it,
        // starts a new flag.
        return run % 2 == 1;
    }
    return false;
}

// Pango counts in 1/1024 of a point in an int.
constexpr CGFloat kLargestExtent = (INT_MAX / 4) / PANGO_SCALE;

CGFloat points(int units) { return static_cast<CGFloat>(units) / PANGO_SCALE; }

// Text runs in the direction of its first strong character, as the text drawing decides it.
PangoDirection baseDirection(std::string_view text)
{
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    for (const auto& point : decode(text)) {
        hb_script_t script = hb_unicode_script(unicode, static_cast<hb_codepoint_t>(point.value));
        if (script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN)
            continue;
        return hb_script_get_horizontal_direction(script) == HB_DIRECTION_RTL ? PANGO_DIRECTION_RTL
                                                                              : PANGO_DIRECTION_LTR;
    }
    return PANGO_DIRECTION_LTR;
}

PangoAlignment pangoAlignment(NSTextAlignment alignment, PangoDirection direction)
{
    switch (alignment) {
    case NSTextAlignment::Left:
        return PANGO_ALIGN_LEFT;
    case NSTextAlignment::Center:
        return PANGO_ALIGN_CENTER;
    case NSTextAlignment::Right:
        return PANGO_ALIGN_RIGHT;
    case NSTextAlignment::Justified:
    case NSTextAlignment::Natural:
        break;
    }
    return direction == PANGO_DIRECTION_RTL ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT;
}

} // namespace

// The position counts in the sanitised text. If Pango gives no context or layout, the result is
// still a caret at the origin, one line high.
TextCaret caretInText(std::string_view text, size_t utf16Position, const std::shared_ptr<UIFont>& font,
    NSTextAlignment alignment, CGFloat wrapWidth)
{
    TextCaret caret;
    auto usedFont = font ? font : UIFont::systemFontOfSize(12);
    std::string valid = sanitisedText(text);
    size_t index = utf8OffsetOfUtf16(valid, utf16Position);
    CGFloat lineHeight = usedFont->lineHeight();
    caret.rect = CGRectMake(0, 0, 0, lineHeight);

    auto& registry = FontRegistry::shared();
    // Declared before the Pango objects, so it is destroyed after them and their release also
    // happens under the lock.
    auto guard = registry.lock();
    PangoContextPtr context { PangoFonts::createContext(registry) };
    if (!context)
        return caret;
    PangoLayoutPtr layout { pango_layout_new(context.get()) };
    if (!layout)
        return caret;
    PangoFontDescriptionPtr description { createPangoDescription(*usedFont) };
    pango_layout_set_font_description(layout.get(), description.get());
    PangoDirection direction = baseDirection(valid);
    pango_context_set_base_dir(context.get(), direction);
    // A layout caches what it took from its context, so it must be told that the base direction
    // changed.
    pango_layout_context_changed(layout.get());
    // With automatic direction on, Pango may swap left and right for a paragraph that runs against
    // the base direction.
    pango_layout_set_auto_dir(layout.get(), FALSE);
    pango_layout_set_alignment(layout.get(), pangoAlignment(alignment, direction));
    pango_layout_set_text(layout.get(), valid.data(), static_cast<int>(valid.size()));
    // An infinite, zero, negative or oversized width leaves the layout unwrapped; the upper limit
    // also keeps the product within an int. A width of 100 points becomes 102400 units.
    if (std::isfinite(wrapWidth) && wrapWidth > 0 && wrapWidth < kLargestExtent) {
        pango_layout_set_width(layout.get(), static_cast<int>(std::lround(wrapWidth * PANGO_SCALE)));
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    }
    PangoRectangle strong {};
    pango_layout_get_cursor_pos(layout.get(), static_cast<int>(index), &strong, nullptr);
    PangoRectangle logical {};
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    caret.rect = CGRectMake(points(strong.x), points(strong.y), 0, points(strong.height));
    caret.textSize = { points(logical.width), points(logical.height) };
    caret.lineCount = pango_layout_get_line_count(layout.get());
    return caret;
}

// A position inside a surrogate pair gives the start of that character, and one past the end gives
// the text's size. With a one-byte letter followed by a four-byte emoji, offset 2 gives byte 1 and
// offset 3 gives byte 5.
size_t utf8OffsetOfUtf16(std::string_view text, size_t utf16Offset)
{
    size_t units = 0;
    size_t i = 0;
    while (i < text.size()) {
        size_t length = std::min(sequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
        size_t width = length == 4 ? 2 : 1;
        if (units + width > utf16Offset)
            return i;
        units += width;
        i += length;
    }
    return text.size();
}

NSRange clampedRange(NSRange range, size_t utf16Length)
{
    size_t location = std::min(range.location, utf16Length);
    // Measured against what remains after the location, so no sum can overflow. For a length of 5,
    // {3, 10} becomes {3, 2} and {9, 1} becomes {5, 0}.
    size_t length = std::min(range.length, utf16Length - location);
    return { location, length };
}

// Both ends round down to a character start, so a range that covers only the first half of a
// surrogate pair removes nothing and the replacement goes in before that character.
std::string replacingRange(std::string_view text, NSRange range, std::string_view replacement)
{
    range = clampedRange(range, utf16Length(text));
    size_t start = utf8OffsetOfUtf16(text, range.location);
    size_t end = std::max(start, utf8OffsetOfUtf16(text, range.end()));
    std::string result;
    result.reserve(text.size() - (end - start) + replacement.size());
    result.append(text.substr(0, start));
    result.append(replacement);
    result.append(text.substr(end));
    return result;
}

NSRange composedCharacterRangeBefore(std::string_view text, size_t utf16Position)
{
    auto points = decode(text);
    // The last character that starts before the position; a position inside a surrogate pair stands before it.
    size_t count = 0;
    while (count < points.size() && points[count].utf16Start < utf16Position) {
        bool isPair = points[count].value > 0xFFFF;
        if (isPair && points[count].utf16Start + 2 > utf16Position)
            break;
        ++count;
    }
    if (count == 0)
        return { 0, 0 };
    size_t last = count - 1;
    size_t end = points[last].utf16Start + (points[last].value > 0xFFFF ? 2 : 1);
    size_t first = last;
    // Steps back while the code point joins its predecessor. For "e" plus U+0301 and position 2,
    // this goes from index 1 to 0 and the range is {0, 2}.
    while (first > 0 && extendsPrevious(points, first))
        --first;
    return { points[first].utf16Start, end - points[first].utf16Start };
}

size_t composedCharacterCount(std::string_view text)
{
    auto points = decode(text);
    size_t count = 0;
    for (size_t i = 0; i < points.size(); ++i)
        if (i == 0 || !extendsPrevious(points, i))
            ++count;
    return count;
}

std::string sanitisedText(std::string_view text)
{
    // The round trip through UTF-16 turns malformed bytes into U+FFFD.
    std::string valid = utf16ToUtf8(utf8ToUtf16(text));
    // NUL is well-formed, so it needs its own removal. The result can then be shorter than the
    // input, and offsets measured in the input may no longer match.
    std::erase(valid, '\0');
    return valid;
}

} // namespace qv
