/*
 * Holds a list of numbers of any length that callers can read by index or as a point, rectangle or
 * transform. The factories fill the list once at construction, and those readers all go through
 * valueAtIndex, so a list too short for the requested shape still gives a defined result.
 * Comparison and count work on the stored list itself, where the length matters.
 */
#pragma once

#include "platform/graphics/CGAffineTransform.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/runtime/NSObject.h"

#include <memory>
#include <string>
#include <vector>

// An immutable vector of numbers, the filters' points, rectangles and curve points. Components past the count
// read as 0.
class CIVector : public NSObject {
    QV_OBJECT(CIVector, NSObject)
public:
    CIVector() = default;
    // Takes the list by value and moves it in, so a caller's temporary is not copied.
    explicit CIVector(std::vector<CGFloat> values)
        : m_values(std::move(values))
    {
    }

    static std::shared_ptr<CIVector> vectorWithX(CGFloat x);
    static std::shared_ptr<CIVector> vectorWithX(CGFloat x, CGFloat y);
    static std::shared_ptr<CIVector> vectorWithX(CGFloat x, CGFloat y, CGFloat z);
    static std::shared_ptr<CIVector> vectorWithX(CGFloat x, CGFloat y, CGFloat z, CGFloat w);
    // Makes a new vector like the factories; it does not initialise an existing one.
    static std::shared_ptr<CIVector> initWithX(CGFloat x, CGFloat y) { return vectorWithX(x, y); }
    static std::shared_ptr<CIVector> vectorWithValues(const CGFloat* values, size_t count);
    static std::shared_ptr<CIVector> vectorWithCGPoint(CGPoint point);
    // (x, y, width, height)
    static std::shared_ptr<CIVector> vectorWithCGRect(CGRect rect);
    // (a, b, c, d, tx, ty)
    static std::shared_ptr<CIVector> vectorWithCGAffineTransform(const CGAffineTransform& transform);

    size_t count() const { return m_values.size(); }
    // The index is unsigned, so a negative argument wraps to a huge one and also reads as 0.
    CGFloat valueAtIndex(size_t index) const { return index < m_values.size() ? m_values[index] : 0; }
    CGFloat X() const { return valueAtIndex(0); }
    CGFloat Y() const { return valueAtIndex(1); }
    CGFloat Z() const { return valueAtIndex(2); }
    CGFloat W() const { return valueAtIndex(3); }
    CGPoint CGPointValue() const { return { X(), Y() }; }
    // A two-component vector (3, 4) gives a rectangle at (3, 4) with zero size.
    CGRect CGRectValue() const { return CGRectMake(X(), Y(), Z(), W()); }
    CGAffineTransform CGAffineTransformValue() const;
    // "[x y]"
    std::string stringRepresentation() const;
    std::string description() const override { return stringRepresentation(); }
    // Lengths must match too: (1, 2) and (1, 2, 0) differ although their components read the same.
    // A vector holding a NaN does not equal even itself.
    bool isEqual(const CIVector& other) const { return m_values == other.m_values; }

private:
    std::vector<CGFloat> m_values;
};
