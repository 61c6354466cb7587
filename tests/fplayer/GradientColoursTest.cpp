// A linear gradient's draw coloured at its vertices: taken only where the colours interpolate to what
// sampling the gradient's image gives (its texels on one straight line across the draw), and then the
// colours are the image's at each vertex, tinted.
#include "fplayer/src/fplayer/fplayer_styles.h"
#include "fplayer/src/fplayer/gradient_colours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {
namespace test_GradientColoursTest {

using namespace fplayer;

namespace {

gradient_record stop(uint8_t ratio, rgba colour)
{
    gradient_record g;
    g.m_ratio = ratio;
    g.m_color = colour;
    return g;
}

const rgba kRed(255, 0, 0, 255), kBlue(0, 0, 255, 255), kWhite(255, 255, 255, 255), kGrey(128, 128, 128, 255),
    kBlack(0, 0, 0, 255);

// The sampled image at texel coordinate u: straight between texel centres, the end texels beyond.
rgba sampled(const std::vector<gradient_record>& stops, float u)
{
    // Texel centres lie at half positions, so u = 100.75 becomes 100.25: texel 100 with a quarter
    // of texel 101. Clamping to 0..255 holds the end colours.
    const float r = std::fmin(std::fmax(u - 0.5f, 0.0f), 255.0f);
    // At the last texel both indexes are 255, so it is mixed with itself and nothing beyond the
    // image is read.
    const int x0 = (int)std::floor(r), x1 = std::min(x0 + 1, 255);
    const rgba a = gradient_colour(stops.data(), (int)stops.size(), x0);
    const rgba b = gradient_colour(stops.data(), (int)stops.size(), x1);
    const float f = r - (float)x0;
    // The bytes are promoted to int before subtracting, so a falling channel gives a negative step
    // and does not wrap.
    const auto mix = [f](uint8_t p, uint8_t q) { return (uint8_t)std::lround(p + f * (q - p)); };
    return rgba(mix(a.m_r, b.m_r), mix(a.m_g, b.m_g), mix(a.m_b, b.m_b), mix(a.m_a, b.m_a));
}

int channelsOff(const rgba& a, const rgba& b)
{
    // The worst channel decides, so one limit covers all four, alpha included.
    return std::max({std::abs(a.m_r - b.m_r), std::abs(a.m_g - b.m_g), std::abs(a.m_b - b.m_b),
                     std::abs(a.m_a - b.m_a)});
}

} // namespace

TEST(GradientColours, TexelsFollowTheStopsAndHoldTheEndColoursBeyondThem)
{
    const std::vector<gradient_record> stops = {stop(64, kRed), stop(192, kBlue)};
    EXPECT_EQ(0, channelsOff(kRed, gradient_colour(stops.data(), 2, 0)));
    EXPECT_EQ(0, channelsOff(kRed, gradient_colour(stops.data(), 2, 64)));
    // Texel 128 is halfway from 64 to 192, and half of 255 is 127.5, so one level of rounding
    // either way is accepted.
    EXPECT_GE(1, channelsOff(rgba(128, 0, 128, 255), gradient_colour(stops.data(), 2, 128)));
    EXPECT_EQ(0, channelsOff(kBlue, gradient_colour(stops.data(), 2, 255)));
    EXPECT_EQ(0, channelsOff(rgba(0, 0, 0, 0), gradient_colour(nullptr, 0, 10))) << "no stops: nothing";
}

TEST(GradientColours, VerticesAreColouredOnlyWhereTheirTexelsRunStraight)
{
    // The coordinates are in texels of a 256-wide image and need not be sorted. What decides is
    // the span from the lowest to the highest: {130, 250, 200} stays on one side of the stop at
    // 128 and is taken, while {0, 256, 30} crosses it and is refused. Leaving the image counts as
    // a bend only if the colour was still changing at that end.
    const struct {
        const char* what;
        std::vector<gradient_record> stops;
        std::vector<float> u;
        bool coloured;
    } cases[] = {
        {"two stops, the draw across the whole image", {stop(0, kRed), stop(255, kBlue)}, {0, 256, 128, 0}, true},
        {"two stops, the draw inside a part", {stop(0, kRed), stop(255, kBlue)}, {40.2f, 90.7f, 61}, true},
        {"three stops on one line", {stop(0, kBlack), stop(128, kGrey), stop(255, kWhite)}, {0, 256, 100}, true},
        {"across a bend at the middle stop", {stop(0, kRed), stop(128, kWhite), stop(255, kBlue)}, {0, 256, 30}, false},
        {"on one side of the bend", {stop(0, kRed), stop(128, kWhite), stop(255, kBlue)}, {130, 250, 200}, true},
        {"across a hard step", {stop(0, kRed), stop(100, kRed), stop(100, kBlue), stop(255, kBlue)}, {50, 150}, false},
        {"past the end of a changing colour", {stop(0, kRed), stop(255, kBlue)}, {-200, 256}, false},
        {"past the end where the colour holds", {stop(0, kRed), stop(128, kBlue), stop(255, kBlue)}, {140, 900}, true},
        {"before the first stop, the colour held", {stop(100, kRed), stop(255, kBlue)}, {-50, 80}, true},
        {"an unreadable coordinate", {stop(0, kRed), stop(255, kBlue)}, {0, std::numeric_limits<float>::infinity()}, false},
    };
    for (const auto& c : cases) {
        std::vector<rgba> out(c.u.size());
        const bool coloured = colour_linear_gradient(c.stops.data(), (int)c.stops.size(), c.u.data(), (int)c.u.size(),
                                                     kWhite, out.data());
        EXPECT_EQ(c.coloured, coloured) << c.what;
        // A wrong answer has already been reported above. The colours are compared only where the
        // function said it had filled them in.
        if (!coloured || !c.coloured)
            continue;
        for (size_t i = 0; i < c.u.size(); i++) {
            // Beyond the image's ends the colour is the end texel's.
            const float u = std::fmin(std::fmax(c.u[i], 0.0f), 256.0f);
            // The limit of two levels leaves room for rounding in both the expected colour and the
            // computed one.
            EXPECT_GE(2, channelsOff(sampled(c.stops, u), out[i])) << c.what << ", vertex " << i;
        }
    }
}

// Between the vertices the colours run straight, as the rasteriser interpolates them: every point of a
// draw is within two levels of the image's, not only its vertices.
TEST(GradientColours, ColoursBetweenTheVerticesStayWithTheImage)
{
    // Red rises while green and alpha fall, so both directions of interpolation are covered.
    const std::vector<gradient_record> stops = {stop(0, rgba(10, 200, 90, 255)), stop(255, rgba(240, 20, 160, 30))};
    const float u[2] = {3.0f, 250.0f};
    rgba out[2];
    // Fatal on failure, because the loop below reads the colours written here.
    ASSERT_TRUE(colour_linear_gradient(stops.data(), 2, u, 2, kWhite, out));
    // 1/64 is exact in binary, so t reaches 1 without drift and the loop checks 65 points with
    // both vertices included.
    for (float t = 0; t <= 1.0f; t += 1.0f / 64) {
        const auto mix = [t](uint8_t p, uint8_t q) { return (uint8_t)std::lround(p + t * (q - p)); };
        const rgba between(mix(out[0].m_r, out[1].m_r), mix(out[0].m_g, out[1].m_g), mix(out[0].m_b, out[1].m_b),
                           mix(out[0].m_a, out[1].m_a));
        EXPECT_GE(2, channelsOff(sampled(stops, u[0] + t * (u[1] - u[0])), between)) << "at " << t;
    }
}

TEST(GradientColours, TheTintMultipliesEveryChannel)
{
    // Equal stops give one colour everywhere, so only the tint can change the result.
    const std::vector<gradient_record> stops = {stop(0, rgba(200, 100, 50, 255)), stop(255, rgba(200, 100, 50, 255))};
    const float u[1] = {128};
    rgba out[1];
    ASSERT_TRUE(colour_linear_gradient(stops.data(), 2, u, 1, rgba(255, 128, 0, 51), out));
    // Each channel is colour x tint / 255: 200 x 255 gives 200, 100 x 128 gives 50.2, 50 x 0 gives
    // 0 and 255 x 51 gives 51.
    EXPECT_GE(1, channelsOff(rgba(200, 50, 0, 51), out[0]));
}

} // namespace test_GradientColoursTest
} // namespace
