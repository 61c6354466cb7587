/*
 * Checks which start picture is picked for a device and when its view may be seen. The choice
 * depends on nothing but the iPad flag and the width.
 */
#include "Game/app/DefaultImageView.h"

#include <gtest/gtest.h>

#include <string>

TEST(DefaultImageViewTest, ChoosesTheDevicesFile)
{
    // An iPad gets the landscape picture at either width. Otherwise 1136 and 960 have their own
    // files and the rest, even 1024, falls back to Default.png.
    const struct {
        bool iPad;
        int width;
        const char* file;
    } cases[] = {
        {true, 1024, "Default-Landscape.png"}, {true, 960, "Default-Landscape.png"},
        {false, 1136, "Default-568h@2x.png"},  {false, 960, "Default@2x.png"},
        {false, 480, "Default.png"},           {false, 1024, "Default.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(DefaultImageFileFor(c.iPad, c.width)), c.file) << c.iPad << " " << c.width;
}

TEST(DefaultImageViewTest, StaysHiddenOnceCleared)
{
    DefaultImageView view;
    // A picture that cannot be read leaves an empty view that can still be shown and hidden.
    EXPECT_FALSE(view.Load(nullptr, "missing.png", true));
    EXPECT_FALSE(view.HasImage());
    view.SetVisible(true);
    EXPECT_TRUE(view.IsVisible());
    view.SetVisible(false);
    EXPECT_FALSE(view.IsVisible());
    view.SetVisible(true);
    // Clear hides the view and blocks later requests to show it, until Reset lifts the block.
    view.Clear();
    EXPECT_FALSE(view.IsVisible());
    view.SetVisible(true);
    EXPECT_FALSE(view.IsVisible());
    view.Reset();
    view.SetVisible(true);
    EXPECT_TRUE(view.IsVisible());
}
