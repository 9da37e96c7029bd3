/*
 * Builds tool trees from the classes registered in the runtime and checks which tools appear, how
 * they sort, how they are found by name, how they print and which options they carry. The suite
 * registers its own root class once; rootNode then sets the system version and builds a fresh
 * tree, in that order, because availability is asked while the tree is built. Tests about sorting
 * and printing put small trees together by hand instead. The class registry, the device settings
 * and LateTool's switch are shared by the whole process, and TearDown resets the device settings
 * only. A last test runs a bare tool with no editor.
 */
#include "editor/framework/QVClassList.h"
#include "editor/framework/QVImageToolBase.h"
#include "editor/framework/QVImageToolInfo.h"
#include "editor/tools/clipping/QVClippingTool.h"
#include "editor/tools/effect/QVEffectBase.h"
#include "editor/tools/filter/QVFilterBase.h"
#include "editor/tools/resize/QVResizeTool.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/runtime/ObjCRuntime.h"

#include "support/TempDeviceRoot.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the editor's view controller as the root of the tree.
class TestEditorRoot : public NSObject {
    QV_OBJECT_NAMED(TestEditorRoot, "ToolTreeTestRoot", NSObject)
};
// The class-level answers for the root. It has no icon and no options; its children are whatever
// tools the runtime offers below QVImageToolBase, so classes registered by this suite can show up
// there too.
struct TestEditorRootClass : QVImageToolProtocol {
    std::optional<std::string> defaultIconImagePath() const override { return std::nullopt; }
    double defaultDockedNumber() const override { return 0; }
    std::string defaultTitle() const override { return "Edit"; }
    bool isAvailable() const override { return true; }
    std::vector<std::shared_ptr<QVImageToolInfo>> subtools() const override
    {
        return QVImageToolInfo::toolsWithToolClass(QVImageToolBase::staticClass());
    }
    Value optionalInfo() const override { return {}; }
};

// A third-party tool that keeps the base's docked number; present only while a test switches it on.
class LateTool : public QVImageToolBase {
    QV_OBJECT(LateTool, QVImageToolBase)
};
// Overrides availability alone, so the docked number is the one from QVImageToolBaseClass. The
// switch starts off and must be off again after use, or the count of 15 tools in other tests would
// no longer hold.
struct LateToolClass : QVImageToolBaseClass {
    static inline bool s_available = false;
    bool isAvailable() const override { return s_available; }
};

class ToolTree : public ::testing::Test {
protected:
    // Runs once for the suite, as the classes go into the runtime's shared registry and not into a
    // single test's fixture.
    static void SetUpTestSuite()
    {
        auto& rt = ObjCRuntime::shared();
        s_root = rt.registerClass<TestEditorRoot, TestEditorRootClass>({ kQVImageToolProtocol });
        Class late = rt.registerClass<LateTool, LateToolClass>();
        // Its superclass is LateTool, which puts it two levels below QVImageToolBase. The class
        // list test needs such an indirect subclass, registered directly after its parent.
        rt.allocateSubclass<QVImageToolBaseClass>(late, "IndirectTool");
    }
    void TearDown() override { DeviceSettings::shared().reset(); }

    // The version has to be set before the node is made. It stays in force until TearDown, and
    // each call gives a new tree, so changes made to an earlier tree do not carry over.
    static std::shared_ptr<QVImageToolInfo> rootNode(const char* version)
    {
        DeviceSettings::shared().setSystemVersion(version);
        return QVImageToolInfo::toolInfoForToolClass(s_root);
    }
    // Sorts first and then drops the nodes whose available flag is off. Those nodes stay in the
    // tree; they are just not listed.
    static std::vector<std::string> menuTitles(const QVImageToolInfo& node)
    {
        std::vector<std::string> titles;
        for (auto& child : node.sortedSubtools()) {
            if (child->available())
                titles.push_back(child->title());
        }
        return titles;
    }
    static std::vector<std::string> names(const std::vector<std::shared_ptr<QVImageToolInfo>>& nodes)
    {
        std::vector<std::string> result;
        for (auto& node : nodes)
            result.push_back(node->toolName());
        return result;
    }
    // Makes a node that belongs to no class, so fields not set here keep their defaults, among
    // them an available flag that is off.
    static std::shared_ptr<QVImageToolInfo> node(std::string name, double dockedNumber)
    {
        auto info = std::make_shared<QVImageToolInfo>();
        info->setToolName(std::move(name));
        info->setDockedNumber(dockedNumber);
        return info;
    }

    // Filled by SetUpTestSuite before the first test, and the starting point for rootNode.
    static inline Class s_root;
    TempDeviceRoot m_root; // no resource bundle: titles are the defaults
};

TEST_F(ToolTree, RootHasEveryToolAndTheMenuSkipsTheOnesSwitchedOff)
{
    auto root = rootNode("8.1");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->title(), "Edit");
    // The fourteen titles below plus the custom stickers tool make 15. LateTool is not among them
    // while its switch is off.
    EXPECT_EQ(root->subtools().size(), 15u);
    auto custom = root->subToolInfoWithToolName("QVCustomStickersTool", true);
    ASSERT_TRUE(custom);
    // Switched off on the finished node, so the tool is still one of the 15 subtools but its title
    // must be gone from the menu.
    custom->setAvailable(false);
    EXPECT_EQ(menuTitles(*root),
        (std::vector<std::string> { "Filter", "Adjustment", "Effect", "Blur & Focus", "Rotate", "Draw", "Splash",
            "Crop", "Resize", "ToneCurve", "Sticker", "BEmos", "Emoticons", "Text" }));
}

// The name is matched as a whole, with or without the leading underscore. One more letter at the
// end, as in the last case, leaves the name as it was given.
TEST_F(ToolTree, TheEditorsViewControllerIsNamedQVImageEditor)
{
    for (const char* stored : { "_QVImageEditorViewController", "QVImageEditorViewController" }) {
        auto root = node(stored, 0);
        EXPECT_EQ(root->toolName(), "QVImageEditor");
        EXPECT_EQ(root->descriptionDictionary()["toolName"].asString(), "QVImageEditor");
    }
    EXPECT_EQ(node("QVImageEditorViewControllerX", 0)->toolName(), "QVImageEditorViewControllerX");
}

TEST_F(ToolTree, AvailabilityFollowsTheSystemVersion)
{
    // Listed in sorted order, as it is compared with the sorted children.
    const std::vector<std::string> oldSystem { "QVDrawTool", "QVSplashTool", "QVClippingTool" };
    struct Case {
        const char* version;
        // The step lies between 4.9.9 and 5.0. An empty or unreadable version counts as an old
        // system and gives the same three tools as 4.3.
        size_t tools;
    } cases[] = { { "4.3", 3 }, { "4.9.9", 3 }, { "5.0", 15 }, { "7.1.2", 15 }, { "", 3 }, { "garbage", 3 } };
    for (auto& c : cases) {
        auto root = rootNode(c.version);
        ASSERT_TRUE(root);
        EXPECT_EQ(root->subtools().size(), c.tools) << c.version;
        if (c.tools == 3) {
            EXPECT_EQ(names(root->sortedSubtools()), oldSystem) << c.version;
        }
    }
}

TEST_F(ToolTree, FindsNodesByNameShallowOrDeep)
{
    auto root = rootNode("8.1");
    // The effect base is the "None" effect under the effect tool; the filter root is never offered, its
    // fourteen filters are.
    EXPECT_TRUE(root->subToolInfoWithToolName("QVFilterTool", false));
    // With false the search covers direct children only. This node sits one level further down,
    // under the effect tool, and is found with true.
    EXPECT_FALSE(root->subToolInfoWithToolName("QVEffectBase", false));
    auto none = root->subToolInfoWithToolName("QVEffectBase", true);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->title(), "None");
    EXPECT_EQ(
        none->iconImagePath(), "/Library/Application Support/Quillora8/Quillora8.bundle/QVEffectTool/QVEffectBase.png");
    EXPECT_EQ(root->subToolInfoWithToolName("QVFilterTool", false)->subtools().size(), 14u);
    EXPECT_TRUE(root->subToolInfoWithToolName("QVSpotEffect", true)) << "an effect is found under its tool";
    EXPECT_FALSE(root->subToolInfoWithToolName("QVSpotEffect", false));
    EXPECT_FALSE(root->subToolInfoWithToolName("QVFilterBase", true));
    // The root of this tree is the suite's own class, so the editor's name matches no node even in
    // a deep search.
    EXPECT_FALSE(root->subToolInfoWithToolName("QVImageEditor", true));
    EXPECT_FALSE(root->subToolInfoWithToolName("", true));
}

TEST_F(ToolTree, NodesCarryTheClassAnswers)
{
    auto root = rootNode("8.1");
    auto text = root->subToolInfoWithToolName("QVTextTool", false);
    ASSERT_TRUE(text);
    // The path is complete although no bundle exists under the empty device root: it is put
    // together as text and not checked against the disk.
    EXPECT_EQ(
        text->iconImagePath(), "/Library/Application Support/Quillora8/Quillora8.bundle/QVTextTool/black/icon.png");
    EXPECT_EQ(text->dockedNumber(), 8);
    EXPECT_EQ(text->optionalInfo()["fontIconAssetsName"].asString(), "");
    EXPECT_EQ(text->optionalInfo().count(), 8u);

    auto crop = root->subToolInfoWithToolName("QVClippingTool", false);
    const Value& ratios = crop->optionalInfo()["ratios"];
    ASSERT_EQ(ratios.count(), 5u);
    EXPECT_EQ(ratios[0]["titleFormat"].asString(), "Custom");
    // The two numbers are kept apart from the title, which may be a printf-style format: "%g : %g"
    // with 16 and 9 reads "16 : 9".
    EXPECT_EQ(ratios[4]["value1"].asInteger(), 16);
    EXPECT_EQ(ratios[4]["value2"].asInteger(), 9);
    EXPECT_EQ(ratios[2]["titleFormat"].asString(), "%g : %g");
    EXPECT_EQ(crop->optionalInfo()["swapButtonHidden"].asBool(), false);

    auto resize = root->subToolInfoWithToolName("QVResizeTool", false);
    EXPECT_EQ(resize->optionalInfo()["presetSizes"].count(), 8u);
    EXPECT_EQ(resize->optionalInfo()["presetSizes"][7].asInteger(), 2048);
    EXPECT_EQ(resize->optionalInfo()["limitSize"].asInteger(), 3200);

    // Each node holds its own copy of the options.
    crop->optionalInfo().set("swapButtonHidden", true);
    // The second tree is built from the same class after the change. If the node had written
    // through to the class's options, this would read true.
    EXPECT_EQ(
        rootNode("8.1")->subToolInfoWithToolName("QVClippingTool", false)->optionalInfo()["swapButtonHidden"].asBool(),
        false);
}

// Without a resource bundle there is no sticker folder: the option is left out instead of holding nothing.
TEST_F(ToolTree, StickerPathNeedsTheBundle)
{
    auto root = rootNode("8.1");
    for (const char* name : { "QVStickerTool", "QVBEmoTool", "QVEmoticonTool", "QVCustomStickersTool" }) {
        auto sticker = root->subToolInfoWithToolName(name, false);
        ASSERT_TRUE(sticker) << name;
        // The sticker tools share docked number 7, so sorting alone cannot order them and their
        // place in the menu follows the order of discovery.
        EXPECT_EQ(sticker->dockedNumber(), 7);
        // A count of one proves that the "stickerPath" key is absent, and not merely present with
        // an empty value.
        EXPECT_EQ(sticker->optionalInfo().count(), 1u) << name;
        EXPECT_EQ(sticker->optionalInfo()["deleteIconAssetsName"].asString(), "");
    }
}

TEST_F(ToolTree, UnknownToolsSortAfterEveryOther)
{
    // The switch needs to be on only while the tree is built, since the node stays in the tree
    // afterwards. It goes off before the first ASSERT, so a failure that ends the test early
    // cannot leave it on for later tests.
    LateToolClass::s_available = true;
    auto root = rootNode("8.1");
    LateToolClass::s_available = false;
    auto late = root->subToolInfoWithToolName("LateTool", false);
    ASSERT_TRUE(late);
    // This is 2 to the power of 63, which a double holds exactly, so comparing for equality is
    // sound.
    EXPECT_EQ(late->dockedNumber(), 9223372036854775808.0);
    // Compares pointers: the sorted list holds the tree's own nodes, not copies.
    EXPECT_EQ(root->sortedSubtools().back(), late);
}

TEST_F(ToolTree, EqualDockedNumbersKeepDiscoveryOrder)
{
    QVImageToolInfo parent;
    std::vector<std::shared_ptr<QVImageToolInfo>> children;
    std::vector<std::string> expected[3];
    for (int i = 0; i < 60; ++i) {
        // As 7 leaves 1 when divided by 3, the groups run 0, 1, 2, 0, 1, 2 and so on, twenty nodes
        // in each. The expected order is tool0, tool3, tool6 and onwards, then tool1, tool4, and
        // so on. Sixty nodes are used because an unstable sort can leave a short list in order by
        // luck.
        int group = (i * 7) % 3;
        children.push_back(node("tool" + std::to_string(i), group));
        expected[group].push_back("tool" + std::to_string(i));
    }
    parent.setSubtools(children);
    std::vector<std::string> order;
    for (auto& group : expected)
        order.insert(order.end(), group.begin(), group.end());
    EXPECT_EQ(names(parent.sortedSubtools()), order);
    // Must come after the call to sortedSubtools, which replaces the stored order with the sorted
    // one.
    EXPECT_EQ(names(parent.subtools()), order) << "stored back";
}

TEST_F(ToolTree, TextFormsSortTheChildren)
{
    auto parent = node("Parent", 0);
    auto late = node("Late", 2);
    late->setSubtools({ node("Deep", 0) });
    // The children go in with the higher docked number first, so the right output below can only
    // come from sorting.
    parent->setSubtools({ late, node("Early", 1) });
    // The text starts with an empty line, and each level is indented by four more spaces.
    EXPECT_EQ(parent->toolTreeDescription(), "\nParent\n    Early\n    Late\n        Deep\n");

    // The call above has already sorted the stored children. Putting them back in the wrong order
    // makes the next check depend on description doing its own sort.
    parent->setSubtools({ late, node("Early", 1) });
    auto description = parent->description();
    EXPECT_EQ(names(parent->subtools()), (std::vector<std::string> { "Early", "Late" }));
    EXPECT_NE(description.find("available = NO;"), std::string::npos);
    // Fields that were not set on the node are left out of the text, while the available flag is
    // printed even when it is off.
    EXPECT_EQ(description.find("optionalInfo"), std::string::npos);
    EXPECT_EQ(description.find("iconImagePath"), std::string::npos);
    Value dictionary = parent->descriptionDictionary();
    EXPECT_EQ(dictionary["subtools"][0]["toolName"].asString(), "Early");
    EXPECT_EQ(dictionary["subtools"][1]["subtools"][0]["toolName"].asString(), "Deep");
}

TEST_F(ToolTree, ClassesWithoutTheProtocolYieldNoNode)
{
    EXPECT_FALSE(QVImageToolInfo::toolInfoForToolClass(nullptr));
    EXPECT_FALSE(QVImageToolInfo::toolInfoForToolClass(NSObject::staticClass()));
    EXPECT_FALSE(QVImageToolInfo::toolInfoForToolClass(QVFilterBase::staticClass()));
    // The base class gets no node of its own, although the tools derived from it do.
    EXPECT_FALSE(QVImageToolInfo::toolInfoForToolClass(QVImageToolBase::staticClass()));
    EXPECT_TRUE(QVImageToolInfo::toolsWithToolClass(nullptr).empty());
}

TEST_F(ToolTree, ClassListFindsIndirectSubclassesInRegistrationOrder)
{
    // The list ignores availability: LateTool is switched off here and still has to be found.
    auto subclasses = QVClassList::subclassesOfClass(QVImageToolBase::staticClass());
    std::vector<std::string> found;
    for (Class cls : subclasses)
        found.push_back(NSStringFromClass(cls));
    // A lower bound, because subclasses at any depth count and the list is therefore longer than
    // the menu.
    ASSERT_GE(found.size(), 16u);
    EXPECT_EQ(found.front(), "QVFilterTool");
    EXPECT_EQ(std::count(found.begin(), found.end(), "QVImageToolBase"), 0);
    EXPECT_TRUE(QVClassList::subclassesOfClass(nullptr).empty());
    auto late = std::find(found.begin(), found.end(), "LateTool");
    ASSERT_NE(late, found.end());
    EXPECT_EQ(*(late + 1), "IndirectTool");
}

} // namespace

namespace {

// Needs no fixture: the tool class is fetched from the runtime by name, and neither a tree nor a
// device root is involved.
TEST(ToolBase, ExecuteAnswersAtOnceWithoutAnEditor)
{
    auto tool = std::dynamic_pointer_cast<QVImageToolBase>(NSClassFromString("QVImageToolBase")->createInstance());
    ASSERT_TRUE(tool);
    auto info = std::make_shared<QVImageToolInfo>();
    tool->initWithImageEditor({}, info);
    EXPECT_EQ(tool->toolInfo(), info);
    EXPECT_FALSE(tool->editor());
    // The count is read straight after the call, so it proves that the block ran before the call
    // returned, and ran once. That also makes it sound for the block to capture this local by
    // reference.
    int calls = 0;
    tool->executeWithCompletionBlock([&](std::shared_ptr<UIImage> image, std::shared_ptr<NSError> error, Value extra) {
        ++calls;
        EXPECT_FALSE(image);
        EXPECT_FALSE(error);
        EXPECT_TRUE(extra.isNull());
    });
    EXPECT_EQ(calls, 1);
    // Running without a block is allowed and must simply return.
    tool->executeWithCompletionBlock(nullptr);
    // The tool holds its node weakly: the tree owns it.
    info.reset();
    EXPECT_FALSE(tool->toolInfo());
}

} // namespace
