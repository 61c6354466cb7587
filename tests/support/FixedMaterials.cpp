#include "support/FixedMaterials.h"

#include "eng/video/CMaterialRendererManager.h"
#include "eng/video/IVideoDriver.h"
#include "support/GLES2Materials.h"

namespace testkit {

using namespace eng::video;

boost::intrusive_ptr<CMaterial> makeFixedMaterial(IVideoDriver* driver, const char* name,
                                                  const SFixedGLShaderVertexState& vs,
                                                  const SFixedGLShaderFragmentState& fs)
{
    auto* shaders = driver ? dynamic_cast<CFixedGLShaderManager*>(driver->getShaderManager()) : nullptr;
    CMaterialRendererManager* manager = driver ? driver->getMaterialRendererManager() : nullptr;
    if (!shaders || !manager || !manager->beginMaterialRenderer(name, true))
        return nullptr;
    manager->beginTechnique("main", true);
    manager->addRenderPass(shaders->createShader(nullptr, vs, fs), passState(false, false));
    manager->endTechnique(true, 0);
    return manager->getMaterialInstance(manager->endMaterialRenderer(), true);
}

} // namespace testkit
