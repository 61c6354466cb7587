#pragma once
// The game's display opened on Mesa (headless EGL) for one driver generation, a
// W x H view, the game's camera and pixel checks on what is read back.
#include "Game/game/entities/EntityCamera.h"
#include "Game/engine/3d/Camera.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/platform/linux/EngGLView.h"
#include "support/ScopedScreenSize.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace testkit {

struct MesaGeneration {
    platform::GLApi api;
    const char* name;
};

class MesaDisplayTest : public ::testing::TestWithParam<MesaGeneration> {
protected:
    static constexpr int W = 48, H = 32;

    void SetUp() override
    {
        platform::EngGLLayer layer;
        layer.width = W;
        layer.height = H;
        layer.api = GetParam().api;
        ASSERT_TRUE(view.initWithLayer(layer)) << "an EGL display is needed for this test";
        display = Display::Create();
        ASSERT_TRUE(display->Open(W, H, nullptr));
    }
    void TearDown() override { Display::Release(); }

    // The pixel at (x, y), y from the top.
    std::vector<int> Pixel(const std::vector<uint8_t>& px, int x, int y) const
    {
        const size_t i = ((size_t)(H - 1 - y) * W + (size_t)x) * 4;
        return {px[i], px[i + 1], px[i + 2]};
    }
    // The game's camera at eye looking at the origin, active over the whole screen.
    static void AddCamera(SceneMgr& sceneMgr, eng::core::vector3d<float> eye)
    {
        auto* camera = new EntityCamera(sceneMgr.m_rootEntity);
        eng::core::vector3d<float> target(0, 0, 0);
        camera->m_camera->SetPosition(&eye);
        camera->m_camera->SetTarget(&target);
        sceneMgr.SetActiveCamera(camera);
        sceneMgr.SetViewPort(eng::core::rect<int>(0, 0, W, H));
    }
    static bool Near(const std::vector<int>& p, int r, int g, int b)
    {
        return std::abs(p[0] - r) <= 8 && std::abs(p[1] - g) <= 8 && std::abs(p[2] - b) <= 8;
    }
    // Pixels off the clear colour (pure blue) in columns [fromX, toX).
    int CountDrawn(const std::vector<uint8_t>& px, int fromX = 0, int toX = W) const
    {
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = fromX; x < toX; ++x)
                n += Near(Pixel(px, x, y), 0, 0, 255) ? 0 : 1;
        return n;
    }
    // After a draw into the left half: nothing right of the rectangle's edge column.
    ::testing::AssertionResult RightHalfClear(const std::vector<uint8_t>& px) const
    {
        for (int y = 0; y < H; ++y)
            for (int x = W / 2 + 1; x < W; ++x)
                if (!Near(Pixel(px, x, y), 0, 0, 255))
                    return ::testing::AssertionFailure() << "drawn outside the rectangle at " << x << "," << y;
        return ::testing::AssertionSuccess();
    }

    platform::EngGLView view;
    Display* display = nullptr;
    ScopedScreenSize screen{W, H};
};

// Runs a suite on both driver generations.
#define REEF_MESA_GENERATIONS(Suite)                                                                          \
    INSTANTIATE_TEST_SUITE_P(BothGenerations, Suite,                                                         \
                             ::testing::Values(testkit::MesaGeneration{platform::GLApi::ES2, "ES2"},        \
                                               testkit::MesaGeneration{platform::GLApi::ES1, "ES1"}),       \
                             [](const ::testing::TestParamInfo<testkit::MesaGeneration>& info) {            \
                                 return std::string(info.param.name);                                       \
                             })

} // namespace testkit
