#include "Game/platform/linux/PortalPageWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace {
namespace test_PortalPageWindow {

// The window names the page without its query, which carries the device's and player's keys.
TEST(PortalPageWindowTest, TheTextNamesThePageWithoutItsQuery)
{
    const struct {
        const char* address;
        const char* shown;  // in the text
        const char* hidden; // never in it ("" none)
    } cases[] = {
        {"http://127.0.0.1:8080/plus/notice/1.html?uid=42&secret=s3cr3t", "http://127.0.0.1:8080/plus/notice/1.html",
         "s3cr3t"},
        {"http://127.0.0.1:8080/plus/home.php#top?key=k", "http://127.0.0.1:8080/plus/home.php", "key=k"},
        {"http://127.0.0.1:8080/plus/rank.php", "http://127.0.0.1:8080/plus/rank.php", ""},
        {"about:blank", "could not be loaded", "about:blank"},
        {"", "could not be loaded", ""},
    };
    for (const auto& c : cases) {
        const std::string text = platform::PortalPageWindow::TextFor(c.address);
        EXPECT_NE(text.find(c.shown), std::string::npos) << c.address << " -> " << text;
        if (*c.hidden)
            EXPECT_EQ(text.find(c.hidden), std::string::npos) << c.address << " -> " << text;
        EXPECT_NE(text.find("Escape"), std::string::npos) << text;
    }
}

} // namespace test_PortalPageWindow
} // namespace
