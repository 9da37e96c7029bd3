/*
 * Builds, combines and inverts 4x4 transforms. Points act as row vectors: translation sits in the
 * fourth row, and in a product the left matrix applies first. The Make functions start from a
 * default-constructed transform and rely on it being the identity, while products and inversion go
 * through a temporary array form that can be indexed.
 */
#include "platform/uikit/CATransform3D.h"

#include <array>
#include <cmath>

namespace {

using Matrix = std::array<std::array<CGFloat, 4>, 4>;

Matrix toMatrix(const CATransform3D& t)
{
    return { { { t.m11, t.m12, t.m13, t.m14 }, { t.m21, t.m22, t.m23, t.m24 }, { t.m31, t.m32, t.m33, t.m34 },
        { t.m41, t.m42, t.m43, t.m44 } } };
}

CATransform3D fromMatrix(const Matrix& m)
{
    return { m[0][0], m[0][1], m[0][2], m[0][3], m[1][0], m[1][1], m[1][2], m[1][3], m[2][0], m[2][1], m[2][2], m[2][3],
        m[3][0], m[3][1], m[3][2], m[3][3] };
}

} // namespace

CATransform3D CATransform3DConcat(const CATransform3D& a, const CATransform3D& b)
{
    // Both inputs are copied first, so the result may be assigned back to either one.
    Matrix x = toMatrix(a), y = toMatrix(b), r {};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            CGFloat sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += x[i][k] * y[k][j];
            r[i][j] = sum;
        }
    return fromMatrix(r);
}

CATransform3D CATransform3DMakeTranslation(CGFloat tx, CGFloat ty, CGFloat tz)
{
    CATransform3D t;
    t.m41 = tx;
    t.m42 = ty;
    t.m43 = tz;
    return t;
}

CATransform3D CATransform3DMakeScale(CGFloat sx, CGFloat sy, CGFloat sz)
{
    CATransform3D t;
    t.m11 = sx;
    t.m22 = sy;
    t.m33 = sz;
    return t;
}

CATransform3D CATransform3DMakeRotation(CGFloat angle, CGFloat x, CGFloat y, CGFloat z)
{
    CGFloat length = std::sqrt(x * x + y * y + z * z);
    // A zero or non-finite axis has no direction to normalize, so it gives no rotation.
    if (length == 0 || !std::isfinite(length))
        return CATransform3DIdentity;
    x /= length;
    y /= length;
    z /= length;
    CGFloat c = std::cos(angle), s = std::sin(angle), k = 1 - c;
    // Same sense as CGAffineTransformMakeRotation for the z axis.
    CATransform3D t;
    // For 90 degrees about z, c is 0 and s is 1, so m12 is 1 and m21 is -1: the x axis turns onto
    // the y axis.
    t.m11 = c + k * x * x;
    t.m12 = k * x * y + s * z;
    t.m13 = k * x * z - s * y;
    t.m21 = k * x * y - s * z;
    t.m22 = c + k * y * y;
    t.m23 = k * y * z + s * x;
    t.m31 = k * x * z + s * y;
    t.m32 = k * y * z - s * x;
    t.m33 = c + k * z * z;
    return t;
}

CATransform3D CATransform3DTranslate(const CATransform3D& t, CGFloat tx, CGFloat ty, CGFloat tz)
{
    // The new step goes on the left, so it applies before t and is measured in t's coordinates.
    // Moving by 10 inside a scale of 2 gives m41 = 20.
    return CATransform3DConcat(CATransform3DMakeTranslation(tx, ty, tz), t);
}

CATransform3D CATransform3DScale(const CATransform3D& t, CGFloat sx, CGFloat sy, CGFloat sz)
{
    return CATransform3DConcat(CATransform3DMakeScale(sx, sy, sz), t);
}

CATransform3D CATransform3DRotate(const CATransform3D& t, CGFloat angle, CGFloat x, CGFloat y, CGFloat z)
{
    return CATransform3DConcat(CATransform3DMakeRotation(angle, x, y, z), t);
}

CATransform3D CATransform3DInvert(const CATransform3D& t)
{
    // Gauss-Jordan with partial pivoting.
    Matrix a = toMatrix(t), inv {};
    for (int i = 0; i < 4; ++i)
        inv[i][i] = 1;
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int row = col + 1; row < 4; ++row)
            if (std::fabs(a[row][col]) > std::fabs(a[pivot][col]))
                pivot = row;
        // No usable pivot means the matrix is singular, as with a scale of 0, and the input is
        // returned unchanged. Callers get no other sign of it.
        if (std::fabs(a[pivot][col]) < 1e-12)
            return t;
        // Each row operation is done on both matrices, so inv becomes the inverse as a becomes the
        // identity.
        std::swap(a[pivot], a[col]);
        std::swap(inv[pivot], inv[col]);
        // Saved first because the loop overwrites this entry; f below is saved for the same
        // reason.
        CGFloat p = a[col][col];
        for (int j = 0; j < 4; ++j) {
            a[col][j] /= p;
            inv[col][j] /= p;
        }
        for (int row = 0; row < 4; ++row) {
            if (row == col)
                continue;
            CGFloat f = a[row][col];
            for (int j = 0; j < 4; ++j) {
                a[row][j] -= f * a[col][j];
                inv[row][j] -= f * inv[col][j];
            }
        }
    }
    return fromMatrix(inv);
}

CATransform3D CATransform3DMakeAffineTransform(const CGAffineTransform& m)
{
    CATransform3D t;
    t.m11 = m.a;
    t.m12 = m.b;
    t.m21 = m.c;
    t.m22 = m.d;
    t.m41 = m.tx;
    t.m42 = m.ty;
    return t;
}

bool CATransform3DIsAffine(const CATransform3D& t)
{
    // The comparisons are exact, so a tiny rounding residue in one of these entries makes the
    // answer false.
    return t.m13 == 0 && t.m14 == 0 && t.m23 == 0 && t.m24 == 0 && t.m31 == 0 && t.m32 == 0 && t.m33 == 1 && t.m34 == 0
        && t.m43 == 0 && t.m44 == 1;
}

CGAffineTransform CATransform3DGetAffineTransform(const CATransform3D& t)
{
    // The other entries are dropped without a check, so nothing is lost only if
    // CATransform3DIsAffine holds.
    return { t.m11, t.m12, t.m21, t.m22, t.m41, t.m42 };
}
