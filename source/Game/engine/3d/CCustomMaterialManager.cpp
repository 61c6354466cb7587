/*
 * Hands out renderers and materials by slot, building the game's own effects only on demand. Init
 * must run first: it fills the engine slots from the renderer manager and opens the effects
 * database. From then on getRenderer builds a custom slot at its first request and caches the
 * result, and createMaterialInstance allocates from it. The overloads taking an engine type bypass
 * the slots and go straight to the manager.
 */
#include "Game/engine/3d/CCustomMaterialManager.h"

#include "Game/engine/3d/CCustomColladaFactory.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/os/Printer.h"

#include <algorithm>

const char* const CCustomMaterialManager::EffectsFile = "CustomEffects.bdae";

CCustomMaterialManager::CCustomMaterialManager() = default;
CCustomMaterialManager::~CCustomMaterialManager() = default;

void CCustomMaterialManager::Init(eng::video::CMaterialRendererManager& manager)
{
    // Only a plain pointer is kept, so the manager has to outlive its use here.
    m_manager = &manager;
    // Asking for an instance of the first built-in type makes its renderer.
    boost::intrusive_ptr<eng::video::CMaterial> first = manager.createMaterialInstance(eng::video::EMT_UNLIT_NON_TEXTURED);
    // The engine's renderers by name, as many as the engine's slots hold.
    int slot = 0;
    for (const auto& entry : manager.getRenderers().getNames()) {
        // Stops at 17 so that a longer list of names cannot run into the custom effects' slots.
        // Which renderer gets which slot depends on the order of the names.
        if (slot >= EMTC_ENGINE_COUNT)
            break;
        m_renderers[slot++] = manager.get(entry.second.ID);
    }
    m_driver = manager.getDriver();
    // Without a driver the engine slots are filled, but no database is opened and custom slots
    // stay null.
    if (!m_driver)
        return;
    m_effects = std::make_unique<eng::collada::CColladaDatabase>(EffectsFile, &eng::collada::s_customColladaFactory);
    if (!m_effects->getData()) {
        eng::os::Printer::log("custom effects not found", EffectsFile, eng::ELL_ERROR);
        // Dropping the empty database makes getRenderer skip building, so custom slots give null.
        m_effects.reset();
    }
}

// Reads the slots directly instead of through getRenderer, so counting never triggers a build; an
// effect that failed to build is not counted.
int CCustomMaterialManager::builtEffectCount() const
{
    int built = 0;
    for (int slot = EMTC_CUSTOM_EFFECT_0; slot < EMTC_COUNT; ++slot)
        built += m_renderers[slot] ? 1 : 0;
    return built;
}

boost::intrusive_ptr<eng::video::CMaterial>
CCustomMaterialManager::createMaterialInstance(E_MATERIAL_TYPE_CUSTOM type) const
{
    const boost::intrusive_ptr<eng::video::CMaterialRenderer>& renderer = getRenderer(type);
    return renderer ? eng::video::CMaterial::allocate(renderer, nullptr, 0) : nullptr;
}

boost::intrusive_ptr<eng::video::CMaterial>
CCustomMaterialManager::createMaterialInstance(eng::video::E_MATERIAL_TYPE type) const
{
    return m_manager ? m_manager->createMaterialInstance(type) : nullptr;
}

boost::intrusive_ptr<eng::video::CMaterial> CCustomMaterialManager::getMaterialInstance(eng::video::E_MATERIAL_TYPE type,
                                                                                         bool reset) const
{
    if (!m_manager)
        return nullptr;
    eng::u16 id = m_manager->getBuiltInRenderer(type);
    // 0xFFFF means the type has no renderer yet; one is made, and its new id is used for the
    // instance.
    if (id == 0xFFFF)
        id = m_manager->createMaterialRenderer(type);
    return m_manager->getMaterialInstance(id, reset);
}

const boost::intrusive_ptr<eng::video::CMaterialRenderer>&
CCustomMaterialManager::getRenderer(E_MATERIAL_TYPE_CUSTOM type) const
{
    // The function returns a reference, so an out-of-range type needs a null pointer that outlives
    // the call.
    static const boost::intrusive_ptr<eng::video::CMaterialRenderer> none;
    if (type < 0 || type >= EMTC_COUNT)
        return none;
    if (type >= EMTC_CUSTOM_EFFECT_0 && !m_tried[type] && m_effects) {
        // Marked before the build, so an effect that fails is not tried again on each request.
        // Slot 20, for example, asks the database for effect 20 - 17 = 3.
        m_tried[type] = true;
        m_renderers[type] = m_effects->constructEffect(m_driver, type - EMTC_CUSTOM_EFFECT_0, nullptr);
        // Once all 15 effects have been tried, whether they succeeded or not, the database has no
        // further use and is released.
        if (std::all_of(m_tried + EMTC_CUSTOM_EFFECT_0, m_tried + EMTC_COUNT, [](bool tried) { return tried; }))
            m_effects.reset();
    }
    return m_renderers[type];
}
