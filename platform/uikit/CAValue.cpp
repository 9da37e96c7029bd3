/*
 * Computes the in-between and summed values of an animation. interpolate visits the alternative
 * held by both ends and lets overload resolution pick the matching mix; points, sizes, rectangles
 * and colours come down to the scalar mix per component, while 3D transforms first try to blend as
 * rotation and scale. addValues works on the same variant but sums, or concatenates for
 * transforms. Nothing is kept between calls. The mix overloads must stand above interpolate, since
 * its generic lambda finds them by ordinary lookup; a new alternative in CAValue needs one there
 * too.
 */
#include "platform/uikit/CAValue.h"

#include "platform/graphics/UIColor.h"

namespace qv {

namespace {

// t is not clamped, so an overshooting curve passes the end value: from 0 to 10 at t = 1.2 gives
// 12.
double mix(double a, double b, double t) { return a + (b - a) * t; }
CGPoint mix(CGPoint a, CGPoint b, double t) { return { mix(a.x, b.x, t), mix(a.y, b.y, t) }; }
CGSize mix(CGSize a, CGSize b, double t) { return { mix(a.width, b.width, t), mix(a.height, b.height, t) }; }
CGRect mix(const CGRect& a, const CGRect& b, double t)
{
    return { mix(a.origin, b.origin, t), mix(a.size, b.size, t) };
}

// Plain blend of the entries, unlike the 3D overload: half way from identity to a quarter turn a
// and b are both 0.5, so the content shrinks to about 0.71 on the way.
CGAffineTransform mix(const CGAffineTransform& a, const CGAffineTransform& b, double t)
{
    return { mix(a.a, b.a, t), mix(a.b, b.b, t), mix(a.c, b.c, t), mix(a.d, b.d, t), mix(a.tx, b.tx, t),
        mix(a.ty, b.ty, t) };
}

CATransform3D mix(const CATransform3D& a, const CATransform3D& b, double t)
{
    // Affine transforms made of rotation and scale interpolate through their parts, so a quarter turn stays
    // a rigid turn half way; anything else blends element by element.
    if (CATransform3DIsAffine(a) && CATransform3DIsAffine(b)) {
        auto pa = CATransform3DGetAffineTransform(a), pb = CATransform3DGetAffineTransform(b);
        auto decompose = [](const CGAffineTransform& m, double& sx, double& sy, double& angle) {
            sx = std::hypot(m.a, m.b);
            angle = std::atan2(m.b, m.a);
            // The sign of the determinant goes into sy, so a mirrored transform survives: scale
            // (-1, 1) reads as sx 1, sy -1 and a half turn. With sx = 0 the division is avoided
            // and the angle is 0.
            double det = m.a * m.d - m.b * m.c;
            sy = sx != 0 ? det / sx : std::hypot(m.c, m.d);
        };
        double sxa, sya, ra, sxb, syb, rb;
        decompose(pa, sxa, sya, ra);
        decompose(pb, sxb, syb, rb);
        // Shear does not survive the decomposition: blend plainly then.
        auto rebuilt = [](double sx, double sy, double r) {
            return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), CGAffineTransformMakeRotation(r));
        };
        auto close = [](const CGAffineTransform& x, const CGAffineTransform& y) {
            return std::fabs(x.a - y.a) + std::fabs(x.b - y.b) + std::fabs(x.c - y.c) + std::fabs(x.d - y.d) < 1e-9;
        };
        if (close(rebuilt(sxa, sya, ra), pa) && close(rebuilt(sxb, syb, rb), pb)) {
            // Both angles come from atan2, so one correction by a full turn is enough to take the
            // shorter way: from 170 to -170 degrees, the end becomes 190 and the turn covers 20
            // degrees instead of 340.
            if (rb - ra > M_PI)
                rb -= 2 * M_PI;
            else if (ra - rb > M_PI)
                rb += 2 * M_PI;
            auto m = rebuilt(mix(sxa, sxb, t), mix(sya, syb, t), mix(ra, rb, t));
            m.tx = mix(pa.tx, pb.tx, t);
            m.ty = mix(pa.ty, pb.ty, t);
            return CATransform3DMakeAffineTransform(m);
        }
    }
    CATransform3D r;
    const CGFloat* x = &a.m11;
    const CGFloat* y = &b.m11;
    CGFloat* z = &r.m11;
    for (int i = 0; i < 16; ++i)
        z[i] = mix(x[i], y[i], t);
    return r;
}

std::shared_ptr<UIColor> mix(const std::shared_ptr<UIColor>& a, const std::shared_ptr<UIColor>& b, double t)
{
    CGFloat ca[4] = { 0, 0, 0, 0 }, cb[4] = { 0, 0, 0, 0 };
    if (a && a->CGColor())
        a->CGColor()->getRGBA(ca);
    if (b && b->CGColor())
        b->CGColor()->getRGBA(cb);
    // Pattern images have no components to blend, so the start colour holds until t reaches 1.
    if ((a && a->patternImage()) || (b && b->patternImage()))
        return t >= 1 ? b : a;
    // A missing colour is transparent in the other's hue, so fades do not pass through black.
    if (!a)
        std::copy(cb, cb + 3, ca);
    // With red at one end and nothing at the other, half way is (1, 0, 0, 0.5). If both are
    // missing, the result is a transparent colour object, not null.
    if (!b)
        std::copy(ca, ca + 3, cb);
    return UIColor::colorWithRed(
        mix(ca[0], cb[0], t), mix(ca[1], cb[1], t), mix(ca[2], cb[2], t), mix(ca[3], cb[3], t));
}

} // namespace

CAValue interpolate(const CAValue& from, const CAValue& to, double t)
{
    if (from.index() != to.index()) {
        // Colours may be missing at one end.
        if (std::holds_alternative<std::shared_ptr<UIColor>>(from) && isEmpty(to))
            return mix(std::get<std::shared_ptr<UIColor>>(from), nullptr, t);
        if (std::holds_alternative<std::shared_ptr<UIColor>>(to) && isEmpty(from))
            return mix(nullptr, std::get<std::shared_ptr<UIColor>>(to), t);
        return t >= 1 ? to : from;
    }
    // The kinds are equal from here on, so std::get on the other value cannot throw.
    return std::visit(
        [&](const auto& a) -> CAValue {
            using T = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return a;
            else
                return mix(a, std::get<T>(to), t);
        },
        from);
}

// Empty values and colours have no sum and fall through to the last line, which answers `from`
// unchanged.
CAValue addValues(const CAValue& from, const CAValue& by)
{
    if (from.index() != by.index())
        return from;
    if (auto* a = std::get_if<double>(&from))
        return *a + std::get<double>(by);
    if (auto* a = std::get_if<CGPoint>(&from)) {
        auto b = std::get<CGPoint>(by);
        return CGPoint { a->x + b.x, a->y + b.y };
    }
    if (auto* a = std::get_if<CGSize>(&from)) {
        auto b = std::get<CGSize>(by);
        return CGSize { a->width + b.width, a->height + b.height };
    }
    if (auto* a = std::get_if<CGRect>(&from)) {
        auto b = std::get<CGRect>(by);
        return CGRectMake(a->origin.x + b.origin.x, a->origin.y + b.origin.y, a->size.width + b.size.width,
            a->size.height + b.size.height);
    }
    // `by` is applied first, inside the space of `from`: scaling by 2 on top of a translation of
    // 10 keeps the offset at 10, where the other order would make it 20.
    if (auto* a = std::get_if<CATransform3D>(&from))
        return CATransform3DConcat(std::get<CATransform3D>(by), *a);
    if (auto* a = std::get_if<CGAffineTransform>(&from))
        return CGAffineTransformConcat(std::get<CGAffineTransform>(by), *a);
    return from;
}

std::optional<double> asNumber(const CAValue& v)
{
    if (auto* d = std::get_if<double>(&v))
        return *d;
    return std::nullopt;
}

} // namespace qv
