#pragma once

#include "platform/graphics/CGGeometry.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class UIView;

namespace qv {

// A text a view shows on screen: a label's text, a button's title, a bar item's title, an alert button's title;
// for a button or bar item that shows only an image, the image file's name (no folder, extension or scale suffix).
struct ShownText {
    std::string text;
    // Where it shows, in the view's bounds coordinates; none means the whole view (a bar that draws its items
    // itself answers one rectangle per item, so a tap lands on the item).
    std::optional<CGRect> rect;
};

// What the driver reads to find views by their text. Each source looks at every view and adds the texts of the
// kinds of views it knows; a view's own texts only, never its subviews'. The toolkit's classes are known from the
// start; classes added later register a source here (from the device layer, which may depend on them).
class ViewTextSources {
public:
    using Source = std::function<void(const UIView& view, std::vector<ShownText>& texts)>;

    static ViewTextSources& shared();

    void add(Source source);
    // A source for views of type T and its subclasses.
    template<class T> void addFor(std::function<void(const T& view, std::vector<ShownText>& texts)> source)
    {
        add([source = std::move(source)](const UIView& view, std::vector<ShownText>& texts) {
            if (auto* typed = dynamic_cast<const T*>(&view))
                source(*typed, texts);
        });
    }

    // The view's shown texts, in source order, empty texts left out. The accessibility label is not among them.
    std::vector<ShownText> textsOf(const UIView& view) const;

private:
    ViewTextSources();
    std::vector<Source> m_sources;
};

} // namespace qv
