/*
 * Times an in-place integer convolution and cv::GaussianBlur on one shared synthetic photo. Both
 * runs take their kernel from the same level and photo size, so their window sizes match.
 */
#include "bench/ConvolutionRuns.h"

#include "bench/SyntheticPhoto.h"
#include "editor/framework/UIImage+Utility.h"
#include "platform/imaging/SeparableConvolution.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace qv::bench {

namespace {

constexpr int kWidth = kConvolutionWidth;
constexpr int kHeight = kConvolutionHeight;

qv::BlurKernel kernelFor(double level) { return qv::gaussBlurKernel(level, CGSizeMake(kWidth, kHeight)); }

} // namespace

const std::vector<uint8_t>& photoRGBX()
{
    static const auto pixels = syntheticPhoto(kWidth, kHeight, ChannelOrder::RGBX);
    return pixels;
}

void oursConvolution(benchmark::State& state, double level)
{
    const auto kernel = kernelFor(level);
    // This call also builds the static photo on first use, before the timed loop; the later
    // assignments then fit the existing allocation.
    std::vector<uint8_t> picture(photoRGBX().size());
    for (auto _ : state) {
        // The blur works in place, so every repetition starts from a fresh copy.
        state.PauseTiming();
        picture = photoRGBX();
        state.ResumeTiming();
        const vImage_Buffer buffer { picture.data(), kHeight, kWidth, kWidth * 4 };
        if (qv::separableConvolve_ARGB8888(buffer, kernel.weights, kernel.divisor) != kvImageNoError)
            state.SkipWithError("convolution failed");
        benchmark::DoNotOptimize(picture.data());
    }
}

void opencvGaussian(benchmark::State& state, double level)
{
    const auto kernel = kernelFor(level);
    const int n = int(kernel.weights.size());
    // The integer half-width counts as three sigma: 31 weights give 15 / 3 = 5.
    const double sigma = double(n / 2) / 3;
    // The Mat wraps the shared pixels without copying, so they must only be read, hence the
    // separate result.
    const cv::Mat source(kHeight, kWidth, CV_8UC4, const_cast<uint8_t*>(photoRGBX().data()));
    cv::Mat result;
    for (auto _ : state) {
        cv::GaussianBlur(source, result, cv::Size(n, n), sigma, sigma, cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(result.data);
    }
}

} // namespace qv::bench
