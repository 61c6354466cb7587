// The game's custom material table filled from the client's own "CustomEffects.bdae" (the
// checked-in data directory) on Mesa (headless EGL) for both driver generations: every custom
// slot holds a built effect, and the terrain's slots give the parameters in the order the
// terrain looks them up.
#include "support/ResFileManagerListener.h"
#include "Game/engine/3d/CCustomMaterialManager.h"
#include "eng/IDevice.h"
#include "eng/collada/CResFileManager.h"
#include "eng/io/IFileSystem.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/CMaterialRendererManager.h"
#include "eng/video/IVideoDriver.h"
#include "support/MesaDisplayFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace eng;

class CustomEffectsMesaTest : public testkit::MesaDisplayTest {
protected:
    void SetUp() override
    {
        testkit::MesaDisplayTest::SetUp();
        if (HasFatalFailure())
            return;
        const char* source = std::getenv("REEF_SOURCE_DIR"); // set by ctest
        ASSERT_TRUE(source && *source) << "REEF_SOURCE_DIR names the source tree holding data/";
        IDevice* device = display->GetEngDevice();
        ASSERT_TRUE(device->getFileSystem()->changeWorkingDirectoryTo((std::string(source) + "/data").c_str()));
        driver = device->getVideoDriver();
        // A table of its own: the game's would be the process-wide one.
        ASSERT_EQ(CCustomMaterialManager::s_instance.load(), nullptr);
        table = std::make_unique<CCustomMaterialManager>();
        table->Init(*driver->getMaterialRendererManager());
    }
    void TearDown() override
    {
        table.reset();
        if (collada::CResFileManager::Inst)
            collada::CResFileManager::Inst->clear();
        testkit::MesaDisplayTest::TearDown();
    }
    // The names of a renderer's parameters of one type, in lookup order.
    static std::vector<std::string> parameters(const video::CMaterialRenderer& r, video::E_SHADER_PARAMETER_TYPE type)
    {
        std::vector<std::string> names;
        for (u16 id = r.getParameterID(type); id != 0xFFFF; id = r.getParameterID(type, u16(id + 1)))
            names.push_back(r.getParameterDefs()[id].Name.c_str());
        return names;
    }

    video::IVideoDriver* driver = nullptr;
    std::unique_ptr<CCustomMaterialManager> table;
};

TEST_P(CustomEffectsMesaTest, EveryCustomSlotHoldsABuiltEffect)
{
    for (int slot = EMTC_CUSTOM_EFFECT_0; slot < EMTC_COUNT; ++slot) {
        SCOPED_TRACE(slot);
        boost::intrusive_ptr<video::CMaterial> material = table->createMaterialInstance(E_MATERIAL_TYPE_CUSTOM(slot));
        ASSERT_TRUE(material);
        // The pink fall-back has no technique of this name.
        EXPECT_NE(material->getMaterialRenderer()->getTechniqueID("main"), 255)
            << material->getMaterialRenderer()->getName();
    }
    EXPECT_STREQ(table->getRenderer(E_MATERIAL_TYPE_CUSTOM(20))->getName(), "terrain_base-fx");
    EXPECT_STREQ(table->getRenderer(E_MATERIAL_TYPE_CUSTOM(25))->getName(), "terrain_layers-fx");
    EXPECT_STREQ(table->getRenderer(E_MATERIAL_TYPE_CUSTOM(30))->getName(), "glyphs-fx");
}

TEST_P(CustomEffectsMesaTest, AnEffectIsBuiltOnItsFirstRequestOnly)
{
    EXPECT_EQ(table->builtEffectCount(), 0);
    const boost::intrusive_ptr<video::CMaterialRenderer> first = table->getRenderer(E_MATERIAL_TYPE_CUSTOM(20));
    ASSERT_TRUE(first);
    EXPECT_STREQ(first->getName(), "terrain_base-fx");
    EXPECT_EQ(table->builtEffectCount(), 1);
    EXPECT_EQ(table->getRenderer(E_MATERIAL_TYPE_CUSTOM(20)), first);
    EXPECT_TRUE(table->createMaterialInstance(E_MATERIAL_TYPE_CUSTOM(30)));
    EXPECT_EQ(table->builtEffectCount(), 2);
}

TEST_P(CustomEffectsMesaTest, TerrainSlotsGiveTheirTexturesInLookupOrder)
{
    const auto textures = [&](int slot) {
        return parameters(*table->getRenderer(E_MATERIAL_TYPE_CUSTOM(slot)), video::ESPT_TEXTURE);
    };
    typedef std::vector<std::string> Names;
    if (GetParam().api == platform::GLApi::ES1) {
        EXPECT_EQ(textures(20), Names({"layer"}));
        EXPECT_EQ(textures(21), Names({"layer", "mask"}));
        EXPECT_EQ(textures(23), Names({"base", "shadow"}));
        return;
    }
    EXPECT_EQ(textures(25), Names({"Layer0", "Layer1", "Layer2", "Mask"}));
    EXPECT_EQ(parameters(*table->getRenderer(E_MATERIAL_TYPE_CUSTOM(25)), video::ESPT_CONSTANT), Names({"seaLight"}));
}

REEF_MESA_GENERATIONS(CustomEffectsMesaTest);

} // namespace
