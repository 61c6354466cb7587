/*
 * Builds one-pass materials for the fixed-function shader manager in two ways. makeFixedMaterial
 * registers a named renderer through the driver's renderer manager, while makeFixedClipMaterial
 * fills the technique, pass and parameter tables itself and allocates its renderer directly. Both
 * take their render state from passState, without blending or depth test, and return null when the
 * driver has no fixed shader manager.
 */
#include "support/FixedMaterials.h"

#include "eng/video/CGlobalMaterialParameterManager.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/CMaterialRendererManager.h"
#include "eng/video/IVideoDriver.h"
#include "support/GLES2Materials.h"

#include <string>
#include <vector>

namespace testkit {

using namespace eng;
using namespace eng::video;

boost::intrusive_ptr<CMaterial> makeFixedMaterial(IVideoDriver* driver, const char* name,
                                                  const SFixedGLShaderVertexState& vs,
                                                  const SFixedGLShaderFragmentState& fs)
{
    // The dynamic cast gives null for any other kind of shader manager, so a driver of the wrong
    // type ends in a null material instead of a bad call.
    auto* shaders = driver ? dynamic_cast<CFixedGLShaderManager*>(driver->getShaderManager()) : nullptr;
    CMaterialRendererManager* manager = driver ? driver->getMaterialRendererManager() : nullptr;
    if (!shaders || !manager || !manager->beginMaterialRenderer(name, true))
        return nullptr;
    // The calls nest: the pass must be added while its technique is open, and the technique closed
    // before endMaterialRenderer yields the id for the instance.
    manager->beginTechnique("main", true);
    manager->addRenderPass(shaders->createShader(nullptr, vs, fs), passState(false, false));
    manager->endTechnique(true, 0);
    return manager->getMaterialInstance(manager->endMaterialRenderer(), true);
}

boost::intrusive_ptr<CMaterial> makeFixedClipMaterial(IVideoDriver* driver, int plane)
{
    auto* shaders = driver ? dynamic_cast<CFixedGLShaderManager*>(driver->getShaderManager()) : nullptr;
    if (!shaders)
        return nullptr;
    SFixedGLShaderFragmentState fs;
    // The plane is switched on before createShader, which takes this state.
    fs.setClipPlaneEnable(plane, true);
    boost::intrusive_ptr<IShader> shader = shaders->createShader(nullptr, SFixedGLShaderVertexState(), fs);
    const std::string name = "Clip Plane" + std::to_string(plane);
    SShaderParameterDef def;
    def.Name = name.c_str();
    def.Type = ESPT_CLIP_PLANE;
    def.ValueType = ESPVT_FLOAT4;
    def.ArraySize = 1;
    def.Index = 0;
    const SShaderParameterDef* defs[1] = {&def};
    // One slot for each shader parameter, all unbound at first. The loop writes 0, the index of
    // the single entry in defs, where a vertex parameter has the same name: for plane 2 that is
    // "Clip Plane2". Without a match every slot stays unbound.
    std::vector<u16> bindings(shader->getTotalParameterCount(), UnboundParameter);
    for (u16 i = 0; i < shader->getParameterCount(ESS_VERTEX); ++i)
        if (name == shader->getParameterDef(i, ESS_VERTEX)->Name.c_str())
            bindings[i] = 0;
    detail::material_renderer_manager::STechniqueList list(1);
    list[0].Name = "t";
    detail::material_renderer_manager::SPassDesc pass;
    pass.RenderState = passState(false, false);
    pass.Shader = shader;
    pass.HasShaderParameters = true;
    list[0].Passes.push_back(pass);
    boost::intrusive_ptr<CMaterialRenderer> r =
        CMaterialRenderer::allocate(driver, 0, "clip", list, 1, defs, 16, (u16)bindings.size(), bindings.data(),
                                    driver->getGlobalMaterialParameterManager());
    if (!r)
        return nullptr;
    boost::intrusive_ptr<CMaterial> m = CMaterial::allocate(r, "clip");
    m->setParameter(0, 0, core::vector4d<float>(1.f, 0.f, 0.f, 0.f));
    return m;
}

} // namespace testkit
