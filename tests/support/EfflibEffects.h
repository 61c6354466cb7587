#pragma once
// The effect library's material database written for the tests, and a factory that
// builds its effects' renderers for a driver, with GLSL shaders on the OpenGL ES 2.0
// driver or with parameter-table shaders on the test drivers.
#include "authoring/EfflibEffectDatabase.h"
#include "eng/collada/CColladaFactory.h"

#include <string>

namespace testkit {

using authoring::EfflibEffectIds;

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
