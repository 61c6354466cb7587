#include "EfflibRig.h"

#include "eng/video/CMaterialRenderer.h"
#include "eng/video/CMaterialRendererManager.h"
#include "support/GLES2Materials.h"
#include "support/MaterialTestSupport.h"

#include <gtest/gtest.h>

using efftest::Rig;

namespace {

// A scene of one material whose renderer has the techniques "lighting" and "tech_alpha"
// and a fade colour parameter.
class FadingNode : public eng::scene::ISceneNode {
public:
    explicit FadingNode(eng::video::IVideoDriver* driver)
    {
        eng::video::CMaterialRendererManager& manager = *driver->getMaterialRendererManager();
        boost::intrusive_ptr<const eng::video::IShader> shader(
            new testkit::TableShader(70, "fade", driver, {},
                                     {{"TextureEnvColor", eng::video::ESPT_TEXTURE_ENV_COLOR, eng::video::ESPVT_COLOR, 0, 1}}),
            false);
        manager.beginMaterialRenderer("fading", true);
        for (const char* technique : {"lighting", "tech_alpha"}) {
            manager.beginTechnique(technique, true);
            manager.addRenderPass(shader, testkit::passState(false, false));
            manager.endTechnique(true, 0);
        }
        Material = eng::video::CMaterial::allocate(manager.get(manager.endMaterialRenderer()));
    }
    void render(void*) override {}
    const eng::core::aabbox3d<float>& getBoundingBox() const override { return Box; }
    eng::u32 getMaterialCount() const override { return 1; }
    const boost::intrusive_ptr<eng::video::CMaterial>& getMaterial(eng::u32) const override { return Material; }

    boost::intrusive_ptr<eng::video::CMaterial> Material;
    eng::core::aabbox3d<float> Box;
};

} // namespace

TEST(AlphaControllerTest, FadesTheSceneAndSwitchesItsTechnique)
{
    Rig rig;
    boost::intrusive_ptr<FadingNode> scene(new FadingNode(&rig.driver), false);
    ASSERT_TRUE(scene->Material);
    const eng::u8 lighting = scene->Material->getMaterialRenderer()->getTechniqueID("lighting");
    const eng::u8 alpha = scene->Material->getMaterialRenderer()->getTechniqueID("tech_alpha");
    const eng::u16 colour = scene->Material->getMaterialRenderer()->getParameterID(eng::video::ESPT_TEXTURE_ENV_COLOR, 0);
    ASSERT_NE(alpha, 0xFF);
    ASSERT_NE(colour, 0xFFFF);

    IEmitter* controller = rig.MakeEmitter();
    controller->m_type = 5;
    controller->m_alphaNode = scene.get();
    efftest::Keys<int>(controller->m_particleDesc->m_colorA, {{0, 0}, {10, 255}});
    rig.effect->m_fadeLevel = 1.0f;

    controller->update(100); // alpha 76
    EXPECT_TRUE(controller->m_particles.empty()) << "an alpha controller emits nothing";
    EXPECT_TRUE(controller->m_alphaTechnique);
    EXPECT_EQ(scene->Material->getTechnique(), alpha);
    eng::video::SColor fade;
    ASSERT_TRUE(scene->Material->getParameter(colour, 0, fade));
    EXPECT_EQ(fade, eng::video::SColor(76, 76, 76, 76));

    controller->update(300); // opaque
    EXPECT_FALSE(controller->m_alphaTechnique);
    EXPECT_EQ(scene->Material->getTechnique(), lighting);

    // The effect's fade level brings the alpha technique back.
    rig.effect->m_fadeLevel = 0.5f;
    controller->update(33);
    EXPECT_TRUE(controller->m_alphaTechnique);
    ASSERT_TRUE(scene->Material->getParameter(colour, 0, fade));
    EXPECT_EQ(fade.getAlpha(), 127u);
}
