// The developer page as a person meets it in the Settings host, in processes of their own on a device root that
// `quillora install` laid out: it opens from the pane, refreshes from a server (run here, on this machine), and a
// bad answer from the server leaves the page and its profile as they were.
#include "hosts/HostTestSupport.h"
#include "support/LocalHTTPServer.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"
#include "settings/OVTInfoPageSettings.h"
#include "settings/OVTInfoPageViewController.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace {

const char* kOpenPage = "wait-text \"Quillora8\" 10\ntap \"Quillora8\"\nwait-text \"Filter\" 10\n"
                        "drag 160 500 160 100 0.5\ndrag 160 500 160 100 0.5\ndrag 160 500 160 100 0.5\n"
                        "wait-text \"About Developer\" 10\ntap \"About Developer\"\nwait-text \"Contact Me\" 10\n"
                        "wait 1\n";

const std::string kRefreshed = R"({"avatarHeader": "header.png",
    "products": [{"name": "Fresh Product", "description": "Served just now", "icon": "quillora8.png"}],
    "contact_pages": [{"name": "Send Email", "contact_image_path": "mail.png"}]})";

class InfoPageHostTest : public HostTest {
protected:
    void pointAt(const std::string& path)
    {
        DevicePaths::setRoot(m_root);
        Value settings = Value::dictionary();
        settings.set(OVTInfoPageSettings::kProfileAddressKey, server.url(path));
        ASSERT_TRUE(qv::writeToFile(settings, OVTInfoPageSettings::kPath));
        DevicePaths::setRoot("");
    }
    std::string profile()
    {
        DevicePaths::setRoot(m_root);
        auto text = qv::readTextFile(OVTInfoPageViewController::kProfilePath).value_or("<unreadable>");
        DevicePaths::setRoot("");
        return text;
    }
    RunResult settingsHost(const std::string& script)
    {
        return quillora({ "settings", "--root", m_root, "--headless", "--screenshots", m_dir / "shots", "--script",
            writeScript(script) });
    }
    // The centre of the rightmost button on the navigation bar, from a dump.
    static std::optional<CGPoint> barButton(const std::string& dumped)
    {
        const auto tree = nlohmann::json::parse(dumped, nullptr, false);
        std::optional<CGRect> found;
        std::function<void(const nlohmann::json&)> visit = [&](const nlohmann::json& node) {
            const auto& f = node["frame"];
            if (node.value("class", "") == "UIButton" && f.is_array()) {
                const CGRect r
                    = CGRectMake(f[0].get<double>(), f[1].get<double>(), f[2].get<double>(), f[3].get<double>());
                if (CGRectGetMaxY(r) <= 64 && (!found || r.origin.x > found->origin.x))
                    found = r;
            }
            for (const auto& child : node["children"])
                visit(child);
        };
        for (const auto& window : tree["windows"])
            visit(window);
        if (!found)
            return std::nullopt;
        return CGPointMake(CGRectGetMidX(*found), CGRectGetMidY(*found));
    }
    static std::string tap(CGPoint point)
    {
        return "tap " + std::to_string(std::lround(point.x)) + " " + std::to_string(std::lround(point.y)) + "\n";
    }

    LocalHTTPServer server;
};

TEST_F(InfoPageHostTest, ThePageOpensFromThePaneRefreshesAndKeepsItsProfileAgainstABadAnswer)
{
    ASSERT_NE(server.port(), 0);
    server.serve("/valid", { 200, "application/json", kRefreshed });
    server.serve("/bad", { 200, "text/html", "<html><body>Sign in to continue</body></html>" });
    const std::string shipped = profile();
    ASSERT_NE(shipped.find("More from oVantrex"), std::string::npos);

    auto look = settingsHost(std::string(kOpenPage) + "screenshot info-before\ndump info-before\n");
    ASSERT_EQ(look.status, 0) << look.output;
    const std::string before = dump("info-before");
    for (const char* text : { "oVantrex Profile", "Work", "Contact Me", "Quillora8", "More from oVantrex" })
        EXPECT_NE(before.find(std::string("\"") + text + "\""), std::string::npos) << text;
    const auto refresh = barButton(before);
    ASSERT_TRUE(refresh);

    // A good profile replaces the file and shows at once.
    pointAt("/valid");
    auto fresh = settingsHost(
        std::string(kOpenPage) + tap(*refresh) + "wait-text \"Fresh Product\" 30\nwait 1\nscreenshot info-after\n");
    ASSERT_EQ(fresh.status, 0) << fresh.output;
    EXPECT_EQ(server.requests("/valid"), 1);
    EXPECT_EQ(profile(), kRefreshed);

    // A page of HTML from the server: an alert says so, and the page and the file stay as they were.
    pointAt("/bad");
    auto bad = settingsHost(std::string(kOpenPage) + "wait-text \"Fresh Product\" 10\n" + tap(*refresh)
        + "wait-text \"The profile could not be refreshed: the answer is not a profile.\" 30\n"
          "wait 1\nscreenshot info-bad-alert\ntap \"OK\"\nwait 1\nscreenshot info-bad\ndump info-bad\n");
    ASSERT_EQ(bad.status, 0) << bad.output;
    EXPECT_EQ(server.requests("/bad"), 1);
    EXPECT_EQ(profile(), kRefreshed);
    const std::string after = dump("info-bad");
    EXPECT_NE(after.find("\"Fresh Product\""), std::string::npos);
    EXPECT_EQ(after.find("could not be refreshed"), std::string::npos) << "the alert is gone";
}

} // namespace
