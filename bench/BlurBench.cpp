// Blurs on a full-size photo against OpenCV on the same pixels, both at their default threading:
// - the blur tool's integer convolution (gauss_blur_<level>) against cv::GaussianBlur with the same kernel size,
//   sigma and border;
// - the filter engine's Gaussian (engine_blur_<sigma>), which blurs a reduced copy for large sigmas, against OpenCV
//   taking the same shrink-blur-enlarge steps, with the shortcut's error against an exact float blur as a figure;
// - the whole helper as the blur tool calls it, a plain figure (no peer does its JPEG round trip).

#include "bench/ConvolutionRuns.h"
#include "bench/OpenCVPeers.h"
#include "bench/OursThreads.h"
#include "bench/SummaryReporter.h"
#include "bench/SyntheticPhoto.h"
#include "editor/framework/UIImage+Utility.h"
#include "platform/device/PlatformClasses.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"
#include "platform/imaging/BlurNode.h"
#include "platform/imaging/CIContext.h"
#include "platform/imaging/CIImage.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

namespace peer = qv::bench::peer;

constexpr int kWidth = qv::bench::kConvolutionWidth;
constexpr int kHeight = qv::bench::kConvolutionHeight;
const double kLevels[] = { 0.2, 0.5, 1.0 };
const double kEngineSigmas[] = { 10, 100 };

// Premultiplied BGRA, as the filter engine takes a bitmap.
CGImageRef photoBGRA()
{
    static const CGImageRef image = CGImage::createWithPixels(kWidth, kHeight, qv::PixelFormat::BGRA, kWidth * 4,
        qv::bench::syntheticPhoto(kWidth, kHeight, qv::bench::ChannelOrder::BGRA));
    return image;
}

cv::Mat matOf(const CGImageRef& image)
{
    return cv::Mat(
        int(image->height()), int(image->width()), CV_8UC4, const_cast<uint8_t*>(image->data()), image->bytesPerRow());
}

// The whole helper as the blur tool calls it: redraw, JPEG round trip, both passes, image. The photo is premultiplied
// BGRA, as the editor holds one (a decoded photo or a filter's result), so the redraw shares its pixels.
void helperBlur(benchmark::State& state, double level)
{
    const auto image = UIImage::imageWithCGImage(photoBGRA());
    for (auto _ : state) {
        auto blurred = gaussBlurQuillora(image, level);
        if (!blurred)
            state.SkipWithError("blur failed");
        benchmark::DoNotOptimize(blurred.get());
    }
}

// MARK: the filter engine's Gaussian

CGImageRef engineBlur(double sigma)
{
    auto input = CIImage::imageWithCGImage(photoBGRA());
    auto blurred = std::make_shared<CIImage>(qv::BlurNode::make(input->node(), sigma));
    auto output = blurred->imageByCroppingToRect(input->extent());
    return CIContext::contextWithOptions()->createCGImage(output, output->extent());
}

void oursEngineBlur(benchmark::State& state, double sigma)
{
    for (auto _ : state) {
        auto bitmap = engineBlur(sigma);
        if (!bitmap)
            state.SkipWithError("render failed");
        benchmark::DoNotOptimize(bitmap);
    }
}

// The engine's reduction for a sigma: the largest power of two up to 64 with four of its steps within sigma, and
// the sigma left for the reduced copy once the box down and bilinear up have added theirs.
struct Reduction {
    int factor { 1 };
    double sigma { 0 };
};

Reduction reductionFor(double sigma)
{
    Reduction r;
    while (r.factor * 2 <= 64 && r.factor * 2 * 4 <= sigma)
        r.factor *= 2;
    const double f = r.factor;
    const double variance = sigma * sigma - (r.factor > 1 ? (3 * f * f - 1) / 12 : 0);
    r.sigma = std::sqrt(std::max(variance, 0.0625)) / f;
    return r;
}

// The same steps with OpenCV's own calls on the 8-bit pixels: area-average down by the engine's factor, Gaussian
// with the engine's reduced sigma and reach (three sigma, transparent beyond the edges), bilinear back up.
void opencvSameSteps(benchmark::State& state, double sigma)
{
    const Reduction reduction = reductionFor(sigma);
    const int reach = std::max(1, int(std::ceil(3 * reduction.sigma)));
    const cv::Mat source = matOf(photoBGRA());
    const cv::Size reduced(
        (kWidth + reduction.factor - 1) / reduction.factor, (kHeight + reduction.factor - 1) / reduction.factor);
    cv::Mat small, blurred, result;
    for (auto _ : state) {
        cv::resize(source, small, reduced, 0, 0, cv::INTER_AREA);
        cv::GaussianBlur(small, blurred, cv::Size(2 * reach + 1, 2 * reach + 1), reduction.sigma, reduction.sigma,
            cv::BORDER_CONSTANT);
        cv::resize(blurred, result, source.size(), 0, 0, cv::INTER_LINEAR);
        benchmark::DoNotOptimize(result.data);
    }
}

// The exact blur of one window: the Gaussian in linear-light floats (the engine's working space) with the engine's
// reach, transparent beyond the photo's edges. Only the window and its reach are blurred: the whole photo at sigma 100
// would take a float convolution of 601 taps per pixel.
cv::Mat exactWindow(const cv::Mat& linear, const cv::Rect& window, double sigma)
{
    const int reach = qv::BlurNode::reachFor(sigma);
    const cv::Rect outer(window.x - reach, window.y - reach, window.width + 2 * reach, window.height + 2 * reach);
    const cv::Rect inside = outer & cv::Rect(0, 0, linear.cols, linear.rows);
    cv::Mat padded, blurred;
    cv::copyMakeBorder(linear(inside), padded, inside.y - outer.y, outer.br().y - inside.br().y, inside.x - outer.x,
        outer.br().x - inside.br().x, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    cv::GaussianBlur(padded, blurred, cv::Size(2 * reach + 1, 2 * reach + 1), sigma, sigma, cv::BORDER_CONSTANT);
    return blurred(cv::Rect(reach, reach, window.width, window.height));
}

// How far the engine's result lies from an exact blur, in 8-bit levels, over three windows of 512 x 512: the top-left
// corner (where the transparent surroundings reach in), the centre (the buildings' hard edges) and the bottom-right
// corner. The exact result is encoded as the engine encodes: straight colour to sRGB, then premultiplied in the
// encoded domain as 8-bit bitmaps store it.
void shortcutAccuracy(benchmark::State& state, double sigma)
{
    double maxError = 0, meanError = 0, overOne = 0;
    for (auto _ : state) {
        const CGImageRef ours = engineBlur(sigma);
        cv::Mat linear;
        peer::decodeToLinear(matOf(photoBGRA()), linear);
        const auto table = peer::encodeTable();
        const cv::Mat mine = matOf(ours);
        double sum = 0, over = 0, worst = 0, values = 0;
        constexpr int kSide = 512;
        for (const cv::Rect window :
            { cv::Rect(0, 0, kSide, kSide), cv::Rect((kWidth - kSide) / 2, (kHeight - kSide) / 2, kSide, kSide),
                cv::Rect(kWidth - kSide, kHeight - kSide, kSide, kSide) }) {
            const cv::Mat exact = exactWindow(linear, window, sigma);
            for (int y = 0; y < window.height; ++y) {
                const float* e = exact.ptr<float>(y);
                const uint8_t* o = mine.ptr<uint8_t>(window.y + y) + 4 * window.x;
                for (int x = 0; x < window.width; ++x) {
                    const float a = std::clamp(e[4 * x + 3], 0.0f, 1.0f);
                    const unsigned a8 = unsigned(a * 255.0f + 0.5f);
                    for (int c = 0; c < 4; ++c) {
                        int expected = int(a8);
                        if (c < 3) {
                            const float straight = a > 0 ? std::clamp(e[4 * x + c] / a, 0.0f, 1.0f) : 0.0f;
                            expected = int((unsigned(table[size_t(straight * 65535.0f + 0.5f)]) * a8 + 127) / 255);
                        }
                        const double error = std::abs(expected - int(o[4 * x + c]));
                        worst = std::max(worst, error);
                        sum += error;
                        over += error > 1 ? 1 : 0;
                        values += 1;
                    }
                }
            }
        }
        maxError = worst;
        meanError = sum / values;
        overOne = 100 * over / values;
    }
    state.counters["max"] = maxError;
    state.counters["mean"] = meanError;
    state.counters["over_one_percent"] = overOne;
}

std::string levelName(double level)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", level);
    return text;
}

benchmark::internal::Benchmark* add(const std::string& name, std::function<void(benchmark::State&)> body)
{
    return benchmark::RegisterBenchmark(name.c_str(), std::move(body))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
}

} // namespace

int main(int argc, char** argv)
{
    qv::bench::initializeBenchmarks(argc, argv, 5);
    qvRegisterPlatformClasses();
    for (double level : kLevels) {
        const std::string name = "gauss_blur_" + levelName(level);
        add(name + "/ours", [=](auto& s) { qv::bench::oursConvolution(s, level); });
        add(name + "/opencv", [=](auto& s) { qv::bench::opencvGaussian(s, level); });
    }
    add("gauss_blur_helper_1.0/ours", [](auto& s) { helperBlur(s, 1.0); });
    for (double sigma : kEngineSigmas) {
        const std::string name = "engine_blur_" + std::to_string(int(sigma));
        add(name + "/ours", [=](auto& s) { oursEngineBlur(s, sigma); });
        add(name + "/opencv", [=](auto& s) { opencvSameSteps(s, sigma); });
        add(name + "_accuracy/ours", [=](auto& s) { shortcutAccuracy(s, sigma); })->Repetitions(1);
    }

    qv::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The console table may leave a colour reset without a line end; summary lines start on a fresh line.
    std::printf("\n");
    for (double level : kLevels)
        reporter.printCompare("gauss_blur_" + levelName(level), "opencv", qv::bench::oursThreads(), peer::threads());
    for (double sigma : kEngineSigmas) {
        const std::string name = "engine_blur_" + std::to_string(int(sigma));
        const Reduction reduction = reductionFor(sigma);
        reporter.printCompare(name, "opencv", qv::bench::oursThreads(), peer::threads(),
            "same_steps_reduced_" + std::to_string(reduction.factor) + "x");
        const std::string accuracy = name + "_accuracy/ours";
        if (auto max = reporter.counter(accuracy, "max")) {
            reporter.printFigure(name + "_shortcut_max_error", *max, "levels", 0);
            reporter.printFigure(name + "_shortcut_mean_error", *reporter.counter(accuracy, "mean"), "levels", 3);
            reporter.printFigure(
                name + "_shortcut_over_one_level", *reporter.counter(accuracy, "over_one_percent"), "%", 3);
        }
    }
    if (const double helper = reporter.median("gauss_blur_helper_1.0/ours"); helper > 0)
        reporter.printFigure("gauss_blur_helper_1.0", helper, "ms");
    return 0;
}
