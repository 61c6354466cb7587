#include "Game/platform/linux/ClientApp.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using platform::ClientApp;
using platform::ClientOptions;
using platform::GLApi;

TEST(ClientAppTest, HeadlessRunStopsAfterItsFramesAndLeavesNothingOpen)
{
    testkit::TempDir tmp;
    for (GLApi api : {GLApi::Auto, GLApi::ES1}) {
        ClientOptions o;
        o.headless = true;
        o.frames = 3;
        o.width = 32;
        o.height = 24;
        o.api = api;
        o.dataDir = tmp.file("data");
        o.userDir = tmp.file("user");
        ClientApp app(o);
        int frames = 0;
        app.Loop().SetTimeSource([&] { return static_cast<uint32_t>(frames); }, [&](uint32_t) { ++frames; });
        EXPECT_EQ(app.Run(), 0);
        EXPECT_EQ(frames, 2) << "slept between the three frames";
        EXPECT_EQ(app.Paths().UserDir(), tmp.file("user") + "/");
        EXPECT_TRUE(std::filesystem::is_directory(tmp.file("user")));
        EXPECT_FALSE(app.Context().IsCreated());
    }
}

TEST(ClientAppTest, FailsWithoutAUserDirectory)
{
    testkit::TempDir tmp;
    ASSERT_TRUE(authoring::WriteFileBytes(tmp.file("file"), "x"));
    ClientOptions o;
    o.headless = true;
    o.frames = 1;
    o.userDir = tmp.file("file/user");
    ClientApp app(o);
    EXPECT_EQ(app.Run(), 1);
    EXPECT_FALSE(app.Context().IsCreated());
}
