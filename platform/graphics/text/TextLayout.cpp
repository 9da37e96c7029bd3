/*
 * Turns one string with one set of attributes into a Pango layout, cuts it to the given limits,
 * and paints it through cairo. The constructor cleans the text and does all the layout work in
 * build(), which ends by storing size, line count and truncation; inkRect() and draw() later read
 * that finished layout. If no layout could be made, m_empty stays true and both of them do
 * nothing. Pango work runs under the FontRegistry lock, which is recursive, so helpers may take it
 * again.
 */
#include "platform/graphics/text/TextLayout.h"

#include "platform/graphics/UIColor.h"
#include "platform/graphics/internal/CairoContext.h"
#include "platform/graphics/internal/CairoText.h"
#include "platform/graphics/internal/TextHandles.h"
#include "platform/graphics/text/FontRegistry.h"
#include "platform/graphics/text/UIFont.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace qv {

namespace {

constexpr CGFloat kDefaultFontSize = 12;
// Pango counts in 1/1024 of a point in an int; limits beyond this are no limits.
constexpr CGFloat kLargestExtent = (INT_MAX / 4) / PANGO_SCALE;

// NaN, infinity, zero and negative values all mean no limit, and so does anything from 524287
// points up, the value of kLargestExtent.
bool isLimit(CGFloat value) { return std::isfinite(value) && value > 0 && value < kLargestExtent; }

// The clamp keeps the product inside an int: the largest input gives 524287 * 1024 = 536869888. As
// an ordinary case, 10.5 points become 10752 units.
int pangoUnits(CGFloat points)
{
    return static_cast<int>(std::lround(std::clamp(points, 0.0, kLargestExtent) * PANGO_SCALE));
}

CGFloat points(int units) { return static_cast<CGFloat>(units) / PANGO_SCALE; }

// Pango wants valid UTF-8 without NUL bytes; anything else becomes the replacement character.
std::string sanitised(const std::string& text)
{
    // NUL bytes are dropped before validation, since g_utf8_validate rejects them when given a
    // length, and the C string from g_utf8_make_valid would end at the first one. A text of
    // nothing but NULs therefore counts as empty.
    std::string withoutNul;
    withoutNul.reserve(text.size());
    for (char c : text) {
        if (c != '\0')
            withoutNul.push_back(c);
    }
    if (g_utf8_validate(withoutNul.data(), static_cast<gssize>(withoutNul.size()), nullptr))
        return withoutNul;
    gchar* valid = g_utf8_make_valid(withoutNul.data(), static_cast<gssize>(withoutNul.size()));
    std::string result = valid ? valid : "";
    g_free(valid);
    return result;
}

// 0 left, 0.5 centre, 1 right, for a text running in `direction`.
double alignmentFactor(NSTextAlignment alignment, PangoDirection direction)
{
    switch (alignment) {
    case NSTextAlignment::Left:
        return 0;
    case NSTextAlignment::Center:
        return 0.5;
    case NSTextAlignment::Right:
        return 1;
    // Justified text has a last line that is not stretched, so it takes its side from the text
    // direction just as natural alignment does.
    case NSTextAlignment::Justified:
    case NSTextAlignment::Natural:
        break;
    }
    return direction == PANGO_DIRECTION_RTL ? 1 : 0;
}

// Comparing doubles exactly works here because alignmentFactor() returns the literals 0, 0.5 and
// 1.
PangoAlignment pangoAlignment(double factor)
{
    if (factor == 0)
        return PANGO_ALIGN_LEFT;
    return factor == 1 ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_CENTER;
}

PangoEllipsizeMode ellipsizeMode(NSLineBreakMode mode)
{
    switch (mode) {
    case NSLineBreakMode::ByTruncatingHead:
        return PANGO_ELLIPSIZE_START;
    case NSLineBreakMode::ByTruncatingTail:
        return PANGO_ELLIPSIZE_END;
    case NSLineBreakMode::ByTruncatingMiddle:
        return PANGO_ELLIPSIZE_MIDDLE;
    // The wrapping and clipping modes leave out surplus text without putting in an ellipsis.
    default:
        return PANGO_ELLIPSIZE_NONE;
    }
}

struct LineBox {
    CGFloat top { 0 };
    CGFloat bottom { 0 };
    int startIndex { 0 };
};

// Boxes run from top to bottom in points, measured from the layout's top. startIndex is a byte
// offset into the layout's text, which cutAtLine() uses to cut the string. The boxes go stale as
// soon as the layout's text, width or ellipsizing changes.
std::vector<LineBox> lineBoxes(PangoLayout* layout)
{
    std::vector<LineBox> boxes;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    if (!iter)
        return boxes;
    do {
        PangoRectangle logical {};
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        boxes.push_back({ points(logical.y), points(logical.y + logical.height), line ? line->start_index : 0 });
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return boxes;
}

// How many of the laid-out lines the limits keep; at least one.
int linesAllowed(const std::vector<LineBox>& boxes, int maximumLines, CGFloat height)
{
    int allowed = static_cast<int>(boxes.size());
    if (maximumLines > 0)
        allowed = std::min(allowed, maximumLines);
    if (isLimit(height)) {
        int fitting = 0;
        for (const auto& box : boxes) {
            // The 0.01 point of slack absorbs rounding to Pango units. With line bottoms at 14, 28
            // and 42 and a height of 30, two lines fit; a height of 5 fits none, and the final max
            // still keeps one.
            if (box.bottom > height + 0.01)
                break;
            ++fitting;
        }
        allowed = std::min(allowed, fitting);
    }
    return std::max(allowed, 1);
}

// Keeps the text of the first `lines` lines, without the break that ended the last one.
void cutAtLine(PangoLayout* layout, const std::vector<LineBox>& boxes, int lines)
{
    if (lines >= static_cast<int>(boxes.size()))
        return;
    const char* text = pango_layout_get_text(layout);
    // The first dropped line starts where the kept text ends. For "one\ntwo\nthree" cut to two
    // lines that is byte 8, which leaves "one\ntwo\n"; the trailing break must go too, or Pango
    // would lay out an empty third line. The copy is needed because the pointer belongs to the
    // layout whose text is about to be replaced.
    std::string kept(text, static_cast<size_t>(boxes[static_cast<size_t>(lines)].startIndex));
    while (!kept.empty() && (kept.back() == '\n' || kept.back() == '\r'))
        kept.pop_back();
    pango_layout_set_text(layout, kept.data(), static_cast<int>(kept.size()));
}

// Pango's word wrapping slows down with the square of a word's length; past this a word is broken anywhere,
// which is what word wrapping does to a word wider than the line anyway.
constexpr size_t kLongestWrappedWord = 120;

// Counts characters, not bytes, between white space: a run of 120 passes and the 121st character
// answers true. The text must be valid UTF-8, because g_utf8_next_char trusts the lead byte to
// find the next character.
bool hasOverlongWord(const std::string& text)
{
    size_t run = 0;
    for (const gchar* p = text.data(); p < text.data() + text.size(); p = g_utf8_next_char(p)) {
        if (g_unichar_isspace(g_utf8_get_char(p)))
            run = 0;
        else if (++run > kLongestWrappedWord)
            return true;
    }
    return false;
}

// The direction of the first character that has one (the first strong character); left to right without one.
PangoDirection baseDirection(const std::string& text)
{
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    const gchar* end = text.data() + text.size();
    for (const gchar* p = text.data(); p < end; p = g_utf8_next_char(p)) {
        hb_script_t script = hb_unicode_script(unicode, g_utf8_get_char(p));
        // Digits, spaces and punctuation belong to no single script and are passed over, so "12"
        // followed by Hebrew letters runs right to left.
        if (script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN)
            continue;
        return hb_script_get_horizontal_direction(script) == HB_DIRECTION_RTL ? PANGO_DIRECTION_RTL
                                                                              : PANGO_DIRECTION_LTR;
    }
    return PANGO_DIRECTION_LTR;
}

// Covers both a missing UIColor and one without a CGColor, so draw() can use the result without a
// null check.
CGColorRef colorOrBlack(const std::shared_ptr<UIColor>& color)
{
    if (color && color->CGColor())
        return color->CGColor();
    return CGColorCreateGenericGray(0, 1);
}

} // namespace

struct TextLayout::Impl {
    // Members are destroyed in reverse order, so the layout is released before the context it was
    // made from.
    PangoContextPtr context;
    PangoLayoutPtr layout;
};

TextLayout::TextLayout(const std::string& text, const TextAttributes& attributes, const Constraints& constraints)
    : m_impl(std::make_unique<Impl>())
    , m_attributes(attributes)
{
    // build() and draw() dereference the font without a check, so it has to be filled in before
    // build() runs.
    if (!m_attributes.font)
        m_attributes.font = UIFont::systemFontOfSize(kDefaultFontSize);
    build(sanitised(text), constraints);
}

TextLayout::~TextLayout()
{
    // Pango objects go under the registry's lock like every other use of them.
    auto guard = FontRegistry::shared().lock();
    // The reset is explicit because members are destroyed after the body, when the guard has
    // already let go of the lock.
    m_impl.reset();
}

// Sets font, direction and text first, then width and wrapping, then measures the lines and cuts
// those over the limits. measure() comes last so that it sees the final text. Each early return
// leaves m_empty true and the size at zero.
void TextLayout::build(const std::string& text, const Constraints& constraints)
{
    if (text.empty())
        return;
    auto& registry = FontRegistry::shared();
    auto guard = registry.lock();
    m_impl->context.reset(PangoFonts::createContext(registry));
    if (!m_impl->context)
        return;
    m_impl->layout.reset(pango_layout_new(m_impl->context.get()));
    PangoLayout* layout = m_impl->layout.get();
    if (!layout)
        return;
    m_empty = false;

    PangoFontDescriptionPtr description { createPangoDescription(*m_attributes.font) };
    pango_layout_set_font_description(layout, description.get());

    // Direction comes from the text; alignment is then stated in absolute terms so Pango never mirrors it.
    PangoDirection direction = baseDirection(text);
    pango_context_set_base_dir(m_impl->context.get(), direction);
    // The layout already exists when its context's direction changes, so it has to be told to drop
    // what it derived from the old one.
    pango_layout_context_changed(layout);
    // With automatic direction Pango would judge each paragraph separately and swap left and right
    // for one that runs against the base direction.
    pango_layout_set_auto_dir(layout, FALSE);
    double factor = alignmentFactor(m_attributes.alignment, direction);
    pango_layout_set_alignment(layout, pangoAlignment(factor));
    pango_layout_set_justify(layout, m_attributes.alignment == NSTextAlignment::Justified);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));

    // A wrapping layout without a usable width takes the second branch below, where lines end at
    // paragraph breaks alone.
    const bool hasWidth = isLimit(constraints.width);
    const PangoEllipsizeMode ellipsize = ellipsizeMode(m_attributes.lineBreakMode);

    if (constraints.wraps && hasWidth) {
        pango_layout_set_width(layout, pangoUnits(constraints.width));
        bool byCharacter = m_attributes.lineBreakMode == NSLineBreakMode::ByCharWrapping || hasOverlongWord(text);
        // PANGO_WRAP_WORD_CHAR breaks between words and falls back to characters for a word that
        // does not fit the line.
        pango_layout_set_wrap(layout, byCharacter ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
        // This first pass runs without an ellipsis, to learn how many lines the whole text needs
        // and where the last permitted one ends.
        auto boxes = lineBoxes(layout);
        int allowed = linesAllowed(boxes, constraints.maximumLines, constraints.height);
        if (static_cast<int>(boxes.size()) > allowed) {
            m_truncated = true;
            if (ellipsize != PANGO_ELLIPSIZE_NONE) {
                // Pango ellipsizes the line after which less than two lines of height remain.
                const auto& last = boxes[static_cast<size_t>(allowed - 1)];
                pango_layout_set_ellipsize(layout, ellipsize);
                // Half a line of spare height lands safely between two line counts. With 14 point
                // lines and two allowed, the height is 28 + 7 = 35, more than two lines and less
                // than three.
                pango_layout_set_height(layout, pangoUnits(last.bottom + (last.bottom - last.top) / 2));
            }
            // Paragraphs after the ellipsized line (or every line past the limit when clipping) go.
            cutAtLine(layout, lineBoxes(layout), allowed);
        }
    } else {
        if (hasWidth && ellipsize != PANGO_ELLIPSIZE_NONE) {
            pango_layout_set_width(layout, pangoUnits(constraints.width));
            pango_layout_set_ellipsize(layout, ellipsize);
            pango_layout_set_height(layout, -1); // one line per paragraph
        } else if (hasWidth) {
            // The width is kept from Pango, which would wrap at it. The cut is made by the clip in
            // draw(), and the alignment by the offset computed below.
            m_clipWidth = constraints.width;
        }
        auto boxes = lineBoxes(layout);
        int allowed = linesAllowed(boxes, constraints.maximumLines, constraints.height);
        if (static_cast<int>(boxes.size()) > allowed) {
            m_truncated = true;
            cutAtLine(layout, boxes, allowed);
        }
    }
    // Catches an ellipsis inside a line when no whole line was left out, as happens in the
    // unwrapped branch.
    if (pango_layout_is_ellipsized(layout))
        m_truncated = true;

    measure();
    if (m_clipWidth > 0) {
        if (m_size.width > m_clipWidth)
            m_truncated = true;
        // Must use the full text width, before it is limited below. Centred in 100 points, a 60
        // point text moves right by 20, while a 140 point text moves left by 20 and loses the same
        // amount at both ends.
        m_alignmentOffset = (m_clipWidth - m_size.width) * factor;
        m_size.width = std::min(m_size.width, m_clipWidth);
    }
}

// Uses logical extents, meaning advances and line heights, so the size does not depend on which
// glyphs happen to have ink. The layout must exist.
void TextLayout::measure()
{
    PangoRectangle logical {};
    pango_layout_get_extents(m_impl->layout.get(), nullptr, &logical);
    m_size = { points(logical.width), points(logical.height) };
    m_lineCount = pango_layout_get_line_count(m_impl->layout.get());
}

CGRect TextLayout::inkRect() const
{
    if (m_empty)
        return CGRectZero;
    auto guard = FontRegistry::shared().lock();
    PangoRectangle ink {};
    pango_layout_get_extents(m_impl->layout.get(), &ink, nullptr);
    // Adds the same alignment offset as draw(), but does not cut the result at the clip width.
    return CGRectMake(points(ink.x) + m_alignmentOffset, points(ink.y), points(ink.width), points(ink.height));
}

namespace {
// Adds the glyph outlines to cairo's current path, the layout's top left at `topLeft`.
void appendLayoutPath(cairo_t* cr, PangoLayout* layout, CGPoint topLeft)
{
    // draw() already holds this lock when it calls here, which works because the mutex is
    // recursive.
    auto guard = FontRegistry::shared().lock();
    cairo_move_to(cr, topLeft.x, topLeft.y);
    pango_cairo_layout_path(cr, layout);
}
} // namespace

// Settles mode, line width and colours first, then paints between a save and a restore of the
// graphics state. The fill comes before the stroke, so outlines lie on top of the glyph bodies.
void TextLayout::draw(const CGContextRef& context, CGPoint origin) const
{
    if (m_empty || !context || !qv::CairoContext::cairo(*context))
        return;
    cairo_t* cr = qv::CairoContext::cairo(*context);

    CGTextDrawingMode mode = textDrawingMode(cr);
    CGFloat lineWidth = cairo_get_line_width(cr);
    if (m_attributes.strokeWidth != 0 && std::isfinite(m_attributes.strokeWidth)) {
        mode = m_attributes.strokeWidth > 0 ? CGTextDrawingMode::Stroke : CGTextDrawingMode::FillStroke;
        // The sign has already chosen the mode, so just the magnitude counts: 3 or -3 percent at
        // 20 points gives a 0.6 point line.
        lineWidth = std::fabs(m_attributes.strokeWidth) / 100 * m_attributes.font->pointSize();
    }
    if (mode == CGTextDrawingMode::Invisible)
        return;
    // Written as a negation so that NaN is caught as well. In a context scaled by 2, one device
    // pixel comes back as 0.5 units.
    if (!(lineWidth > 0) || !std::isfinite(lineWidth)) {
        // A zero width strokes the thinnest line the device can show: one pixel.
        double dx = 1, dy = 0;
        cairo_device_to_user_distance(cr, &dx, &dy);
        lineWidth = std::hypot(dx, dy);
    }
    CGColorRef fillColor = colorOrBlack(m_attributes.foregroundColor);
    CGColorRef strokeColor = m_attributes.strokeColor ? colorOrBlack(m_attributes.strokeColor) : fillColor;

    auto guard = FontRegistry::shared().lock();
    CGContextSaveGState(context);
    if (m_clipWidth > 0) {
        // Clipping cuts sideways only; ascenders and descenders keep their ink.
        CGFloat margin = m_size.height + m_attributes.font->pointSize();
        // With a 14 point high layout and a 12 point font the margin is 26, so the clip reaches 26
        // points above and below the text and is 66 high.
        cairo_rectangle(cr, origin.x, origin.y - margin, m_clipWidth, m_size.height + 2 * margin);
        cairo_clip(cr);
    }
    if (mode == CGTextDrawingMode::Fill || mode == CGTextDrawingMode::FillStroke) {
        const auto& state = context->state();
        // The direct route sets nothing but an RGBA source, so a pattern, context alpha, blend
        // mode or shadow would be lost on it. Any of these sends the text through the context's
        // own path filling instead.
        bool plain = state.alpha == 1 && state.blendMode == CGBlendMode::Normal && !fillColor->isPattern()
            && !(state.shadowColor && state.shadowColor->alpha() > 0) && state.shadowBlur == 0
            && state.shadowOffset == CGSizeZero;
        if (plain) {
            // Pango's own glyph drawing keeps colour glyphs that have no outline.
            CGFloat rgba[4];
            fillColor->getRGBA(rgba);
            cairo_save(cr);
            cairo_new_path(cr);
            cairo_set_source_rgba(cr, rgba[0], rgba[1], rgba[2], rgba[3]);
            cairo_move_to(cr, origin.x + m_alignmentOffset, origin.y);
            pango_cairo_show_layout(cr, m_impl->layout.get());
            cairo_restore(cr);
        } else {
            CGContextSetFillColorWithColor(context, fillColor);
            cairo_new_path(cr);
            appendLayoutPath(cr, m_impl->layout.get(), CGPoint { origin.x + m_alignmentOffset, origin.y });
            context->fillCurrentPath(false);
        }
    }
    if (mode == CGTextDrawingMode::Stroke || mode == CGTextDrawingMode::FillStroke) {
        CGContextSetStrokeColorWithColor(context, strokeColor);
        cairo_set_line_width(cr, lineWidth);
        // Starts afresh so that the stroke cannot pick up outlines left from the fill.
        cairo_new_path(cr);
        appendLayoutPath(cr, m_impl->layout.get(), CGPoint { origin.x + m_alignmentOffset, origin.y });
        context->strokeCurrentPath();
    }
    // Cairo does not keep the path in its saved state, so the restore would leave the glyph
    // outlines behind for the caller's next path.
    cairo_new_path(cr);
    CGContextRestoreGState(context);
}

} // namespace qv
