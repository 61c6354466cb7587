// Stacked bands recut around their middle rectangle: the same points covered as often as before
// (a translucent fill drawn twice somewhere would show), far less area left in thin full-width
// bands, and shapes with nothing worth recutting handed back as they came.
#include "fplayer/src/fplayer/fplayer_canvas.h"
#include "fplayer/src/fplayer/fplayer_tesselate.h"
#include "fplayer/src/fplayer/fplayer_trapezoid_cores.h"
#include "TrapezoidSpan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {
namespace test_TrapezoidCoresTest {

using namespace fplayer;

namespace {

// The tolerance a shape's display picks for a pixel of 20 twips.
constexpr float kTolerance = 15.0f;

struct Collect : tesselate::trapezoid_accepter {
    std::vector<tesselate::trapezoid> traps;
    void accept_trapezoid(int, const tesselate::trapezoid& t) override { traps.push_back(t); }
    void accept_line_strip(int, const point[], int) override {}
};

std::vector<tesselate::trapezoid> trapezoids_of(const canvas& c, bool cut)
{
    tesselate::use_core_cuts(cut);
    Collect out;
    c.tesselate(kTolerance, &out);
    tesselate::use_core_cuts(true);
    return out.traps;
}

// A rectangle with a quadratic curve of radius r for each corner.
void rounded(canvas& c, float x0, float x1, float y0, float y1, float r)
{
    c.move_to(x0 + r, y0);
    c.line_to(x1 - r, y0);
    c.curve_to(x1, y0, x1, y0 + r);
    c.line_to(x1, y1 - r);
    c.curve_to(x1, y1, x1 - r, y1);
    c.line_to(x0 + r, y1);
    c.curve_to(x0, y1, x0, y1 - r);
    c.line_to(x0, y0 + r);
    c.curve_to(x0, y0, x0 + r, y0);
}

void circle(canvas& c, float cx, float cy, float r, bool backwards)
{
    const float s = backwards ? -1.0f : 1.0f;
    c.move_to(cx + r, cy);
    c.curve_to(cx + r, cy + s * r, cx, cy + s * r);
    c.curve_to(cx - r, cy + s * r, cx - r, cy);
    c.curve_to(cx - r, cy - s * r, cx, cy - s * r);
    c.curve_to(cx + r, cy - s * r, cx + r, cy);
}

// How many pieces cover each centre of a side x side grid over (x0, y0)-(x1, y1), each piece taking
// its top and left sides and not its bottom and right ones, as a rasteriser's fill rule does.
std::vector<uint8_t> cover_counts(const std::vector<tesselate::trapezoid>& traps, double x0, double y0, double x1,
                                  double y1, int side)
{
    std::vector<uint8_t> counts((size_t)side * side, 0);
    for (const tesselate::trapezoid& t : traps) {
        for (int row = 0; row < side; ++row) {
            const double y = y0 + (row + 0.5) * (y1 - y0) / side;
            double l = 0, r = 0;
            if (!shapetest::span_at(t, y, &l, &r))
                continue;
            for (int col = 0; col < side; ++col) {
                const double x = x0 + (col + 0.5) * (x1 - x0) / side;
                if (x >= l && x < r)
                    ++counts[(size_t)row * side + col];
            }
        }
    }
    return counts;
}

// The area in thin bands: pieces more than eight times as wide as they are high.
double band_area(const std::vector<tesselate::trapezoid>& traps)
{
    double area = 0;
    for (const tesselate::trapezoid& t : traps) {
        const double h = (double)t.m_y1 - t.m_y0;
        const double w = std::max((double)t.m_rx0 - t.m_lx0, (double)t.m_rx1 - t.m_lx1);
        if (w > 8 * h)
            area += h * (((double)t.m_rx0 - t.m_lx0) + ((double)t.m_rx1 - t.m_lx1)) / 2;
    }
    return area;
}

bool same_pieces(const std::vector<tesselate::trapezoid>& a, const std::vector<tesselate::trapezoid>& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const tesselate::trapezoid& p, const tesselate::trapezoid& q) {
               return std::memcmp(&p, &q, sizeof p) == 0;
           });
}

} // namespace

TEST(TrapezoidCores, RecutPiecesCoverWhatTheBandsCoveredWithFewBandsLeft)
{
    const struct {
        const char* what;
        std::function<void(canvas&)> draw;
        bool recut;
    } cases[] = {
        {"a panel", [](canvas& c) { rounded(c, 0, 8000, 0, 3000, 200); }, true},
        {"a panel of a round end", [](canvas& c) { rounded(c, 0, 8000, 0, 1000, 500); }, true},
        {"a circle", [](canvas& c) { circle(c, 0, 0, 3000, false); }, true},
        {"two panels side by side", [](canvas& c) {
             rounded(c, 0, 3000, 0, 2000, 200);
             rounded(c, 3400, 8000, 100, 2600, 300);
         }, true},
        {"a ring", [](canvas& c) {
             circle(c, 0, 0, 4000, false);
             circle(c, 0, 0, 1500, true);
         }, true},
        {"a plain rectangle", [](canvas& c) { rounded(c, 0, 4000, 0, 2000, 0); }, false},
        {"a button narrower than the narrowest rectangle worth cutting", [](canvas& c) { rounded(c, 0, 280, 0, 280, 80); },
         false},
        {"a diamond", [](canvas& c) {
             c.move_to(0, -3000);
             c.line_to(3000, 0);
             c.line_to(0, 3000);
             c.line_to(-3000, 0);
             c.line_to(0, -3000);
         }, false},
    };
    for (const auto& c : cases) {
        smart_ptr<canvas> shape(new canvas(nullptr));
        shape->begin_fill(rgba(255, 255, 255, 255));
        c.draw(*shape);
        shape->end_fill();
        const std::vector<tesselate::trapezoid> bands = trapezoids_of(*shape, false), cut = trapezoids_of(*shape, true);
        ASSERT_FALSE(bands.empty()) << c.what;
        if (!c.recut) {
            EXPECT_TRUE(same_pieces(bands, cut)) << c.what << " is handed back as it came";
            continue;
        }
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (const tesselate::trapezoid& t : bands) {
            x0 = std::min({x0, t.m_lx0, t.m_lx1});
            x1 = std::max({x1, t.m_rx0, t.m_rx1});
            y0 = std::min(y0, t.m_y0);
            y1 = std::max(y1, t.m_y1);
        }
        const std::vector<uint8_t> before = cover_counts(bands, x0, y0, x1, y1, 300);
        EXPECT_EQ(before, cover_counts(cut, x0, y0, x1, y1, 300)) << c.what;
        EXPECT_EQ(0, std::count_if(before.begin(), before.end(), [](uint8_t n) { return n > 1; })) << c.what;
        for (const tesselate::trapezoid& t : cut)
            EXPECT_TRUE(t.m_y0 < t.m_y1 && t.m_lx0 <= t.m_rx0 && t.m_lx1 <= t.m_rx1) << c.what << ": a piece turned inside out";
        EXPECT_GT(band_area(bands), 0) << c.what;
        EXPECT_LT(band_area(cut), band_area(bands) / 4) << c.what;
    }
}

// Links need bit-equal sides: a band that starts a hair away from where the one above ends starts a
// chain of its own, and bands whose side two others share are left alone.
TEST(TrapezoidCores, OnlyBitEqualSidesLink)
{
    const auto band = [](float y0, float y1, float l0, float l1, float r0, float r1) {
        tesselate::trapezoid t;
        t.m_y0 = y0;
        t.m_y1 = y1;
        t.m_lx0 = l0;
        t.m_lx1 = l1;
        t.m_rx0 = r0;
        t.m_rx1 = r1;
        return t;
    };
    const float hair = std::nextafter(10.0f, 11.0f);
    const struct {
        const char* what;
        std::vector<tesselate::trapezoid> traps;
        bool recut;
    } cases[] = {
        {"three stacked bands", {band(0, 10, 50, 20, 950, 980), band(10, 20, 20, 10, 980, 990), band(20, 30, 10, 0, 990, 1000)},
         true},
        {"a hair apart", {band(0, 10, 50, 20, 950, 980), band(hair, 20, 20, 10, 980, 990)}, false},
        {"one band under two", {band(0, 10, 50, 20, 950, 980), band(0, 10, 40, 20, 960, 980),
                                band(10, 20, 20, 10, 980, 990)},
         false},
    };
    for (const auto& c : cases) {
        std::vector<tesselate::trapezoid> traps = c.traps;
        tesselate::cut_cores(&traps, 300);
        EXPECT_EQ(c.recut, !same_pieces(traps, c.traps)) << c.what;
    }
}

} // namespace test_TrapezoidCoresTest
} // namespace
