/*
 * Checks how preferences are read from, and merged into, a property list below a temporary device
 * root. Each test puts a dictionary or raw bytes at the preferences path, calls the functions
 * under test and then reads the file again. Reading tells an absent file from an unreadable one,
 * and writing reports whether the file was written, left unchanged, unreadable or impossible to
 * write. The rule behind most cases is that existing content, even broken content, is not lost
 * unless the caller asks for it. The last test needs no file and covers the conversion of colour
 * components to text.
 */
#include "editor/framework/QVPreferences.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"

#include "support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Prefs = QVPreferences;

class Preferences : public ::testing::Test {
protected:
    // Writing needs the folder to exist. The device root is a member, so it is already in place
    // when this runs.
    void SetUp() override { ASSERT_TRUE(qv::createDirectory("/User/Library/Preferences", true)); }
    void write(const Value& dictionary) { ASSERT_TRUE(qv::writeToFile(dictionary, Prefs::kPath)); }
    void writeBytes(const std::string& bytes) { ASSERT_TRUE(qv::writeFileAtomically(Prefs::kPath, bytes)); }
    std::string bytesOnDisk() const { return qv::readTextFile(Prefs::kPath).value_or("<none>"); }
    TempDeviceRoot m_root;
};

TEST_F(Preferences, NoFileReadsEveryKeyAsAbsent)
{
    auto contents = Prefs::read();
    EXPECT_EQ(contents.state, Prefs::FileState::Absent);
    EXPECT_EQ(contents.dictionary.count(), 0u);
    EXPECT_FALSE(Prefs::boolValue(contents.dictionary, Prefs::kEnabled));
    // An absent colour is an empty optional, not an empty string, so callers can tell that nothing
    // was set.
    EXPECT_FALSE(Prefs::colorText(contents.dictionary, Prefs::kImageTint));
}

TEST_F(Preferences, BooleansReadLikeBoolValueAndWrongTypesReadNo)
{
    // The name doubles as the key under which the value is stored.
    struct Case {
        const char* name;
        Value stored;
        bool expected;
    };
    // The containers hold true and the data below holds a 1, yet they must read as false: the type
    // decides, not what is inside.
    Value array = Value::array();
    array.append(true);
    Value nested = Value::dictionary();
    nested.set("Enabled", true);
    const Case cases[] = {
        { "true", Value(true), true },
        { "false", Value(false), false },
        { "one", Value(1), true },
        { "zero", Value(0), false },
        { "real zero", Value(0.0), false },
        { "real", Value(2.0), true },
        { "YES text", Value("YES"), true },
        { "NO text", Value("NO"), false },
        { "empty text", Value(""), false },
        { "data", Value(Value::Data { 1 }), false },
        { "date", Value::date(5), false },
        { "array", array, false },
        { "dictionary", nested, false },
    };
    Value dictionary = Value::dictionary();
    for (auto& c : cases)
        dictionary.set(c.name, c.stored);
    // The values go through the file and back, so the cases also depend on each type surviving the
    // property list.
    write(dictionary);
    Value read = Prefs::dictionary();
    for (auto& c : cases)
        EXPECT_EQ(Prefs::boolValue(read, c.name), c.expected) << c.name;
    EXPECT_FALSE(Prefs::boolValue(read, "absent"));
}

TEST_F(Preferences, ColourTextsMustBeStrings)
{
    Value dictionary = Value::dictionary();
    dictionary.set(Prefs::kImageTint, "#0d589d");
    // A number is refused even though it could be taken for white; only text counts as a colour.
    dictionary.set(Prefs::kNavigationBar, 0xFFFFFF);
    dictionary.set(Prefs::kScrollViewBar, Value::array());
    write(dictionary);
    Value read = Prefs::dictionary();
    EXPECT_EQ(Prefs::colorText(read, Prefs::kImageTint), "#0d589d");
    EXPECT_FALSE(Prefs::colorText(read, Prefs::kNavigationBar));
    EXPECT_FALSE(Prefs::colorText(read, Prefs::kScrollViewBar));
    EXPECT_FALSE(Prefs::colorText(read, Prefs::kNaviItemsTint));
}

// A file that exists but is no readable dictionary reads as empty, and is never replaced by defaults.
TEST_F(Preferences, UnreadableFileIsKeptByDefaultsAndReported)
{
    // Three ways to be unreadable: text that does not parse, a file of no bytes, and a well-formed
    // list whose root is an array instead of a dictionary.
    for (const char* bytes : { "not a plist {", "", "<?xml version=\"1.0\"?><plist><array/></plist>" }) {
        writeBytes(bytes);
        auto contents = Prefs::read();
        EXPECT_EQ(contents.state, Prefs::FileState::Unreadable) << bytes;
        EXPECT_EQ(contents.dictionary.count(), 0u);
        EXPECT_EQ(Prefs::addMissingColorDefaults(), Prefs::WriteResult::Unreadable);
        EXPECT_EQ(Prefs::setValue(Prefs::kFilter, true, Prefs::UnreadableFile::Keep), Prefs::WriteResult::Unreadable);
        // Comparing the raw bytes proves that neither refused write touched the file.
        EXPECT_EQ(bytesOnDisk(), bytes);
    }
    // A user's explicit change may replace it.
    EXPECT_EQ(Prefs::setValue(Prefs::kFilter, true, Prefs::UnreadableFile::Replace), Prefs::WriteResult::Written);
    EXPECT_TRUE(Prefs::boolValue(Prefs::dictionary(), Prefs::kFilter));
}

TEST_F(Preferences, WritersMergeIntoTheCurrentFile)
{
    Value dictionary = Value::dictionary();
    dictionary.set(Prefs::kEnabled, true);
    // A key these preferences do not know. It must survive, so a writer has to change the
    // dictionary it read and not start from a new one.
    dictionary.set("someoneElsesKey", "kept");
    write(dictionary);
    EXPECT_EQ(Prefs::setValue(Prefs::kText, false, Prefs::UnreadableFile::Keep), Prefs::WriteResult::Written);
    Value read = Prefs::dictionary();
    EXPECT_TRUE(Prefs::boolValue(read, Prefs::kEnabled));
    EXPECT_EQ(read["someoneElsesKey"].asString(), "kept");
    EXPECT_EQ(read[Prefs::kText].asBool(), false);
}

TEST_F(Preferences, ColourDefaultsFillOnlyWhatIsMissing)
{
    // There is no file yet. That counts as an empty dictionary, so the defaults create the file,
    // unlike an unreadable one, which is left alone.
    EXPECT_EQ(Prefs::addMissingColorDefaults(), Prefs::WriteResult::Written);
    Value read = Prefs::dictionary();
    for (auto& [key, text] : Prefs::kColorDefaults)
        EXPECT_EQ(Prefs::colorText(read, key), text) << key;

    Value three = Value::dictionary();
    three.set(Prefs::kNavigationBar, "#112233");
    three.set(Prefs::kNaviItemsTint, "#445566");
    three.set(Prefs::kScrollViewBar, "#778899");
    three.set(Prefs::kImageTint, 7); // wrong type counts as missing
    write(three);
    EXPECT_EQ(Prefs::addMissingColorDefaults(), Prefs::WriteResult::Written);
    read = Prefs::dictionary();
    EXPECT_EQ(Prefs::colorText(read, Prefs::kNavigationBar), "#112233");
    EXPECT_EQ(Prefs::colorText(read, Prefs::kScrollViewBar), "#778899");
    // The number 7 has been replaced by the default, while the texts checked above kept their
    // values.
    EXPECT_EQ(Prefs::colorText(read, Prefs::kImageTint), "#000000");

    // With every colour present, a second run has nothing to add and must leave the file as it is.
    auto before = bytesOnDisk();
    EXPECT_EQ(Prefs::addMissingColorDefaults(), Prefs::WriteResult::Unchanged);
    EXPECT_EQ(bytesOnDisk(), before);
}

TEST_F(Preferences, FailedWritesAreReported)
{
    // The preferences folder is a file: nothing can be written below it.
    ASSERT_TRUE(qv::removeItem("/User/Library/Preferences"));
    // Takes the place of the folder made during set-up, which had to be removed first.
    ASSERT_TRUE(qv::writeFileAtomically("/User/Library/Preferences", std::string("in the way")));
    // The result is Failed and not Unreadable: the obstacle lies in writing, not in the content of
    // an existing file.
    EXPECT_EQ(Prefs::setValue(Prefs::kDraw, true, Prefs::UnreadableFile::Keep), Prefs::WriteResult::Failed);
    EXPECT_EQ(Prefs::addMissingColorDefaults(), Prefs::WriteResult::Failed);
    // A path that leaves the device root is refused as well.
    EXPECT_EQ(Prefs::setValue(Prefs::kDraw, true, Prefs::UnreadableFile::Keep, "/../outside.plist"),
        Prefs::WriteResult::Failed);
}

// Each component is multiplied by 255 and cut, not rounded: 0.5 gives 127.5 and so 7F, 0.999 gives
// 254.7 and so FE, 0.004 gives 1.02 and so 01, and 0.0039 gives 0.99 and so 00. Values below 0 or
// above 1 are held to 00 and FF, and NaN becomes 00.
TEST(HexColorString, WritesTruncatedUpperCaseDigits)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double red, green, blue;
        const char* text;
    } cases[] = {
        { 1, 0, 0, "#FF0000" },
        { 0.5, 0.5, 0.5, "#7F7F7F" },
        { 0, 0, 0, "#000000" },
        { 1, 1, 1, "#FFFFFF" },
        { 0.999, 0.004, 0.0039, "#FE0100" },
        // Extended-range and invalid components stay within six digits.
        { -0.2, 1.5, nan, "#00FF00" },
    };
    for (auto& c : cases)
        EXPECT_EQ(QVPreferences::hexColorString(c.red, c.green, c.blue), c.text) << c.red << " " << c.green;
}

} // namespace
