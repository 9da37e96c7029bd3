/*
 * Collects the texts a view shows by running every registered source over it, in the order of
 * registration. The constructor registers labels, buttons and segmented controls, so their texts
 * come before those of sources added later. Sources may add empty texts freely, since textsOf()
 * removes them at the end.
 */
#include "platform/device/ViewTextSources.h"

#include "platform/foundation/PlatformContext.h"
#include "platform/graphics/UIImage+SourceFile.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UISegmentedControl.h"

namespace qv {

ViewTextSources& ViewTextSources::shared()
{
    // make_shared cannot reach the private constructor; a struct local to this member function
    // can, and offers a public one.
    struct Instance : ViewTextSources { };
    return PlatformContext::shared().service<ViewTextSources>(
        PlatformService::ViewTextSources, nullptr, [] { return std::make_shared<Instance>(); });
}

ViewTextSources::ViewTextSources()
{
    addFor<UILabel>([](const UILabel& label, std::vector<ShownText>& texts) { texts.push_back({ label.text(), {} }); });
    addFor<UIButton>([](const UIButton& button, std::vector<ShownText>& texts) {
        auto title = button.currentTitle();
        // The title wins; the image's name is used only when the title is missing or empty.
        if (title && !title->empty())
            texts.push_back({ *title, {} });
        else if (auto image = button.currentImage())
            texts.push_back({ qvImageSourceName(image), {} });
    });
    // Segments are drawn by the control itself: each answers its own rectangle, so a tap picks that segment.
    addFor<UISegmentedControl>([](const UISegmentedControl& control, std::vector<ShownText>& texts) {
        for (size_t i = 0; i < control.numberOfSegments(); ++i) {
            std::string title = control.titleForSegmentAtIndex(i);
            if (title.empty())
                title = qvImageSourceName(control.imageForSegmentAtIndex(i));
            texts.push_back({ title, control.rectForSegmentAtIndex(i) });
        }
    });
}

void ViewTextSources::add(Source source)
{
    // An empty function would throw when textsOf() calls it, so it is not stored.
    if (source)
        m_sources.push_back(std::move(source));
}

std::vector<ShownText> ViewTextSources::textsOf(const UIView& view) const
{
    std::vector<ShownText> texts;
    for (const auto& source : m_sources)
        source(view, texts);
    std::erase_if(texts, [](const ShownText& t) { return t.text.empty(); });
    return texts;
}

} // namespace qv
