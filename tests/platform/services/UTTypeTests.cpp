/*
 * Checks the mapping from filename extensions and MIME types to type identifiers, the way back to
 * a preferred tag, and which types conform to which. A tag without a fitting type still yields an
 * identifier, one that starts with "dyn.", so callers have to tell that apart from having no
 * identifier at all. The tables give one lookup or one pair of types per row.
 */
#include "platform/services/UTType.h"

#include <gtest/gtest.h>

namespace {

TEST(UTType, FilenameExtensionsGiveTheirTypesWhateverTheCase)
{
    const struct {
        const char* extension;
        const char* type;
    } cases[] = {
        { "jpg", "public.jpeg" },
        { "JPG", "public.jpeg" },
        { "jpeg", "public.jpeg" },
        { "png", "public.png" },
        { "gif", "com.compuserve.gif" },
        { "tif", "public.tiff" },
        { "tiff", "public.tiff" },
        { "heic", "public.heic" },
        { "pdf", "com.adobe.pdf" },
        { "txt", "public.plain-text" },
        { "igo", "com.instagram.exclusivegram" },
    };
    for (const auto& item : cases)
        EXPECT_EQ(
            UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, item.extension, nullptr), item.type)
            << item.extension;
    EXPECT_EQ(UTTypeCreatePreferredIdentifierForTag(kUTTagClassMIMEType, "image/PNG", nullptr), "public.png");
}

TEST(UTType, UnknownOrEmptyTagsGiveDistinctDynamicIdentifiers)
{
    // The first two tags differ in their last letter only, so a single shared identifier for
    // unknown tags would fail the comparison below.
    const auto unknown = UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, "xyz", nullptr);
    const auto other = UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, "xyw", nullptr);
    const auto empty = UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, "", nullptr);
    // A slash, a space and a line break must not reach the identifier as they are; the character
    // check below would find them.
    const auto odd = UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, "a/b c\n", nullptr);
    for (const auto& identifier : { unknown, other, empty, odd }) {
        ASSERT_TRUE(identifier.has_value());
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(identifier->rfind("dyn.", 0), 0u) << *identifier;
        EXPECT_EQ(identifier->find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789.-"), std::string::npos);
    }
    EXPECT_NE(unknown, other);
    EXPECT_NE(unknown, empty);
    // An empty tag class gives no identifier, whereas an empty tag in a known class gives a
    // dynamic one.
    EXPECT_FALSE(UTTypeCreatePreferredIdentifierForTag("", "jpg", nullptr).has_value());
}

TEST(UTType, ConformingTypeMustBeMetOrTheIdentifierIsDynamic)
{
    EXPECT_EQ(UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, "png", "public.image"), "public.png");
    // The extension txt is known, but plain text is not an image, so the answer is neither
    // public.plain-text nor empty.
    const auto refused = UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, "txt", "public.image");
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->rfind("dyn.", 0), 0u);
}

TEST(UTType, Conformance)
{
    // Conformance includes the type itself and runs one way: a JPEG is an image, but an image is
    // not a JPEG. The last two rows are the exceptions, as a dynamic identifier does not conform
    // even to public.data, nor the empty string to itself.
    const struct {
        const char* type;
        const char* ancestor;
        bool conforms;
    } cases[] = {
        { "public.jpeg", "public.jpeg", true },
        { "public.jpeg", "public.image", true },
        { "public.jpeg", "public.data", true },
        { "public.jpeg", "public.content", true },
        { "public.heic", "public.image", true },
        { "public.plain-text", "public.text", true },
        { "com.adobe.pdf", "public.content", true },
        { "public.png", "public.jpeg", false },
        { "public.image", "public.jpeg", false },
        // Instagram's type is its own: no image viewer takes it.
        { "com.instagram.exclusivegram", "public.jpeg", false },
        { "com.instagram.exclusivegram", "public.image", false },
        { "com.instagram.exclusivegram", "public.data", true },
        { "dyn.e78797a", "public.data", false },
        { "", "", false },
    };
    for (const auto& item : cases)
        EXPECT_EQ(UTTypeConformsTo(item.type, item.ancestor), item.conforms) << item.type << " < " << item.ancestor;
}

TEST(UTType, PreferredTags)
{
    // Both jpg and jpeg lead to this type, and the way back has to settle on one of them.
    EXPECT_EQ(UTTypeCopyPreferredTagWithClass("public.jpeg", kUTTagClassFilenameExtension), "jpeg");
    EXPECT_EQ(UTTypeCopyPreferredTagWithClass("public.png", kUTTagClassMIMEType), "image/png");
    // A general type such as public.image has no extension of its own to offer.
    EXPECT_FALSE(UTTypeCopyPreferredTagWithClass("public.image", kUTTagClassFilenameExtension).has_value());
    EXPECT_FALSE(UTTypeCopyPreferredTagWithClass("dyn.e00", kUTTagClassFilenameExtension).has_value());
}

} // namespace
