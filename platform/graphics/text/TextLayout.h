#pragma once

#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/text/CGContextText.h"
#include "platform/graphics/text/TextAttributes.h"

#include <memory>
#include <string>

namespace qv {

// A paragraph set of one string in one set of attributes, laid out by Pango in points. Lines wrap at the width
// when the layout wraps; truncation puts an ellipsis into the last line that is kept. Text direction comes from
// the first strong character; an explicit alignment stays absolute for right-to-left text, natural follows it.
class TextLayout {
public:
    struct Constraints {
        // Zero, negative or infinite: no limit.
        CGFloat width { 0 };
        CGFloat height { 0 };
        // 0: no limit.
        int maximumLines { 0 };
        // False: each paragraph is one line, cut at the width by clipping or truncation.
        bool wraps { true };
    };

    TextLayout(const std::string& text, const TextAttributes& attributes, const Constraints& constraints);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Size of the lines that are kept, unrounded; (0, 0) for empty text.
    CGSize size() const { return m_size; }
    int lineCount() const { return m_lineCount; }
    // An ellipsis was put in or lines were left out.
    bool isTruncated() const { return m_truncated; }
    // Where the glyphs actually ink, relative to the layout's origin.
    CGRect inkRect() const;
    // Horizontal offset of the text inside the constraint width: alignment applied to a layout that does not wrap.
    CGFloat alignmentOffset() const { return m_alignmentOffset; }

    // Paints the text with its top left at `origin` in the context's user space, with the attributes' colours and
    // stroke width, or the context's text drawing mode when the stroke width is 0.
    void draw(const CGContextRef& context, CGPoint origin) const;

private:
    void build(const std::string& text, const Constraints& constraints);
    void measure();

    struct Impl;
    std::unique_ptr<Impl> m_impl;
    TextAttributes m_attributes;
    CGSize m_size;
    CGFloat m_alignmentOffset { 0 };
    CGFloat m_clipWidth { 0 };
    int m_lineCount { 0 };
    bool m_truncated { false };
    bool m_empty { true };
};

} // namespace qv
