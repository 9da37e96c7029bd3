// The crop and resize tools end their tile row with a panel (the swap button, the width/height switch) that the row
// scrolls under. With the colours off the editor's menu has no colour of its own, and the panel must still hide
// the tiles beneath it, as a person sees the screen.

#include "editor/framework/QVToolbarMenuItem.h"
#include "editor/tools/clipping/QVClippingTool.h"
#include "editor/tools/resize/QVResizeTool.h"
#include "platform/device/Device.h"
#include "platform/device/ScreenImage.h"
#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScrollView.h"

#include "support/CaseName.h"
#include "support/EditorScreenFixture.h"
#include "support/SyntheticImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A dark photo, so its tiles stand out against a light panel.
std::shared_ptr<UIImage> darkPhoto()
{
    static auto image = testimages::solid(400, 300, { 30, 30, 30, 255 });
    return image;
}

struct Parts {
    std::shared_ptr<UIView> container;
    std::shared_ptr<UIScrollView> strip;
    // What the panel itself draws (its button's picture), where tiles beneath need not show through.
    std::shared_ptr<UIView> panelContent;
};

struct MenuEndCase {
    // The tool's menu tile.
    std::string name;
    double panelAlpha { 1 };
    std::function<Parts(const std::shared_ptr<QVImageToolBase>&)> parts;
};

const MenuEndCase kCases[] = {
    { "Crop", 0.9,
        [](const std::shared_ptr<QVImageToolBase>& tool) {
            auto crop = std::dynamic_pointer_cast<QVClippingTool>(tool);
            return crop ? Parts { crop->menuContainer(), crop->menuScroll(), crop->rotateButton() } : Parts {};
        } },
    { "Resize", 0.97,
        [](const std::shared_ptr<QVImageToolBase>& tool) {
            auto resize = std::dynamic_pointer_cast<QVResizeTool>(tool);
            if (!resize || !resize->switchBtn())
                return Parts {};
            return Parts { resize->menuContainer(), resize->menuScroll(), resize->switchBtn()->iconView() };
        } },
};

void PrintTo(const MenuEndCase& param, std::ostream* out) { *out << param.name; }

class MenuEndPanel : public EditorScreenFixture, public ::testing::WithParamInterface<MenuEndCase> {
protected:
    MenuEndPanel()
        : EditorScreenFixture({ .photo = darkPhoto })
    {
    }
};

CGRect onScreen(const UIView& view) { return view.superview()->convertRectToView(view.frame(), nullptr); }

} // namespace

TEST_P(MenuEndPanel, HidesTheTilesBeneathItWithTheColoursOff)
{
    const auto& param = GetParam();
    ASSERT_TRUE(tapMenuTile(param.name));
    settle();
    auto parts = param.parts(editor->currentTool());
    ASSERT_TRUE(parts.container && parts.strip && parts.panelContent);
    ASSERT_FALSE(editor->menuView()->backgroundColor()) << "the colours are off";

    std::shared_ptr<UIView> panel;
    for (auto& view : parts.container->subviews())
        if (view != parts.strip)
            panel = view;
    ASSERT_TRUE(panel);
    auto colour = panel->backgroundColor();
    ASSERT_TRUE(colour);
    EXPECT_NEAR(colour->alpha(), param.panelAlpha, 1e-6);
    CGFloat red = 0, green = 0, blue = 0, alpha = 0;
    ASSERT_TRUE(colour->getRed(&red, &green, &blue, &alpha));
    EXPECT_EQ(std::min({ red, green, blue }), 1) << "the editor's white background that shows through the menu";

    // Every tile picture that reaches under the panel is covered there: only a tenth or less of it shows.
    const CGRect panelRect = onScreen(*panel);
    const CGRect contentRect = onScreen(*parts.panelContent);
    const auto frame = device->renderScreen();
    int probes = 0;
    for (auto& tile : tilesOf(parts.strip)) {
        const CGRect covered = CGRectIntersection(onScreen(*tile->iconView()), panelRect);
        if (CGRectIsNull(covered) || CGRectIsEmpty(covered))
            continue;
        const int columns = int(covered.size.width / 2), rows = int(covered.size.height / 2);
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                const CGFloat x = CGRectGetMinX(covered) + 1 + 2 * column, y = CGRectGetMinY(covered) + 1 + 2 * row;
                if (CGRectContainsPoint(CGRectInset(contentRect, -1, -1), CGPointMake(x, y)))
                    continue;
                auto pixel = frame.pixelAtPoint(CGPointMake(x, y));
                ASSERT_TRUE(pixel);
                ++probes;
                ASSERT_GE(std::min({ pixel->r, pixel->g, pixel->b }), 225)
                    << tile->title() << " shows through at " << x << "," << y;
            }
    }
    EXPECT_GT(probes, 20) << "a tile reaches under the panel";
    screenshot("menu-end-panel-" + testCaseName(param.name) + ".png");
}

INSTANTIATE_TEST_SUITE_P(Tools, MenuEndPanel, ::testing::ValuesIn(kCases), CaseName());
