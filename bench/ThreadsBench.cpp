// How one filter and the blur scale with the thread count, ours next to OpenCV's. bench/run starts this once per
// count with QV_THREADS set to it; OpenCV is set to the same count. Should our pool not take the count, the line
// says so and shows the threads it really used.

#include "bench/ConvolutionRuns.h"
#include "bench/OpenCVPeers.h"
#include "bench/OursThreads.h"
#include "bench/SummaryReporter.h"
#include "bench/SyntheticPhoto.h"
#include "platform/device/PlatformClasses.h"
#include "platform/graphics/CGImage.h"
#include "platform/imaging/CIContext.h"
#include "platform/imaging/CIFilter.h"
#include "platform/imaging/CIImage.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <string>

namespace {

namespace peer = qv::bench::peer;
constexpr int kWidth = qv::bench::kConvolutionWidth;
constexpr int kHeight = qv::bench::kConvolutionHeight;

const std::vector<uint8_t>& photoBGRA()
{
    static const auto pixels = qv::bench::syntheticPhoto(kWidth, kHeight, qv::bench::ChannelOrder::BGRA);
    return pixels;
}

// The filter tool's Instant look over the whole photo, through the engine.
void oursFilter(benchmark::State& state)
{
    const auto input = CIImage::imageWithCGImage(
        CGImage::createWithPixels(kWidth, kHeight, qv::PixelFormat::BGRA, kWidth * 4, photoBGRA()));
    for (auto _ : state) {
        auto filter = CIFilter::filterWithName("CIPhotoEffectInstant", { { kCIInputImageKey, input } });
        filter->setDefaults();
        auto output = filter->outputImage();
        auto bitmap = CIContext::contextWithOptions()->createCGImage(output, output->extent());
        if (!bitmap)
            state.SkipWithError("render failed");
        benchmark::DoNotOptimize(bitmap);
    }
}

// The same look on the photo as OpenCV reads one: three channels.
void opencvFilter(benchmark::State& state)
{
    const cv::Mat bgra(kHeight, kWidth, CV_8UC4, const_cast<uint8_t*>(photoBGRA().data()));
    cv::Mat bgr, out;
    cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
    for (auto _ : state) {
        peer::instantLook(bgr, out);
        benchmark::DoNotOptimize(out.data);
    }
}

void add(const std::string& name, void (*body)(benchmark::State&, double), double level)
{
    benchmark::RegisterBenchmark(name.c_str(), body, level)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
}

} // namespace

int main(int argc, char** argv)
{
    const int requested = qv::bench::requestedThreads();
    if (requested == 0) {
        std::fprintf(stderr, "bench_threads: set QV_THREADS to the thread count to measure\n");
        return 2;
    }
    cv::setNumThreads(requested);
    qv::bench::initializeBenchmarks(argc, argv, 5);
    qvRegisterPlatformClasses();
    const std::string n = std::to_string(requested);
    benchmark::RegisterBenchmark(("threads_filter_" + n + "/ours").c_str(), oursFilter)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark(("threads_filter_" + n + "/opencv").c_str(), opencvFilter)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    // The blur tool's default strength.
    add("threads_blur_" + n + "/ours", qv::bench::oursConvolution, 0.2);
    add("threads_blur_" + n + "/opencv", qv::bench::opencvGaussian, 0.2);

    qv::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n");
    auto note = [&](int ours) { return ours == requested ? std::string() : "ours_not_sized_as_asked_" + n; };
    const int ours = qv::bench::oursThreads();
    reporter.printCompare("threads_filter_" + n, "opencv", ours, peer::threads(), note(ours));
    reporter.printCompare("threads_blur_" + n, "opencv", ours, peer::threads(), note(ours));
    return 0;
}
