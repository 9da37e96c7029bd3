/*
 * Lays the texts of a property list over the built-in defaults, key by key, so one unusable entry
 * does not disturb the others.
 */
#include "settings/OVTInfoPageSettings.h"

#include "platform/foundation/PropertyList.h"

OVTInfoPageSettings OVTInfoPageSettings::load()
{
    OVTInfoPageSettings settings;
    const auto stored = qv::dictionaryWithContentsOfFile(kPath);
    // The defaults are already in place through the member initialisers.
    if (!stored)
        return settings;
    auto take = [&](const char* key, std::string& into) {
        if (auto text = (*stored)[key].asString(); text && !text->empty())
            into = *text;
    };
    take(kProfileAddressKey, settings.profileAddress);
    take(kPackageManagerSchemeKey, settings.packageManagerScheme);
    take(kAuthorPagePrefixKey, settings.authorPagePrefix);
    take(kSupportMailAddressKey, settings.supportMailAddress);
    return settings;
}
