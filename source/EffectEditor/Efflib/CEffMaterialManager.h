#pragma once
// The four effect materials: renderers built from effects 0..3 of the material
// database and registered with the driver's renderer manager as types 17..20.
#include "eng/video/CMaterial.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace video {
class CMaterialRendererManager;
class IVideoDriver;
} // namespace video
namespace collada {
class CColladaFactory;
}
} // namespace eng

enum E_MATERIAL_TYPE_EFFLIB {
    EMTE_EFFECT_0 = 17,
    EMTE_EFFECT_1 = 18,
    EMTE_EFFECT_2 = 19,
    EMTE_EFFECT_3 = 20,
    EMTE_COUNT = 21
};

class CEffMaterialManager {
public:
    CEffMaterialManager();
    virtual ~CEffMaterialManager();
    CEffMaterialManager(const CEffMaterialManager&) = delete;
    CEffMaterialManager& operator=(const CEffMaterialManager&) = delete;

    // A missing database or effect is logged and its type gets the manager's pink fall-back.
    void Init(eng::video::IVideoDriver* driver, eng::video::CMaterialRendererManager& manager,
              const char* materialFile, eng::collada::CColladaFactory* factory);
    // Null for a type outside 0..20 or a type without a renderer.
    boost::intrusive_ptr<eng::video::CMaterial> createMaterialInstance(E_MATERIAL_TYPE_EFFLIB type) const;
    // The material type of a blend type; -1 (logged) for an invalid blend type.
    static int MaterialTypeOfBlend(int blendType);

    eng::video::CMaterialRendererManager* m_rendererManager;
    eng::u16 m_rendererIds[EMTE_COUNT];
    boost::intrusive_ptr<eng::video::CMaterialRenderer> m_renderers[EMTE_COUNT];
    boost::intrusive_ptr<eng::video::CMaterial> m_materials[EMTE_COUNT];
};
