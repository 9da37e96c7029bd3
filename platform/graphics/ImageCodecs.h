#pragma once

#include "platform/graphics/CGImage.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

enum class UIImageOrientation;

namespace qv {

enum class ImageFileType { Unknown, PNG, JPEG };
ImageFileType sniffImageType(std::span<const uint8_t> data);

struct DecodedImage {
    CGImageRef image;
    // 1 (Up) unless an EXIF orientation tag says otherwise; the EXIF value, 1..8.
    int exifOrientation { 1 };
};

struct ImageInfo {
    ImageFileType type { ImageFileType::Unknown };
    size_t width { 0 };
    size_t height { 0 };
    // As in DecodedImage.
    int exifOrientation { 1 };
};
// The type and stored pixel size, from the header alone: nothing is decoded or allocated. Nothing when the header
// cannot be read. Callers compare the size with the image budget (imageSizeIsSane) to refuse before decoding.
std::optional<ImageInfo> readImageInfo(std::span<const uint8_t> data);
std::optional<ImageInfo> readPNGInfo(std::span<const uint8_t> data);
std::optional<ImageInfo> readJPEGInfo(std::span<const uint8_t> data);

// Decoders fail softly: corrupt, truncated or unsupported input, an image over the budget or memory that runs out
// gives nothing; they never exit, throw or unwind through C++ frames. PNGs come out as premultiplied BGRA, or grey
// when the file is grey without alpha; JPEGs as BGRX (bytes B,G,R,X, X = 255), whatever their colour model.
std::optional<DecodedImage> decodePNG(std::span<const uint8_t> data);
std::optional<DecodedImage> decodeJPEG(std::span<const uint8_t> data);
std::optional<DecodedImage> decodeImage(std::span<const uint8_t> data);

// Quality 0..100. EXIF orientation written when not 1 (tests and the photo library use it). Large pictures are
// encoded in bands on the worker pool, with a restart marker between bands; they decode to the pixels of
// encodeJPEGInOnePiece, which codes the whole picture on the calling thread.
std::optional<std::vector<uint8_t>> encodeJPEG(const CGImage& image, int quality, int exifOrientation = 1);
std::optional<std::vector<uint8_t>> encodeJPEGInOnePiece(const CGImage& image, int quality, int exifOrientation = 1);
std::optional<std::vector<uint8_t>> encodePNG(const CGImage& image);

// One band of a JPEG round trip: `rows` rows of BGRX or premultiplied BGRA pixels, `stride` bytes apart, and the rows
// the decoded pixels go to.
struct RowsRoundTrip {
    const uint8_t* pixels { nullptr };
    size_t stride { 0 };
    size_t width { 0 };
    size_t rows { 0 };
    int quality { 100 };
    uint8_t* out { nullptr };
    size_t outStride { 0 };
};
// The band through encodeJPEG's coder without an orientation and decodeJPEG's decoder, straight into its output rows
// as BGRX: the pixels decodeJPEG(encodeJPEG(band)) gives. The quantized blocks pass from coder to decoder in memory,
// as the entropy coding would give them back, unchanged: coding them without loss only to undo it at once would
// change no pixel. `coded` holds the blocks and headers and is kept from band to band, so that a thread's bands reuse
// one buffer. False when coding fails or memory runs out; the output rows may then be partly written.
bool jpegRoundTripRows(const RowsRoundTrip& band, std::vector<uint8_t>& coded);

// The UIImage orientation of an EXIF orientation value (1..8; anything else is Up), and back.
UIImageOrientation orientationFromExif(int exifOrientation);
int exifFromOrientation(UIImageOrientation orientation);

// "@2x" / "@3x" just before the extension (or at the end) of a file name; 1 otherwise.
CGFloat scaleFromFileName(const std::string& path);

} // namespace qv
