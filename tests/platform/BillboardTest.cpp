// Text and icon billboards in an engine scene on Mesa: layout, anchors, colours, the camera-facing
// transform and its distance scale, culling and a drawn text read back.
#include "Common/screen/ScreenMetrics.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/IconBillboard.h"
#include "Game/engine/3d/TTFBillboard.h"
#include "Game/engine/TTFMgr.h"
#include "eng/io/IFileSystem.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "support/MesaTestDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using eng::video::SColor;
using Vec = eng::core::vector3d<float>;

// Gives each test a fresh scene with the camera at z = -5 looking at the origin, so a node at z
// lies z + 5 in front of it. The two managers are built new as well, which keeps glyphs and icons
// of one test out of the next.
class BillboardTest : public ::testing::Test {
protected:
    static constexpr int W = 96, H = 64;
    void SetUp() override
    {
        // Without a context the rest of SetUp and the test body are skipped, yet TearDown still
        // runs; it copes because the pointers are then empty or null.
        ASSERT_TRUE(device.Ready()) << "no headless OpenGL ES 2.0 context";
        text = Singleton<TTFMgr>::newInstance();
        icons = Singleton<IconMgr>::newInstance();
        // The false tells the pointer not to add a reference of its own when it takes the new
        // object.
        scene = boost::intrusive_ptr<eng::scene::CSceneManager>(
            new eng::scene::CSceneManager(device.getVideoDriver(), nullptr, nullptr, nullptr, nullptr), false);
        camera = boost::intrusive_ptr<eng::scene::CCameraSceneNode>(
            new eng::scene::CCameraSceneNode(-1, Vec(0, 0, -5), Vec(0, 0, 0)), false);
        scene->getRootSceneNode()->addChild(camera.get());
        scene->setActiveCamera(camera.get());
    }
    // The scene lets go of its nodes before the managers are deleted, since billboards are built
    // on the text manager. The device is a member and is destroyed after this, so the GL context
    // outlasts them all.
    void TearDown() override
    {
        scene.reset();
        camera.reset();
        IconMgr::s_instance = nullptr;
        delete icons;
        TTFMgr::s_instance = nullptr;
        delete text;
    }
    // White above and below, anchor 0 for centred text; the scene's root gets the billboard as a
    // child besides the pointer returned.
    boost::intrusive_ptr<TTFBillboard> Text(const char* s, float anchor = 0, int size = 16)
    {
        boost::intrusive_ptr<TTFBillboard> b(
            new TTFBillboard(text, s, SColor(255, 255, 255, 255), SColor(255, 255, 255, 255), anchor, size), false);
        scene->getRootSceneNode()->addChild(b.get());
        return b;
    }
    // Length of the first row of the world transform the last draw used.
    float WorldRowLength(int row)
    {
        const eng::core::CMatrix4<float>& m = device.getVideoDriver()->getTransform(eng::video::ETS_WORLD);
        // Row r starts at element r * 4. A rotation leaves a row's length alone, so the result is
        // the scale even though the billboard is turned to the camera: a scale of 2 gives 2.
        return std::sqrt(m[row * 4] * m[row * 4] + m[row * 4 + 1] * m[row * 4 + 1] + m[row * 4 + 2] * m[row * 4 + 2]);
    }

    testkit::MesaTestDevice device{W, H};
    TTFMgr* text = nullptr;
    IconMgr* icons = nullptr;
    boost::intrusive_ptr<eng::scene::CSceneManager> scene;
    boost::intrusive_ptr<eng::scene::CCameraSceneNode> camera;
};

TEST_F(BillboardTest, AnEmptyTextHasNoQuadsAndNoWidth)
{
    auto b = Text("");
    EXPECT_TRUE(b->Vertices().empty());
    EXPECT_EQ(b->LocalBox().MaxEdge.X, 0);
    EXPECT_EQ(b->getType(), 0x6C6C6962u);
}

TEST_F(BillboardTest, TwoLinesAreCentredOnTheNodeAroundTheFirstBaseline)
{
    auto b = Text("A\nA");
    // World size of one text unit: at size 16 the first two factors cancel, so v = 0.013 and a
    // line is 16 * 0.013 = 0.208 high. S brings glyph metrics down to text units.
    const float v = 16 * 0.0625f * 0.013f, S = float(TTF_TEX_SCALE), lineHeight = 16 * v;
    const TTFCharValue& a = b->Records()[0];
    ASSERT_TRUE(a.hasQuad);
    const float lineWidth = float(a.bearingX + a.width + a.advanceExtra) / S;
    for (int line = 0; line < 2; ++line) {
        // A glyph takes eight vertices, four for its shadow and then four of its own; the line
        // break takes none, so the second A starts at 8.
        const int first = line == 0 ? 0 : 8;
        const TTFVertex& topRight = b->Vertices()[size_t(first + 5)]; // own quad, (R,T)
        const TTFVertex& topLeft = b->Vertices()[size_t(first + 6)];  // own quad, (L,T)
        // Going down from the quad's top by the glyph's bearing gives back the baseline, expected
        // at +0.104 and -0.104.
        const float baseline = topRight.y - v * float(a.bearingY) / S;
        EXPECT_NEAR(baseline, line == 0 ? lineHeight / 2 : -lineHeight / 2, 1e-5f) << line;
        EXPECT_NEAR(topLeft.x, float(a.bearingX) * v / S - lineWidth * v / 2, 1e-5f) << line;
        // Shadow vertex 1 belongs to the same corner as own vertex 5, and lies one text unit to
        // the right and one below.
        const TTFVertex& shadow = b->Vertices()[size_t(first + 1)];
        EXPECT_NEAR(shadow.x - topRight.x, v, 1e-6f);
        EXPECT_NEAR(shadow.y - topRight.y, -v, 1e-6f);
        EXPECT_EQ(shadow.colour, 0xFF000000u);
    }
    for (const auto& [key, glyph] : text->GlyphMap())
        if (glyph.width || glyph.height) {
            EXPECT_LE(glyph.refCount, 0) << "the billboard holds no glyph";
        }
}

TEST_F(BillboardTest, LinesPastTheTenthJoinTheLast)
{
    std::string lines = "A";
    for (int i = 1; i < 12; ++i)
        lines += "\nA";
    auto b = Text(lines.c_str());
    const float v = 16 * 0.0625f * 0.013f, lineHeight = 16 * v;
    const std::vector<TTFVertex>& q = b->Vertices();
    // Twelve glyphs of eight vertices make 96; no glyph is dropped for being past the tenth line.
    ASSERT_EQ(q.size(), 12u * 8);
    // Ten lines centred on the node: the first top at +4.5 lines, the tenth and later at -4.5.
    const float first = q[5].y, tenth = q[9 * 8 + 5].y;
    // Both are top right corners of the same letter, so they differ by the line step alone: 9 *
    // 0.208 = 1.872.
    EXPECT_NEAR(first - tenth, 9 * lineHeight, 1e-5f);
    EXPECT_NEAR(q[11 * 8 + 5].y, tenth, 1e-5f);
    EXPECT_GT(q[11 * 8 + 6].x, q[9 * 8 + 6].x) << "further along the tenth line";
}

TEST_F(BillboardTest, ChangingTheTopColourRecoloursTheUpperVerticesOnly)
{
    auto b = Text("AB");
    // A copy, because the vertices are handed out by reference and the new colours would show in
    // it too.
    const std::vector<TTFVertex> before = b->Vertices();
    b->setColor(SColor(255, 0, 0, 255), SColor(255, 255, 255, 255));
    const std::vector<TTFVertex>& after = b->Vertices();
    for (size_t i = 0; i < after.size(); ++i) {
        // Corners 0 to 3 are the shadow, 5 and 6 the glyph's upper edge, 4 and 7 its lower edge.
        // The lower colour passed is the white it already had.
        const size_t corner = i % 8;
        if (corner < 4)
            EXPECT_EQ(after[i].colour, 0xFF000000u) << "shadows stay black";
        else if (corner == 5 || corner == 6)
            EXPECT_EQ(after[i].colour, SColor(255, 0, 0, 255).color) << i;
        else
            EXPECT_EQ(after[i].colour, before[i].colour) << i;
    }
}

TEST_F(BillboardTest, FarTextsGrowAndIconsFollowTheNodeScale)
{
    struct Case {
        float distance, scale;
    } cases[] = {{3, 1}, {5, 1}, {20, 2}};
    auto b = Text("A");
    // The scales expected below are 1, 1 and 2 although the node is scaled by 3: a text's size on
    // screen ignores the node's scale.
    b->setScale(Vec(3, 3, 3));
    for (const Case& c : cases) {
        b->setPosition(Vec(0, 0, c.distance - 5));
        // render is called directly instead of through the scene, so the positions of node and
        // camera are brought up to date by hand.
        b->updateAbsolutePosition();
        camera->updateAbsolutePosition();
        b->render(nullptr);
        EXPECT_NEAR(WorldRowLength(0), c.scale, 1e-4f) << c.distance;
    }
    boost::intrusive_ptr<IconBillboard> icon(new IconBillboard("none.png"), false);
    scene->getRootSceneNode()->addChild(icon.get());
    EXPECT_NEAR(icon->Vertices()[0].x, 0.27f, 1e-6f);
    EXPECT_EQ(icon->LocalBox().MaxEdge.Z, icon->Vertices()[0].x);
}

// A head icon's path is longer than 32 characters: the billboard asks the atlas for all of it.
TEST_F(BillboardTest, AnIconKeepsItsWholePath)
{
    // The path has 48 characters, so a name cut at 32 would fail the comparison.
    const std::string path = "ui/icons/head/ui_head_questavailable_special.png";
    boost::intrusive_ptr<IconBillboard> icon(new IconBillboard(path.c_str()), false);
    EXPECT_EQ(icon->IconName(), path);
}

TEST_F(BillboardTest, ATextBillboardDrawsFacingTheCameraUnlessItIsBehindIt)
{
    // A large font size makes the world size large; the glyphs themselves stay at 32.
    auto b = Text("WW", 0, 100);
    // Draws one frame through the scene, so that culling takes part, and counts the pixels whose
    // red is above 128. White text on black makes these the text's own. The pixels are read before
    // endScene, while the frame is still the current one.
    auto lit = [&](const Vec& at) {
        b->setPosition(at);
        scene->getRootSceneNode()->updateAbsolutePosition(true);
        eng::video::IVideoDriver* driver = device.getVideoDriver();
        EXPECT_TRUE(driver->beginScene(true, true, SColor(0, 0, 0, 255)));
        scene->drawAll();
        const std::vector<uint8_t> pixels = device.ReadBack();
        driver->endScene();
        int n = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            n += pixels[i] > 128;
        return n;
    };
    // The camera at -5 looks towards +z: -2 is 3 units in front of it, -20 is 15 units behind.
    EXPECT_GT(lit(Vec(0, 0, -2)), 50);
    EXPECT_EQ(lit(Vec(0, 0, -20)), 0) << "behind the camera: culled";
}

} // namespace
