/*
 * Drives the photo library through its asynchronous calls and checks what the blocks receive. The
 * fixture's helpers make such a call look synchronous: they start it, run the main run loop until
 * it settles, and return what the block captured by reference. Tests that care about timing,
 * errors or the stop flag call the library directly instead. A written picture is found again by
 * the URL its completion gave, and albums by the group handed to the result block.
 */
#include "ServicesTestSupport.h"

#include "platform/foundation/Files.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/services/ALAssetsLibrary.h"

#include <algorithm>

namespace {

class ALAssetsLibraryTest : public ServicesTest {
protected:
    void TearDown() override
    {
        // The status is set by a static call, not on the library object, so the Denied left by
        // RefusedAccessFailsEveryCall would carry over into whichever test runs next.
        ALAssetsLibrary::setAuthorizationStatus(ALAuthorizationStatus::Authorized);
        ServicesTest::TearDown();
    }
    // Writes one picture and answers its asset URL (empty on failure).
    std::string write(const CGImageRef& image, ALAssetOrientation orientation = ALAssetOrientation::Up)
    {
        // The block captures this local by reference, so the loop has to settle before the
        // function returns; a later completion would write to a dead stack variable.
        std::string url;
        library->writeImageToSavedPhotosAlbum(
            image, orientation, [&](const std::string& assetURL, const std::shared_ptr<NSError>&) { url = assetURL; });
        qv::RunLoop::main().runUntilSettled();
        return url;
    }
    // Answers null both when the library finds no asset and when the call fails, because no
    // failure block is given. A test that must tell the two apart calls assetForURL itself.
    std::shared_ptr<ALAsset> fetch(const std::string& url)
    {
        std::shared_ptr<ALAsset> found;
        library->assetForURL(url, [&](const std::shared_ptr<ALAsset>& asset) { found = asset; }, {});
        qv::RunLoop::main().runUntilSettled();
        return found;
    }
    // Keeps the closing null group in the result, so n groups come back as n + 1 entries. A
    // refused call gives an empty vector, as failures are not passed on.
    std::vector<std::shared_ptr<ALAssetsGroup>> groups(uint32_t types)
    {
        std::vector<std::shared_ptr<ALAssetsGroup>> seen;
        library->enumerateGroupsWithTypes(
            types, [&](const std::shared_ptr<ALAssetsGroup>& group, bool*) { seen.push_back(group); }, {});
        qv::RunLoop::main().runUntilSettled();
        return seen;
    }
    // A null result alone is ambiguous: the block may have run with a null group or not at all.
    // The answered flag separates the two, because it is set inside the block and otherwise left
    // as the caller initialised it.
    std::shared_ptr<ALAssetsGroup> addAlbum(const std::string& name, bool* answered = nullptr)
    {
        std::shared_ptr<ALAssetsGroup> made;
        library->addAssetsGroupAlbumWithName(name,
            [&](const std::shared_ptr<ALAssetsGroup>& group) {
                made = group;
                if (answered)
                    *answered = true;
            },
            {});
        qv::RunLoop::main().runUntilSettled();
        return made;
    }

    std::shared_ptr<ALAssetsLibrary> library = std::make_shared<ALAssetsLibrary>();
};

TEST_F(ALAssetsLibraryTest, IsARegisteredRuntimeClass)
{
    // The lookup by name must give the very class object that staticClass answers; for the other
    // two classes it is enough that the runtime knows them.
    EXPECT_EQ(objc_getClass("ALAssetsLibrary"), ALAssetsLibrary::staticClass());
    EXPECT_NE(objc_getClass("ALAssetsGroup"), nullptr);
    EXPECT_NE(objc_getClass("ALAsset"), nullptr);
}

TEST_F(ALAssetsLibraryTest, WrittenImageKeepsItsPixelsAndOrientationAndAnswersLater)
{
    int calls = 0;
    std::string url;
    std::shared_ptr<NSError> error;
    library->writeImageToSavedPhotosAlbum(testImage(8, 4), ALAssetOrientation::Right,
        [&](const std::string& assetURL, const std::shared_ptr<NSError>& failure) {
            ++calls;
            url = assetURL;
            error = failure;
            EXPECT_TRUE(qv::isMainThread());
        });
    EXPECT_EQ(calls, 0) << "the completion never runs inside the call";
    qv::RunLoop::main().runUntilSettled();
    // Stops here unless the completion ran exactly once, since the URL used below would otherwise
    // be empty or come from a repeated call.
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(error, nullptr);

    auto asset = fetch(url);
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->valueForProperty(ALAssetPropertyAssetURL).asString(), url);
    // One turn appears in two numberings: Right is 3 as an asset property, but 6 in the EXIF value
    // decoded from the file below. Mixing them up would show here or there.
    EXPECT_EQ(asset->valueForProperty(ALAssetPropertyOrientation).asInteger(), 3);
    EXPECT_EQ(asset->valueForProperty(ALAssetPropertyType).asString(), ALAssetTypePhoto);
    EXPECT_TRUE(asset->valueForProperty(ALAssetPropertyDate).isDate());
    EXPECT_TRUE(asset->valueForProperty("NoSuchProperty").isNull());
    auto representation = asset->defaultRepresentation();
    EXPECT_EQ(representation->filename(), "IMG_0001.JPG");
    EXPECT_EQ(representation->UTI(), "public.jpeg");
    EXPECT_EQ(representation->orientation(), ALAssetOrientation::Right);
    EXPECT_GT(representation->size(), 0);
    // The turn is not applied to the pixels: a picture turned by a quarter would come back as 4 by
    // 8 instead of the 8 by 4 that was written.
    auto pixels = representation->fullResolutionImage();
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width(), 8u);
    EXPECT_EQ(pixels->height(), 4u);
    // The file itself carries the turn, so any reader shows it upright.
    auto decoded = qv::decodeImage(bytesAt(representation->filePath()));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->exifOrientation, 6);
}

TEST_F(ALAssetsLibraryTest, FailedWritesReportAnErrorAndNoURL)
{
    // Each row wraps a write in a function that takes the completion, so the two entry points, one
    // for images and one for encoded data, go through the same checks in the loop below.
    const struct {
        const char* what;
        std::function<void(ALAssetsLibraryWriteImageCompletionBlock)> write;
        long code;
    } cases[] = {
        { "no image", [&](auto done) { library->writeImageToSavedPhotosAlbum(nullptr, ALAssetOrientation::Up, done); },
            ALAssetsLibraryWriteInvalidDataError },
        { "not an image",
            [&](auto done) {
                // The data is not empty, so the refusal has to come from its content rather than
                // from a missing buffer.
                library->writeImageDataToSavedPhotosAlbum({ 'n', 'o', 'p', 'e' }, {}, done);
            },
            ALAssetsLibraryWriteInvalidDataError },
    };
    for (const auto& item : cases) {
        int calls = 0;
        std::shared_ptr<NSError> error;
        item.write([&](const std::string& url, const std::shared_ptr<NSError>& failure) {
            ++calls;
            EXPECT_TRUE(url.empty());
            error = failure;
        });
        qv::RunLoop::main().runUntilSettled();
        EXPECT_EQ(calls, 1) << item.what;
        // Fatal, unlike the check before it, because the next lines dereference the error.
        ASSERT_TRUE(error) << item.what;
        EXPECT_EQ(error->domain(), ALAssetsLibraryErrorDomain);
        EXPECT_EQ(error->code(), item.code) << item.what;
    }
    // Refused writes must not use up picture numbers. This is the first good write and the JPEG
    // data the second, so the latter is named IMG_0002.JPG; had the two failures counted, it would
    // be IMG_0004.JPG.
    EXPECT_TRUE(write(testImage(2, 2)).size() > 0);
    std::string dataURL;
    library->writeImageDataToSavedPhotosAlbum(
        testJPEG(3, 3), {}, [&](const std::string& url, const std::shared_ptr<NSError>&) { dataURL = url; });
    qv::RunLoop::main().runUntilSettled();
    EXPECT_EQ(fetch(dataURL)->defaultRepresentation()->filename(), "IMG_0002.JPG");
}

// Here finishPendingCalls takes the place of the run loop. It has to bring queued calls to their
// blocks, including a call that a block starts while the queue is being finished.
TEST_F(ALAssetsLibraryTest, AnEndingAppFinishesEveryPendingCallAndLearnsWhichWritesFailed)
{
    // Taking the list also empties it, so failures left by earlier tests in this process cannot
    // turn up in the comparison below.
    ALAssetsLibrary::takeWriteFailures();
    std::vector<std::string> answers;
    library->writeImageToSavedPhotosAlbum(
        testImage(8, 4), ALAssetOrientation::Up, [&](const std::string& url, const std::shared_ptr<NSError>&) {
            answers.push_back(url.empty() ? "no photo" : "photo");
            // A call made from a block: the first is not over before this one has begun.
            library->addAssetsGroupAlbumWithName(
                "Later", [&](const std::shared_ptr<ALAssetsGroup>&) { answers.push_back("album"); }, {});
        });
    library->writeImageToSavedPhotosAlbum(
        nullptr, ALAssetOrientation::Up, [&](const std::string& url, const std::shared_ptr<NSError>&) {
            answers.push_back(url.empty() ? "no photo" : "photo");
        });
    // The write without an image counts as pending too, because even a refused write answers
    // later. The album call is not among the two: it is made when the first block runs.
    EXPECT_EQ(ALAssetsLibrary::pendingCallCount(), 2u);
    EXPECT_TRUE(ALAssetsLibrary::finishPendingCalls(60));
    EXPECT_EQ(ALAssetsLibrary::pendingCallCount(), 0u);
    // The order of the answers is not under test, so they are sorted before the comparison.
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers, (std::vector<std::string> { "album", "no photo", "photo" }));
    // The good picture and the album add nothing to the list; one entry stands for the write
    // without an image.
    EXPECT_EQ(ALAssetsLibrary::takeWriteFailures(), std::vector<std::string> { "No image to write" });
    EXPECT_TRUE(ALAssetsLibrary::takeWriteFailures().empty());
}

TEST_F(ALAssetsLibraryTest, RefusedAccessFailsEveryCall)
{
    ALAssetsLibrary::setAuthorizationStatus(ALAuthorizationStatus::Denied);
    std::vector<long> codes;
    // A null error is recorded as 0 instead of being dereferenced, so the call still leaves an
    // entry that the final comparison can see.
    auto failure = [&](const std::shared_ptr<NSError>& error) { codes.push_back(error ? error->code() : 0); };
    bool enumerated = false;
    // A write has one block for both outcomes, so its error is handed on to the recorder by hand;
    // the three calls after it take the recorder as their failure block.
    library->writeImageToSavedPhotosAlbum(testImage(2, 2), ALAssetOrientation::Up,
        [&](const std::string&, const std::shared_ptr<NSError>& error) { failure(error); });
    library->enumerateGroupsWithTypes(
        ALAssetsGroupAll, [&](auto&, bool*) { enumerated = true; }, failure);
    library->assetForURL(
        "assets-library://asset/asset.JPG?id=X&ext=JPG", [&](auto&) { enumerated = true; }, failure);
    library->addAssetsGroupAlbumWithName(
        "Quillora8", [&](auto&) { enumerated = true; }, failure);
    qv::RunLoop::main().runUntilSettled();
    EXPECT_FALSE(enumerated);
    // Four calls must leave four equal codes, which shows both the reason and that none of them
    // failed twice or stayed silent.
    EXPECT_EQ(codes, std::vector<long>(4, ALAssetsLibraryAccessUserDeniedError));
    // The refusal has to come before storage is touched: not even the database file may exist.
    EXPECT_FALSE(qv::fileExists(std::string(qv::PhotoLibrary::kDatabasePath)));
}

TEST_F(ALAssetsLibraryTest, GroupsComeOneByOneThenANullGroup)
{
    ASSERT_TRUE(addAlbum("Quillora8"));
    ASSERT_TRUE(addAlbum("Holidays"));

    auto all = groups(ALAssetsGroupAll);
    // Saved photos, two albums and the closing null make 1 + 2 + 1 = 4. The albums follow in the
    // order they were added; sorted by name, Holidays would come first.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0]->valueForProperty(ALAssetsGroupPropertyType).asInteger(), int64_t(ALAssetsGroupSavedPhotos));
    EXPECT_FALSE(all[0]->isEditable());
    EXPECT_EQ(all[1]->valueForProperty(ALAssetsGroupPropertyName).asString(), "Quillora8");
    EXPECT_EQ(all[2]->valueForProperty(ALAssetsGroupPropertyName).asString(), "Holidays");
    EXPECT_EQ(all[3], nullptr);

    auto albums = groups(ALAssetsGroupAlbum);
    // The type filter drops the saved photos group, which leaves two albums and the null.
    ASSERT_EQ(albums.size(), 3u);
    EXPECT_EQ(albums[0]->valueForProperty(ALAssetsGroupPropertyName).asString(), "Quillora8");
    EXPECT_EQ(albums[2], nullptr);

    std::vector<std::shared_ptr<ALAssetsGroup>> stopped;
    library->enumerateGroupsWithTypes(ALAssetsGroupAll,
        [&](const std::shared_ptr<ALAssetsGroup>& group, bool* stop) {
            // This also runs for the closing null group, and it writes through the stop pointer
            // each time, so the library has to pass a valid pointer on that last call as well.
            stopped.push_back(group);
            *stop = true;
        },
        {});
    qv::RunLoop::main().runUntilSettled();
    ASSERT_EQ(stopped.size(), 2u);
    EXPECT_EQ(stopped[1], nullptr) << "the closing null group comes after a stop too";
}

TEST_F(ALAssetsLibraryTest, ExistingAlbumNameGivesANullGroupAndAssetsGoOnlyIntoUserAlbums)
{
    auto album = addAlbum("Quillora8");
    ASSERT_TRUE(album);
    bool answered = false;
    EXPECT_EQ(addAlbum("Quillora8", &answered), nullptr);
    EXPECT_TRUE(answered) << "the result block still runs";
    EXPECT_EQ(album->valueForProperty(ALAssetsGroupPropertyURL).asString(), album->album().url());

    auto asset = fetch(write(testImage(4, 4)));
    ASSERT_TRUE(asset);
    EXPECT_TRUE(album->addAsset(asset));
    EXPECT_FALSE(album->addAsset(nullptr));
    // The first entry is the saved photos group; the closing null comes after it.
    auto cameraRoll = groups(ALAssetsGroupSavedPhotos).front();
    EXPECT_FALSE(cameraRoll->addAsset(asset));
    // Writing put the picture into the saved photos group, and adding it to the album did not take
    // it out, so both counts are 1. The two refused additions changed neither.
    EXPECT_EQ(album->numberOfAssets(), 1);
    EXPECT_EQ(cameraRoll->numberOfAssets(), 1);

    std::vector<size_t> indexes;
    std::vector<bool> present;
    album->enumerateAssetsUsingBlock([&](const std::shared_ptr<ALAsset>& each, size_t index, bool*) {
        indexes.push_back(index);
        present.push_back(each != nullptr);
    });
    // The end of the enumeration is a call of its own, with a null asset and the not-found index.
    // One picture therefore gives two calls: index 0, then the marker.
    EXPECT_EQ(indexes, (std::vector<size_t> { 0, qv::kAssetIndexNotFound }));
    EXPECT_EQ(present, (std::vector<bool> { true, false }));
}

TEST_F(ALAssetsLibraryTest, UnknownAssetURLsGiveANullAssetNotAFailure)
{
    // The rows miss for different reasons: no URL at all, the right form with an unknown id, a
    // foreign scheme, and the library's scheme with a group in place of an asset.
    for (const std::string url :
        { "", "assets-library://asset/asset.JPG?id=NOPE&ext=JPG", "http://x/?id=1", "assets-library://group/?id=1" }) {
        // Both blocks are watched, because a null asset is a successful answer and the failure
        // block has to stay silent.
        bool called = false;
        bool failed = false;
        library->assetForURL(
            url,
            [&](const std::shared_ptr<ALAsset>& asset) {
                called = true;
                EXPECT_EQ(asset, nullptr);
            },
            [&](auto&) { failed = true; });
        qv::RunLoop::main().runUntilSettled();
        EXPECT_TRUE(called) << url;
        EXPECT_FALSE(failed) << url;
    }
}

} // namespace
