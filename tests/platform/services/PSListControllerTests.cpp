/*
 * Drives a settings list the way a user would and checks what it shows and what it leaves in the
 * preferences file. Rows are handed to the list, the table is laid out, and the cells are then
 * read, flipped or tapped. A flip runs through the row's setter to the list, which rewrites the
 * file named by the row and posts the row's notification. The test classes have to be registered
 * with the runtime before they are looked up by name. Posts are counted in the fixture and arrive
 * through the main run loop, which must run before the count is read.
 */
#include "ServicesTestSupport.h"

#include "platform/foundation/CFNotificationCenter.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/services/PSListController.h"
#include "platform/services/PSSpecifier.h"
#include "platform/services/PSTableCell.h"
#include "platform/services/PSViewController.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UISwitch.h"

#include <string>
#include <vector>

namespace {

// The file path is the domain plus ".plist" in the preferences folder, so these two constants must
// change together.
constexpr const char* kDomain = "com.test.Prefs";
constexpr const char* kFile = "/User/Library/Preferences/com.test.Prefs.plist";
constexpr const char* kChanged = "com.test.Prefs.changed";

// A list whose rows call back into it by selector, as a settings bundle's list does.
class TestList : public PSListController {
    // The quoted name is the one the runtime lookup uses, not the C++ one.
    QV_OBJECT_NAMED(TestList, "PSTestList", PSListController)
public:
    std::vector<std::string> log;
    // Serves as a row's getter. It answers the same for every row, so the test sees that the
    // selector was called and not a stored value.
    Value versionValue(std::shared_ptr<PSSpecifier>) { return "1.2-3"; }
    // Records which row came along as the argument, and copes with none.
    void openThing(std::shared_ptr<PSSpecifier> row) { log.push_back("open " + (row ? row->name() : "nil")); }
};

// A header cell found by name. Its height depends on the width, so a test can tell whether the
// table's width was handed on: 320 gives 192.
class TestHeaderCell : public PSTableCell {
    QV_OBJECT_NAMED(TestHeaderCell, "PSTestHeaderCell", PSTableCell)
public:
    bool initWithSpecifier(std::shared_ptr<PSSpecifier> specifier) override
    {
        return initWithStyle(UITableViewCellStyle::Default, "headerCell", std::move(specifier));
    }
    CGFloat preferredHeightForWidth(CGFloat width) override { return width * 0.6; }
};

// Serves as the screen a link pushes, and also as a class that exists but is no cell.
class TestScreen : public PSViewController {
    QV_OBJECT_NAMED(TestScreen, "PSTestScreen", PSViewController)
};

void registerTestClasses()
{
    // A static local is initialised once per process, so later tests come through here without
    // registering the classes again.
    static const bool done = [] {
        auto& runtime = ObjCRuntime::shared();
        Class list = runtime.registerClass<TestList>();
        // Rows name their getter and action as strings, so each C++ method they call has to be
        // entered under its selector, colon included.
        class_addMethod(list, "versionValue:", IMP::method(&TestList::versionValue));
        class_addMethod(list, "openThing:", IMP::method(&TestList::openThing));
        runtime.registerClass<TestHeaderCell>();
        runtime.registerClass<TestScreen>();
        return true;
    }();
    (void)done;
}

class PSListControllerTest : public ServicesTest {
protected:
    // The base fixture comes first, then the classes, because the list is created through its
    // runtime name.
    void SetUp() override
    {
        ServicesTest::SetUp();
        registerTestClasses();
        m_list = qv_cast<TestList>(NSClassFromString("PSTestList")->createInstance());
        ASSERT_NE(m_list, nullptr);
        // The fixture itself is the observer. The callback captures nothing and gets the fixture
        // back through the observer pointer.
        CFNotificationCenterAddObserver(
            CFNotificationCenterGetDarwinNotifyCenter(), this,
            [](qv::DarwinNotifyCenter*, void* observer, const std::string&, const void*, const void*) {
                ++static_cast<PSListControllerTest*>(observer)->m_posts;
            },
            kChanged, nullptr, CFNotificationSuspensionBehaviorDeliverImmediately);
    }
    void TearDown() override
    {
        // Has to happen before the fixture goes away, or a later post would reach a dangling
        // pointer.
        CFNotificationCenterRemoveEveryObserver(CFNotificationCenterGetDarwinNotifyCenter(), this);
        ServicesTest::TearDown();
    }

    // The properties say where the value lives: "defaults" names the file, "key" the entry in it,
    // and the last one the notification a write posts. No default is set, so an entry that is not
    // stored reads as null.
    std::shared_ptr<PSSpecifier> switchRow(const std::string& key)
    {
        auto row = PSSpecifier::preferenceSpecifierNamed(
            key, m_list, "setPreferenceValue:specifier:", "readPreferenceValue:", nullptr, PSCellType::Switch, nullptr);
        row->setProperty(kDomain, "defaults");
        row->setProperty(key, "key");
        row->setProperty(kChanged, "PostNotification");
        return row;
    }
    // Loads the list into a phone-sized table and answers the row's cell as the table shows it.
    std::shared_ptr<PSTableCell> cellFor(const std::shared_ptr<PSSpecifier>& row)
    {
        // The size comes before the layout, since a table makes cells for the rows that fit its
        // bounds.
        m_list->view()->setFrame(CGRectMake(0, 0, 320, 568));
        m_list->table()->layoutSubviews();
        auto path = m_list->indexPathForSpecifier(row);
        // Null when the row is not in the list.
        return path ? qv_cast<PSTableCell>(m_list->table()->cellForRowAtIndexPath(*path)) : nullptr;
    }
    UITableView& table()
    {
        // The table belongs to the view, so the view is loaded before the pointer is followed.
        m_list->loadViewIfNeeded();
        return *m_list->table();
    }
    // A missing cell gives a null switch, which the caller's own check can then report.
    static std::shared_ptr<UISwitch> switchOf(const std::shared_ptr<PSTableCell>& cell)
    {
        return cell ? qv_cast<UISwitch>(cell->accessoryView()) : nullptr;
    }
    // Runs the main loop until nothing is pending, so posts still under way are counted. The count
    // adds up from the start of the test and is not reset by reading it.
    int deliveredPosts()
    {
        qv::RunLoop::main().runUntilIdle();
        return m_posts;
    }
    // Replaces the whole file and bypasses the list, so shown cells don't learn of the change.
    void writeFile(const Value& value) const
    {
        ASSERT_TRUE(qv::createDirectory("/User/Library/Preferences", true));
        ASSERT_TRUE(qv::writeToFile(value, kFile));
    }
    // A missing or unreadable file answers null instead of failing.
    Value file() const { return qv::dictionaryWithContentsOfFile(kFile).value_or(Value()); }

    std::shared_ptr<TestList> m_list;
    int m_posts { 0 };
};

} // namespace

TEST_F(PSListControllerTest, SwitchShowsTheStoredValueAndAFlipRewritesTheWholeFileAndPostsOnce)
{
    Value stored = Value::dictionary();
    stored.set("Enabled", true);
    // No row shows this entry. It has to survive each flip, which proves that a write keeps what
    // it doesn't know.
    stored.set("NavigationBar", "#112233");
    writeFile(stored);
    auto enabled = switchRow("Enabled");
    auto filter = switchRow("FILTER");
    m_list->setSpecifiers({ PSSpecifier::emptyGroupSpecifier(), enabled, filter });

    auto control = switchOf(cellFor(enabled));
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isOn());
    // Nothing is stored for this row and it has no default, so the switch is off.
    EXPECT_FALSE(switchOf(cellFor(filter))->isOn());

    // Setting the state from code sends no event, so the event of a real flip is sent by hand.
    control->setOn(false);
    control->sendActionsForControlEvents(UIControlEventValueChanged);
    Value expected = stored;
    expected.set("Enabled", false);
    EXPECT_EQ(file(), expected);
    EXPECT_EQ(deliveredPosts(), 1);

    auto other = switchOf(cellFor(filter));
    other->setOn(true);
    other->sendActionsForControlEvents(UIControlEventValueChanged);
    expected.set("FILTER", true);
    EXPECT_EQ(file(), expected);
    // Two in total, one for each flip.
    EXPECT_EQ(deliveredPosts(), 2);

    // A reload reads the values again from the file.
    Value changed = expected;
    changed.set("Enabled", true);
    // The file changes behind the list's back; the switch can only show it after the reload.
    writeFile(changed);
    m_list->reloadSpecifiers();
    EXPECT_TRUE(switchOf(cellFor(enabled))->isOn());
}

TEST_F(PSListControllerTest, ReadingAnswersStoredThenDefaultThenNull)
{
    Value stored = Value::dictionary();
    stored.set("on", true);
    stored.set("text", "abc");
    writeFile(stored);
    struct Case {
        const char* domain;
        const char* key;
        Value fallback;
        Value expected;
    };
    // The default counts only where the entry is absent. The domain with "../" would lead back to
    // the very file that holds "on", so its null shows that the name was refused and not merely
    // that no file was found.
    const Case cases[] = {
        { kDomain, "on", Value(), true },
        { kDomain, "text", Value(), "abc" },
        { kDomain, "absent", Value(), Value() },
        { kDomain, "absent", false, false },
        { "com.test.Missing", "on", Value(), Value() },
        { "../Preferences/com.test.Prefs", "on", Value(), Value() },
        { nullptr, "on", Value(), Value() },
        { kDomain, nullptr, Value(), Value() },
    };
    for (const auto& c : cases) {
        auto row = switchRow("x");
        // A null value removes a property, so these cases test a row that has no domain or no key.
        row->setProperty(c.domain ? Value(c.domain) : Value(), "defaults");
        row->setProperty(c.key ? Value(c.key) : Value(), "key");
        row->setProperty(c.fallback, "default");
        EXPECT_EQ(m_list->readPreferenceValue(row), c.expected)
            << (c.domain ? c.domain : "-") << " " << (c.key ? c.key : "-");
    }
    EXPECT_TRUE(m_list->readPreferenceValue(nullptr).isNull());
}

TEST_F(PSListControllerTest, AnUnreadableFileIsNeverReplacedAndNothingIsAnnounced)
{
    // Starts like XML but is no property list. A write rewrites the whole file, so taking this for
    // an empty one would destroy what it holds.
    const std::vector<uint8_t> garbage { '<', '?', 'x', 'm', 'l', 0, 1, 2 };
    put(kFile, garbage);
    auto row = switchRow("Enabled");
    // Writing is static and needs only the row, so no table is involved.
    EXPECT_FALSE(PSListController::writePreferenceValue(true, *row));
    EXPECT_EQ(bytesAt(kFile), garbage);
    EXPECT_EQ(deliveredPosts(), 0);
}

TEST_F(PSListControllerTest, WritingNeedsADomainThatIsOneFileName)
{
    struct Case {
        std::string domain;
        bool valid;
    };
    // A domain must not be empty, contain a slash or a control character, start with a dot, or be
    // longer than a file name may be; 300 bytes exceeds the usual limit of 255.
    const Case cases[] = { { kDomain, true }, { "", false }, { "../../Library/x", false }, { "a/b", false },
        { ".hidden", false }, { std::string("a\nb"), false }, { std::string(300, 'a'), false } };
    for (const auto& c : cases) {
        EXPECT_EQ(PSListController::preferencesPathForDomain(c.domain).has_value(), c.valid) << c.domain;
        auto row = switchRow("k");
        row->setProperty(c.domain, "defaults");
        // The write has to agree with the path check, case by case.
        EXPECT_EQ(PSListController::writePreferenceValue(int64_t(3), *row), c.valid) << c.domain;
    }
    // Only the valid case wrote, and the number came back as an integer.
    EXPECT_EQ(file()["k"], Value(int64_t(3)));
    // A null value removes the key.
    auto row = switchRow("k");
    EXPECT_TRUE(PSListController::writePreferenceValue(Value(), *row));
    EXPECT_FALSE(file().contains("k"));
}

TEST_F(PSListControllerTest, GroupsMakeSectionsWithHeaderCellsByNameAndFooters)
{
    // A row ahead of the first group gets a section of its own, which moves each group up by one.
    auto loose = PSSpecifier::preferenceSpecifierNamed("Loose", m_list, {}, {}, nullptr, PSCellType::Button, nullptr);
    auto banner = PSSpecifier::groupSpecifierWithName("QlBC");
    banner->setProperty("PSTestHeaderCell", "headerCellClass");
    auto titled = PSSpecifier::groupSpecifierWithName("Tools");
    titled->setProperty("Plain note", "footerText");
    auto centred = PSSpecifier::emptyGroupSpecifier();
    centred->setProperty("Centred note", "footerText");
    // Given as a string, and it must still select centring.
    centred->setProperty("1", "footerAlignment");
    auto unknown = PSSpecifier::emptyGroupSpecifier();
    // One name that has no class and one whose class is no cell: both groups must do without a
    // header cell.
    unknown->setProperty("NoSuchCellClass", "headerCellClass");
    auto notACell = PSSpecifier::emptyGroupSpecifier();
    notACell->setProperty("PSTestScreen", "headerCellClass");
    // The null at the end is skipped and makes neither a row nor a section.
    m_list->setSpecifiers(
        { loose, banner, titled, switchRow("a"), switchRow("b"), centred, unknown, notACell, nullptr });
    m_list->view()->setFrame(CGRectMake(0, 0, 320, 568));
    auto& list = table();

    ASSERT_EQ(list.numberOfSections(), 6);
    // Section 0 holds the loose row and section 2 the two switches; the other four groups are
    // empty but still count.
    const long rows[] = { 1, 0, 2, 0, 0, 0 };
    for (long section = 0; section < 6; ++section)
        EXPECT_EQ(list.numberOfRowsInSection(section), rows[section]) << section;

    auto header = qv_cast<TestHeaderCell>(m_list->headerCellForSection(1));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->specifier(), banner);
    // The table is 320 wide and the cell asks for 0.6 of that.
    EXPECT_EQ(m_list->tableViewHeightForHeaderInSection(list, 1), 192);
    // A header cell takes the place of the group's name, which would otherwise be the title.
    EXPECT_EQ(m_list->tableViewTitleForHeaderInSection(list, 1), std::nullopt);
    EXPECT_EQ(m_list->tableViewTitleForHeaderInSection(list, 2), "Tools");
    EXPECT_EQ(m_list->tableViewTitleForFooterInSection(list, 2), "Plain note");
    // A footer is either a title or a view, never both: the plain note is a title, the centred one
    // a view with a single label.
    EXPECT_EQ(m_list->tableViewViewForFooterInSection(list, 2), nullptr);

    EXPECT_EQ(m_list->tableViewTitleForFooterInSection(list, 3), std::nullopt);
    auto footer = m_list->tableViewViewForFooterInSection(list, 3);
    ASSERT_NE(footer, nullptr);
    ASSERT_EQ(footer->subviews().size(), 1u);
    auto label = qv_cast<UILabel>(footer->subviews()[0]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Centred note");
    EXPECT_EQ(label->textAlignment(), NSTextAlignment::Center);
    EXPECT_GT(footer->frame().size.height, 0);

    EXPECT_EQ(m_list->headerCellForSection(4), nullptr);
    EXPECT_EQ(m_list->headerCellForSection(5), nullptr);
    // A section or row beyond the end answers null instead of reading past the list.
    EXPECT_EQ(m_list->headerCellForSection(99), nullptr);
    EXPECT_EQ(m_list->specifierAtIndexPath(NSIndexPath::indexPathForRow(5, 2)), nullptr);
    // A last layout puts all these sections through the table once more.
    list.layoutSubviews();
}

TEST_F(PSListControllerTest, TitleValueRowShowsItsGettersAnswer)
{
    auto version = PSSpecifier::preferenceSpecifierNamed(
        "Version", m_list, {}, "versionValue:", nullptr, PSCellType::TitleValue, nullptr);
    // The list has no method for this getter, so the row shows an empty text.
    auto silent = PSSpecifier::preferenceSpecifierNamed(
        "Silent", m_list, {}, "noSuchGetter:", nullptr, PSCellType::TitleValue, nullptr);
    m_list->setSpecifiers({ version, silent });
    auto cell = cellFor(version);
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->detailTextLabel(), nullptr);
    EXPECT_EQ(cell->textLabel()->text(), "Version");
    EXPECT_EQ(cell->detailTextLabel()->text(), "1.2-3");
    EXPECT_EQ(cellFor(silent)->detailTextLabel()->text(), "");
    // The row only shows a value, so touching it must not highlight it.
    EXPECT_FALSE(m_list->tableViewShouldHighlightRowAtIndexPath(table(), *m_list->indexPathForSpecifier(version)));
}

TEST_F(PSListControllerTest, TapsSendTheRowsActionOrPushItsDetailController)
{
    // The list is the root of the stack, so a push shows as a second controller.
    auto navigation = std::make_shared<UINavigationController>();
    navigation->setViewControllers({ m_list });

    auto button = PSSpecifier::preferenceSpecifierNamed("Go", m_list, {}, {}, nullptr, PSCellType::Button, nullptr);
    button->setAction("openThing:");
    // This link has both an action and a screen. The action wins and nothing is pushed.
    auto actionLink = PSSpecifier::preferenceSpecifierNamed(
        "About", m_list, {}, {}, NSClassFromString("PSTestScreen"), PSCellType::Link, nullptr);
    actionLink->setAction("openThing:");
    // Next come an action the target doesn't answer and a row without a target; both taps must do
    // nothing.
    auto unanswered
        = PSSpecifier::preferenceSpecifierNamed("Lost", m_list, {}, {}, nullptr, PSCellType::Button, nullptr);
    unanswered->setAction("noSuchAction:");
    auto orphan
        = PSSpecifier::preferenceSpecifierNamed("Orphan", nullptr, {}, {}, nullptr, PSCellType::Button, nullptr);
    orphan->setAction("openThing:");
    auto link = PSSpecifier::preferenceSpecifierNamed(
        "Colours", m_list, {}, {}, NSClassFromString("PSTestScreen"), PSCellType::Link, nullptr);
    link->setProperty("Colour", "title");
    auto switchRowTapped = switchRow("s");
    m_list->setSpecifiers({ button, actionLink, unanswered, orphan, switchRowTapped, link });

    for (const auto& row : { button, actionLink, unanswered, orphan, switchRowTapped })
        m_list->tableViewDidSelectRowAtIndexPath(table(), *m_list->indexPathForSpecifier(row));
    // Five rows were tapped and just the two with an action the list answers reached it, in the
    // order of the taps.
    EXPECT_EQ(m_list->log, (std::vector<std::string> { "open Go", "open About" }));
    EXPECT_EQ(navigation->viewControllers().size(), 1u);

    m_list->tableViewDidSelectRowAtIndexPath(table(), *m_list->indexPathForSpecifier(link));
    // The stack is read only after the loop has settled, so the push is complete.
    qv::RunLoop::main().runUntilSettled();
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    auto screen = qv_cast<TestScreen>(navigation->viewControllers().back());
    ASSERT_NE(screen, nullptr);
    // The pushed screen knows its row and the list it came from, and takes its title from the
    // row's "title" property before the row's name.
    EXPECT_EQ(screen->specifier(), link);
    EXPECT_EQ(screen->parentController(), m_list);
    EXPECT_EQ(screen->title(), "Colour");
}

TEST_F(PSListControllerTest, ASwitchWhoseListIsGoneDoesNothing)
{
    auto row = switchRow("Enabled");
    m_list->setSpecifiers({ row });
    auto control = switchOf(cellFor(row));
    ASSERT_NE(control, nullptr);
    // Leaves the row as it is once its list has been destroyed, while the switch on screen can
    // still be flipped.
    row->setTarget(nullptr);
    control->setOn(true);
    control->sendActionsForControlEvents(UIControlEventValueChanged);
    // The file was never there, so the flip must not have created it.
    EXPECT_FALSE(qv::fileExists(kFile));
    EXPECT_EQ(deliveredPosts(), 0);
}
