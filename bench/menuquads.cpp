// A menu-like frame on the OpenGL ES 2.0 driver: 500 textured 2D quads, with and
// without run-time batching. Reports draw calls and GL calls per frame; the time is
// the frame time on the machine's GL (llvmpipe on a headless Mesa).
#include "Game/platform/linux/GLContext.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/ITexture.h"
#include "eng/video/gl/COpenGLES2Driver.h"
#include "support/GLES2Materials.h"

#include <benchmark/benchmark.h>

#include <cstring>

using namespace eng;
using namespace eng::video;

namespace {

constexpr int kWidth = 960, kHeight = 640, kQuads = 500;

// Every GL entry point of the driver counted on its way to the real one.
GLES2Functions g_real;
GLES2Functions g_counting;
long g_glCalls = 0;

// Copies the whole table first, so an entry that neither macro list names still reaches the real
// function.
void makeCountingTable(const GLES2Functions& real)
{
    g_real = real;
    g_counting = real;
// A lambda without captures converts to a plain function pointer, which is why the real table and
// the counter live at file scope. The generic parameters take their types from the pointer being
// assigned.
#define REEF_COUNT(name)                                                                                               \
    g_counting.name = [](auto... a) {                                                                                  \
        ++g_glCalls;                                                                                                   \
        return g_real.name(a...);                                                                                      \
    };
// An extension entry that is null stays null, so a null test on the counting table gives the same
// answer as on the real one.
#define REEF_COUNT_EXT(type, name)                                                                                     \
    if (real.name)                                                                                                     \
        REEF_COUNT(name)
    REEF_GLES2_CORE(REEF_COUNT)
    REEF_GLES2_EXT(REEF_COUNT_EXT)
#undef REEF_COUNT_EXT
#undef REEF_COUNT
}

void MenuFrame(benchmark::State& state)
{
    const bool batching = state.range(0) != 0;
    platform::GLContext ctx;
    platform::GLContextParams p;
    p.width = kWidth;
    p.height = kHeight;
    p.api = platform::GLApi::ES2;
    if (!ctx.Create(p)) {
        state.SkipWithError("no OpenGL ES 2.0 context");
        return;
    }
    makeCountingTable(*ctx.GLES2());
    IVideoDriver* driver = createOpenGLES2Driver(nullptr, &g_counting, core::dimension2d<int>(kWidth, kHeight));
    if (!driver) {
        state.SkipWithError("no driver");
        return;
    }
    {
        // The inner scope releases the texture handle, the 2D driver and the effects before the
        // driver itself is dropped.
        testkit::Scoped2DEffects effects(driver);
        C2DDriver d2(driver);
        boost::intrusive_ptr<ITexture> icon =
            driver->createTexture("icon", STextureDesc(ETT_2D, EPF_R8G8B8A8, ETL_LINEAR, 0, 32, 32, 1, false, false));
        u8* texels = new u8[32 * 32 * 4];
        std::memset(texels, 0xC0, 32 * 32 * 4);
        icon->setData(texels, true, false);
        long draws = 0, frames = 0;
        // Texture creation and upload have already been counted; starting again from zero leaves
        // only the calls of the frames.
        g_glCalls = 0;
        for (auto _ : state) {
            driver->beginScene(true, true, SColor(20, 30, 40, 255));
            driver->beginScene2D();
            driver->setOption(IVideoDriver::EO_BATCHING, batching);
            for (int i = 0; i < kQuads; ++i) {
                // A grid of 25 columns and 20 rows that stays inside the 960x640 target: quad 499
                // lands at column 24, row 19, so at (912, 608), and ends at (944, 640).
                const core::position2d<int> at((i % 25) * 38, (i / 25) * 32);
                d2.draw2DImage(icon, at, core::rect<int>(0, 0, 32, 32), nullptr, SColor(0xFFFFFFFFu), true);
            }
            driver->endScene2D();
            driver->endScene();
            draws += driver->getDrawCallCount() + driver->getDrawCall2DCount();
            ++frames;
            // Waits for the GL to complete the frame, so its rendering falls inside the measured
            // time. Going through the real table keeps this call out of the count.
            g_real.Finish();
        }
        state.counters["draw_calls_per_frame"] = frames ? (double)draws / frames : 0;
        state.counters["gl_calls_per_frame"] = frames ? (double)g_glCalls / frames : 0;
    }
    driver->drop();
    g_glCalls = 0;
}

} // namespace

// Registers two runs, batching=0 and batching=1, which the function reads back through range(0).
BENCHMARK(MenuFrame)->Arg(0)->Arg(1)->ArgNames({"batching"})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
