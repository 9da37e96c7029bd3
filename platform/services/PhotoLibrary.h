#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct sqlite3;

namespace qv {

// The group kinds, numbered as the device's ALAssetsGroupType bits.
enum class PhotoAlbumType : int64_t {
    Album = 1 << 1,
    SavedPhotos = 1 << 4,
};

struct PhotoAsset {
    int64_t id { 0 };
    std::string uuid;
    // Device path of the media file ("/var/mobile/Media/DCIM/100APPLE/IMG_0001.JPG").
    std::string file;
    // Of the stored pixels; the orientation says how to turn them for display.
    int64_t pixelWidth { 0 };
    int64_t pixelHeight { 0 };
    // UIImageOrientation / ALAssetOrientation value (0 is up).
    int orientation { 0 };
    // Seconds since 1970.
    double creationDate { 0 };
    bool inSavedPhotos { true };
    // Names of the user albums that hold it, in the order they were created.
    std::vector<std::string> albums;

    // The file's extension in capitals ("JPG", "PNG").
    std::string extension() const;
    // "assets-library://asset/asset.JPG?id=<uuid>&ext=JPG"
    std::string url() const;
};

struct PhotoAlbum {
    int64_t id { 0 };
    std::string uuid;
    std::string name;
    PhotoAlbumType type { PhotoAlbumType::Album };
    bool editable { false };

    // "assets-library://group/?id=<uuid>"
    std::string url() const;
};

enum class PhotoLibraryStatus {
    Ok,
    // Not a JPEG or PNG, or one that does not decode.
    InvalidData,
    // More pixels, or a longer side, than the image budget (kMaxImagePixels, kMaxImageSide) allows.
    TooLarge,
    WriteFailed,
    NotFound,
    // An album of that name exists already.
    AlbumExists,
    NotEditable,
    // The database could not be opened or read, or it was written by a newer version.
    Unavailable,
};
const char* describe(PhotoLibraryStatus status);

// The camera roll and albums: a SQLite database with the media files beside it, all under the device root. Safe
// to share between threads; several processes may use the same library at once (WAL, busy timeout, and writers
// that allocate file names inside one immediate transaction). Every query binds its parameters.
class PhotoLibrary {
public:
    static constexpr std::string_view kDatabasePath = "/var/mobile/Media/PhotoData/Photos.sqlite";
    static constexpr std::string_view kMediaFolder = "/var/mobile/Media/DCIM";
    static constexpr int kSchemaVersion = 1;
    // Files larger than this are not imported.
    static constexpr size_t kMaxFileBytes = size_t(256) << 20;

    // Opens (creating when missing) the library of the current device root.
    static std::shared_ptr<PhotoLibrary> open(PhotoLibraryStatus* status = nullptr);
    static std::shared_ptr<PhotoLibrary> openAt(
        const std::string& databasePath, const std::string& mediaFolder, PhotoLibraryStatus* status = nullptr);
    ~PhotoLibrary();
    PhotoLibrary(const PhotoLibrary&) = delete;
    PhotoLibrary& operator=(const PhotoLibrary&) = delete;

    // Stores encoded JPEG or PNG bytes as they are (a JPEG's EXIF orientation becomes the asset's orientation)
    // and adds the asset to the saved photos. An image over the budget is refused (TooLarge) before it is decoded.
    std::optional<PhotoAsset> addImageData(std::span<const uint8_t> bytes, PhotoLibraryStatus* status = nullptr);
    // The same for bytes the device's own encoder has just written: its header is read for the size and
    // orientation, and the rest is not decoded again.
    std::optional<PhotoAsset> addEncodedImage(std::span<const uint8_t> bytes, PhotoLibraryStatus* status = nullptr);
    // A file of the host machine (the `library import` command), checked like addImageData.
    std::optional<PhotoAsset> importFile(const std::string& realPath, PhotoLibraryStatus* status = nullptr);

    // In the order they were added.
    std::vector<PhotoAsset> assets() const;
    std::optional<PhotoAsset> asset(int64_t id) const;
    std::optional<PhotoAsset> assetWithUUID(const std::string& uuid) const;
    std::optional<PhotoAsset> assetForURL(const std::string& url) const;
    // The most recently created; the last added among equals.
    std::optional<PhotoAsset> newestAsset() const;
    std::optional<std::string> assetPath(int64_t id) const;

    // The saved photos first, then the user albums in creation order; `types` is a mask of PhotoAlbumType bits.
    std::vector<PhotoAlbum> albums(int64_t types = ~int64_t(0)) const;
    std::optional<PhotoAlbum> albumForURL(const std::string& url) const;
    // Nothing (AlbumExists) when a user album of exactly that name exists, as the device did.
    std::optional<PhotoAlbum> createAlbum(const std::string& name, PhotoLibraryStatus* status = nullptr);
    // True when the asset is in the album afterwards; false for the saved photos (not editable) or unknown ids.
    bool addAssetToAlbum(int64_t assetId, int64_t albumId, PhotoLibraryStatus* status = nullptr);
    std::vector<PhotoAsset> assetsInAlbum(int64_t albumId) const;

    const std::string& databasePath() const { return m_databasePath; }
    const std::string& mediaFolder() const { return m_mediaFolder; }

private:
    struct Connection;
    PhotoLibrary(std::unique_ptr<Connection> connection, std::string databasePath, std::string mediaFolder);
    std::optional<PhotoAsset> addChecked(std::span<const uint8_t> bytes, bool decodeWhole, PhotoLibraryStatus* status);
    std::optional<PhotoAsset> assetWhere(const char* condition, const std::string& parameter) const;
    std::vector<PhotoAsset> assetsWhere(const char* sql, const std::vector<std::string>& parameters) const;

    mutable std::mutex m_mutex;
    std::unique_ptr<Connection> m_connection;
    std::string m_databasePath;
    std::string m_mediaFolder;
};

// A fresh random (version 4) UUID in upper case, as the device wrote them.
std::string makeUUIDString();
// The value of one query parameter of a URL ("id" of "...?id=X&ext=JPG"), when present.
std::optional<std::string> queryParameter(const std::string& url, const std::string& name);

} // namespace qv
