#pragma once

#include "platform/foundation/Value.h"

#include <memory>

class QVImageToolInfo;
class UIView;

// A tool information node and a user-info dictionary that any view can carry, held strongly as associated objects
// of the view. This is how a tapped tile tells its handler what it stands for.
std::shared_ptr<QVImageToolInfo> toolInfo(const UIView& view);
void setToolInfo(UIView& view, std::shared_ptr<QVImageToolInfo> toolInfo);
// A dictionary (for example a sticker's file path); null when none was set.
Value userInfo(const UIView& view);
void setUserInfo(UIView& view, Value userInfo);
