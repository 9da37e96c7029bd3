#pragma once

#include <string>

// Where the developer information page reaches out: the profile's address on the maker's server, the package
// manager's URL prefix for one package, the prefix of an author page on a package-listing site and the maker's mail
// address. They are settings of the device, read from a property list under the device root each time they are
// used; a missing file or key, or a value that is not a non-empty string, reads as the default.
struct OVTInfoPageSettings {
    static constexpr const char* kPath = "/User/Library/Preferences/com.ovantrex.Quillora8Prefs.developer.plist";
    static constexpr const char* kProfileAddressKey = "ProfileAddress";
    static constexpr const char* kPackageManagerSchemeKey = "PackageManagerScheme";
    static constexpr const char* kAuthorPagePrefixKey = "AuthorPagePrefix";
    static constexpr const char* kSupportMailAddressKey = "SupportMailAddress";

    static constexpr const char* kDefaultProfileAddress = "https://ovantrex.example/oVTProfile/info.json";
    static constexpr const char* kDefaultPackageManagerScheme = "cydia://package/";
    static constexpr const char* kDefaultAuthorPagePrefix = "https://ovantrex.example/packages/author/";
    static constexpr const char* kDefaultSupportMailAddress = "support@ovantrex.example";

    static OVTInfoPageSettings load();

    std::string profileAddress { kDefaultProfileAddress };
    std::string packageManagerScheme { kDefaultPackageManagerScheme };
    std::string authorPagePrefix { kDefaultAuthorPagePrefix };
    std::string supportMailAddress { kDefaultSupportMailAddress };
};
