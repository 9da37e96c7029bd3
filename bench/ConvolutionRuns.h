#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

// The blur tool's integer convolution and its OpenCV peer on a 12-megapixel photo, shared by the blur benchmarks and
// the thread-scaling runs.
namespace qv::bench {

constexpr int kConvolutionWidth = 4032;
constexpr int kConvolutionHeight = 3024;

// RGBX, as the blur helper's JPEG round trip hands its pixels to the convolution.
const std::vector<uint8_t>& photoRGBX();

// Both passes of the helper's convolution at a blur level (0 to 1) of the blur tool's slider.
void oursConvolution(benchmark::State& state, double level);
// cv::GaussianBlur with the same kernel size, sigma and border on the same pixels.
void opencvGaussian(benchmark::State& state, double level);

} // namespace qv::bench
