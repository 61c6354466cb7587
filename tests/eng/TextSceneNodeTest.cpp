/*
 * Checks that a text scene node draws its string through its font at the screen position of its 3D
 * point. The fixture sets up a scene with an active camera at the origin, and frame updates and
 * draws the whole scene, so a node's text reaches the font by way of the scene manager. The font
 * records the calls, and the tests compare them with the point the collision manager projects.
 */
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/CTextSceneNode.h"
#include "eng/scene/ISceneCollisionManager.h"
#include "support/GuiFixedFont.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

namespace {
namespace test_TextSceneNodeTest {

using namespace eng;
using namespace eng::scene;

namespace {

typedef core::vector3d<f32> V;

// Also records whether the text was centred and clipped.
class CentringFont : public testkit::GuiFixedFont {
public:
    CentringFont() : GuiFixedFont(6, 2, 10) {}
    using GuiFixedFont::draw;
    // The base class records the call. The flags describe only the latest draw.
    void draw(const wchar_t* text, const core::rect<s32>& position, video::SColor color, bool h, bool v,
              const core::rect<s32>* clip) override
    {
        GuiFixedFont::draw(text, position, color, h, v, clip);
        Centred = h && v;
        Clipped = clip != nullptr;
    }
    bool Centred = false;
    // Both flags start at the opposite of what the test expects, so they can only pass if a draw
    // has set them.
    bool Clipped = true;
};

struct TextSceneNodeTest : ::testing::Test {
    TextSceneNodeTest()
    {
        manager->getRootSceneNode()->addChild(camera.get());
        manager->setActiveCamera(camera.get());
    }
    CTextSceneNode* add(gui::IGUIFont* f, ISceneCollisionManager* collision, const V& at, const wchar_t* text)
    {
        // The local pointer gives up its reference on return. The root's reference keeps the node
        // alive for the caller.
        boost::intrusive_ptr<CTextSceneNode> node(
            new CTextSceneNode(1, f, collision, at, text, video::SColor(0xFF112233)), false);
        manager->getRootSceneNode()->addChild(node.get());
        return node.get();
    }
    void frame()
    {
        manager->update(0);
        manager->drawAll();
    }

    testkit::SceneTestDriver driver;
    boost::intrusive_ptr<CSceneManager> manager{new CSceneManager(&driver, nullptr, nullptr, nullptr, nullptr),
                                                false};
    boost::intrusive_ptr<CCameraSceneNode> camera{new CCameraSceneNode(-1, V(0, 0, 0), V(0, 0, 100)), false};
    boost::intrusive_ptr<CentringFont> fontHolder{new CentringFont(), false};
    // A plain alias for fontHolder, which owns the font and must be declared first.
    CentringFont* font = fontHolder.get();
};

} // namespace

TEST_F(TextSceneNodeTest, TextIsCentredOnTheProjectedPointInTheTransparentPass)
{
    ISceneCollisionManager* collision = manager->getSceneCollisionManager();
    ASSERT_NE(collision, nullptr);
    CTextSceneNode* node = add(font, collision, V(0, 0, 50), L"a long line of text");
    frame();
    ASSERT_EQ(font->Draws.size(), 1u);
    camera->updateAbsolutePosition();
    const core::position2d<s32> p = collision->getScreenCoordinatesFrom3DPosition(V(0, 0, 50), camera.get());
    // The node passes a rectangle of one pixel at the projected point and leaves the centring to
    // the font, so the length of the text does not affect the rectangle.
    EXPECT_EQ(font->Draws[0].position, core::rect<s32>(p.X, p.Y, p.X + 1, p.Y + 1));
    EXPECT_EQ(font->Draws[0].text, L"a long line of text");
    EXPECT_EQ(font->Draws[0].color, 0xFF112233u);
    EXPECT_TRUE(font->Centred);
    EXPECT_FALSE(font->Clipped);

    node->setText(L"x");
    node->setTextColor(video::SColor(0xFFFFFFFF));
    frame();
    ASSERT_EQ(font->Draws.size(), 2u);
    EXPECT_EQ(font->Draws[1].position, font->Draws[0].position) << "the same point whatever the length";
    EXPECT_EQ(font->Draws[1].text, L"x");
    EXPECT_EQ(font->Draws[1].color, 0xFFFFFFFFu);
}

TEST_F(TextSceneNodeTest, NothingIsDrawnWithoutAFontOrACollisionManager)
{
    CTextSceneNode* noFont = add(nullptr, manager->getSceneCollisionManager(), V(0, 0, 50), L"a");
    // This node has a font but no collision manager, so it cannot project its point. The shared
    // font would record a draw from it.
    add(font, nullptr, V(0, 0, 50), L"b");
    frame();
    EXPECT_TRUE(font->Draws.empty());
    EXPECT_EQ(noFont->getType(), 0x74786574u);
    EXPECT_EQ(noFont->getAutomaticCulling(), CULLING_OFF);
    EXPECT_EQ(noFont->getBoundingBox().MaxEdge, V(1, 1, 1));
}

TEST_F(TextSceneNodeTest, HoldsAReferenceToTheFont)
{
    font->grab();
    const s32 before = font->getReferenceCount();
    {
        // Built in a block so that its destructor runs before the count is compared again.
        CTextSceneNode node(1, font, nullptr, V(), L"", video::SColor(0));
        EXPECT_EQ(font->getReferenceCount(), before + 1);
    }
    EXPECT_EQ(font->getReferenceCount(), before);
    font->drop();
}

}  // namespace test_TextSceneNodeTest
}  // namespace
