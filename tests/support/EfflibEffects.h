#pragma once
// The effect library's material database "EfflibEffects.bdae", authored in code:
// four effects (0 textured, 1 textured and blended, 2 textured and tinted by its
// colour parameter, 3 vertex-coloured), and a factory that builds their
// renderers for a driver, with GLSL shaders on the OpenGL ES 2.0 driver or with
// parameter-table shaders on the test drivers.
#include "eng/collada/CColladaFactory.h"

#include <string>

namespace testkit {

extern const char* const EfflibEffectIds[4];

// Writes the database as name with the first effectCount effects; returns its absolute path.
std::string registerEfflibEffects(const std::string& name = "EfflibEffects.bdae", int effectCount = 4);

class EfflibMaterialFactory : public eng::collada::CColladaFactory {
public:
    explicit EfflibMaterialFactory(bool glsl) : Glsl(glsl) {}
    boost::intrusive_ptr<eng::video::CMaterialRenderer>
    createMaterialRenderer(eng::collada::CColladaDatabase* db, eng::video::IVideoDriver* driver,
                           eng::collada::SEffect* effect, const char* effectName, const char* resourceFileName,
                           eng::collada::CRootSceneNode* root) override;

private:
    bool Glsl;
};

} // namespace testkit
