// The filter engine on a full-size photo, against libvips doing the same work on the same pixels, plus the
// effect previews on a screen-sized copy and the peak memory of a full-size render. Repetitions of ours and the
// peer are interleaved so that a noisy machine shifts both alike.

#include "bench/OursThreads.h"
#include "bench/SummaryReporter.h"
#include "bench/SyntheticPhoto.h"
#include "platform/imaging/CIContext.h"
#include "platform/imaging/CIFilter.h"
#include "platform/imaging/CIImage.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using qv::bench::ChannelOrder;
using qv::bench::syntheticPhoto;

constexpr int kWidth = 4032;
constexpr int kHeight = 3024;

CGImageRef photoImage()
{
    // Made on the first call and kept for the whole run, so both engines read the same pixels and
    // drawing the scene is paid for once. Rows are packed at four bytes a pixel, 16128 bytes each.
    static const CGImageRef image = CGImage::createWithPixels(kWidth, kHeight, qv::PixelFormat::BGRA,
        size_t(kWidth) * 4, syntheticPhoto(kWidth, kHeight, ChannelOrder::BGRA));
    return image;
}

std::shared_ptr<CIImage> withFilter(const std::shared_ptr<CIImage>& input, const std::string& name,
    const std::vector<std::pair<std::string, CIFilter::Value>>& values = {})
{
    auto filter = CIFilter::filterWithName(name, { { kCIInputImageKey, input } });
    // Defaults go in before the caller's values; the other way round they would overwrite them.
    filter->setDefaults();
    for (const auto& [key, value] : values)
        filter->setValue(value, key);
    return filter->outputImage();
}

// One operation written for both engines. The first function returns an image still to be
// rendered; the second follows the libvips habit of returning 0 on success and handing the caller
// a reference to release.
struct Operation {
    std::string name;
    std::function<std::shared_ptr<CIImage>(const std::shared_ptr<CIImage>&)> ours;
    std::function<int(VipsImage*, VipsImage**)> peer;
};

// Four rows of four weights, one row for each output band. The last row passes the fourth band
// through unchanged.
const double kSepia[16] = { 0.393, 0.769, 0.189, 0, 0.349, 0.686, 0.168, 0, 0.272, 0.534, 0.131, 0, 0, 0, 0, 1 };

std::vector<Operation> operations()
{
    // 640 / 4032 is about 0.159, which brings the 3024 rows down to 480.
    const double downscale = 640.0 / kWidth;
    // The affine transform wants radians, about 0.175 here, while vips_rotate below takes the same
    // turn as 10 degrees.
    const double angle = 10 * M_PI / 180;
    return {
        { "sepia", [](auto in) { return withFilter(in, "CISepiaTone"); },
            [](VipsImage* in, VipsImage** out) {
                VipsImage* matrix = vips_image_new_matrix_from_array(4, 4, kSepia, 16);
                VipsImage* mixed = nullptr;
                // The recombined bands are floating point and can exceed the byte range: the first
                // row's weights add up to 1.351, so white becomes about 344 and the cast clips it
                // to 255. The cast is skipped when the first call fails, and mixed may then still
                // be null.
                int error = vips_recomb(in, &mixed, matrix, nullptr) || vips_cast_uchar(mixed, out, nullptr);
                // These drop just the local references; the pipeline behind the output image holds
                // its own to what it still has to read.
                g_object_unref(matrix);
                if (mixed)
                    g_object_unref(mixed);
                return error;
            } },
        { "gamma",
            [](auto in) {
                return withFilter(in, "CIGammaAdjust", { { "inputPower", 2.0 } });
            },
            [](VipsImage* in, VipsImage** out) { return vips_gamma(in, out, "exponent", 0.5, nullptr); } },
        { "invert", [](auto in) { return withFilter(in, "CIColorInvert"); },
            [](VipsImage* in, VipsImage** out) { return vips_invert(in, out, nullptr); } },
        { "rotate_10",
            [angle](auto in) {
                return withFilter(
                    in, "CIAffineTransform", { { kCIInputTransformKey, CGAffineTransformMakeRotation(angle) } });
            },
            [](VipsImage* in, VipsImage** out) { return vips_rotate(in, out, 10.0, nullptr); } },
        { "downscale_640",
            [downscale](auto in) {
                return withFilter(in, "CIAffineTransform",
                    { { kCIInputTransformKey, CGAffineTransformMakeScale(downscale, downscale) } });
            },
            [downscale](VipsImage* in, VipsImage** out) { return vips_resize(in, out, downscale, nullptr); } },
    };
}

void oursRun(benchmark::State& state, const Operation& op)
{
    // The wrapper around the photo is made outside the timed loop. The filter recipe, the context
    // and the render are inside it, so each iteration carries the cost of a new context.
    auto input = CIImage::imageWithCGImage(photoImage());
    for (auto _ : state) {
        auto output = op.ours(input);
        // The area asked for is the output's own extent, since an operation such as the downscale
        // changes the size of the picture.
        auto bitmap = CIContext::contextWithOptions()->createCGImage(output, output->extent());
        if (!bitmap)
            state.SkipWithError("render failed");
        benchmark::DoNotOptimize(bitmap);
    }
}

void peerRun(benchmark::State& state, const Operation& op)
{
    const auto& image = photoImage();
    for (auto _ : state) {
        // libvips borrows this memory without copying it. The photo is a static, so it outlives
        // the image.
        VipsImage* in = vips_image_new_from_memory(
            image->data(), image->bytesPerRow() * image->height(), kWidth, kHeight, 4, VIPS_FORMAT_UCHAR);
        in->Type = VIPS_INTERPRETATION_sRGB;
        VipsImage* out = nullptr;
        size_t size = 0;
        void* bytes = nullptr;
        // libvips works lazily: the operation mostly sets up a pipeline, and writing to memory
        // makes it compute the pixels. Without the write there would be little to time.
        if (op.peer(in, &out) == 0)
            bytes = vips_image_write_to_memory(out, &size);
        // SkipWithError does not leave the iteration, so the releases below still run. g_free
        // accepts null, but the output image needs its own test.
        if (!bytes)
            state.SkipWithError(vips_error_buffer());
        g_free(bytes);
        if (out)
            g_object_unref(out);
        g_object_unref(in);
    }
}

// Effect previews as the effect tool renders them on a screen-sized copy, with its default slider values.
void previewRun(benchmark::State& state, const std::string& effect)
{
    static const CGImageRef preview = CGImage::createWithPixels(
        640, 853, qv::PixelFormat::BGRA, 640 * 4, syntheticPhoto(640, 853, ChannelOrder::BGRA));
    auto input = CIImage::imageWithCGImage(preview);
    // Radii and scales follow the shorter side, 640: the spot gets a radius of 192, bloom and
    // gloom 16, and pixellate a cell size of 32.
    const double w = 640, h = 853, shorter = std::min(w, h);
    for (auto _ : state) {
        std::shared_ptr<CIImage> output;
        // Names are matched one by one and whatever remains is rendered as pixellate, so a new
        // effect needs its own branch as well as an entry in main's list.
        if (effect == "spot")
            output = withFilter(input, "CIVignetteEffect",
                { { kCIInputCenterKey, CIVector::vectorWithX(w * 0.5, h * 0.5) },
                    { kCIInputRadiusKey, shorter * 0.5 * 0.6 } });
        else if (effect == "hue")
            output = withFilter(input, "CIHueAdjust", { { kCIInputAngleKey, 1.0 } });
        else if (effect == "highlight")
            output = withFilter(input, "CIHighlightShadowAdjust", { { "inputShadowAmount", 0.5 } });
        else if (effect == "bloom" || effect == "gloom")
            output = withFilter(input, effect == "bloom" ? "CIBloom" : "CIGloom",
                { { kCIInputRadiusKey, 0.5 * shorter * 0.05 }, { kCIInputIntensityKey, 1.0 } });
        else if (effect == "posterize")
            output = withFilter(input, "CIColorPosterize", { { "inputLevels", 4.0 } });
        else
            output = withFilter(input, "CIPixellate",
                { { kCIInputScaleKey, shorter * 0.1 * 0.5 },
                    { kCIInputCenterKey, CIVector::vectorWithX(w * 0.5, h * 0.5) } });
        auto bitmap = CIContext::contextWithOptions()->createCGImage(output, output->extent());
        benchmark::DoNotOptimize(bitmap);
    }
}

double statusMegabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // The field is matched at the start of a line and includes its colon. atof skips the blanks
    // and stops at the unit, so "VmRSS: 204800 kB" gives 200. A missing field gives 0.
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atof(line.c_str() + std::strlen(field)) / 1024.0;
    return 0;
}

// Peak resident memory of one full-size bloom render (the heaviest recipe: two reads of the photo, a blur and a
// blend), measured before anything else has grown the process. The photo is the render's input and is made first,
// so the figure is the output plus the working memory.
double peakFullRenderMegabytes()
{
    // Makes the static photo now, so that its pixels are already counted in the starting size.
    benchmark::DoNotOptimize(photoImage());
    // Writing 5 to this file tells Linux to reset the peak resident size to the current one.
    // Otherwise the peak could still be one reached while the photo was being drawn.
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = statusMegabytes("VmRSS:");
    {
        auto input = CIImage::imageWithCGImage(photoImage());
        auto output = withFilter(input, "CIBloom", { { kCIInputRadiusKey, 75.0 }, { kCIInputIntensityKey, 1.0 } });
        auto bitmap = CIContext::contextWithOptions()->createCGImage(output, output->extent());
        benchmark::DoNotOptimize(bitmap);
    }
    // The high-water mark stays up after the block has freed the bitmap, so it can be read here.
    return statusMegabytes("VmHWM:") - before;
}

} // namespace

int main(int argc, char** argv)
{
    qv::bench::initializeBenchmarks(argc, argv, 7);
    // Before anything else has grown the process.
    std::optional<double> peak;
    if (!qv::bench::isListingOnly() && qv::bench::isSelected("peak_rss_full_render/ours"))
        peak = peakFullRenderMegabytes();
    // Started after the memory measurement, so that the library's own memory is not part of it. A
    // non-zero result means it could not start.
    if (VIPS_INIT(argv[0]))
        return 1;

    const auto ops = operations();
    for (const auto& op : ops) {
        // The part after the slash tells the engines apart; printCompare later gets the bare
        // operation name and "libvips". Wall time is used because work done on other threads would
        // be missing from the main thread's CPU time.
        benchmark::RegisterBenchmark((op.name + "/ours").c_str(), oursRun, op)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
        benchmark::RegisterBenchmark((op.name + "/libvips").c_str(), peerRun, op)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    }
    const char* effects[] = { "spot", "hue", "highlight", "bloom", "gloom", "posterize", "pixellate" };
    for (const char* effect : effects)
        benchmark::RegisterBenchmark(
            (std::string("preview_") + effect + "/ours").c_str(), previewRun, std::string(effect))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);

    // Measured above; listed here so that its name can be chosen.
    benchmark::RegisterBenchmark("peak_rss_full_render/ours",
        [](benchmark::State& state) {
            // An empty loop: the run gives the name something to select and its timing means
            // nothing.
            for (auto _ : state) { }
        })
        ->Iterations(1)
        ->Repetitions(1);

    qv::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The console table may leave a colour reset without a line end; summary lines start on a fresh line.
    std::printf("\n");
    // The reporter has gathered the results during the run, so the comparisons can be printed only
    // after it.
    for (const auto& op : ops)
        reporter.printCompare(op.name, "libvips", qv::bench::oursThreads(), vips_concurrency_get());
    for (const char* effect : effects) {
        const double ms = reporter.median(std::string("preview_") + effect + "/ours");
        // A benchmark that was filtered out has no positive median and gets no line.
        if (ms > 0)
            reporter.printFigure(std::string("preview_") + effect, ms, "ms");
    }
    if (peak) {
        reporter.printFigure("peak_rss_full_render", *peak, "MB", 1);
        // The size of the finished bitmap alone, 4032 x 3024 x 4 bytes or about 46.5 MB, to set
        // against the peak above.
        reporter.printFigure("output_8bit_full_render", double(kWidth) * kHeight * 4 / (1024.0 * 1024.0), "MB", 1);
    }
    vips_shutdown();
    return 0;
}
