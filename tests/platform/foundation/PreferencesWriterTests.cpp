/*
 * Writes one preferences file through PreferencesWriter under a temporary device root and checks
 * the result codes together with what is left on disk. An update works on the stored dictionary
 * and puts it back, so keys set earlier survive. Each test makes its own TempDeviceRoot before it
 * touches the device path.
 */
#include "support/TempDeviceRoot.h"

#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/PreferencesWriter.h"
#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using qv::PreferencesWriter;
using Result = PreferencesWriter::Result;

constexpr const char* kFile = "/User/Library/Preferences/com.example.writer.plist";

// The fallback text keeps a missing file apart from an empty one, which is one of the unreadable
// cases below.
std::string bytesOf(const char* devicePath) { return qv::readTextFile(devicePath).value_or("<none>"); }

TEST(PreferencesWriter, FirstWriteMakesTheFolderAndLaterOnesMergeUnderTheLock)
{
    TempDeviceRoot root;
    EXPECT_EQ(PreferencesWriter::setValue(kFile, "FILTER", true), Result::Written);
    EXPECT_TRUE(qv::fileExists(PreferencesWriter::lockPathFor(kFile)));
    EXPECT_EQ(PreferencesWriter::setValue(kFile, "NavigationBar", "#FF0000"), Result::Written);
    auto stored = qv::dictionaryWithContentsOfFile(kFile);
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["FILTER"].asBool(), true);
    EXPECT_EQ((*stored)["NavigationBar"].asString(), "#FF0000");

    // A null value removes the key instead of storing it.
    EXPECT_EQ(PreferencesWriter::setValue(kFile, "FILTER", Value()), Result::Written);
    EXPECT_FALSE(qv::dictionaryWithContentsOfFile(kFile)->contains("FILTER"));

    const std::string before = bytesOf(kFile);
    // The callback's return value says whether the dictionary changed. NavigationBar is present,
    // so it returns false and the file keeps its bytes.
    EXPECT_EQ(PreferencesWriter::update(kFile, [](Value& dictionary) { return !dictionary.contains("NavigationBar"); }),
        Result::Unchanged);
    EXPECT_EQ(bytesOf(kFile), before);
}

TEST(PreferencesWriter, AnUnreadableFileIsKeptUnlessAPersonAsksToReplaceIt)
{
    TempDeviceRoot root;
    qv::LogCapture quiet(true);
    // Plain text, an empty file and a well-formed list whose root is an array all count as
    // unreadable, as none holds a dictionary.
    for (const char* bytes : { "not a plist {", "", "<?xml version=\"1.0\"?><plist><array/></plist>" }) {
        ASSERT_TRUE(root.put(kFile, bytes));
        EXPECT_EQ(PreferencesWriter::setValue(kFile, "FILTER", true), Result::Unreadable) << bytes;
        EXPECT_EQ(bytesOf(kFile), bytes);
    }
    // The file still holds the array list here. Replace discards it, so FILTER ends up as the
    // single key.
    EXPECT_EQ(PreferencesWriter::update(
                  kFile,
                  [](Value& dictionary) {
                      dictionary.set("FILTER", true);
                      return true;
                  },
                  PreferencesWriter::UnreadableFile::Replace),
        Result::Written);
    EXPECT_EQ(qv::dictionaryWithContentsOfFile(kFile)->count(), 1u);
}

TEST(PreferencesWriter, PathsOutsideTheRootAreRefused)
{
    TempDeviceRoot root;
    qv::LogCapture quiet(true);
    EXPECT_EQ(PreferencesWriter::setValue("/../outside.plist", "FILTER", true), Result::Failed);
    EXPECT_EQ(PreferencesWriter::setValue("", "FILTER", true), Result::Failed);
}

// Each update opens the side file anew, so threads of one process serialise exactly as processes do.
TEST(PreferencesWriter, OverlappingWritersKeepEveryKey)
{
    TempDeviceRoot root;
    constexpr int kWriters = 8;
    constexpr int kKeysEach = 25;
    std::vector<std::thread> writers;
    // Each thread touches only its own slot, and the slots are read after the joins, so they need
    // no lock.
    std::vector<int> failures(kWriters, 0);
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([w, &failures] {
            for (int k = 0; k < kKeysEach; ++k) {
                const std::string key = "key" + std::to_string(w) + "_" + std::to_string(k);
                if (PreferencesWriter::setValue(kFile, key, k) != Result::Written)
                    ++failures[size_t(w)];
            }
        });
    }
    for (auto& writer : writers)
        writer.join();
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(failures[size_t(w)], 0) << w;
    auto stored = qv::dictionaryWithContentsOfFile(kFile);
    ASSERT_TRUE(stored);
    // 8 writers with 25 keys each give 200 distinct keys. If two updates started from the same old
    // dictionary, one would overwrite the other's key and the count would fall short.
    EXPECT_EQ(stored->count(), size_t(kWriters * kKeysEach));
}

} // namespace
