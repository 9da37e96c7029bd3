/*
 * Does the editor's colour and scaling work with OpenCV, as a peer to compare against. Bytes are
 * decoded to linear light through a 256-entry table, mixed by a matrix there, and encoded back
 * through a 65536-entry table that can also carry a tone curve. The tables and the matrix of the
 * fixed look are built once and shared by later calls.
 */
#include "bench/OpenCVPeers.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace qv::bench::peer {

namespace {

double srgbToLinear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }
double linearToSrgb(double v) { return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055; }

} // namespace

int threads() { return cv::getNumThreads(); }

void decodeToLinear(const cv::Mat& codes, cv::Mat& linear)
{
    // Built on the first call. The input must be 8-bit, as the table has one entry for each byte
    // value; the same table serves every channel.
    static const cv::Mat table = [] {
        cv::Mat t(1, 256, CV_32F);
        for (int i = 0; i < 256; ++i)
            t.at<float>(i) = float(srgbToLinear(i / 255.0));
        return t;
    }();
    cv::LUT(codes, table, linear);
}

std::vector<uint8_t> encodeTable(const std::function<double(double)>& tones)
{
    std::vector<uint8_t> table(65536);
    // Indexes are linear light from 0 to 1 in 65535 steps, and the tone curve is applied after
    // encoding. With the curve of instantLook, entry 0 becomes 0.05 x 255, rounded to 13, and the
    // last entry 0.98 x 255, rounded to 250.
    for (size_t i = 0; i < table.size(); ++i) {
        double encoded = linearToSrgb(double(i) / 65535);
        if (tones)
            encoded = tones(encoded);
        table[i] = uint8_t(std::lround(std::clamp(encoded, 0.0, 1.0) * 255));
    }
    return table;
}

void encodeLinear(const cv::Mat& linear, cv::Mat& codes, const std::vector<uint8_t>& table)
{
    codes.create(linear.size(), CV_MAKETYPE(CV_8U, linear.channels()));
    const int values = linear.cols * linear.channels();
    cv::parallel_for_(cv::Range(0, linear.rows), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const float* in = linear.ptr<float>(y);
            uint8_t* out = codes.ptr<uint8_t>(y);
            for (int i = 0; i < values; ++i) {
                // The clamp keeps the index inside the table, which must have 65536 entries: 1.0
                // gives 65535.5, cut to 65535. Rows do not depend on each other, so they can be
                // split among threads.
                const float v = std::clamp(in[i], 0.0f, 1.0f);
                out[i] = table[size_t(v * 65535.0f + 0.5f)];
            }
        }
    });
}

void instantLook(const cv::Mat& bgr, cv::Mat& out)
{
    static const cv::Matx33f mix = [] {
        const float lum[3] = { 0.2126f, 0.7152f, 0.0722f }; // R, G, B
        const float tint[3] = { 1.08f, 1.0f, 0.82f };
        const float s = 0.85f;
        cv::Matx33f rgb;
        // Blends each channel with the luminance, then tints it. The luminance weights add up to
        // 1, so a grey input is scaled by the tint alone.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                rgb(r, c) = tint[r] * ((1 - s) * lum[c] + (r == c ? s : 0));
        // The same matrix for channels stored B, G, R.
        cv::Matx33f m;
        // Reversing both indexes swaps red and blue on the input and the output side.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m(r, c) = rgb(2 - r, 2 - c);
        return m;
    }();
    static const std::vector<uint8_t> table = encodeTable([](double p) { return 0.05 + 0.93 * p; });
    cv::Mat linear, mixed;
    decodeToLinear(bgr, linear);
    cv::transform(linear, mixed, mix);
    encodeLinear(mixed, out, table);
}

void shrinkForScreen(const cv::Mat& photo, cv::Size onScreen, cv::Mat& out)
{
    // Area interpolation averages the source pixels under each output pixel, which avoids aliasing
    // when shrinking. The zero factors are derived from the given size.
    cv::resize(photo, out, onScreen, 0, 0, cv::INTER_AREA);
}

} // namespace qv::bench::peer
