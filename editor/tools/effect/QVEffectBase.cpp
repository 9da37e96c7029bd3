/*
 * Keeps the state the effects share, a weakly held node, a weakly held delegate and a change
 * counter, and gives effect classes their default icon path, order and title. A control change
 * goes through notifyParameterChange, which raises the counter and then calls the delegate on the
 * caller's thread.
 */
#include "editor/tools/effect/QVEffectBase.h"

#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/QVImageToolBase.h"
#include "editor/framework/UIDevice+SystemVersion.h"
#include "editor/tools/effect/QVEffectDelegate.h"

#include <array>

void QVEffectBase::initWithSuperView(const std::shared_ptr<UIView>&, CGRect, std::weak_ptr<QVImageToolInfo> toolInfo)
{
    m_toolInfo = std::move(toolInfo);
}

void QVEffectBase::notifyParameterChange()
{
    // Counted before the delegate is called, so a render started from the callback already sees
    // the new number.
    m_revision.fetch_add(1);
    if (auto delegate = m_delegate.lock())
        delegate->effectParameterDidChange(*this);
}

std::optional<std::string> QVEffectBaseClass::defaultIconImagePath() const
{
    return std::string(kQVEditorBundlePath) + "/QVEffectTool/" + name() + ".png";
}

double QVEffectBaseClass::defaultDockedNumber() const
{
    // The position in this list is the order key: QVHueEffect gives 2.
    static constexpr std::array<const char*, 8> kEffects { "QVEffectBase", "QVSpotEffect", "QVHueEffect",
        "QVHighlightShadowEffect", "QVBloomEffect", "QVGloomEffect", "QVPosterizeEffect", "QVPixellateEffect" };
    for (size_t i = 0; i < kEffects.size(); ++i) {
        if (name() == kEffects[i])
            return static_cast<double>(i);
    }
    return kQVNotFoundDockedNumber;
}

std::string QVEffectBaseClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVEffectBase_DefaultTitle", "None");
}

double QVEffectBaseClass::systemVersion() { return iosVersionQuillora(); }
