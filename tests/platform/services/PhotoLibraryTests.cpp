/*
 * Checks the photo library as a pair that must agree: image files in numbered folders and the
 * database rows that describe them. Images are added as bytes or files, and the tests then look at
 * the returned asset, the stored file and the list of assets. Refused input has to leave neither a
 * file nor a row. Several connections may be open on one library at once, and opening it also
 * clears up after saves that never finished.
 */
#include "ServicesTestSupport.h"

#include "platform/foundation/Files.h"
#include "platform/services/PhotoLibrary.h"

#include <regex>
#include <sqlite3.h>

namespace {

using qv::PhotoAlbumType;
using qv::PhotoLibrary;
using qv::PhotoLibraryStatus;

class PhotoLibraryTest : public ServicesTest {
protected:
    // Uses a non-fatal check because a function that answers a value can't use the fatal one.
    // Callers test the pointer before they go on.
    std::shared_ptr<PhotoLibrary> open()
    {
        PhotoLibraryStatus status;
        auto library = PhotoLibrary::open(&status);
        EXPECT_EQ(status, PhotoLibraryStatus::Ok);
        return library;
    }
};

TEST_F(PhotoLibraryTest, ImagesBecomeNumberedFilesWithTheirSizeOrientationAndURL)
{
    auto library = open();
    ASSERT_TRUE(library);
    auto first = library->addImageData(testJPEG(6, 4));
    // The third argument is the EXIF orientation written into the image. The stored value uses
    // another numbering, in which 6 becomes 3.
    auto second = library->addImageData(testJPEG(8, 2, 6));
    ASSERT_TRUE(first && second);

    EXPECT_EQ(first->file, "/var/mobile/Media/DCIM/100APPLE/IMG_0001.JPG");
    EXPECT_EQ(second->file, "/var/mobile/Media/DCIM/100APPLE/IMG_0002.JPG");
    // The file holds the bytes exactly as given; the image is not encoded again.
    EXPECT_EQ(bytesAt(second->file), testJPEG(8, 2, 6));
    // Width and height are those of the encoded pixels, not swapped for the quarter turn.
    EXPECT_EQ(second->pixelWidth, 8);
    EXPECT_EQ(second->pixelHeight, 2);
    EXPECT_EQ(first->orientation, 0);
    EXPECT_EQ(second->orientation, 3) << "EXIF 6 is a quarter turn clockwise";
    EXPECT_TRUE(second->inSavedPhotos);
    // The id must be a random UUID in capitals: the third group starts with 4 and the fourth with
    // 8, 9, A or B.
    EXPECT_TRUE(std::regex_match(second->url(),
        std::regex("assets-library://asset/"
                   "asset\\.JPG\\?id=[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}&ext=JPG")))
        << second->url();

    EXPECT_EQ(library->assetForURL(second->url())->id, second->id);
    EXPECT_EQ(library->newestAsset()->id, second->id);
    EXPECT_EQ(library->assetPath(first->id), first->file);
    EXPECT_EQ(library->assets().size(), 2u);
}

TEST_F(PhotoLibraryTest, OwnEncodingsTakeSizeAndOrientationFromTheHeaderAsAWholeDecodeWould)
{
    auto library = open();
    ASSERT_TRUE(library);
    const std::vector<std::vector<uint8_t>> files = { testJPEG(6, 4), testJPEG(8, 2, 6), testJPEG(5, 7, 8) };
    for (const auto& bytes : files) {
        // Each image goes in by both routes. The first result is the yardstick for the one that
        // reads only the header.
        auto checked = library->addImageData(bytes);
        auto fromHeader = library->addEncodedImage(bytes);
        ASSERT_TRUE(checked && fromHeader);
        EXPECT_EQ(fromHeader->pixelWidth, checked->pixelWidth);
        EXPECT_EQ(fromHeader->pixelHeight, checked->pixelHeight);
        EXPECT_EQ(fromHeader->orientation, checked->orientation);
        EXPECT_EQ(bytesAt(fromHeader->file), bytes);
    }
    // Bytes without a readable header are still refused, and an oversized header before anything is stored.
    PhotoLibraryStatus status;
    EXPECT_FALSE(library->addEncodedImage(std::vector<uint8_t> { 0xff, 0xd8, 0xff }, &status));
    EXPECT_EQ(status, PhotoLibraryStatus::InvalidData);
    // Two assets for each of the three images make six, so the refused bytes added none.
    EXPECT_EQ(library->assets().size(), 2 * files.size());
}

TEST_F(PhotoLibraryTest, InvalidDataIsRefusedAndLeavesNoTrace)
{
    auto library = open();
    ASSERT_TRUE(library);
    auto jpeg = testJPEG(4, 4);
    // No bytes, a format that is not accepted, a JPEG cut off after its first marker, one with a
    // good header but two thirds missing, and a PNG that ends before its first chunk.
    const std::vector<std::vector<uint8_t>> cases = {
        {},
        { 'G', 'I', 'F', '8', '9', 'a', 0, 0 },
        { 0xff, 0xd8, 0xff },
        std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 3)),
        { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 0 },
    };
    for (const auto& bytes : cases) {
        PhotoLibraryStatus status;
        EXPECT_FALSE(library->addImageData(bytes, &status));
        EXPECT_EQ(status, PhotoLibraryStatus::InvalidData);
    }
    EXPECT_TRUE(library->assets().empty());
    // The folder is made only when an image is really saved, so its absence shows that nothing was
    // written, not even for a moment that left a trace.
    EXPECT_FALSE(qv::fileExists("/var/mobile/Media/DCIM/100APPLE"));
    PhotoLibraryStatus status;
    // Import takes a path on the host, so the device path is translated first.
    EXPECT_FALSE(library->importFile(real("/missing.jpg"), &status));
    EXPECT_EQ(status, PhotoLibraryStatus::NotFound);
}

TEST_F(PhotoLibraryTest, ImagesOverTheBudgetAreRefusedBeforeTheyAreDecoded)
{
    auto library = open();
    ASSERT_TRUE(library);
    // 33 KB on disk, 16384 x 16384 pixels.
    const std::string bomb = std::string(QV_SOURCE_DIR) + "/tests/platform/graphics/images/bomb-16384-palette.png";
    PhotoLibraryStatus status;
    EXPECT_FALSE(library->importFile(bomb, &status));
    EXPECT_EQ(status, PhotoLibraryStatus::TooLarge);
    EXPECT_STREQ(qv::describe(status), "the image is larger than the limit of 100 megapixels and 32767 pixels a side");
    EXPECT_TRUE(library->assets().empty());
    EXPECT_FALSE(qv::fileExists("/var/mobile/Media/DCIM/100APPLE"));
}

TEST_F(PhotoLibraryTest, AlbumsAreExactlyNamedAndOnlyUserAlbumsTakeAssets)
{
    auto library = open();
    ASSERT_TRUE(library);
    // A new library already has the album of saved photos, and it can't be edited.
    auto all = library->albums();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].type, PhotoAlbumType::SavedPhotos);
    EXPECT_FALSE(all[0].editable);
    const auto cameraRoll = all[0];

    auto album = library->createAlbum("Quillora8");
    ASSERT_TRUE(album);
    EXPECT_TRUE(album->editable);
    PhotoLibraryStatus status;
    EXPECT_FALSE(library->createAlbum("Quillora8", &status));
    EXPECT_EQ(status, PhotoLibraryStatus::AlbumExists);
    auto lower = library->createAlbum("quillora8");
    ASSERT_TRUE(lower) << "names compare case-sensitively";
    EXPECT_FALSE(library->createAlbum("", &status));

    auto asset = library->addImageData(testJPEG(2, 2));
    ASSERT_TRUE(asset);
    EXPECT_TRUE(library->addAssetToAlbum(asset->id, album->id));
    EXPECT_TRUE(library->addAssetToAlbum(asset->id, album->id)) << "adding twice keeps one membership";
    // Saving alone puts an asset into this album, so adding to it by hand is refused, although the
    // asset is already in it.
    EXPECT_FALSE(library->addAssetToAlbum(asset->id, cameraRoll.id, &status));
    EXPECT_EQ(status, PhotoLibraryStatus::NotEditable);
    // An id that no asset has.
    EXPECT_FALSE(library->addAssetToAlbum(asset->id + 100, album->id, &status));
    EXPECT_EQ(status, PhotoLibraryStatus::NotFound);

    // Names the user's album once in spite of the second add, and leaves out the album of saved
    // photos.
    EXPECT_EQ(library->asset(asset->id)->albums, (std::vector<std::string> { "Quillora8" }));
    EXPECT_EQ(library->assetsInAlbum(album->id).size(), 1u);
    EXPECT_EQ(library->assetsInAlbum(cameraRoll.id).size(), 1u);
    EXPECT_TRUE(library->assetsInAlbum(lower->id).empty());
    // The filter leaves the two albums that differ only in case.
    EXPECT_EQ(library->albums(int64_t(PhotoAlbumType::Album)).size(), 2u);
    EXPECT_EQ(library->albumForURL(album->url())->name, "Quillora8");
}

TEST_F(PhotoLibraryTest, TextFromOutsideIsDataNeverSQL)
{
    auto library = open();
    ASSERT_TRUE(library);
    ASSERT_TRUE(library->addImageData(testJPEG(2, 2)));
    // Pasted into a statement, this name would close the string and drop the table. It has to come
    // back as a name, with the asset still there.
    const std::string hostile = "x'); DROP TABLE assets; --";
    auto album = library->createAlbum(hostile);
    ASSERT_TRUE(album);
    EXPECT_EQ(library->albumForURL(album->url())->name, hostile);
    EXPECT_EQ(library->assets().size(), 1u);
    // As part of a statement this condition would be true for every row, so finding nothing shows
    // that the id is compared as text.
    EXPECT_FALSE(library->assetForURL("assets-library://asset/asset.JPG?id=' OR '1'='1&ext=JPG"));
}

TEST_F(PhotoLibraryTest, SeveralConnectionsShareOneLibraryAndNeverReuseAFileName)
{
    auto one = open();
    auto two = open();
    ASSERT_TRUE(one && two);
    // A file that appears while the library is open is kept, and its name skipped.
    put("/var/mobile/Media/DCIM/100APPLE/IMG_0001.JPG", { 1, 2, 3 });
    // The number is shared between the connections: they save in turn and get 2, 3 and 4, after
    // the name already on disk.
    auto a = one->addImageData(testJPEG(2, 2));
    auto b = two->addImageData(testJPEG(2, 2));
    auto c = one->addImageData(testJPEG(2, 2));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->file, "/var/mobile/Media/DCIM/100APPLE/IMG_0002.JPG");
    EXPECT_EQ(b->file, "/var/mobile/Media/DCIM/100APPLE/IMG_0003.JPG");
    EXPECT_EQ(c->file, "/var/mobile/Media/DCIM/100APPLE/IMG_0004.JPG");
    EXPECT_EQ(bytesAt("/var/mobile/Media/DCIM/100APPLE/IMG_0001.JPG"), (std::vector<uint8_t> { 1, 2, 3 }));
    EXPECT_EQ(two->assets().size(), 3u);
    // With both connections closed, a new one must find all three rows in the database.
    one.reset();
    two.reset();
    EXPECT_EQ(open()->assets().size(), 3u);
}

TEST_F(PhotoLibraryTest, HalvesOfSavesThatNeverFinishedGoWhenTheLibraryOpens)
{
    // The library is closed again at the end of this statement, so the later open is a fresh one
    // and does the clearing up.
    const auto kept = open()->addImageData(testJPEG(2, 2));
    ASSERT_TRUE(kept);
    const std::string folder(PhotoLibrary::kMediaFolder);
    // What a process that ended in the middle of a save leaves: its temporary file, or its file without a row.
    const std::vector<std::string> halves = {
        folder + "/100APPLE/.IMG_0002.JPG.0123456789ab",
        folder + "/100APPLE/IMG_0002.JPG",
        folder + "/101APPLE/IMG_0001.PNG",
    };
    // Anything else in the media folders is not ours to remove.
    const std::vector<std::string> others = {
        folder + "/100APPLE/notes.txt",
        folder + "/100APPLE/IMG_2.JPG",
        folder + "/100APPLE/.IMG_0003.JPG",
        folder + "/Imported/IMG_0001.JPG",
    };
    // The first set matches the names a save uses. Each file in the second misses in one point:
    // another kind of name, too few digits, a hidden name without the temporary ending, or a
    // folder that isn't numbered.
    for (const auto& files : { halves, others }) {
        for (const auto& file : files)
            put(file, { 1, 2, 3 });
    }
    auto library = open();
    ASSERT_TRUE(library);
    for (const auto& file : halves)
        EXPECT_FALSE(qv::fileExists(file)) << file;
    for (const auto& file : others)
        EXPECT_TRUE(qv::fileExists(file)) << file;
    // The finished image has a row, so clearing up leaves it alone.
    EXPECT_EQ(bytesAt(kept->file), testJPEG(2, 2));
    EXPECT_EQ(library->assets().size(), 1u);
    // The next save takes the name the unfinished one had.
    EXPECT_EQ(library->addImageData(testJPEG(2, 2))->file, folder + "/100APPLE/IMG_0002.JPG");
}

TEST_F(PhotoLibraryTest, UnusableDatabasesAreRefusedAndLeftAsTheyAre)
{
    // Creates a valid database and closes it at once, so that the raw connection below can change
    // it.
    ASSERT_TRUE(open());
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(real(std::string(PhotoLibrary::kDatabasePath)).c_str(), &raw), SQLITE_OK);
        // Marks the file with a schema version that the library must refuse to open.
        sqlite3_exec(raw, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    PhotoLibraryStatus status;
    EXPECT_FALSE(PhotoLibrary::open(&status));
    EXPECT_EQ(status, PhotoLibraryStatus::Unavailable);

    const std::string garbagePath = "/var/mobile/Media/PhotoData/Other.sqlite";
    // A full page of bytes that is no database. It must be neither opened nor replaced by a new
    // one.
    const std::vector<uint8_t> garbage(4096, 'z');
    put(garbagePath, garbage);
    EXPECT_FALSE(PhotoLibrary::openAt(garbagePath, std::string(PhotoLibrary::kMediaFolder), &status));
    EXPECT_EQ(bytesAt(garbagePath), garbage);
    // A path that climbs above the device root is refused as well.
    EXPECT_FALSE(PhotoLibrary::openAt("/../escape.sqlite", std::string(PhotoLibrary::kMediaFolder), &status));
}

TEST(PhotoLibraryURL, QueryParameters)
{
    // The name must match whole, so "idx" doesn't answer for "id", and the value ends at "&" or
    // "#". A name without "=" has an empty value, which is different from a name that is not
    // there.
    const struct {
        const char* url;
        const char* name;
        std::optional<std::string> value;
    } cases[] = {
        { "assets-library://asset/asset.JPG?id=AB-12&ext=JPG", "id", "AB-12" },
        { "assets-library://asset/asset.JPG?id=AB-12&ext=JPG", "ext", "JPG" },
        { "assets-library://asset/asset.JPG?ext=JPG&id=Z#frag", "id", "Z" },
        { "assets-library://asset/asset.JPG?idx=1", "id", std::nullopt },
        { "assets-library://asset/asset.JPG?id", "id", "" },
        { "assets-library://asset/asset.JPG", "id", std::nullopt },
        { "", "id", std::nullopt },
    };
    for (const auto& item : cases)
        EXPECT_EQ(qv::queryParameter(item.url, item.name), item.value) << item.url;
}

} // namespace
