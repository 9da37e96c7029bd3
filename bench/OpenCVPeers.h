#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <functional>
#include <vector>

// OpenCV doing the same pixel work as our side, written as OpenCV's own users would: its recommended calls at its
// default threading, on the Mat it reads a photo into (BGR, 8 bits). bench/README.md lists each peer's steps.
namespace qv::bench::peer {

// The threads OpenCV's parallel calls use.
int threads();

// 8-bit sRGB codes to linear-light floats (the exact transfer function, through a 256-entry table).
void decodeToLinear(const cv::Mat& codes, cv::Mat& linear);
// A table from linear light in [0, 1] (65536 steps) to 8-bit codes: the sRGB encoding, then `tones` on the encoded
// value in [0, 1] when given.
std::vector<uint8_t> encodeTable(const std::function<double(double)>& tones = {});
// Linear-light floats to 8-bit codes through such a table, rows in parallel.
void encodeLinear(const cv::Mat& linear, cv::Mat& codes, const std::vector<uint8_t>& table);

// The Instant look: saturation 0.85 and a warm tint (1.08, 1, 0.82) as one colour matrix in linear light, then the
// faded-print curve 0.05 + 0.93 p on the encoded tones.
void instantLook(const cv::Mat& bgr, cv::Mat& out);

// The picture reduced to its size on the screen, area-averaged.
void shrinkForScreen(const cv::Mat& photo, cv::Size onScreen, cv::Mat& out);

} // namespace qv::bench::peer
