#pragma once

#include "editor/framework/QVImageToolProtocol.h"
#include "platform/runtime/NSObject.h"

// The shared base of the effects, itself the "None" effect. Effects are classes, found by the same discovery as
// tools.
class QVEffectBase : public NSObject {
    QV_OBJECT(QVEffectBase, NSObject)
};

class QVEffectBaseClass : public QVImageToolProtocol {
public:
    // "<bundle>/QVEffectTool/<class name>.png", named after the receiving class.
    std::optional<std::string> defaultIconImagePath() const override;
    // The class's index in the fixed list of effects; any other class sorts after all of them (2^63).
    double defaultDockedNumber() const override;
    std::string defaultTitle() const override;
    bool isAvailable() const override { return true; }
    std::vector<std::shared_ptr<QVImageToolInfo>> subtools() const override { return {}; }
    Value optionalInfo() const override { return {}; }
};
