#include "platform/foundation/WorkerPool.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/graphics/PixelRows.h"
#include "platform/graphics/PrefaultedBytes.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>
// After jpeglib.h: the coder modules' tables, for a round trip that keeps blocks in memory instead of coding them.
#include <jpegint.h>
#include <libexif/exif-data.h>

namespace qv {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return. We jump back to a setjmp in one of the
// small C-style functions below. They hold only plain C data and call nothing but libjpeg between setjmp and
// return, so no C++ frame is ever skipped by the jump.
struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
    int fatalWarning;
};

void jpegErrorExit(j_common_ptr cinfo)
{
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    longjmp(error->jump, 1);
}

void jpegEmitMessage(j_common_ptr cinfo, int level)
{
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    // Warnings mean corrupt or truncated data (a truncated file would otherwise decode padded with grey); stop
    // at once rather than decode the rest of a broken picture. Extra bytes between markers are harmless.
    if (level < 0 && cinfo->err->msg_code != JWRN_EXTRANEOUS_DATA) {
        error->fatalWarning = 1;
        longjmp(error->jump, 1);
    }
}

void jpegOutputMessage(j_common_ptr) { }

void initError(JpegError* error)
{
    jpeg_std_error(&error->manager);
    error->manager.error_exit = jpegErrorExit;
    error->manager.emit_message = jpegEmitMessage;
    error->manager.output_message = jpegOutputMessage;
    error->fatalWarning = 0;
}

constexpr long kMaxDecoderMemory = 256L * 1024 * 1024;
// Pictures of this many rows and more are encoded in bands of kEncodeBandRows, in parallel.
constexpr unsigned kParallelEncodeMinimumRows = 256;
constexpr unsigned kEncodeBandRows = 64;

int jpegReadHeader(jpeg_decompress_struct* cinfo, JpegError* error, const unsigned char* data, unsigned long size)
{
    if (setjmp(error->jump))
        return 0;
    jpeg_create_decompress(cinfo);
    cinfo->mem->max_memory_to_use = kMaxDecoderMemory;
    jpeg_mem_src(cinfo, data, size);
    jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK)
        return 0;
    return 1;
}

using RowProvider = unsigned char* (*)(void* context);

// `started`, when given, runs once the decoder's modules are set up, before any data is read.
int jpegDecompress(jpeg_decompress_struct* cinfo, JpegError* error, J_COLOR_SPACE outSpace, RowProvider nextRow,
    void* context, void (*started)(j_decompress_ptr) = nullptr)
{
    if (setjmp(error->jump))
        return 0;
    cinfo->out_color_space = outSpace;
    jpeg_start_decompress(cinfo);
    if (started)
        started(cinfo);
    if (cinfo->output_components != 4)
        return 0;
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = nextRow(context);
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1)
            return 0;
    }
    jpeg_finish_decompress(cinfo);
    return 1;
}

struct EncodeInput {
    const unsigned char* pixels;
    size_t stride;
    unsigned width;
    unsigned height;
    J_COLOR_SPACE colorSpace;
    int components;
    int quality;
    const unsigned char* exif;
    unsigned exifSize;
    // MCUs between restart markers; 0 for none.
    unsigned restartInterval;
    // Where the coded bytes go (compressInto sets it).
    jpeg_destination_mgr* destination;
    // Runs once the coder's modules are set up and the headers written, before any pixel is coded.
    void (*started)(j_compress_ptr);
};

int jpegCompress(jpeg_compress_struct* cinfo, JpegError* error, const EncodeInput* in)
{
    if (setjmp(error->jump))
        return 0;
    jpeg_create_compress(cinfo);
    cinfo->dest = in->destination;
    cinfo->image_width = in->width;
    cinfo->image_height = in->height;
    cinfo->input_components = in->components;
    cinfo->in_color_space = in->colorSpace;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, in->quality, TRUE);
    if (in->quality >= 90 && in->components > 1) {
        // Full-resolution chroma at high qualities: a quality-1.0 round trip stays close to the original.
        for (int i = 0; i < cinfo->num_components; ++i)
            cinfo->comp_info[i].h_samp_factor = cinfo->comp_info[i].v_samp_factor = 1;
    }
    cinfo->restart_interval = in->restartInterval;
    jpeg_start_compress(cinfo, TRUE);
    if (in->started)
        in->started(cinfo);
    if (in->exif)
        jpeg_write_marker(cinfo, JPEG_APP0 + 1, in->exif, in->exifSize);
    while (cinfo->next_scanline < cinfo->image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(in->pixels + cinfo->next_scanline * in->stride);
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return 1;
}

struct DecompressDeleter {
    void operator()(jpeg_decompress_struct* c) const { jpeg_destroy_decompress(c); }
};
struct CompressDeleter {
    void operator()(jpeg_compress_struct* c) const { jpeg_destroy_compress(c); }
};
struct ExifDataDeleter {
    void operator()(ExifData* d) const { exif_data_unref(d); }
};
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

int exifOrientation(const jpeg_decompress_struct& cinfo)
{
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        if (m->marker != JPEG_APP0 + 1 || m->data_length < 6 || std::memcmp(m->data, "Exif\0\0", 6) != 0)
            continue;
        std::unique_ptr<ExifData, ExifDataDeleter> exif(exif_data_new_from_data(m->data, m->data_length));
        if (!exif)
            continue;
        ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
        if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || !entry->data || entry->size < 2)
            continue;
        int value = exif_get_short(entry->data, exif_data_get_byte_order(exif.get()));
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

// Ink to light, in place: each of red, green and blue is what its ink and the black ink let through. Files with
// an Adobe marker (all that Adobe's and most other tools write) store every ink inverted, 255 meaning none.
void cmykToBGRX(std::vector<uint8_t>& pixels, bool inverted)
{
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        uint8_t* p = pixels.data() + i;
        const unsigned k = inverted ? p[3] : 255u - p[3];
        uint8_t light[3];
        for (int c = 0; c < 3; ++c) {
            const unsigned through = inverted ? p[c] : 255u - p[c];
            light[c] = uint8_t((through * k + 127) / 255);
        }
        p[0] = light[2];
        p[1] = light[1];
        p[2] = light[0];
        p[3] = 255;
    }
}

struct RowSink {
    std::vector<uint8_t>* pixels;
    size_t stride;
};

unsigned char* nextRow(void* context)
{
    auto* sink = static_cast<RowSink*>(context);
    size_t offset = sink->pixels->size();
    sink->pixels->resize(offset + sink->stride);
    return sink->pixels->data() + offset;
}

// A decompressor over bytes in memory, destroyed with its owner. The structs live on the heap so that the error
// manager's address stays fixed while libjpeg holds it.
class Decompressor {
public:
    Decompressor()
        : m_info(std::make_unique<jpeg_decompress_struct>())
        , m_error(std::make_unique<JpegError>())
    {
        std::memset(m_info.get(), 0, sizeof(jpeg_decompress_struct));
        initError(m_error.get());
        m_info->err = &m_error->manager;
    }
    ~Decompressor()
    {
        if (m_info->mem)
            jpeg_destroy_decompress(m_info.get());
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    bool readHeader(std::span<const uint8_t> data)
    {
        if (data.size() < 4 || data.size() > (size_t(1) << 31))
            return false;
        return jpegReadHeader(m_info.get(), m_error.get(), data.data(), (unsigned long)data.size());
    }
    jpeg_decompress_struct& info() { return *m_info; }
    JpegError& error() { return *m_error; }

private:
    std::unique_ptr<jpeg_decompress_struct> m_info;
    std::unique_ptr<JpegError> m_error;
};

std::optional<DecodedImage> decodeUnguarded(std::span<const uint8_t> data)
{
    Decompressor decompressor;
    if (!decompressor.readHeader(data))
        return std::nullopt;
    jpeg_decompress_struct& cinfo = decompressor.info();
    size_t w = cinfo.image_width, h = cinfo.image_height;
    if (!imageSizeIsSane(w, h))
        return std::nullopt;
    int orientation = exifOrientation(cinfo);
    // libjpeg turns YCCK into CMYK but neither into RGB: that conversion is ours.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // Reserve only: rows are committed as they decode, so a lying header costs address space, not memory.
    std::vector<uint8_t> pixels = pictureRoom(w * h * 4);
    RowSink sink { &pixels, w * 4 };
    // BGRX with its skipped byte 255 (libjpeg-turbo writes it so) is premultiplied BGRA as it stands: drawing and the
    // editor take the decoded bytes without converting them again.
    if (!jpegDecompress(&cinfo, &decompressor.error(), cmyk ? JCS_CMYK : JCS_EXT_BGRX, nextRow, &sink)
        || pixels.size() != w * h * 4)
        return std::nullopt;
    if (cmyk)
        cmykToBGRX(pixels, cinfo.saw_Adobe_marker);
    auto image = CGImage::createOpaqueBGRX(w, h, std::move(pixels));
    if (!image)
        return std::nullopt;
    return DecodedImage { std::move(image), orientation };
}

} // namespace

std::optional<ImageInfo> readJPEGInfo(std::span<const uint8_t> data)
{
    try {
        Decompressor decompressor;
        if (!decompressor.readHeader(data))
            return std::nullopt;
        return ImageInfo { ImageFileType::JPEG, decompressor.info().image_width, decompressor.info().image_height,
            exifOrientation(decompressor.info()) };
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<DecodedImage> decodeJPEG(std::span<const uint8_t> data)
{
    try {
        return decodeUnguarded(data);
    } catch (...) {
        // Out of memory for the pixels: the image is unreadable here, not fatal.
        return std::nullopt;
    }
}

namespace {

// One JPEG of the whole input, on the calling thread.
// Coded bytes into a vector kept by the caller, grown as needed; `used` says how many were written.
struct VectorDestination {
    jpeg_destination_mgr manager;
    std::vector<uint8_t>* bytes;
    // Where in the vector the coded bytes start.
    size_t start;
    size_t used;
};

void startVectorDestination(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<VectorDestination*>(cinfo->dest);
    destination->manager.next_output_byte = destination->bytes->data() + destination->start;
    destination->manager.free_in_buffer = destination->bytes->size() - destination->start;
}

// Doubles the vector; false when memory runs out. Nothing may throw past this point into libjpeg's frames.
bool grownBytes(std::vector<uint8_t>& bytes) noexcept
{
    try {
        bytes.resize(std::max<size_t>(4096, bytes.size() * 2));
        return true;
    } catch (...) {
        return false;
    }
}

boolean growVectorDestination(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<VectorDestination*>(cinfo->dest);
    // libjpeg calls this with the whole buffer full, whatever it had left unfilled before.
    const size_t used = destination->bytes->size();
    if (!grownBytes(*destination->bytes))
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 10);
    destination->manager.next_output_byte = destination->bytes->data() + used;
    destination->manager.free_in_buffer = destination->bytes->size() - used;
    return TRUE;
}

void finishVectorDestination(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<VectorDestination*>(cinfo->dest);
    destination->used = destination->bytes->size() - destination->manager.free_in_buffer - destination->start;
}

// Codes `in` into `bytes` from `start` on, growing it as needed, with `clientData` for the coder's hooks: how many
// bytes it wrote, 0 when coding failed. A vector of our own, so a failure halfway leaves nothing of libjpeg's to free.
size_t compressInto(const EncodeInput& in, std::vector<uint8_t>& bytes, size_t start, void* clientData)
{
    VectorDestination destination {};
    destination.manager.init_destination = startVectorDestination;
    destination.manager.empty_output_buffer = growVectorDestination;
    destination.manager.term_destination = finishVectorDestination;
    destination.bytes = &bytes;
    destination.start = start;
    EncodeInput coded = in;
    coded.destination = &destination.manager;
    auto cinfo = std::make_unique<jpeg_compress_struct>();
    std::memset(cinfo.get(), 0, sizeof(jpeg_compress_struct));
    auto error = std::make_unique<JpegError>();
    initError(error.get());
    cinfo->err = &error->manager;
    cinfo->client_data = clientData;
    const int ok = jpegCompress(cinfo.get(), error.get(), &coded);
    if (cinfo->mem)
        jpeg_destroy_compress(cinfo.get());
    return ok ? destination.used : 0;
}

std::optional<std::vector<uint8_t>> compressWhole(const EncodeInput& in)
{
    // A byte a pixel holds most photos without growing.
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(std::max<size_t>(4096, size_t(in.width) * in.height));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    const size_t used = compressInto(in, bytes, 0, nullptr);
    if (used == 0)
        return std::nullopt;
    bytes.resize(used);
    return bytes;
}

// Where the marker segment starting at `at` (0xFF, code) ends; nothing when it runs past the data.
std::optional<size_t> segmentEnd(const std::vector<uint8_t>& jpeg, size_t at)
{
    if (at + 4 > jpeg.size() || jpeg[at] != 0xFF)
        return std::nullopt;
    const size_t end = at + 2 + ((size_t(jpeg[at + 2]) << 8) | jpeg[at + 3]);
    return end <= jpeg.size() ? std::optional(end) : std::nullopt;
}

// A band's JPEG split into its headers (up to and with the start of scan) and its entropy-coded data (up to the end
// marker). Nothing when it is not laid out as our encoder writes it.
struct BandParts {
    size_t headerEnd { 0 };
    size_t frameAt { 0 };
    size_t dataEnd { 0 };
};

std::optional<BandParts> splitBand(const std::vector<uint8_t>& jpeg)
{
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8 || jpeg[jpeg.size() - 2] != 0xFF
        || jpeg[jpeg.size() - 1] != 0xD9)
        return std::nullopt;
    BandParts parts;
    size_t at = 2;
    while (at + 1 < jpeg.size()) {
        const uint8_t code = jpeg[at + 1];
        const auto end = segmentEnd(jpeg, at);
        if (!end)
            return std::nullopt;
        if (code == 0xC0 || code == 0xC1)
            parts.frameAt = at;
        if (code == 0xDA) {
            parts.headerEnd = *end;
            parts.dataEnd = jpeg.size() - 2;
            return parts.frameAt ? std::optional(parts) : std::nullopt;
        }
        at = *end;
    }
    return std::nullopt;
}

// Bands of whole MCU rows are encoded in parallel, each a JPEG whose single restart interval is the whole band;
// their entropy-coded data, joined by restart markers under the first band's headers (its height made the
// picture's), is the JPEG of the whole picture with a restart marker between bands. A restart resets what the
// coder carries from block to block, so every block is coded as the whole-picture encoder codes it.
std::optional<std::vector<uint8_t>> compressInBands(const EncodeInput& in)
{
    // 4:4:4 (and grey) MCUs are 8 pixels square, 4:2:0 ones 16; a band is a whole number of either.
    const unsigned mcuSide = in.quality >= 90 || in.components == 1 ? 8 : 16;
    const unsigned mcusPerRow = (in.width + mcuSide - 1) / mcuSide;
    const unsigned bandRows = kEncodeBandRows;
    const unsigned interval = mcusPerRow * (bandRows / mcuSide);
    const size_t bands = (in.height + bandRows - 1) / bandRows;
    if (bands < 2 || interval > 65535)
        return compressWhole(in);
    std::vector<std::optional<std::vector<uint8_t>>> pieces(bands);
    parallelFor(0, int64_t(bands), 1, [&](int64_t band) {
        EncodeInput piece = in;
        const unsigned top = unsigned(band) * bandRows;
        piece.pixels = in.pixels + size_t(top) * in.stride;
        piece.height = std::min(bandRows, in.height - top);
        piece.restartInterval = interval;
        if (band > 0) {
            piece.exif = nullptr;
            piece.exifSize = 0;
        }
        pieces[size_t(band)] = compressWhole(piece);
    });
    std::vector<uint8_t> out;
    for (size_t band = 0; band < bands; ++band) {
        const auto& piece = pieces[band];
        const auto parts = piece ? splitBand(*piece) : std::nullopt;
        if (!parts)
            return std::nullopt;
        if (band == 0) {
            out.reserve(piece->size() * bands + 64);
            out.insert(out.end(), piece->begin(), piece->begin() + std::ptrdiff_t(parts->headerEnd));
            // The frame header's height, big-endian after the marker, length and precision.
            out[parts->frameAt + 5] = uint8_t(in.height >> 8);
            out[parts->frameAt + 6] = uint8_t(in.height & 0xFF);
        } else {
            out.push_back(0xFF);
            out.push_back(uint8_t(0xD0 + (band - 1) % 8));
        }
        out.insert(out.end(), piece->begin() + std::ptrdiff_t(parts->headerEnd),
            piece->begin() + std::ptrdiff_t(parts->dataEnd));
    }
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

// The quantized blocks of a round trip, kept at the start of a vector in the order the coder hands them over, in
// place of their entropy coding: coding them without loss only to decode them at once changes no pixel.
struct KeptBlocks {
    std::vector<uint8_t>* bytes;
    size_t capacity;
    size_t count;
    size_t next;

    JBLOCK* blocks() const { return reinterpret_cast<JBLOCK*>(bytes->data()); }
};

boolean keepBlocks(j_compress_ptr cinfo, JBLOCKROW* mcu)
{
    auto* kept = static_cast<KeptBlocks*>(cinfo->client_data);
    if (kept->count + size_t(cinfo->blocks_in_MCU) > kept->capacity)
        ERREXIT(cinfo, JERR_BAD_BUFFER_MODE);
    for (int b = 0; b < cinfo->blocks_in_MCU; ++b)
        std::memcpy(kept->blocks()[kept->count++], mcu[b], sizeof(JBLOCK));
    return TRUE;
}

boolean takeBlocks(j_decompress_ptr cinfo, JBLOCKROW* mcu)
{
    auto* kept = static_cast<KeptBlocks*>(cinfo->client_data);
    if (kept->next + size_t(cinfo->blocks_in_MCU) > kept->count)
        ERREXIT(cinfo, JERR_BAD_BUFFER_MODE);
    for (int b = 0; b < cinfo->blocks_in_MCU; ++b)
        std::memcpy(mcu[b], kept->blocks()[kept->next++], sizeof(JBLOCK));
    return TRUE;
}

void keepBlocksInstead(j_compress_ptr cinfo) { cinfo->entropy->encode_mcu = keepBlocks; }
void takeBlocksInstead(j_decompress_ptr cinfo) { cinfo->entropy->decode_mcu = takeBlocks; }

struct RowsOut {
    uint8_t* first;
    size_t stride;
    size_t next;
};

unsigned char* nextOutRow(void* context)
{
    auto* rows = static_cast<RowsOut*>(context);
    return rows->first + rows->next++ * rows->stride;
}

} // namespace

bool jpegRoundTripRows(const RowsRoundTrip& band, std::vector<uint8_t>& coded)
{
    if (!band.pixels || !band.out || band.width == 0 || band.rows == 0 || band.width > 65500 || band.rows > 65500
        || band.stride < band.width * 4 || band.outStride < band.width * 4)
        return false;
    try {
        // Blocks of full-resolution chroma (8 x 8 pixels, three blocks each) or of halved chroma (16 x 16, six).
        const size_t blocks = std::max(
            ((band.width + 7) / 8) * ((band.rows + 7) / 8) * 3, ((band.width + 15) / 16) * ((band.rows + 15) / 16) * 6);
        const size_t headersAt = blocks * sizeof(JBLOCK);
        if (coded.size() < headersAt + 4096)
            coded.resize(headersAt + 4096);
        KeptBlocks kept { &coded, blocks, 0, 0 };
        // As encodeJPEG codes a BGRA or BGRX picture without an orientation, in one piece.
        EncodeInput in {};
        in.pixels = band.pixels;
        in.stride = band.stride;
        in.width = unsigned(band.width);
        in.height = unsigned(band.rows);
        in.colorSpace = JCS_EXT_BGRX;
        in.components = 4;
        in.quality = std::clamp(band.quality, 0, 100);
        in.started = keepBlocksInstead;
        const size_t used = compressInto(in, coded, headersAt, &kept);
        if (used == 0)
            return false;
        // As decodeJPEG decodes it, straight into the caller's rows: the header is ours, but a band that does not
        // come back at its own size must not write past them.
        Decompressor decompressor;
        if (!decompressor.readHeader(std::span<const uint8_t>(coded.data() + headersAt, used)))
            return false;
        jpeg_decompress_struct& cinfo = decompressor.info();
        if (cinfo.image_width != band.width || cinfo.image_height != band.rows || cinfo.jpeg_color_space == JCS_CMYK
            || cinfo.jpeg_color_space == JCS_YCCK)
            return false;
        cinfo.client_data = &kept;
        RowsOut rows { band.out, band.outStride, 0 };
        return jpegDecompress(&cinfo, &decompressor.error(), JCS_EXT_BGRX, nextOutRow, &rows, takeBlocksInstead)
            && rows.next == band.rows && kept.next == kept.count;
    } catch (...) {
        return false;
    }
}

namespace {

std::optional<std::vector<uint8_t>> encodeUnguarded(
    const CGImage& image, int quality, int exifOrientationValue, bool inBands)
{
    if (image.isMask() || image.width() > 65500 || image.height() > 65500)
        return std::nullopt;
    EncodeInput in {};
    in.width = unsigned(image.width());
    in.height = unsigned(image.height());
    in.quality = std::clamp(quality, 0, 100);
    std::shared_ptr<const std::vector<uint8_t>> converted;
    switch (image.pixelFormat()) {
    case PixelFormat::Gray:
        in.pixels = image.data();
        in.stride = image.bytesPerRow();
        in.colorSpace = JCS_GRAYSCALE;
        in.components = 1;
        break;
    case PixelFormat::RGBX:
    case PixelFormat::RGBA:
        // Premultiplied colour without its alpha is the picture over black, as the device writes it.
        in.pixels = image.data();
        in.stride = image.bytesPerRow();
        in.colorSpace = JCS_EXT_RGBX;
        in.components = 4;
        break;
    case PixelFormat::BGRA:
    case PixelFormat::BGRX:
        in.pixels = image.data();
        in.stride = image.bytesPerRow();
        in.colorSpace = JCS_EXT_BGRX;
        in.components = 4;
        break;
    default:
        converted = image.premultipliedBGRA();
        if (!converted)
            return std::nullopt;
        in.pixels = converted->data();
        in.stride = image.width() * 4;
        in.colorSpace = JCS_EXT_BGRX;
        in.components = 4;
        break;
    }

    std::unique_ptr<unsigned char, FreeDeleter> exifBytes;
    if (exifOrientationValue >= 2 && exifOrientationValue <= 8) {
        std::unique_ptr<ExifData, ExifDataDeleter> exif(exif_data_new());
        if (exif) {
            exif_data_set_byte_order(exif.get(), EXIF_BYTE_ORDER_INTEL);
            ExifEntry* entry = exif_entry_new();
            if (entry) {
                exif_content_add_entry(exif->ifd[EXIF_IFD_0], entry);
                exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
                if (entry->data && entry->size >= 2)
                    exif_set_short(entry->data, EXIF_BYTE_ORDER_INTEL, ExifShort(exifOrientationValue));
                exif_entry_unref(entry);
            }
            unsigned char* bytes = nullptr;
            unsigned int size = 0;
            exif_data_save_data(exif.get(), &bytes, &size);
            exifBytes.reset(bytes);
            if (bytes && size > 0 && size < 65000) {
                in.exif = bytes;
                in.exifSize = size;
            }
        }
    }

    if (inBands && in.height >= kParallelEncodeMinimumRows)
        return compressInBands(in);
    return compressWhole(in);
}

} // namespace

std::optional<std::vector<uint8_t>> encodeJPEG(const CGImage& image, int quality, int exifOrientationValue)
{
    try {
        return encodeUnguarded(image, quality, exifOrientationValue, true);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::vector<uint8_t>> encodeJPEGInOnePiece(const CGImage& image, int quality, int exifOrientationValue)
{
    try {
        return encodeUnguarded(image, quality, exifOrientationValue, false);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace qv
