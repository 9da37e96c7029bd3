/*
 * Chooses a codec from the leading bytes of the data, and translates the orientation and scale
 * that go with a picture. decodeImage and readImageInfo both dispatch on sniffImageType, so they
 * accept the same two formats and return nothing for other data. No state is kept between calls.
 */
#include "platform/graphics/ImageCodecs.h"

#include "platform/graphics/UIImage.h"

#include <cstring>

namespace qv {

ImageFileType sniffImageType(std::span<const uint8_t> data)
{
    static const uint8_t png[8] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    // The size is tested first, so short or empty data is not read past its end.
    if (data.size() >= 8 && std::memcmp(data.data(), png, 8) == 0)
        return ImageFileType::PNG;
    if (data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return ImageFileType::JPEG;
    return ImageFileType::Unknown;
}

std::optional<DecodedImage> decodeImage(std::span<const uint8_t> data)
{
    switch (sniffImageType(data)) {
    case ImageFileType::PNG:
        return decodePNG(data);
    case ImageFileType::JPEG:
        return decodeJPEG(data);
    default:
        return std::nullopt;
    }
}

std::optional<ImageInfo> readImageInfo(std::span<const uint8_t> data)
{
    switch (sniffImageType(data)) {
    case ImageFileType::PNG:
        return readPNGInfo(data);
    case ImageFileType::JPEG:
        return readJPEGInfo(data);
    default:
        return std::nullopt;
    }
}

UIImageOrientation orientationFromExif(int exifOrientation)
{
    switch (exifOrientation) {
    case 2:
        return UIImageOrientation::UpMirrored;
    case 3:
        return UIImageOrientation::Down;
    case 4:
        return UIImageOrientation::DownMirrored;
    case 5:
        return UIImageOrientation::LeftMirrored;
    case 6:
        return UIImageOrientation::Right;
    case 7:
        return UIImageOrientation::RightMirrored;
    case 8:
        return UIImageOrientation::Left;
    default:
        return UIImageOrientation::Up;
    }
}

// Must stay the inverse of orientationFromExif: 6 becomes Right there, and Right becomes 6 here.
int exifFromOrientation(UIImageOrientation orientation)
{
    switch (orientation) {
    case UIImageOrientation::Up:
        return 1;
    case UIImageOrientation::UpMirrored:
        return 2;
    case UIImageOrientation::Down:
        return 3;
    case UIImageOrientation::DownMirrored:
        return 4;
    case UIImageOrientation::LeftMirrored:
        return 5;
    case UIImageOrientation::Right:
        return 6;
    case UIImageOrientation::RightMirrored:
        return 7;
    case UIImageOrientation::Left:
        return 8;
    }
    return 1;
}

// For "art/icon@2x~iphone.png" the name is "icon@2x~iphone.png", the stem "icon@2x~iphone", then
// "icon@2x", which gives 2.
CGFloat scaleFromFileName(const std::string& path)
{
    // Directories go first, so a dot or "@2x" in a folder name has no effect.
    std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    auto dot = name.find_last_of('.');
    std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    // "name@2x~iphone" carries a device suffix after the scale.
    auto tilde = stem.find('~');
    if (tilde != std::string::npos)
        stem = stem.substr(0, tilde);
    // Exactly one character may stand between '@' and 'x': "icon@10x" fails here, and "icon@4x"
    // passes but matches neither digit, so both give 1.
    if (stem.size() >= 3 && stem[stem.size() - 3] == '@' && stem.back() == 'x') {
        char digit = stem[stem.size() - 2];
        if (digit == '2')
            return 2;
        if (digit == '3')
            return 3;
    }
    return 1;
}

} // namespace qv
