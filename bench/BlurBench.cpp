// The editor's Gaussian blur on a full-size photo, against OpenCV's separable filter with the same kernel on the
// same pixels. Repetitions of ours and the peer are interleaved so that a noisy machine shifts both alike.

#include "bench/SummaryReporter.h"
#include "editor/framework/UIImage+Utility.h"
#include "platform/device/PlatformClasses.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"
#include "platform/imaging/vImageConvolution.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr size_t kWidth = 4032;
constexpr size_t kHeight = 3024;
const double kLevels[] = { 0.2, 0.5, 1.0 };

// A deterministic stand-in for a phone photo: sky gradient, sun, rolling hills, hard-edged buildings and sensor grain,
// RGBX like the blur's decoded input.
std::vector<uint8_t> makePhoto()
{
    std::vector<uint8_t> pixels(kWidth * kHeight * 4);
    uint32_t state = 2463534242u;
    auto grain = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return int(state % 17) - 8;
    };
    for (size_t y = 0; y < kHeight; ++y) {
        for (size_t x = 0; x < kWidth; ++x) {
            const double fx = double(x) / kWidth;
            const double fy = double(y) / kHeight;
            double r = 90 + 110 * fy, g = 150 + 60 * fy, b = 235 - 40 * fy;
            const double sun = std::hypot(fx - 0.75, fy - 0.2);
            if (sun < 0.06)
                r = 255, g = 240, b = 190;
            const double hill = 0.62 + 0.06 * std::sin(fx * 9.0) + 0.03 * std::sin(fx * 31.0 + 1.0);
            if (fy > hill)
                r = 40 + 50 * fy, g = 110 + 40 * std::sin(fx * 200.0) * std::sin(fy * 150.0), b = 45;
            const size_t block = x / 300;
            const double roof = 0.45 + 0.1 * double((block * 7) % 5) / 5;
            if (block % 3 == 1 && fy > roof && fy < 0.8) {
                const bool window = (x / 40) % 2 == 0 && (y / 60) % 2 == 0;
                r = window ? 230 : 120, g = window ? 220 : 100, b = window ? 150 : 95;
            }
            uint8_t* p = pixels.data() + (y * kWidth + x) * 4;
            p[0] = uint8_t(std::clamp(int(r) + grain(), 0, 255));
            p[1] = uint8_t(std::clamp(int(g) + grain(), 0, 255));
            p[2] = uint8_t(std::clamp(int(b) + grain(), 0, 255));
            p[3] = 255;
        }
    }
    return pixels;
}

const std::vector<uint8_t>& photo()
{
    static const std::vector<uint8_t> pixels = makePhoto();
    return pixels;
}

// The editor's level rule for this image: an even b of at most 10% of the shorter side, n = b + 1 weights.
std::vector<int16_t> kernelForLevel(double level, int32_t& divisor)
{
    int b = int(0.1 * level * double(std::min(kWidth, kHeight)));
    b &= ~1;
    const int n = b + 1;
    const int r = n / 2;
    const double sigma = double(r) / 3;
    std::vector<int16_t> weights(size_t(n), 255);
    divisor = 0;
    for (int i = 0; i < n; ++i) {
        if (b > 0)
            weights[size_t(i)] = int16_t(std::exp(-double((i - r) * (i - r)) / (2 * sigma * sigma)) * 255);
        divisor += weights[size_t(i)];
    }
    return weights;
}

void oursBlur(benchmark::State& state, double level)
{
    int32_t divisor = 0;
    const auto kernel = kernelForLevel(level, divisor);
    std::vector<uint8_t> input(photo().size());
    std::vector<uint8_t> output(photo().size());
    for (auto _ : state) {
        state.PauseTiming();
        input = photo();
        state.ResumeTiming();
        vImage_Buffer in { input.data(), kHeight, kWidth, kWidth * 4 };
        vImage_Buffer out { output.data(), kHeight, kWidth, kWidth * 4 };
        const auto n = uint32_t(kernel.size());
        vImage_Error error = vImageConvolve_ARGB8888(
            &in, &out, nullptr, 0, 0, kernel.data(), n, 1, divisor, nullptr, kvImageEdgeExtend);
        if (error == kvImageNoError)
            error = vImageConvolve_ARGB8888(
                &out, &in, nullptr, 0, 0, kernel.data(), 1, n, divisor, nullptr, kvImageEdgeExtend);
        if (error != kvImageNoError)
            state.SkipWithError("convolution failed");
        benchmark::DoNotOptimize(input.data());
    }
}

void opencvBlur(benchmark::State& state, double level)
{
    int32_t divisor = 0;
    const auto kernel = kernelForLevel(level, divisor);
    cv::Mat weights(int(kernel.size()), 1, CV_32F);
    for (size_t i = 0; i < kernel.size(); ++i)
        weights.at<float>(int(i)) = float(kernel[i]) / float(divisor);
    const cv::Mat source(int(kHeight), int(kWidth), CV_8UC4, const_cast<uint8_t*>(photo().data()));
    cv::Mat result;
    for (auto _ : state) {
        cv::sepFilter2D(source, result, -1, weights, weights, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(result.data);
    }
}

// The whole helper as the blur tool calls it: redraw, JPEG round trip, both passes, image. No peer does the same
// work, so it is a plain figure.
void helperBlur(benchmark::State& state, double level)
{
    const auto image = UIImage::imageWithCGImage(
        CGImage::createWithPixels(kWidth, kHeight, qv::PixelFormat::RGBX, kWidth * 4, photo()));
    for (auto _ : state) {
        auto blurred = gaussBlurQuillora(image, level);
        if (!blurred)
            state.SkipWithError("blur failed");
        benchmark::DoNotOptimize(blurred.get());
    }
}

std::string levelName(double level)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", level);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, { repetitions.data(), interleave.data() });
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());

    for (double level : kLevels) {
        const std::string name = "gauss_blur_" + levelName(level);
        benchmark::RegisterBenchmark((name + "/ours").c_str(), oursBlur, level)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
        benchmark::RegisterBenchmark((name + "/opencv").c_str(), opencvBlur, level)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    }
    benchmark::RegisterBenchmark("gauss_blur_helper_1.0", helperBlur, 1.0)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    qvRegisterPlatformClasses();
    photo();

    qv::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The console table may leave a colour reset without a line end; summary lines start on a fresh line.
    std::printf("\n");
    for (double level : kLevels) {
        const std::string name = "gauss_blur_" + levelName(level);
        const double ours = reporter.median(name + "/ours");
        const double peer = reporter.median(name + "/opencv");
        if (ours > 0 && peer > 0)
            std::printf(
                "compare %s ours_ms=%.2f peer_ms=%.2f ratio=%.3f peer=opencv\n", name.c_str(), ours, peer, ours / peer);
    }
    if (const double helper = reporter.median("gauss_blur_helper_1.0"); helper > 0)
        std::printf("figure gauss_blur_helper_1.0 %.2f ms\n", helper);
    return 0;
}
