/*
 * Runs an image through a named filter and creates the view an effect puts its controls in.
 */
#include "editor/tools/effect/EffectRender.h"

#include "editor/framework/CoreImageRender.h"
#include "platform/uikit/UIView.h"

namespace qv {

CGImageRef renderEffect(
    const std::string& filterName, const std::shared_ptr<UIImage>& image, const EffectInputs& inputs)
{
    auto filter = filterOnImage(filterName, image);
    if (!filter)
        return nullptr;
    // Set after the filter is created, so these values override its defaults; for a repeated key
    // the last one wins.
    for (const auto& [key, value] : inputs)
        filter->setValue(value, key);
    return renderOutput(*filter);
}

std::shared_ptr<UIView> makeEffectContainer(const std::shared_ptr<UIView>& superView, CGRect frame)
{
    auto container = std::make_shared<UIView>(frame);
    if (superView)
        superView->addSubview(container);
    return container;
}

} // namespace qv
