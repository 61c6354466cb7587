// Flash drawing on the OpenGL ES 2.0 driver (llvmpipe on a headless Mesa): a menu-like frame of
// 500 colour meshes and bitmap quads over three textures, against the 33 ms frame; and the cost
// of two nested masks as the triangle count of their shapes grows, and the CPU a frame costs with 4x the
// triangles against the frame with n, on both driver generations. Reports draw calls per frame.
#include "Game/platform/linux/GLContext.h"
#include "eng/video/gl/COpenGLES2Driver.h"
#include "eng/video/gl/COpenGLESDriver.h"
#include "fplayer/src/base/image.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/render_handler_eng.h"

#include "Ratio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace eng;
using namespace fplayer;

namespace {

constexpr int kWidth = 960, kHeight = 640, kItems = 500;
constexpr float kTwips = 20.0f;

struct Rig {
    explicit Rig(platform::GLApi api = platform::GLApi::ES2)
    {
        platform::GLContextParams p;
        p.width = kWidth;
        p.height = kHeight;
        p.api = api;
        if (!ctx.Create(p))
            return;
        const core::dimension2d<int> size(kWidth, kHeight);
        driver = api == platform::GLApi::ES1 ? video::createOpenGLES1Driver(nullptr, ctx.GLES1(), size)
                                             : video::createOpenGLES2Driver(nullptr, ctx.GLES2(), size);
        if (driver)
            handler = std::make_unique<render_handler_eng>(driver);
    }
    ~Rig()
    {
        handler.reset();
        if (driver)
            driver->drop();
    }
    // False, with the bench marked skipped, when no context could be made.
    bool Ready(benchmark::State& state)
    {
        if (!handler)
            state.SkipWithError("no OpenGL ES context");
        return handler != nullptr;
    }
    void begin()
    {
        driver->beginScene(true, true, video::SColor(20, 30, 40, 255));
        handler->set_context(&context);
        handler->begin_display(rgba(), 0, 0, kWidth, kHeight, 0, kWidth * kTwips, 0, kHeight * kTwips);
    }
    void end()
    {
        handler->end_display();
        handler->set_context(nullptr);
        driver->endScene();
        if (ctx.GLES2())
            ctx.GLES2()->Finish();
        else
            ctx.GLES1()->Finish();
    }
    platform::GLContext ctx;
    video::IVideoDriver* driver = nullptr;
    std::unique_ptr<render_handler_eng> handler;
    player_context context;
};

smart_ptr<bitmap_info> icon(render_handler& h, uint8_t shade)
{
    std::unique_ptr<image_rgba> im(create_rgba(32, 32));
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++)
            im->set_pixel(x, y, shade, (uint8_t)(x * 8), (uint8_t)(y * 8), 255);
    return h.create_bitmap_info_rgba(im.get());
}

void quadAt(float x, float y, float w, float h, float* out)
{
    const float q[8] = {x, y, x + w, y, x, y + h, x + w, y + h};
    for (int i = 0; i < 8; i++)
        out[i] = q[i];
}

// Arg 0: meshes and quads alternate, every item changes the texture; arg 1: the same items in runs
// of one texture, as a menu's background shapes and icon rows come.
void MenuFrame(benchmark::State& state)
{
    const bool grouped = state.range(0) != 0;
    Rig rig;
    if (!rig.Ready(state))
        return;
    smart_ptr<bitmap_info> icons[3] = {icon(*rig.handler, 60), icon(*rig.handler, 120), icon(*rig.handler, 180)};
    long draws = 0, frames = 0;
    for (auto _ : state) {
        rig.begin();
        for (int i = 0; i < kItems; ++i) {
            const float x = (i % 25) * 38 * kTwips, y = (i / 25) * 32 * kTwips;
            const bool quad = grouped ? i >= kItems / 2 : i % 2 != 0;
            const int texture = grouped ? (i / 25) % 3 : (i / 2) % 3;
            if (quad) {
                rig.handler->draw_bitmap(matrix::identity, icons[texture].get_ptr(),
                                         rect(x, x + 32 * kTwips, y, y + 32 * kTwips), rect(0, 1, 0, 1),
                                         rgba(255, 255, 255, 255));
            } else {
                float strip[8];
                quadAt(x, y, 32 * kTwips, 32 * kTwips, strip);
                rig.handler->fill_style_color(0, rgba((uint8_t)i, 90, 160, 255));
                rig.handler->draw_mesh_strip(strip, 4);
            }
        }
        rig.end();
        draws += rig.driver->getDrawCallCount();
        ++frames;
    }
    state.counters["draw_calls_per_frame"] = frames ? (double)draws / frames : 0;
}

// A fan of n triangles around a centre, as one triangle list.
std::vector<float> disc(float cx, float cy, float r, int n)
{
    std::vector<float> out;
    for (int i = 0; i < n; i++) {
        const float a0 = 6.2831853f * i / n, a1 = 6.2831853f * (i + 1) / n;
        const float p[6] = {cx, cy, cx + r * std::cos(a0), cy + r * std::sin(a0), cx + r * std::cos(a1),
                            cy + r * std::sin(a1)};
        out.insert(out.end(), p, p + 6);
    }
    return out;
}

// Two nested disc masks of n triangles each over a full-frame fill, one frame.
struct NestedDiscs {
    explicit NestedDiscs(int n) : outer(disc(6000, 6000, 5000, n)), inner(disc(8000, 6000, 5000, n))
    {
        quadAt(0, 0, kWidth * kTwips, kHeight * kTwips, content);
    }
    void draw(Rig& rig) const
    {
        rig.begin();
        rig.handler->fill_style_color(0, rgba(255, 255, 255, 255));
        for (const std::vector<float>* shape : {&outer, &inner}) {
            rig.handler->begin_submit_mask();
            rig.handler->draw_triangle_list(shape->data(), (int)shape->size() / 2, nullptr, 0);
            rig.handler->end_submit_mask();
        }
        rig.handler->fill_style_color(0, rgba(200, 40, 40, 255));
        rig.handler->draw_mesh_strip(content, 4);
        rig.handler->disable_mask();
        rig.handler->disable_mask();
        rig.end();
    }
    std::vector<float> outer, inner;
    float content[8];
};

void NestedMasks(benchmark::State& state)
{
    const int triangles = (int)state.range(0);
    Rig rig;
    if (!rig.Ready(state))
        return;
    const NestedDiscs discs(triangles);
    for (auto _ : state)
        discs.draw(rig);
    state.counters["mask_triangles"] = triangles;
}

// The process CPU of a frame whose masks have 4x the triangles against the frame with n, frame by
// frame in turn; linear is a ratio of 4 or less (the fill and the frame cost the same in both).
// Arg 1: the OpenGL ES 1.1 driver instead of 2.0.
void NestedMasksGrowth(benchmark::State& state)
{
    const int n = (int)state.range(0);
    Rig rig(state.range(1) != 0 ? platform::GLApi::ES1 : platform::GLApi::ES2);
    if (!rig.Ready(state))
        return;
    const NestedDiscs small(n), large(4 * n);
    std::vector<double> smallCpu, largeCpu;
    for (auto _ : state) {
        double t0 = bench::ProcessCpu();
        small.draw(rig);
        smallCpu.push_back(bench::ProcessCpu() - t0);
        t0 = bench::ProcessCpu();
        large.draw(rig);
        largeCpu.push_back(bench::ProcessCpu() - t0);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    };
    const double a = median(smallCpu), b = median(largeCpu);
    state.counters["cpu_ms_n"] = a * 1e3;
    state.counters["cpu_ms_4n"] = b * 1e3;
    state.counters["ratio_4x_goal_le_4"] = a > 0 ? b / a : 0;
}

} // namespace

BENCHMARK(MenuFrame)->Arg(0)->Arg(1)->ArgNames({"grouped"})->Unit(benchmark::kMillisecond);
BENCHMARK(NestedMasks)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(NestedMasksGrowth)
    ->ArgsProduct({{16, 64, 256}, {0, 1}})
    ->ArgNames({"triangles", "es1"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
