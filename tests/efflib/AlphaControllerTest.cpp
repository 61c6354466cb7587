/*
 * Checks the emitter type that fades a scene node and emits no particles. Each update multiplies
 * its alpha track by the effect's fade level, writes the result to the node's material as a
 * colour, and selects the alpha technique below full opacity or the lighting one at it.
 */
#include "support/ResFileManagerListener.h"
#include "EfflibRig.h"

#include "eng/video/CMaterialRenderer.h"

#include <gtest/gtest.h>

using efftest::FadingNode;
using efftest::Rig;

TEST(AlphaControllerTest, FadesTheSceneAndSwitchesItsTechnique)
{
    Rig rig;
    // false takes over the reference held since new instead of adding another.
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

    // 100 ms is frame 3 of 10: 255 * 3 / 10 = 76.5, cut to 76.
    controller->update(100); // alpha 76
    EXPECT_TRUE(controller->m_particles.empty()) << "an alpha controller emits nothing";
    EXPECT_TRUE(controller->m_alphaTechnique);
    EXPECT_EQ(scene->Material->getTechnique(), alpha);
    eng::video::SColor fade;
    ASSERT_TRUE(scene->Material->getParameter(colour, 0, fade));
    EXPECT_EQ(fade, eng::video::SColor(76, 76, 76, 76));

    // The clock reaches 400 ms, past the last key at frame 10.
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
