// What a frame of the screen costs: a full-screen render at scale 2 of a realistic 40-view screen (a bar, a grid of
// tiles with icons and titles, a photo, labels, a slider, a toolbar), layout and snapshot included. No peer
// renders our view tree, so it is a plain figure.

#include "bench/SummaryReporter.h"
#include "platform/device/Device.h"
#include "platform/device/PlatformClasses.h"
#include "platform/device/internal/ScreenSurface.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/CGGradient.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UIWindow.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Paints eight concentric ellipses, each smaller and brighter than the one before. An ellipse's
// origin moves in by half of what its size loses, so the centre holds: at 300 points wide, band 4
// starts at 75 and is 150 wide, centred on 150.
std::shared_ptr<UIImage> paintedImage(CGSize size, CGFloat scale, double hue)
{
    UIGraphicsBeginImageContextWithOptions(size, false, scale);
    auto context = UIGraphicsGetCurrentContext();
    for (int band = 0; band < 8; ++band) {
        // The hue wraps at 1 because a late band can pass it: from 0.875, the last tile icon's
        // start, band 7 reaches 1.365 and uses 0.365.
        CGContextSetFillColorWithColor(
            context, UIColor::colorWithHue(std::fmod(hue + band * 0.07, 1.0), 0.6, 0.4 + band * 0.07, 1)->CGColor());
        CGContextFillEllipseInRect(context,
            CGRectMake(band * size.width / 16, band * size.height / 16, size.width * (1 - band / 8.0),
                size.height * (1 - band / 8.0)));
    }
    // The image has to be taken while its context is still current, before the matching end call.
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// Builds the screen on the device's window; answers the number of views added (the views controls make for
// themselves not counted).
int buildScreen(UIWindow& window)
{
    int views = 0;
    // Counts just the views that pass through here, so a view added to the screen by another route
    // would go missing from the total checked against 40.
    auto add = [&](const std::shared_ptr<UIView>& view, UIView& parent) {
        parent.addSubview(view);
        ++views;
        return view;
    };
    auto content = add(std::make_shared<UIView>(CGRectMake(0, 0, 320, 568)), window);
    content->setBackgroundColor(UIColor::colorWithWhite(0.94, 1));

    auto bar = add(std::make_shared<UIView>(CGRectMake(0, 20, 320, 44)), *content);
    bar->setBackgroundColor(UIColor::colorWithRed(0.97, 0.97, 0.98, 1));
    auto title = std::make_shared<UILabel>(CGRectMake(90, 10, 140, 24));
    title->setText("Edit Photo");
    title->setTextAlignment(NSTextAlignment::Center);
    add(title, *bar);
    for (auto [text, x] : { std::pair { "Cancel", 8.0 }, std::pair { "Done", 252.0 } }) {
        auto button = UIButton::buttonWithType(UIButtonType::System);
        button->setFrame(CGRectMake(x, 0, 60, 44));
        button->setTitle(text, UIControlStateNormal);
        add(button, *bar);
    }

    auto photo = std::make_shared<UIImageView>(CGRectMake(10, 74, 300, 200));
    photo->setImage(paintedImage(CGSizeMake(300, 200), 2, 0.05));
    photo->setContentMode(UIViewContentMode::ScaleAspectFill);
    photo->setClipsToBounds(true);
    add(photo, *content);

    const char* names[] = { "Crop", "Rotate", "Filter", "Tone", "Blur", "Text", "Draw", "Frame" };
    for (int i = 0; i < 8; ++i) {
        // Four columns in two rows: tile 5 is column 1, row 1, at x 87.5 and y 364. The last
        // column ends at 242.5 + 67.5 = 310, leaving the same 10-point margin as on the left.
        auto tile
            = add(std::make_shared<UIView>(CGRectMake(10 + (i % 4) * 77.5, 284 + (i / 4) * 80, 67.5, 72)), *content);
        tile->setBackgroundColor(UIColor::whiteColor());
        tile->layer()->setCornerRadius(10);
        tile->setClipsToBounds(true);
        auto icon = std::make_shared<UIImageView>(CGRectMake(18.75, 8, 30, 30));
        icon->setImage(paintedImage(CGSizeMake(30, 30), 2, i / 8.0));
        add(icon, *tile);
        auto name = std::make_shared<UILabel>(CGRectMake(2, 44, 63.5, 20));
        name->setText(names[i]);
        name->setTextAlignment(NSTextAlignment::Center);
        add(name, *tile);
    }

    const char* captions[] = { "Brightness", "0.25", "Drag to adjust" };
    for (int i = 0; i < 3; ++i) {
        auto caption = std::make_shared<UILabel>(CGRectMake(16 + i * 100, 446, 96, 20));
        caption->setText(captions[i]);
        add(caption, *content);
    }
    auto slider = std::make_shared<UISlider>(CGRectMake(16, 470, 288, 30));
    slider->setValue(0.25);
    add(slider, *content);

    auto toolbar = add(std::make_shared<UIView>(CGRectMake(0, 524, 320, 44)), *content);
    toolbar->setBackgroundColor(UIColor::colorWithRed(0.97, 0.97, 0.98, 1));
    toolbar->layer()->setBorderWidth(0.5);
    toolbar->layer()->setBorderColor(UIColor::lightGrayColor());
    for (int i = 0; i < 5; ++i) {
        auto button = std::make_shared<UIButton>(CGRectMake(10 + i * 62, 4, 50, 36));
        button->setImage(paintedImage(CGSizeMake(24, 24), 2, 0.5 + i / 10.0), UIControlStateNormal);
        add(button, *toolbar);
    }
    // The total is 1 content view, 4 for the bar, 1 photo, 8 * 3 for the tiles, 3 captions, 1
    // slider and 6 for the toolbar: 40.
    return views;
}

// Google Benchmark calls this at least once per repetition, so the shared run loop and settings
// are reset before the device is made. Building the screen and the first render stay outside the
// timed loop.
void render40Views(benchmark::State& state)
{
    qv::RunLoop::main().reset();
    DeviceSettings::shared().reset();
    qv::Device device(qv::DeviceClock::Manual);
    device.window()->setBackgroundColor(UIColor::whiteColor());
    int views = buildScreen(*device.window());
    // An error makes the timed loop below end at once, and the reporter drops failed runs, so a
    // changed screen yields no figure instead of a misleading one.
    if (views != 40)
        state.SkipWithError("the screen does not hold 40 views");
    // The first frame draws every backing store; later frames composite them, as on the device.
    device.renderScreen();
    for (auto _ : state) {
        auto frame = device.renderScreen();
        benchmark::DoNotOptimize(qv::ScreenSurface::of(frame));
    }
    state.counters["views"] = views;
}

} // namespace

int main(int argc, char** argv)
{
    // The default goes right after the program name, ahead of the caller's flags, because the last
    // value of a repeated flag wins. The vector holds bare pointers, so `repetitions` has to
    // outlive the Initialize call.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    args.insert(args.begin() + 1, repetitions.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    qvRegisterPlatformClasses();
    // Wall time is what counts: work handed to pool threads would not show in the main thread's
    // CPU time, and the reporter collects real time.
    benchmark::RegisterBenchmark("render_40_views", render40Views)->Unit(benchmark::kMillisecond)->UseRealTime();

    qv::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The console table may leave a colour reset without a line end; summary lines start on a fresh line.
    std::printf("\n");
    if (const double ms = reporter.median("render_40_views"); ms > 0)
        std::printf("figure render_40_views %.2f ms\n", ms);
    return 0;
}
