/*
 * Checks how property list filters decide which libraries a host process loads, and what is
 * reported about each. The filter test builds plists in memory and asks for the decision alone;
 * the loading tests put plists and copies of one test library into a temporary device root and run
 * the loader on them. A loaded copy adds its file name to an environment variable, which shows
 * what ran and in which order. That variable belongs to the whole process, so it is cleared before
 * each loading test.
 */
#include "support/TempDeviceRoot.h"

#include "platform/device/TweakLoader.h"
#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/PropertyList.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using qv::TweakLoader;
using Status = TweakLoader::Status;

Value strings(std::initializer_list<const char*> items)
{
    Value array = Value::array();
    for (const char* item : items)
        array.append(Value(item));
    return array;
}

Value plistWithFilter(Value filter)
{
    Value plist = Value::dictionary();
    plist.set("Filter", std::move(filter));
    return plist;
}

Value filter(std::initializer_list<std::pair<const char*, Value>> entries)
{
    Value dictionary = Value::dictionary();
    for (const auto& [key, value] : entries)
        dictionary.set(key, value);
    return dictionary;
}

// The bundle identifier comes first, then the executable's name; the Bundles and Executables lists
// are compared with these.
const TweakLoader::Host kPhotos { "com.apple.mobileslideshow", "MobileSlideShow" };

TEST(TweakLoaderFilter, SelectsHostsAsTheFilterSays)
{
    // Without a Mode one matching list is enough, while All needs a match in each list given.
    // Within a list one name is enough: Missing is no class, yet NSObject beside it still selects.
    // The malformed filters select nothing and set the error as well.
    const struct {
        const char* what;
        Value plist;
        bool selects;
        bool malformed;
    } cases[] = {
        { "bundle listed", plistWithFilter(filter({ { "Bundles", strings({ "com.apple.mobileslideshow" }) } })), true,
            false },
        { "other bundle", plistWithFilter(filter({ { "Bundles", strings({ "com.apple.Preferences" }) } })), false,
            false },
        { "executable listed", plistWithFilter(filter({ { "Executables", strings({ "MobileSlideShow" }) } })), true,
            false },
        { "registered class", plistWithFilter(filter({ { "Classes", strings({ "Missing", "NSObject" }) } })), true,
            false },
        { "absent class", plistWithFilter(filter({ { "Classes", strings({ "PUNoSuchController" }) } })), false, false },
        { "any: one list matches",
            plistWithFilter(
                filter({ { "Bundles", strings({ "x.y" }) }, { "Executables", strings({ "MobileSlideShow" }) } })),
            true, false },
        { "all: one list misses",
            plistWithFilter(filter({ { "Mode", Value("All") }, { "Bundles", strings({ "com.apple.mobileslideshow" }) },
                { "Executables", strings({ "Preferences" }) } })),
            false, false },
        { "all: every list matches",
            plistWithFilter(filter({ { "Mode", Value("All") }, { "Bundles", strings({ "com.apple.mobileslideshow" }) },
                { "Executables", strings({ "MobileSlideShow" }) } })),
            true, false },
        { "no filter", Value::dictionary(), false, true },
        { "filter of the wrong type", plistWithFilter(strings({ "com.apple.mobileslideshow" })), false, true },
        { "list of the wrong type", plistWithFilter(filter({ { "Bundles", Value("com.apple.mobileslideshow") } })),
            false, true },
        { "unknown mode",
            plistWithFilter(
                filter({ { "Mode", Value("Some") }, { "Bundles", strings({ "com.apple.mobileslideshow" }) } })),
            false, true },
    };
    for (const auto& item : cases) {
        // Fresh for each case, because a well-formed filter has to leave it empty even when it
        // does not select the host.
        std::string error;
        EXPECT_EQ(TweakLoader::filterSelects(item.plist, kPhotos, &error), item.selects) << item.what;
        EXPECT_EQ(!error.empty(), item.malformed) << item.what << ": " << error;
    }
    const Value empty = plistWithFilter(filter({ { "Bundles", strings({ "" }) } }));
    EXPECT_FALSE(TweakLoader::filterSelects(empty, { "", "" })) << "an empty name matches nothing";
}

class TweakLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(folder());
        ::unsetenv("QV_TEST_TWEAK_LOADS");
    }
    std::string folder() const { return m_root.real(TweakLoader::kFolder); }
    // Writes through the device path, which is resolved under the root. A failed assertion returns
    // from this helper only, not from the test that called it.
    void stagePlist(const std::string& name, const Value& plist)
    {
        ASSERT_TRUE(qv::writeToFile(plist, std::string(TweakLoader::kFolder) + "/" + name + ".plist"));
    }
    // Makes a real copy for each name: the dynamic loader knows a library by its file, so a link
    // to one already loaded would not run the constructor again.
    void stageLibrary(const std::string& fileName)
    {
        std::filesystem::copy_file(QV_TEST_TWEAK_PATH, folder() + "/" + fileName);
    }
    static std::string loads()
    {
        const char* value = std::getenv("QV_TEST_TWEAK_LOADS");
        return value ? value : "";
    }

    TempDeviceRoot m_root;
};

TEST_F(TweakLoaderTest, LoadsTheSelectedLibrariesInNameOrderAndReportsTheRest)
{
    const Value photos = plistWithFilter(filter({ { "Bundles", strings({ "com.apple.mobileslideshow" }) } }));
    // B is staged before A, so the order of the reports cannot come from the order in which the
    // files were made.
    stagePlist("B", photos);
    stageLibrary("B.dylib");
    stagePlist("A", photos);
    stageLibrary("A.so");
    stagePlist("C", plistWithFilter(filter({ { "Bundles", strings({ "com.apple.Preferences" }) } })));
    stageLibrary("C.dylib");
    // D has a plist but no library; its report still names a path, ending in .dylib.
    stagePlist("D", photos);
    stagePlist("E", photos);
    std::ofstream(folder() + "/E.dylib") << "not a library";
    std::ofstream(folder() + "/F.plist") << "<?xml garbage";
    stageLibrary("F.dylib");
    stageLibrary("G.dylib"); // no plist: never considered

    const auto reports = TweakLoader::loadLibraries(kPhotos);
    // Seven names are staged and six reported, as G has no plist. The size is asserted first
    // because the loop below uses it to index the six expected rows.
    ASSERT_EQ(reports.size(), 6u);
    const struct {
        const char* name;
        const char* path;
        Status status;
    } expected[] = {
        { "A", "/Library/MobileSubstrate/DynamicLibraries/A.so", Status::Loaded },
        { "B", "/Library/MobileSubstrate/DynamicLibraries/B.dylib", Status::Loaded },
        { "C", "/Library/MobileSubstrate/DynamicLibraries/C.dylib", Status::NotSelected },
        { "D", "/Library/MobileSubstrate/DynamicLibraries/D.dylib", Status::Failed },
        { "E", "/Library/MobileSubstrate/DynamicLibraries/E.dylib", Status::Failed },
        { "F", "/Library/MobileSubstrate/DynamicLibraries/F.dylib", Status::Failed },
    };
    for (size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].name, expected[i].name);
        EXPECT_EQ(reports[i].libraryPath, expected[i].path);
        EXPECT_EQ(reports[i].status, expected[i].status) << reports[i].name << ": " << reports[i].error;
        // An error is present exactly when loading failed; C, passed over by its filter, has none.
        EXPECT_EQ(reports[i].error.empty(), expected[i].status != Status::Failed) << reports[i].name;
    }
    EXPECT_NE(reports[4].error.find("E.dylib"), std::string::npos) << "the loader's own message: " << reports[4].error;
    EXPECT_EQ(loads(), "A.so,B.dylib") << "each selected library's constructor ran once, in name order";
}

TEST_F(TweakLoaderTest, LibrariesReachedThroughLinksOutOfTheRootAreRefused)
{
    stagePlist("Outside", plistWithFilter(filter({ { "Executables", strings({ "MobileSlideShow" }) } })));
    // This second folder leaves m_root as the device root and lies outside it. The file put there
    // is a copy of the same library the other test loads, so the failure comes from where the link
    // leads.
    const TempDeviceRoot elsewhere({ .deviceRoot = false });
    const std::string outside = elsewhere.path() + "/Outside.dylib";
    std::filesystem::copy_file(QV_TEST_TWEAK_PATH, outside);
    std::filesystem::create_symlink(outside, folder() + "/Outside.dylib");

    const auto reports = TweakLoader::loadLibraries(kPhotos);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].status, Status::Failed);
    EXPECT_EQ(loads(), "");
    // A folder path that climbs out of the root gives no reports at all, not a failed one.
    EXPECT_TRUE(TweakLoader::loadLibraries(kPhotos, "/../..").empty());
}

} // namespace
