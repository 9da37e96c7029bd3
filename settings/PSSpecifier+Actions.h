#pragma once

#include "platform/services/PSSpecifier.h"

// The row's tap action over the row's own action field; no storage of its own. A null row answers no action.
SEL specifierAction(const std::shared_ptr<PSSpecifier>& specifier);
void setSpecifierAction(const std::shared_ptr<PSSpecifier>& specifier, const SEL& action);
