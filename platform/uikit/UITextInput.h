#pragma once

#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/text/TextAttributes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class UIFont;

// A range of a string in UTF-16 code units, as the device counted text positions.
struct NSRange {
    size_t location { 0 };
    size_t length { 0 };

    size_t end() const { return location + length; }
    bool operator==(const NSRange&) const = default;
};

inline constexpr size_t NSNotFound = static_cast<size_t>(INT64_MAX);

inline NSRange NSMakeRange(size_t location, size_t length) { return { location, length }; }

// Editing UTF-8 text at UTF-16 positions. Every function takes any input: ranges past the end are cut to the
// text, positions inside a surrogate pair or a UTF-8 sequence move to the start of that character.
namespace qv {

// The byte offset of a UTF-16 position.
size_t utf8OffsetOfUtf16(std::string_view text, size_t utf16Offset);
// The range cut to a text of `utf16Length` units.
NSRange clampedRange(NSRange range, size_t utf16Length);
// Replaces the UTF-16 range (clamped) with the replacement; answers the text that results.
std::string replacingRange(std::string_view text, NSRange range, std::string_view replacement);
// The composed character sequence (a user-perceived character: a surrogate pair, a base letter with its marks,
// an emoji with its modifiers, joiners and variation selectors, a flag of two regional indicators, CR LF) that
// ends at the UTF-16 position; an empty range at 0 for position 0. This is what Backspace deletes.
NSRange composedCharacterRangeBefore(std::string_view text, size_t utf16Position);
// How many composed character sequences the text holds (what a secure field shows as dots).
size_t composedCharacterCount(std::string_view text);
// Where the caret stands at a UTF-16 position of a text laid out as the text drawing lays it out: one line per
// paragraph without a wrap width, wrapped and aligned inside a positive one. Coordinates are relative to the top
// left of the text's box; the size is the laid-out text's, with the empty line after a final line feed counted.
struct TextCaret {
    CGRect rect {};
    CGSize textSize {};
    int lineCount { 0 };
};
TextCaret caretInText(std::string_view text, size_t utf16Position, const std::shared_ptr<UIFont>& font,
    NSTextAlignment alignment, CGFloat wrapWidth);

// The text with invalid UTF-8 replaced by U+FFFD and NUL bytes removed, so that every offset is meaningful.
std::string sanitisedText(std::string_view text);

} // namespace qv
