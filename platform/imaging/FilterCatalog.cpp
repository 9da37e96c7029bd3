#include "platform/imaging/FilterCatalog.h"

#include "platform/imaging/AffineNode.h"
#include "platform/imaging/BlendNode.h"
#include "platform/imaging/BlurNode.h"
#include "platform/imaging/NaturalCubicSpline.h"
#include "platform/imaging/PixelNode.h"
#include "platform/imaging/PixellateNode.h"
#include "platform/imaging/kernels/Kernels.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qv {

// MARK: inputs

const CIFilter::Value* FilterInputs::find(const std::string& key) const
{
    auto it = m_values.find(key);
    return it == m_values.end() ? nullptr : &it->second;
}

ImageNodePtr FilterInputs::image(const std::string& key) const
{
    if (auto v = find(key))
        if (auto p = std::get_if<std::shared_ptr<CIImage>>(v); p && *p)
            return (*p)->node();
    return nullptr;
}

double FilterInputs::number(const std::string& key) const
{
    if (auto v = find(key))
        if (auto p = std::get_if<double>(v); p && std::isfinite(*p))
            return *p;
    auto it = m_defaults.find(key);
    if (it != m_defaults.end())
        if (auto p = std::get_if<double>(&it->second))
            return *p;
    return 0;
}

CGPoint FilterInputs::point(const std::string& key) const
{
    if (auto v = find(key))
        if (auto p = std::get_if<std::shared_ptr<CIVector>>(v);
            p && *p && std::isfinite((*p)->X()) && std::isfinite((*p)->Y()))
            return (*p)->CGPointValue();
    auto it = m_defaults.find(key);
    if (it != m_defaults.end())
        if (auto p = std::get_if<std::shared_ptr<CIVector>>(&it->second); p && *p)
            return (*p)->CGPointValue();
    return CGPointZero;
}

CGAffineTransform FilterInputs::transform(const std::string& key) const
{
    if (auto v = find(key)) {
        if (auto t = std::get_if<CGAffineTransform>(v))
            return *t;
        if (auto p = std::get_if<std::shared_ptr<CIVector>>(v); p && *p && (*p)->count() == 6)
            return (*p)->CGAffineTransformValue();
    }
    return CGAffineTransformIdentity;
}

// MARK: pixel maths

namespace {

using Matrix = std::array<float, 12>;
constexpr float kLumR = 0.2126f, kLumG = 0.7152f, kLumB = 0.0722f; // Rec. 709 luminance of linear sRGB

Matrix identityMatrix() { return { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0 }; }

Matrix multiply(const Matrix& a, const Matrix& b) // a after b, offsets ignored (all ours are zero)
{
    Matrix m {};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[size_t(4 * r + c)] = a[size_t(4 * r)] * b[size_t(c)] + a[size_t(4 * r + 1)] * b[size_t(4 + c)]
                + a[size_t(4 * r + 2)] * b[size_t(8 + c)];
    return m;
}

// Saturation moves colour towards or away from its luminance; s = 0 is an exact grey.
Matrix saturationMatrix(float s)
{
    Matrix m {};
    const float lum[3] = { kLumR, kLumG, kLumB };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[size_t(4 * r + c)] = (1 - s) * lum[c] + (r == c ? s : 0);
    return m;
}

Matrix tintMatrix(float r, float g, float b) { return { r, 0, 0, 0, 0, g, 0, 0, 0, 0, b, 0 }; }

ImageNodePtr withMatrix(const ImageNodePtr& input, const Matrix& m)
{
    // A scale of each channel (no mixing, no offset) maps the channels on their own.
    bool diagonal = true;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            diagonal = diagonal && (r == c || m[size_t(4 * r + c)] == 0);
    return PixelNode::make(
        input, [m](float* px, int n, int, int) { kernels::colorMatrix(px, n, m.data()); }, diagonal);
}

// A per-channel function of straight linear colour, applied through a table.
template<class F> ImageNodePtr withChannelFunction(const ImageNodePtr& input, F f, bool nearest = false)
{
    struct Holder {
        F function;
        kernels::ChannelCurve curve;
    };
    auto holder = std::make_shared<Holder>(Holder { std::move(f), {} });
    holder->curve = kernels::makeChannelCurve(
        [](float v, const void* context) { return static_cast<const Holder*>(context)->function(v); }, holder.get(),
        nearest);
    return PixelNode::make(
        input, [holder](float* px, int n, int, int) { kernels::channelCurve(px, n, holder->curve); }, true);
}

ImageNodePtr withEncodedCurve(const ImageNodePtr& input, std::vector<float> table)
{
    return withChannelFunction(
        input, [table = std::move(table)](float v) { return kernels::encodedCurveValue(v, table); });
}

template<class F> std::vector<float> sampleCurve(F f, int count = 256)
{
    std::vector<float> t(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        t[size_t(i)] = float(f(double(i) / (count - 1)));
    return t;
}

double smooth(double p) { return p * p * (3 - 2 * p); }

// The looks: a linear-light colour matrix (saturation, then a tint) and a curve on the encoded tones.
struct Look {
    float saturation { 1 };
    float tint[3] { 1, 1, 1 };
    std::function<double(double)> tones;
};

ImageNodePtr applyLook(const ImageNodePtr& input, const Look& look)
{
    Matrix m = multiply(tintMatrix(look.tint[0], look.tint[1], look.tint[2]), saturationMatrix(look.saturation));
    auto node = withMatrix(input, m);
    return look.tones ? withEncodedCurve(node, sampleCurve(look.tones)) : node;
}

Look lookNamed(const std::string& name)
{
    // Grey looks use the exact luminance (saturation 0) and one curve for all channels, so they stay grey.
    if (name == "CIPhotoEffectMono")
        return { 0, { 1, 1, 1 }, nullptr };
    if (name == "CIPhotoEffectNoir") // hard contrast
        return { 0, { 1, 1, 1 }, [](double p) { return p + 0.6 * (smooth(p) - p); } };
    if (name == "CIPhotoEffectTonal") // soft, opened-up mid tones
        return { 0, { 1, 1, 1 }, [](double p) { return 0.02 + 0.96 * std::pow(p, 0.9); } };
    if (name == "CIPhotoEffectChrome") // vivid: more saturation, a little contrast
        return { 1.35f, { 1, 1, 1 }, [](double p) { return p + 0.3 * (smooth(p) - p); } };
    if (name == "CIPhotoEffectFade") // muted colour, lifted blacks, dimmed whites
        return { 0.65f, { 1, 1, 1 }, [](double p) { return 0.12 + 0.8 * p; } };
    if (name == "CIPhotoEffectInstant") // warm, slightly faded print
        return { 0.85f, { 1.08f, 1.0f, 0.82f }, [](double p) { return 0.05 + 0.93 * p; } };
    if (name == "CIPhotoEffectProcess") // cool cross-processed, some contrast
        return { 0.9f, { 0.88f, 1.0f, 1.12f }, [](double p) { return 0.04 + 0.92 * (p + 0.25 * (smooth(p) - p)); } };
    // CIPhotoEffectTransfer: warm vintage, faded and desaturated
    return { 0.75f, { 1.1f, 0.98f, 0.78f }, [](double p) { return 0.08 + 0.86 * p; } };
}

CIFilter::Value point(double x, double y) { return CIVector::vectorWithX(x, y); }

std::vector<FilterDefinition> makeCatalog()
{
    std::vector<FilterDefinition> list;
    auto add = [&](std::string name, std::vector<std::pair<std::string, CIFilter::Value>> inputs, auto build) {
        FilterDefinition d;
        d.name = std::move(name);
        d.inputs.emplace_back(kCIInputImageKey, std::monostate {});
        for (auto& in : inputs) {
            d.defaults[in.first] = in.second;
            d.inputs.push_back(std::move(in));
        }
        d.build = build;
        list.push_back(std::move(d));
    };

    // The two tone curves apply the sRGB transfer function to the working values themselves. Since the
    // working space is already linear, decoding once more darkens (8-bit 128 -> 55) and encoding brightens
    // (128 -> 188).
    add("CISRGBToneCurveToLinear", {}, [](const ImageNodePtr& in, const FilterInputs&) {
        return withChannelFunction(in, [](float v) { return kernels::srgbToLinear(v); });
    });
    add("CILinearToSRGBToneCurve", {}, [](const ImageNodePtr& in, const FilterInputs&) {
        return withChannelFunction(in, [](float v) { return kernels::linearToSrgb(v); });
    });

    add("CIVignetteEffect",
        { { kCIInputCenterKey, point(150, 150) }, { kCIInputRadiusKey, 150.0 }, { kCIInputIntensityKey, 1.0 },
            { "inputFalloff", 0.5 } },
        [](const ImageNodePtr& in, const FilterInputs& args) {
            kernels::VignetteParams v;
            CGPoint c = args.point(kCIInputCenterKey);
            v.centerX = float(c.x);
            v.centerY = float(c.y);
            v.radius = float(std::max(0.0, args.number(kCIInputRadiusKey)));
            v.intensity = float(std::clamp(args.number(kCIInputIntensityKey), -1.0, 1.0));
            v.falloff = float(std::clamp(args.number("inputFalloff"), 0.0, 1.0));
            if (v.intensity == 0)
                return in;
            return PixelNode::make(in, [v](float* px, int n, int x, int y) { kernels::vignette(px, n, x, y, v); });
        });

    // Sepia mixes towards the classic warm-brown matrix, in linear light.
    add("CISepiaTone", { { kCIInputIntensityKey, 1.0 } }, [](const ImageNodePtr& in, const FilterInputs& args) {
        float t = float(std::clamp(args.number(kCIInputIntensityKey), 0.0, 1.0));
        if (t == 0)
            return in;
        const Matrix sepia { 0.393f, 0.769f, 0.189f, 0, 0.349f, 0.686f, 0.168f, 0, 0.272f, 0.534f, 0.131f, 0 };
        Matrix m = identityMatrix();
        for (size_t i = 0; i < m.size(); ++i)
            m[i] = (1 - t) * m[i] + t * sepia[i];
        return withMatrix(in, m);
    });

    // Inverts the encoded value, so 8-bit v becomes 255 - v as people expect of a negative.
    add("CIColorInvert", {}, [](const ImageNodePtr& in, const FilterInputs&) {
        return withEncodedCurve(in, { 1.0f, 0.0f });
    });

    // Turns the colour about the grey axis by the angle (radians): greys stay, 2 pi / 3 takes red to green.
    add("CIHueAdjust", { { kCIInputAngleKey, 0.0 } }, [](const ImageNodePtr& in, const FilterInputs& args) {
        double angle = std::remainder(args.number(kCIInputAngleKey), 2 * M_PI);
        if (angle == 0)
            return in;
        float c = float(std::cos(angle)), s = float(std::sin(angle) / std::sqrt(3.0)), k = (1 - c) / 3;
        Matrix m { c + k, k - s, k + s, 0, k + s, c + k, k - s, 0, k - s, k + s, c + k, 0 };
        return withMatrix(in, m);
    });

    add("CIHighlightShadowAdjust",
        { { "inputHighlightAmount", 1.0 }, { "inputShadowAmount", 0.0 }, { kCIInputRadiusKey, 0.0 } },
        [](const ImageNodePtr& in, const FilterInputs& args) {
            float h = float(std::clamp(args.number("inputHighlightAmount"), 0.0, 1.0));
            float s = float(std::clamp(args.number("inputShadowAmount"), -1.0, 1.0));
            if (h == 1 && s == 0)
                return in;
            return PixelNode::make(in, [h, s](float* px, int n, int, int) { kernels::highlightShadow(px, n, h, s); });
        });

    // Bloom screens a Gaussian glow (sigma = radius) over the image; gloom multiplies by it. Both grow the
    // extent by the glow's reach.
    add("CIBloom", { { kCIInputRadiusKey, 10.0 }, { kCIInputIntensityKey, 0.5 } },
        [](const ImageNodePtr& in, const FilterInputs& args) {
            return BlendNode::make(in, BlurNode::make(in, args.number(kCIInputRadiusKey)), BlendNode::Mode::Bloom,
                float(std::clamp(args.number(kCIInputIntensityKey), 0.0, 1.0)));
        });
    add("CIGloom", { { kCIInputRadiusKey, 10.0 }, { kCIInputIntensityKey, 0.5 } },
        [](const ImageNodePtr& in, const FilterInputs& args) {
            return BlendNode::make(in, BlurNode::make(in, args.number(kCIInputRadiusKey)), BlendNode::Mode::Gloom,
                float(std::clamp(args.number(kCIInputIntensityKey), 0.0, 1.0)));
        });

    // Fewer than two levels would divide by zero; two is the coarsest posterize there is.
    add("CIColorPosterize", { { "inputLevels", 6.0 } }, [](const ImageNodePtr& in, const FilterInputs& args) {
        float levels = float(std::clamp(args.number("inputLevels"), 2.0, 65536.0));
        // Steps are even in the encoded domain, where they look even.
        const float steps = levels - 1.0f;
        return withChannelFunction(
            in,
            [steps](float v) {
                float p = std::clamp(kernels::linearToSrgb(v), 0.0f, 1.0f);
                return kernels::srgbToLinear(std::floor(p * steps + 0.5f) / steps);
            },
            true);
    });

    add("CIPixellate", { { kCIInputCenterKey, point(150, 150) }, { kCIInputScaleKey, 8.0 } },
        [](const ImageNodePtr& in, const FilterInputs& args) {
            CGPoint c = args.point(kCIInputCenterKey);
            return PixellateNode::make(in, c.x, c.y, args.number(kCIInputScaleKey));
        });

    // Saturation in linear light around the luminance; brightness (added) and contrast (about mid grey) on the
    // encoded tones, where equal steps look equal.
    add("CIColorControls",
        { { kCIInputSaturationKey, 1.0 }, { kCIInputBrightnessKey, 0.0 }, { kCIInputContrastKey, 1.0 } },
        [](const ImageNodePtr& in, const FilterInputs& args) {
            float sat = float(args.number(kCIInputSaturationKey));
            float bright = float(args.number(kCIInputBrightnessKey));
            float contrast = float(args.number(kCIInputContrastKey));
            ImageNodePtr node = in;
            if (sat != 1)
                node = withMatrix(node, saturationMatrix(sat));
            if (bright != 0 || contrast != 1)
                node = withEncodedCurve(node, { (bright - 0.5f) * contrast + 0.5f, (bright + 0.5f) * contrast + 0.5f });
            return node;
        });

    // Exposure scales light: one stop doubles it.
    add("CIExposureAdjust", { { kCIInputEVKey, 0.0 } }, [](const ImageNodePtr& in, const FilterInputs& args) {
        double ev = std::clamp(args.number(kCIInputEVKey), -30.0, 30.0);
        if (ev == 0)
            return in;
        float k = float(std::exp2(ev));
        return withMatrix(in, tintMatrix(k, k, k));
    });

    // v^power on linear values; since linear is about encoded^2.2, this reads as the same power on the tones.
    add("CIGammaAdjust", { { "inputPower", 1.0 } }, [](const ImageNodePtr& in, const FilterInputs& args) {
        float power = float(std::clamp(args.number("inputPower"), 1e-3, 1e3));
        if (power == 1)
            return in;
        return withChannelFunction(in, [power](float v) { return std::copysign(std::pow(std::fabs(v), power), v); });
    });

    // The spline curve through five points, on the encoded tones of each channel.
    add("CIToneCurve",
        { { "inputPoint0", point(0, 0) }, { "inputPoint1", point(0.25, 0.25) }, { "inputPoint2", point(0.5, 0.5) },
            { "inputPoint3", point(0.75, 0.75) }, { "inputPoint4", point(1, 1) } },
        [](const ImageNodePtr& in, const FilterInputs& args) {
            std::vector<CGPoint> points;
            for (int i = 0; i < 5; ++i)
                points.push_back(args.point("inputPoint" + std::to_string(i)));
            auto table = toneCurveTable(points, 1024);
            bool identity = true;
            for (size_t i = 0; i < table.size() && identity; ++i)
                identity = std::fabs(table[i] - float(i) / float(table.size() - 1)) < 1e-6f;
            return identity ? in : withEncodedCurve(in, std::move(table));
        });

    add("CIAffineTransform", { { kCIInputTransformKey, CGAffineTransformIdentity } },
        [](const ImageNodePtr& in, const FilterInputs& args) {
            return AffineNode::make(in, args.transform(kCIInputTransformKey));
        });

    for (const char* look :
        { "CIPhotoEffectInstant", "CIPhotoEffectProcess", "CIPhotoEffectTransfer", "CIPhotoEffectChrome",
            "CIPhotoEffectFade", "CIPhotoEffectTonal", "CIPhotoEffectNoir", "CIPhotoEffectMono" }) {
        Look recipe = lookNamed(look);
        add(look, {}, [recipe](const ImageNodePtr& in, const FilterInputs&) { return applyLook(in, recipe); });
    }
    return list;
}

const std::vector<FilterDefinition>& catalog()
{
    static const std::vector<FilterDefinition> list = makeCatalog();
    return list;
}

} // namespace

const FilterDefinition* findFilter(const std::string& name)
{
    for (const auto& d : catalog())
        if (d.name == name)
            return &d;
    return nullptr;
}

std::vector<std::string> filterCatalogNames()
{
    std::vector<std::string> names;
    for (const auto& d : catalog())
        names.push_back(d.name);
    return names;
}

std::vector<float> toneCurveTable(std::vector<CGPoint> points, int count)
{
    std::erase_if(points, [](CGPoint p) { return !std::isfinite(p.x) || !std::isfinite(p.y); });
    std::stable_sort(points.begin(), points.end(), [](CGPoint a, CGPoint b) { return a.x < b.x; });
    // Of points sharing an x, the last one given wins.
    std::vector<CGPoint> unique;
    for (auto p : points) {
        if (!unique.empty() && unique.back().x == p.x)
            unique.back() = p;
        else
            unique.push_back(p);
    }
    count = std::max(count, 2);
    if (unique.size() < 2)
        return sampleCurve([](double p) { return p; }, count);

    // The curve through the points is parametric: one natural spline for x and one for y, both over the point
    // index, as the tone curve's drawing is. Read as y(x) it runs flat from the left edge to the first point and from
    // the last point to the right edge; where it bends back (x falling for a while) y takes the value where x first
    // got there.
    std::vector<double> xs, ys;
    for (auto p : unique) {
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
    const NaturalCubicSpline splineX(xs), splineY(ys);
    constexpr int kStepsPerSegment = 256;
    const int steps = kStepsPerSegment * int(unique.size() - 1);
    std::vector<CGPoint> path;
    path.reserve(size_t(steps) + 3);
    auto add = [&](double x, double y) {
        x = std::clamp(x, 0.0, 1.0);
        path.push_back({ path.empty() ? x : std::max<double>(x, path.back().x), std::clamp(y, 0.0, 1.0) });
    };
    add(0, unique.front().y);
    for (int k = 0; k <= steps; ++k) {
        const double s = double(k) / kStepsPerSegment;
        add(splineX.value(s), splineY.value(s));
    }
    add(1, unique.back().y);

    std::vector<float> table(static_cast<size_t>(count));
    size_t next = 1;
    for (int i = 0; i < count; ++i) {
        const double x = double(i) / (count - 1);
        while (next + 1 < path.size() && path[next].x < x)
            ++next;
        const CGPoint from = path[next - 1], to = path[next];
        const double span = to.x - from.x;
        const double f = span > 0 ? std::clamp((x - from.x) / span, 0.0, 1.0) : 1.0;
        table[size_t(i)] = float(from.y + f * (to.y - from.y));
    }
    return table;
}

} // namespace qv
