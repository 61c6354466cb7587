/*
 * Builds one renderer for each of four effects in a material file and hands out material instances
 * by type number. Init has to come first, since createMaterialInstance returns null without a
 * renderer manager. A caller starting from a blend type converts it with MaterialTypeOfBlend and
 * checks for -1 before asking for the instance.
 */
#include "EffectEditor/Efflib/CEffMaterialManager.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/os/Printer.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/CMaterialRendererManager.h"

namespace {
const char* const FallbackName = "EfflibFallback";
}

CEffMaterialManager::CEffMaterialManager() : m_rendererManager(nullptr)
{
    // 0xFFFF marks a type without a renderer; Init fills only slots 17 to 20, so the lower ones
    // keep it.
    for (eng::u16& id : m_rendererIds)
        id = 0xFFFF;
}

CEffMaterialManager::~CEffMaterialManager() = default;

void CEffMaterialManager::Init(eng::video::IVideoDriver* driver, eng::video::CMaterialRendererManager& manager,
                               const char* materialFile, eng::collada::CColladaFactory* factory)
{
    using eng::collada::CColladaDatabase;
    m_rendererManager = &manager;
    CColladaDatabase database(materialFile, factory ? factory : &CColladaDatabase::DefaultFactory);
    if (!database.getResFile())
        eng::os::Printer::logf(eng::ELL_ERROR, "effect materials: cannot open \"%s\"", materialFile ? materialFile : "");
    for (int i = 0; i < 4; ++i) {
        boost::intrusive_ptr<eng::video::CMaterialRenderer> renderer;
        // The file is tested first, so no effect is looked up in a database that did not open.
        if (database.getResFile() && database.getEffect(i))
            renderer = database.constructEffect(driver, i, nullptr);
        // Catches a failed construction as well as a missing effect, so one bad effect does not
        // stop the others.
        if (!renderer) {
            eng::os::Printer::logf(eng::ELL_ERROR, "effect materials: effect %d of \"%s\" missing, pink fall-back", i,
                                   materialFile ? materialFile : "");
            renderer = manager.createPinkWireFrameMaterialRenderer(FallbackName);
        }
        m_renderers[EMTE_EFFECT_0 + i] = renderer;
        m_rendererIds[EMTE_EFFECT_0 + i] = renderer ? renderer->getID() : (eng::u16)0xFFFF;
    }
}

boost::intrusive_ptr<eng::video::CMaterial> CEffMaterialManager::createMaterialInstance(E_MATERIAL_TYPE_EFFLIB type) const
{
    if ((int)type < 0 || type >= EMTE_COUNT || !m_rendererManager)
        return nullptr;
    return eng::video::CMaterial::allocate(m_rendererManager->get(m_rendererIds[type]), nullptr, 0);
}

int CEffMaterialManager::MaterialTypeOfBlend(int blendType)
{
    switch (blendType) {
    case 0:
        return EMTE_EFFECT_0;
    case 1:
        return EMTE_EFFECT_1;
    case 2:
        return EMTE_EFFECT_2;
    // As an input -1 is a valid blend type; as a result it means an error.
    case -1:
        return EMTE_EFFECT_3;
    default:
        eng::os::Printer::logf(eng::ELL_ERROR, "effect materials: blend type %d invalid", blendType);
        return -1;
    }
}
