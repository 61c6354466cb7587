/*
 * Manages the single material shared by the shadow volume nodes, along with the technique numbers
 * looked up in its effect. Setup loads the effect if needed, adjusts its stencil masks, stores the
 * techniques and counts one user. Release takes one user off and lets the material go with the
 * last, so every setup needs exactly one matching release.
 */
#include "eng/scene/IShadowVolumeSceneNode.h"

#include "eng/collada/CColladaDatabase.h"
#include "eng/os/Printer.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/IVideoDriver.h"

namespace eng {
namespace scene {

boost::intrusive_ptr<video::CMaterial> IShadowVolumeSceneNode::Material;
s32 IShadowVolumeSceneNode::MaterialCount = 0;
// 255 stands here until an effect is loaded; index 0 is the first stencil pass, index 1 the
// second.
u8 IShadowVolumeSceneNode::TechniqueZPass[2] = {255, 255};
u8 IShadowVolumeSceneNode::TechniqueZFail[2] = {255, 255};
u8 IShadowVolumeSceneNode::TechniqueDraw = 255;

namespace {

boost::intrusive_ptr<video::CMaterial> loadShadowMaterial(video::IVideoDriver* driver)
{
    collada::CColladaDatabase database("ShadowVolume.bdae", &collada::CColladaDatabase::DefaultFactory);
    boost::intrusive_ptr<video::CMaterialRenderer> renderer =
        database.getResFile() ? database.constructEffect(driver, "ShadowVolume", nullptr) : nullptr;
    // Reached both when the file has no resource and when the effect cannot be built.
    if (!renderer) {
        os::Printer::log("shadow volumes: no effect \"ShadowVolume\" in \"ShadowVolume.bdae\"; no shadows drawn",
                         ELL_ERROR);
        return nullptr;
    }
    return video::CMaterial::allocate(renderer, nullptr, 0);
}

// Counting uses every stencil bit but the top one; 8 bits keep the effect's own mask.
void applyStencilMask(video::CMaterialRenderer& renderer, u8 stencilBits)
{
    if (stencilBits == 0 || stencilBits == 8)
        return;
    // The sum is cut to 8 bits, which leaves the bits below the top one: with 4 stencil bits, 8 +
    // 255 = 263 becomes 7.
    const u8 mask = (u8)((1u << (stencilBits - 1)) + 255u);
    for (u8 t = 0; t < renderer.getTechniqueCount(); ++t) {
        video::SRenderPass* pass = renderer.getPassMutable(t, 0);
        if (!pass || pass->RenderState.getStencilMask() == mask)
            continue;
        pass->RenderState.setStencilMask(mask);
        pass->RenderStateChanged = 1;
    }
}

} // namespace

void IShadowVolumeSceneNode::setupMaterials(video::IVideoDriver* driver)
{
    // A failed load leaves Material null, so the next setup tries again.
    if (!Material && driver)
        Material = loadShadowMaterial(driver);
    if (Material && Material->getMaterialRenderer()) {
        video::CMaterialRenderer& renderer = *Material->getMaterialRenderer();
        applyStencilMask(renderer, driver ? driver->getStencilBits() : 0);
        TechniqueZPass[0] = renderer.getTechniqueID("DepthPassFirstPass");
        TechniqueZPass[1] = renderer.getTechniqueID("DepthPassSecondPass");
        TechniqueZFail[0] = renderer.getTechniqueID("DepthFailFirstPass");
        TechniqueZFail[1] = renderer.getTechniqueID("DepthFailSecondPass");
        TechniqueDraw = renderer.getTechniqueID("DrawShadowZone");
    }
    // Counted even if loading failed, so callers release the same way in either case.
    ++MaterialCount;
}

void IShadowVolumeSceneNode::unSetupMaterials()
{
    // Compares the count from before the decrement: the step from 1 to 0 releases the material.
    if (MaterialCount-- == 1)
        Material = nullptr;
}

} // namespace scene
} // namespace eng
