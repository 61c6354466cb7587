/*
 * Builds materials and their renderers for loaded scenes, adding the game's own adjustments around
 * the engine's factory. createMaterial first looks for a material the root already has, then for a
 * registered renderer, and only then calls createMaterialRenderer, where one effect is patched
 * before the base class builds from it. Finished materials with an effect record get the game's
 * parameter defaults last. The mutex is held through all of createMaterial, but
 * createMaterialRenderer does not take it when called directly.
 */
#include "Game/engine/3d/CCustomColladaFactory.h"

#include "Game/game/entities/Entity.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/video/CMaterialRendererManager.h"
#include "eng/video/IVideoDriver.h"

#include <cstring>

namespace eng {
namespace collada {

CCustomColladaFactory s_customColladaFactory;

namespace {

// The first pass of every fixed-function technique of this effect draws without the
// render state's bit 19 and with the alpha test on, passing above the reference.
void adjustTransparentSolid(SEffect& effect)
{
    // The effect record is changed in place, and a second run over it gives the same words again.
    for (SEffectTechnique& technique : effect.Fixed.Techniques) {
        if (technique.Passes.empty())
            continue;
        SEffectPass& pass = technique.Passes.front();
        // Only bit 19 is cleared; the other bits of word 12 keep the effect's own settings.
        pass.RenderState.setWord(12, pass.RenderState.getWord(12) & ~0x80000u);
        // The low four bits are replaced as a whole and become 9, so a word ending in 0x36 ends in
        // 0x39 afterwards.
        pass.FragmentState.Word = (pass.FragmentState.Word & ~0xFu) | 0x1u | 0x8u;
    }
}

// Skips the URL's leading character, so "#stone-fx" gives "stone-fx". The result points into the
// material's own string and is good only while that string is unchanged.
const char* effectNameOf(const SMaterial& material)
{
    return material.EffectUrl.empty() ? "" : material.EffectUrl.c_str() + 1;
}

// Needs a material that has a renderer. Each parameter is looked up first, since a renderer may
// lack it, in which case the id is 0xFFFF and the default is skipped.
void setGameDefaults(video::CMaterial& material)
{
    const video::CMaterialRenderer& renderer = *material.getMaterialRenderer();
    const u16 diffuse = renderer.getParameterID(video::ESPT_DIFFUSE_COLOR);
    video::SColor color;
    // Only a diffuse colour with all four bytes zero is taken as unset and turned white; opaque
    // black, 0xFF000000, is kept.
    if (diffuse != 0xFFFF && material.getParameter(diffuse, 0, color) && color.color == 0)
        material.setParameter(diffuse, 0, video::SColor(0xFFFFFFFFu));
    const u16 envColor = renderer.getParameterID(video::ESPT_TEXTURE_ENV_COLOR);
    if (!TerrainTiled::s_isGles1 && envColor != 0xFFFF)
        material.setParameterCvt(envColor, 0, video::SColorf(1.f, 1.f, 1.f, 1.f));
    const u16 alphaRef = renderer.getParameterID(video::ESPT_ALPHA_REF);
    if (alphaRef != 0xFFFF)
        material.setParameter(alphaRef, 0, 0.05f);
}

} // namespace

boost::intrusive_ptr<video::CMaterialRenderer>
CCustomColladaFactory::createMaterialRenderer(CColladaDatabase* database, video::IVideoDriver* driver, SEffect* effect,
                                              const char* effectName, const char* resourceFileName,
                                              CRootSceneNode* root)
{
    // The patch has to come before the base call, which builds the renderer from this record.
    if (effect && effectName && std::strcmp(effectName, "unlit_textured_trans_solid-fx") == 0)
        adjustTransparentSolid(*effect);
    return CColladaFactory::createMaterialRenderer(database, driver, effect, effectName, resourceFileName, root);
}

boost::intrusive_ptr<video::CMaterial> CCustomColladaFactory::createMaterial(CColladaDatabase* database,
                                                                             video::IVideoDriver* driver,
                                                                             SMaterial* material, CRootSceneNode* root)
{
    // Taken before the lookups, so two threads loading through this factory cannot both miss the
    // same renderer and build it twice.
    ScopedLock<Mutex> lock(m_mutex);
    if (!material)
        return nullptr;
    // A material the root already has is returned as it stands, without the defaults being applied
    // again.
    if (root)
        if (boost::intrusive_ptr<video::CMaterial> made = root->hasMaterial(material->Id.c_str()))
            return made;
    video::CMaterialRendererManager* manager = driver ? driver->getMaterialRendererManager() : nullptr;
    if (!manager)
        return nullptr;
    // Without an effect, a registered renderer or a built one, the base factory's result stands.
    boost::intrusive_ptr<video::CMaterialRenderer> renderer;
    if (material->EffectRecord) {
        // Renderers are shared by effect id, so a later material with the same effect skips the
        // build, and with it the patch in createMaterialRenderer.
        const u16 id = manager->getId(material->EffectRecord->Id.c_str());
        if (id != 0xFFFF)
            renderer = manager->get(id);
    }
    if (!renderer)
        renderer = createMaterialRenderer(database, driver, material->EffectRecord, effectNameOf(*material),
                                          material->EffectFile.empty() ? nullptr : material->EffectFile.c_str(), root);
    boost::intrusive_ptr<video::CMaterial> made =
        renderer ? collada::createMaterial(database, driver, renderer, *material, root) : nullptr;
    // Runs after the material has been filled, because the diffuse test must see the values that
    // came from the scene.
    if (made && material->EffectRecord)
        setGameDefaults(*made);
    return made;
}

} // namespace collada
} // namespace eng
