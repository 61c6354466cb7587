#pragma once
// The game's fixed table of material renderers: the engine's own ones first,
// then the game's effects from "CustomEffects.bdae"; game code makes materials
// from it by slot.
#include "base/thread/Singleton.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/CMaterialRendererManager.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>

namespace eng::collada {
class CColladaDatabase;
}

// Slots 0-16 hold the engine's renderers, 17-31 the effects 0-14 of "CustomEffects.bdae". An effect's
// shaders are built when its slot is first asked for: most effects are never drawn at home, and each
// build costs a shader link at start-up and the driver's memory for the program.
enum E_MATERIAL_TYPE_CUSTOM {
    EMTC_ENGINE_COUNT = 17,
    EMTC_CUSTOM_EFFECT_0 = 17,
    EMTC_COUNT = 32
};

class CCustomMaterialManager : public Singleton<CCustomMaterialManager> {
public:
    static const char* const EffectsFile;

    CCustomMaterialManager();
    ~CCustomMaterialManager() override;

    void Init(eng::video::CMaterialRendererManager& manager);

    // Null for an empty slot.
    boost::intrusive_ptr<eng::video::CMaterial> createMaterialInstance(E_MATERIAL_TYPE_CUSTOM type) const;
    boost::intrusive_ptr<eng::video::CMaterial> createMaterialInstance(eng::video::E_MATERIAL_TYPE type) const;
    boost::intrusive_ptr<eng::video::CMaterial> getMaterialInstance(eng::video::E_MATERIAL_TYPE type, bool reset) const;
    // Builds a custom effect on its first request (on the thread that owns the GL context).
    const boost::intrusive_ptr<eng::video::CMaterialRenderer>& getRenderer(E_MATERIAL_TYPE_CUSTOM type) const;
    // How many custom effects have been built so far.
    int builtEffectCount() const;

private:
    eng::video::CMaterialRendererManager* m_manager = nullptr;
    eng::video::IVideoDriver* m_driver = nullptr;
    // The effects file, kept open until every effect was built.
    mutable std::unique_ptr<eng::collada::CColladaDatabase> m_effects;
    mutable boost::intrusive_ptr<eng::video::CMaterialRenderer> m_renderers[EMTC_COUNT];
    mutable bool m_tried[EMTC_COUNT] = {};
};
