#include "bench/ConvolutionRuns.h"

#include "bench/SyntheticPhoto.h"
#include "editor/framework/UIImage+Utility.h"
#include "platform/imaging/vImageConvolution.h"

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
    std::vector<uint8_t> input(photoRGBX().size());
    std::vector<uint8_t> output(photoRGBX().size());
    for (auto _ : state) {
        // The second pass writes over the input, so every repetition starts from a fresh copy.
        state.PauseTiming();
        input = photoRGBX();
        state.ResumeTiming();
        vImage_Buffer in { input.data(), kHeight, kWidth, kWidth * 4 };
        vImage_Buffer out { output.data(), kHeight, kWidth, kWidth * 4 };
        const auto n = uint32_t(kernel.weights.size());
        vImage_Error error = vImageConvolve_ARGB8888(
            &in, &out, nullptr, 0, 0, kernel.weights.data(), n, 1, kernel.divisor, nullptr, kvImageEdgeExtend);
        if (error == kvImageNoError)
            error = vImageConvolve_ARGB8888(
                &out, &in, nullptr, 0, 0, kernel.weights.data(), 1, n, kernel.divisor, nullptr, kvImageEdgeExtend);
        if (error != kvImageNoError)
            state.SkipWithError("convolution failed");
        benchmark::DoNotOptimize(input.data());
    }
}

void opencvGaussian(benchmark::State& state, double level)
{
    const auto kernel = kernelFor(level);
    const int n = int(kernel.weights.size());
    const double sigma = double(n / 2) / 3;
    const cv::Mat source(kHeight, kWidth, CV_8UC4, const_cast<uint8_t*>(photoRGBX().data()));
    cv::Mat result;
    for (auto _ : state) {
        cv::GaussianBlur(source, result, cv::Size(n, n), sigma, sigma, cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(result.data);
    }
}

} // namespace qv::bench
