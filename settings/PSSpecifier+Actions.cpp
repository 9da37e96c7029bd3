/*
 * Guards both accessors against a null row: reading gives an empty SEL, setting does nothing.
 */
#include "settings/PSSpecifier+Actions.h"

SEL specifierAction(const std::shared_ptr<PSSpecifier>& specifier) { return specifier ? specifier->action() : SEL(); }

void setSpecifierAction(const std::shared_ptr<PSSpecifier>& specifier, const SEL& action)
{
    if (specifier)
        specifier->setAction(action);
}
