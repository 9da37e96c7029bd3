/*
 * Packs numbers, points, rectangles and transforms into flat component lists, and reads a list
 * back as a transform or as text. Packing and reading must agree on the component order, since the
 * vector does not record which shape it came from.
 */
#include "platform/imaging/CIVector.h"

#include <sstream>

std::shared_ptr<CIVector> CIVector::vectorWithX(CGFloat x)
{
    return std::make_shared<CIVector>(std::vector<CGFloat> { x });
}

std::shared_ptr<CIVector> CIVector::vectorWithX(CGFloat x, CGFloat y)
{
    return std::make_shared<CIVector>(std::vector<CGFloat> { x, y });
}

std::shared_ptr<CIVector> CIVector::vectorWithX(CGFloat x, CGFloat y, CGFloat z)
{
    return std::make_shared<CIVector>(std::vector<CGFloat> { x, y, z });
}

std::shared_ptr<CIVector> CIVector::vectorWithX(CGFloat x, CGFloat y, CGFloat z, CGFloat w)
{
    return std::make_shared<CIVector>(std::vector<CGFloat> { x, y, z, w });
}

std::shared_ptr<CIVector> CIVector::vectorWithValues(const CGFloat* values, size_t count)
{
    // With the count at 0 the range below is empty, so a null pointer is never read.
    if (!values)
        count = 0;
    return std::make_shared<CIVector>(std::vector<CGFloat>(values, values + count));
}

std::shared_ptr<CIVector> CIVector::vectorWithCGPoint(CGPoint p) { return vectorWithX(p.x, p.y); }

std::shared_ptr<CIVector> CIVector::vectorWithCGRect(CGRect r)
{
    return vectorWithX(r.origin.x, r.origin.y, r.size.width, r.size.height);
}

std::shared_ptr<CIVector> CIVector::vectorWithCGAffineTransform(const CGAffineTransform& t)
{
    return std::make_shared<CIVector>(std::vector<CGFloat> { t.a, t.b, t.c, t.d, t.tx, t.ty });
}

// Missing components read as 0, so an empty vector gives the all-zero transform, not the identity;
// (1, 0, 0, 1) does give the identity.
CGAffineTransform CIVector::CGAffineTransformValue() const
{
    return { valueAtIndex(0), valueAtIndex(1), valueAtIndex(2), valueAtIndex(3), valueAtIndex(4), valueAtIndex(5) };
}

std::string CIVector::stringRepresentation() const
{
    std::ostringstream out;
    out << '[';
    // The stream's default precision keeps six significant digits: 1234567 prints as 1.23457e+06,
    // so the text may not restore the exact value.
    for (size_t i = 0; i < m_values.size(); ++i)
        out << (i ? " " : "") << m_values[i];
    out << ']';
    return out.str();
}
