// The effects: class side, parameter derivations, controls and what each does to pixels.

#include "editor/framework/QVImageToolInfo.h"
#include "editor/tools/effect/QVBloomEffect.h"
#include "editor/tools/effect/QVEffectBase.h"
#include "editor/tools/effect/QVEffectDelegate.h"
#include "editor/tools/effect/QVEffectTool.h"
#include "editor/tools/effect/QVGloomEffect.h"
#include "editor/tools/effect/QVHighlightShadowEffect.h"
#include "editor/tools/effect/QVHueEffect.h"
#include "editor/tools/effect/QVPixellateEffect.h"
#include "editor/tools/effect/QVPosterizeEffect.h"
#include "editor/tools/effect/QVSpotCircle.h"
#include "editor/tools/effect/QVSpotEffect.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/imaging/CIVector.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/uikit/UISlider.h"

#include "support/SyntheticImages.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using testimages::RGBA;

class Effects : public ::testing::Test {
protected:
    // The system version lives in a shared object, so it is reset after each test, also when an
    // assertion ended the test early. Otherwise a simulated version would leak into later tests.
    void TearDown() override { DeviceSettings::shared().reset(); }

    // Builds an effect on the shared superview with an image frame of 300 x 400 at (10, 12). The
    // spot test relies on that frame, while the slider pills are placed by the superview's size.
    template<class E> std::shared_ptr<E> make()
    {
        auto effect = std::make_shared<E>();
        effect->initWithSuperView(m_superView, CGRectMake(10, 12, 300, 400), {});
        return effect;
    }

    // gtest creates a new fixture for each test, so views added here do not pile up from one test
    // to the next.
    std::shared_ptr<UIView> m_superView = std::make_shared<UIView>(CGRectMake(0, 64, 320, 424));
};

// Lists the effect titles in menu order as they would appear under the given system version. The
// version stays changed afterwards; the fixture's TearDown restores it.
std::vector<std::string> effectMenu(const char* version)
{
    // The version has to be set before the subtools are requested, because the list depends on it.
    DeviceSettings::shared().setSystemVersion(version);
    auto tool = metaclass<QVEffectToolClass>(NSClassFromString("QVEffectTool"));
    auto node = std::make_shared<QVImageToolInfo>();
    node->setSubtools(tool->subtools());
    std::vector<std::string> titles;
    for (auto& child : node->sortedSubtools())
        titles.push_back(child->title());
    return titles;
}

// Version 6.0 adds four effects to the three of 5.1, and 8.1 adds the spot. The spot appears
// second, not last, because the menu is sorted by docked number.
TEST_F(Effects, TheMenuFollowsTheSystemVersion)
{
    EXPECT_EQ(effectMenu("5.1"), (std::vector<std::string> { "None", "Hue", "Highlight" }));
    EXPECT_EQ(effectMenu("6.0"),
        (std::vector<std::string> { "None", "Hue", "Highlight", "Bloom", "Gloom", "Posterize", "Pixelate" }));
    EXPECT_EQ(effectMenu("8.1"),
        (std::vector<std::string> { "None", "Spot", "Hue", "Highlight", "Bloom", "Gloom", "Posterize", "Pixelate" }));
}

TEST_F(Effects, EachEffectHasItsIconAndPlace)
{
    // The order matters: each name's index is also its expected docked number, from 0 for the base
    // class, titled None, to 7 for pixellate.
    const char* names[] = { "QVEffectBase", "QVSpotEffect", "QVHueEffect", "QVHighlightShadowEffect", "QVBloomEffect",
        "QVGloomEffect", "QVPosterizeEffect", "QVPixellateEffect" };
    for (size_t i = 0; i < std::size(names); ++i) {
        auto cls = metaclass<QVEffectBaseClass>(NSClassFromString(names[i]));
        ASSERT_TRUE(cls) << names[i];
        EXPECT_EQ(cls->defaultDockedNumber(), double(i));
        EXPECT_EQ(cls->defaultIconImagePath(),
            std::string("/Library/Application Support/Quillora8/Quillora8.bundle/QVEffectTool/") + names[i] + ".png");
        // A class counts as a subclass of itself here, as in Objective-C, so the base class in the
        // first row passes too.
        EXPECT_TRUE(cls->isSubclassOfClass(QVEffectBase::staticClass()));
    }
}

// Finds an input by key. A key that is not there gives NaN coordinates, which equal nothing, so
// the comparison fails instead of passing by accident. An input of another type makes std::get
// throw.
CGPoint centerOf(const qv::EffectInputs& inputs, const std::string& key)
{
    for (auto& [k, v] : inputs)
        if (k == key)
            return std::get<std::shared_ptr<CIVector>>(v)->CGPointValue();
    return { NAN, NAN };
}
double numberOf(const qv::EffectInputs& inputs, const std::string& key)
{
    for (auto& [k, v] : inputs)
        if (k == key)
            return std::get<double>(v);
    // NaN stands for an absent key. It fails any EXPECT_NEAR, and the spot test uses it to prove
    // that no intensity is passed.
    return NAN;
}

// The vertical position is flipped because Core Image counts from the bottom: y = 0 on a 100-point
// height gives 100, and y = 1 gives 0.
TEST_F(Effects, TheSpotDerivesItsCentreAndRadiusFromTheImage)
{
    struct Case {
        CGSize size;
        CGFloat scale;
        double x, y, r;
        CGPoint center;
        double radius;
    };
    // The radius fits shorter side x scale x (r + 0.1) / 2. For r = 0.5 that is 100 x 0.6 / 2 =
    // 30, r = 0 still leaves 5, and scale 2 doubles 30 to 60. In the last row the centre is 200 x
    // 0.25 x 2 = 100 across and 100 x 0.25 x 2 = 50 down the flipped axis.
    const Case cases[] = {
        { { 200, 100 }, 1, 0.5, 0.5, 0.5, { 100, 50 }, 30 },
        { { 200, 100 }, 1, 0, 0, 0, { 0, 100 }, 5 },
        { { 200, 100 }, 1, 1, 1, 1, { 200, 0 }, 55 },
        { { 200, 100 }, 2, 0.25, 0.75, 0.5, { 100, 50 }, 60 },
    };
    for (const auto& c : cases) {
        auto inputs = QVSpotEffect::inputsFor(c.size, c.scale, c.x, c.y, c.r);
        EXPECT_EQ(centerOf(inputs, kCIInputCenterKey), c.center);
        EXPECT_NEAR(numberOf(inputs, kCIInputRadiusKey), c.radius, 1e-4);
        EXPECT_TRUE(std::isnan(numberOf(inputs, kCIInputIntensityKey))) << "intensity keeps its default";
    }
}

TEST_F(Effects, SliderEffectsDeriveTheirInputs)
{
    const CGSize size { 200, 100 };
    struct Case {
        const char* what;
        qv::EffectInputs inputs;
        const char* key;
        double expected;
    };
    // The posterize slider holds the negated number of levels, so moving right from -10 to -2 goes
    // from ten levels to two and the effect grows stronger. Pixellate at 0.5 gives cells of 5 for
    // a shorter side of 100, a tenth of the side at full radius.
    const Case cases[] = {
        { "hue", QVHueEffect::inputsFor(size, 1, 1.5f), kCIInputAngleKey, 1.5 },
        { "shadow", QVHighlightShadowEffect::inputsFor(size, 1, -0.25f), "inputShadowAmount", -0.25 },
        { "bloom radius", QVBloomEffect::inputsFor(size, 1, 0.5f, 1), kCIInputRadiusKey, 2.5 },
        { "bloom intensity", QVBloomEffect::inputsFor(size, 1, 0.5f, 0.25f), kCIInputIntensityKey, 0.25 },
        { "gloom radius", QVGloomEffect::inputsFor(size, 1, 1, 1), kCIInputRadiusKey, 5 },
        { "posterize start", QVPosterizeEffect::inputsFor(size, 1, -4), "inputLevels", 4 },
        { "posterize left end", QVPosterizeEffect::inputsFor(size, 1, -10), "inputLevels", 10 },
        { "posterize right end", QVPosterizeEffect::inputsFor(size, 1, -2), "inputLevels", 2 },
        { "pixellate", QVPixellateEffect::inputsFor(size, 1, 0.5f), kCIInputScaleKey, 5 },
        { "pixellate off", QVPixellateEffect::inputsFor(size, 1, 0), kCIInputScaleKey, 0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(numberOf(c.inputs, c.key), c.expected, 1e-6) << c.what;
    // The pixellate centre is the middle of the image, half of 200 x 100.
    EXPECT_EQ(centerOf(QVPixellateEffect::inputsFor(size, 1, 0.5f), kCIInputCenterKey), CGPointMake(100, 50));
}

// A continuous slider reports while it is dragged, the others when the finger lifts. Only hue and
// shadow are expected to be continuous.
TEST_F(Effects, SlidersStartWhereTheyShouldOnTheirPills)
{
    struct Case {
        const char* what;
        std::shared_ptr<UISlider> slider;
        float value, minimum, maximum;
        bool continuous;
    };
    auto hue = make<QVHueEffect>();
    auto shadow = make<QVHighlightShadowEffect>();
    auto bloom = make<QVBloomEffect>();
    auto gloom = make<QVGloomEffect>();
    auto posterize = make<QVPosterizeEffect>();
    auto pixellate = make<QVPixellateEffect>();
    const Case cases[] = {
        { "hue", hue->hueSlider(), 0, float(-M_PI), float(M_PI), true },
        { "shadow", shadow->shadowSlider(), 0, -1, 1, true },
        { "bloom radius", bloom->radiusSlider(), 0.5f, 0, 1, false },
        { "bloom intensity", bloom->intensitySlider(), 1, 0, 1, false },
        { "gloom radius", gloom->radiusSlider(), 0.5f, 0, 1, false },
        { "gloom intensity", gloom->intensitySlider(), 1, 0, 1, false },
        { "posterize", posterize->levelSlider(), -4, -10, -2, false },
        { "pixellate", pixellate->radiusSlider(), 0.5f, 0, 1, false },
    };
    for (const auto& c : cases) {
        // Names the effect in any failure message, since the checks below are shared by the whole
        // table.
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.slider);
        EXPECT_EQ(c.slider->value(), c.value);
        EXPECT_EQ(c.slider->minimumValue(), c.minimum);
        EXPECT_EQ(c.slider->maximumValue(), c.maximum);
        EXPECT_EQ(c.slider->isContinuous(), c.continuous);
        // The slider is 260 points wide in a pill of 280, leaving 10 points on either side.
        EXPECT_EQ(c.slider->frame(), CGRectMake(10, 0, 260, 30));
        auto pill = c.slider->superview();
        ASSERT_TRUE(pill);
        // Bounds are compared, not the frame: bloom's upright intensity pill is rotated, so its
        // frame is 30 x 280 while its bounds remain 280 x 30.
        EXPECT_EQ(pill->bounds().size, CGSizeMake(280, 30));
        // Half of the 30-point height, which makes the ends fully round.
        EXPECT_EQ(pill->layer()->cornerRadius(), 15);
    }
    // The container covers the superview; the bottom pill sits 30 points above its bottom edge.
    EXPECT_EQ(hue->containerView()->frame(), CGRectMake(0, 0, 320, 424));
    EXPECT_TRUE(hue->containerView()->clipsToBounds());
    EXPECT_FALSE(bloom->containerView()->clipsToBounds());
    // The superview is 424 points high and the pill's centre is 30 above that, at 394; 160 is half
    // of the 320-point width.
    EXPECT_EQ(hue->hueSlider()->superview()->center(), CGPointMake(160, 394));
    // Bloom's intensity stands upright at the right edge, 150 points above the bottom pill.
    auto upright = bloom->intensitySlider()->superview();
    // The 15 is half the thickness of the bottom pill, so the distance is measured from its top
    // edge: 394 - 15 - 150 = 229.
    EXPECT_EQ(upright->center(), CGPointMake(300, 394 - 15 - 150));
    // The frame of a rotated view comes out of sines and cosines, so it is compared with a small
    // tolerance.
    EXPECT_NEAR(upright->frame().size.width, 30, 1e-6);
    EXPECT_NEAR(upright->frame().size.height, 280, 1e-6);

    hue->cleanup();
    EXPECT_FALSE(hue->containerView()->superview());
}

// Sliders are left at their starting value of 0. The pixels still pass through the filter, so each
// colour channel may be off by one from rounding.
TEST_F(Effects, NeutralSettingsLeaveTheLookAlone)
{
    auto image = testimages::make(6, 4, [](size_t x, size_t y) { return RGBA { int(x) * 40, int(y) * 60, 90, 255 }; });
    // The list needs one element type, so each effect is converted to a pointer to the base class.
    for (std::shared_ptr<QVEffectBase> effect : { std::shared_ptr<QVEffectBase>(make<QVHueEffect>()),
             std::shared_ptr<QVEffectBase>(make<QVHighlightShadowEffect>()) }) {
        auto out = effect->applyEffect(image);
        ASSERT_TRUE(out);
        for (size_t y = 0; y < 4; ++y)
            for (size_t x = 0; x < 6; ++x)
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(testimages::at(out, x, y)[c], testimages::at(image, x, y)[c], 1);
    }
    auto none = std::make_shared<QVEffectBase>();
    // The base effect hands back the same image object, without rendering a copy.
    EXPECT_EQ(none->applyEffect(image), image);
    EXPECT_TRUE(none->needsThumbnailPreview());
}

// Counts notifications, so a test can tell one call from none or from several.
struct CountingDelegate : QVEffectDelegate {
    int changes { 0 };
    void effectParameterDidChange(QVEffectBase&) override { ++changes; }
};

TEST_F(Effects, SliderChangesReachTheRenderAndTheDelegate)
{
    auto delegate = std::make_shared<CountingDelegate>();
    auto hue = make<QVHueEffect>();
    hue->setDelegate(delegate);
    hue->hueSlider()->setValue(float(M_PI));
    // The handler is called directly. Setting the slider alone is not enough: it is the handler
    // that raises the revision and tells the delegate.
    hue->sliderDidChange(hue->hueSlider().get());
    EXPECT_EQ(delegate->changes, 1);
    EXPECT_EQ(hue->revision(), 1u);
    auto red = hue->applyEffect(testimages::solid(2, 2, { 220, 30, 30, 255 }));
    auto p = testimages::at(red, 0, 0);
    EXPECT_LT(p[0], p[1]) << "half a turn takes red towards cyan";
    EXPECT_LT(p[0], p[2]);

    auto posterize = make<QVPosterizeEffect>();
    // At -2 there are two levels, so each grey has to become black or white.
    posterize->levelSlider()->setValue(-2);
    posterize->sliderDidChange(posterize->levelSlider().get());
    // Sixteen greys in steps of 17 cover the whole range, from 0 to 15 x 17 = 255.
    auto ramp = posterize->applyEffect(testimages::make(16, 1, [](size_t x, size_t) {
        int v = int(x) * 17;
        return RGBA { v, v, v, 255 };
    }));
    for (size_t x = 0; x < 16; ++x) {
        int v = testimages::at(ramp, x, 0)[0];
        EXPECT_TRUE(v <= 1 || v >= 254) << "two levels only, got " << v;
    }
}

// A blur reaches beyond the image's edges, so the result has to be cut back to 31 x 21. If it were
// cut at the wrong offset, the two sides of the bar would no longer match.
TEST_F(Effects, GlowsComeBackExactlyAsLargeAndCentred)
{
    // A bright bar down the middle: the glow spreads to both sides alike.
    auto image = testimages::make(31, 21, [](size_t x, size_t) {
        return x == 15 ? RGBA { 250, 250, 250, 255 } : RGBA { 60, 60, 60, 255 };
    });
    for (std::shared_ptr<QVEffectBase> effect : { std::shared_ptr<QVEffectBase>(make<QVBloomEffect>()),
             std::shared_ptr<QVEffectBase>(make<QVGloomEffect>()) }) {
        auto out = effect->applyEffect(image);
        ASSERT_TRUE(out);
        EXPECT_EQ(testimages::pixelWidth(out), 31u);
        EXPECT_EQ(testimages::pixelHeight(out), 21u);
        for (size_t d = 1; d < 15; ++d)
            EXPECT_NEAR(testimages::at(out, 15 - d, 10)[0], testimages::at(out, 15 + d, 10)[0], 1) << d;
    }
    auto bloomed = make<QVBloomEffect>()->applyEffect(image);
    // Column 14 was 60 in the input, so a higher value can only come from the bar's glow.
    EXPECT_GT(testimages::at(bloomed, 14, 10)[0], 60) << "bloom brightens next to the bar";
}

TEST_F(Effects, PixellateKeepsExactlyTheOpaqueCells)
{
    auto image = testimages::make(25, 20, [](size_t x, size_t y) {
        return RGBA { int(x) * 10, int(y) * 12, 50, 255 };
    });
    auto pixellate = make<QVPixellateEffect>();
    // At full radius the cell is a tenth of the shorter side: 20 / 10 = 2 pixels.
    pixellate->radiusSlider()->setValue(1);
    pixellate->sliderDidChange(pixellate->radiusSlider().get());
    auto out = pixellate->applyEffect(image);
    ASSERT_TRUE(out);
    // The size is read from the result rather than fixed, because partly transparent cells at the
    // border are trimmed away.
    const size_t w = testimages::pixelWidth(out), h = testimages::pixelHeight(out);
    EXPECT_GT(w, 0u);
    EXPECT_GT(h, 0u);
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x)
            ASSERT_EQ(testimages::at(out, x, y)[3], 255) << x << "," << y;
    // Cells two pixels across: a row changes colour at most at every other pixel.
    size_t changes = 0;
    // Each comparison adds 0 or 1. With cells of two pixels, a row of w pixels has about w / 2
    // borders, and the extra 1 allows for a cell cut at the edge.
    for (size_t x = 1; x < w; ++x)
        changes += testimages::at(out, x, 5) != testimages::at(out, x - 1, 5);
    EXPECT_LE(changes, w / 2 + 1);
    // Scanning the result once more must find its full width, so no transparent column was left at
    // the sides.
    EXPECT_EQ(
        out->CGImage()->width(), size_t(QVPixellateEffect::clippingRectForTransparentSpace(out->CGImage()).size.width));
}

TEST_F(Effects, PixellateBelowOnePixelLeavesTheImageUnchanged)
{
    auto image = testimages::solid(20, 20, { 1, 2, 3, 255 });
    auto pixellate = make<QVPixellateEffect>();
    // With a side of 20 the cell is 2 x radius, so 0.49 gives 0.98, just below the one pixel at
    // which the effect would begin.
    for (float radius : { 0.0f, 0.1f, 0.49f }) {
        pixellate->radiusSlider()->setValue(radius);
        pixellate->sliderDidChange(pixellate->radiusSlider().get());
        EXPECT_EQ(pixellate->applyEffect(image), image) << radius;
    }
    EXPECT_FALSE(pixellate->applyEffect(nullptr));
}

// Builds a transparent image with a few opaque white pixels and extra bytes after each row. For
// width 7 and padding 12 the stride is 40, so pixel (3, 2) starts at byte 2 x 40 + 3 x 4 = 92.
// Coordinates must lie inside the image, as nothing checks them.
CGImageRef paddedBGRA(size_t width, size_t height, size_t padding, const std::vector<std::pair<size_t, size_t>>& opaque)
{
    const size_t stride = width * 4 + padding;
    // Padding bytes are noise that must never count as alpha.
    std::vector<uint8_t> bytes(stride * height, 0xEE);
    for (size_t y = 0; y < height; ++y)
        std::fill_n(bytes.begin() + y * stride, width * 4, 0);
    for (auto [x, y] : opaque)
        std::fill_n(bytes.begin() + y * stride + x * 4, 4, 0xFF);
    return CGImage::createWithPixels(width, height, qv::PixelFormat::BGRA, stride, std::move(bytes));
}

// The result is the smallest rectangle around the opaque pixels. Corners at (1, 4) and (6, 0) span
// columns 1 to 6 and rows 0 to 4, which gives 6 x 5.
TEST_F(Effects, TheOpaqueAreaScanStepsWholeRows)
{
    struct Case {
        const char* what;
        CGImageRef image;
        CGRect expected;
    };
    // The padded cases catch a scan that takes width x 4 for the row length and drifts into the
    // noise. RGBX has no alpha, so its all-zero pixels count as opaque and the full 5 x 2 is
    // expected.
    const Case cases[] = {
        { "one pixel", paddedBGRA(7, 5, 12, { { 3, 2 } }), CGRectMake(3, 2, 1, 1) },
        { "two corners", paddedBGRA(7, 5, 4, { { 1, 4 }, { 6, 0 } }), CGRectMake(1, 0, 6, 5) },
        { "last column, padded rows", paddedBGRA(7, 5, 8, { { 6, 3 } }), CGRectMake(6, 3, 1, 1) },
        { "nothing opaque", paddedBGRA(7, 5, 8, {}), CGRectZero },
        { "tight rows", paddedBGRA(4, 3, 0, { { 0, 0 }, { 3, 2 } }), CGRectMake(0, 0, 4, 3) },
        { "no alpha at all", CGImage::createWithPixels(5, 2, qv::PixelFormat::RGBX, 24, std::vector<uint8_t>(48, 0)),
            CGRectMake(0, 0, 5, 2) },
        { "no image", nullptr, CGRectZero },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QVPixellateEffect::clippingRectForTransparentSpace(c.image), c.expected) << c.what;
}

TEST_F(Effects, TheSpotStartsCentredWithItsCircle)
{
    auto spot = make<QVSpotEffect>();
    // Unlike the slider effects, whose container covers the superview, the spot's container takes
    // the image's frame, so positions in it correspond to positions in the image.
    EXPECT_EQ(spot->containerView()->frame(), CGRectMake(10, 12, 300, 400)) << "exactly over the image";
    EXPECT_EQ(spot->X(), 0.5);
    EXPECT_EQ(spot->Y(), 0.5);
    EXPECT_EQ(spot->R(), 0.5);
    auto circle = spot->circleView();
    ASSERT_TRUE(circle);
    EXPECT_NEAR(circle->frame().size.width, 0.72 * 300, 1e-9);
    EXPECT_NEAR(circle->frame().size.height, 0.72 * 300, 1e-9);
    // The centre is in the container's own coordinates, so the frame's origin of (10, 12) does not
    // appear in it.
    EXPECT_EQ(circle->center(), CGPointMake(150, 200));
    EXPECT_EQ(spot->containerView()->gestureRecognizers().size(), 3u);

    // On 40 x 20 pixels the starting values put the spot at (20, 10) with a radius of 20 x 0.6 / 2
    // = 6, so the corner is well outside it.
    auto lit = spot->applyEffect(testimages::solid(40, 20, { 200, 200, 200, 255 }));
    ASSERT_TRUE(lit);
    EXPECT_NEAR(testimages::at(lit, 20, 10)[0], 200, 2) << "the spot's centre stays lit";
    EXPECT_LT(testimages::at(lit, 0, 0)[0], 100) << "outside the spot is dark";
}

} // namespace
