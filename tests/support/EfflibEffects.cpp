/*
 * Supplies the effect library's effects to the tests. registerEfflibEffects() writes their
 * database into the scene data directory, and EfflibMaterialFactory turns an effect name into a
 * renderer with one technique of one pass. The position of a name in EfflibEffectIds selects its
 * shaders and parameters, so effectIndex() and the two shader makers depend on that order.
 */
#include "support/EfflibEffects.h"
#include "support/GLES2Materials.h"
#include "support/MaterialTestSupport.h"
#include "support/SceneDatabaseBuilder.h"
#include "support/TempDir.h"

#include "eng/video/CMaterialRenderer.h"
#include "eng/video/CMaterialRendererManager.h"
#include "eng/video/IVideoDriver.h"

#include <cstring>

using namespace eng;
using namespace eng::video;

namespace testkit {

namespace {

const char* const TintFragmentShader = "precision mediump float;\n"
                                       "uniform sampler2D Texture;\n"
                                       "uniform vec4 TextureEnvColor;\n"
                                       "varying vec4 vColor;\n"
                                       "varying vec2 vUV;\n"
                                       "void main() { gl_FragColor = texture2D(Texture, vUV) * vColor * TextureEnvColor; }\n";

// Gives -1 for a null name as well as an unknown one, which makes the factory return no renderer.
int effectIndex(const char* name)
{
    for (int i = 0; i < 4; ++i)
        if (name && std::strcmp(name, EfflibEffectIds[i]) == 0)
            return i;
    return -1;
}

boost::intrusive_ptr<const IShader> glslShader(IVideoDriver* driver, int index)
{
    switch (index) {
    case 2:
        return makeGLSLShader(driver, EfflibEffectIds[index], TexturedVertexShader, TintFragmentShader);
    case 3:
        return makeGLSLShader(driver, EfflibEffectIds[index], ColorVertexShader, ColorFragmentShader);
    default:
        return makeGLSLShader(driver, EfflibEffectIds[index], TexturedVertexShader, TexturedFragmentShader);
    }
}

// Declares the parameters that glslShader()'s fragment programs take as uniforms: a texture for
// all but index 3, an added tint for index 2, and only a colour for index 3.
boost::intrusive_ptr<const IShader> tableShader(IVideoDriver* driver, int index)
{
    std::vector<ParamSpec> fragment;
    if (index != 3)
        fragment.push_back({"Texture", ESPT_TEXTURE, ESPVT_SAMPLER2D, 0, 1});
    if (index == 2)
        fragment.push_back({"TextureEnvColor", ESPT_TEXTURE_ENV_COLOR, ESPVT_COLOR, 0, 1});
    if (index == 3)
        fragment.push_back({"Color", ESPT_COLOR, ESPVT_COLOR, 0, 1});
    // The false makes the pointer take over the new object's first reference without adding
    // another.
    return boost::intrusive_ptr<const IShader>(
        new TableShader((u16)(60 + index), EfflibEffectIds[index], driver, {}, fragment), false);
}

} // namespace

std::string registerEfflibEffects(const std::string& name, int effectCount)
{
    const std::string path = sceneDataDir() + "/" + name;
    WriteFileBytes(path, efflibEffectDatabase(effectCount));
    return path;
}

boost::intrusive_ptr<CMaterialRenderer> EfflibMaterialFactory::createMaterialRenderer(
    collada::CColladaDatabase*, IVideoDriver* driver, collada::SEffect*, const char* effectName, const char*,
    collada::CRootSceneNode*)
{
    const int index = effectIndex(effectName);
    CMaterialRendererManager* manager = driver ? driver->getMaterialRendererManager() : nullptr;
    if (index < 0 || !manager)
        return nullptr;
    // A renderer is registered under its effect name, so a second request gets the first one back;
    // 0xFFFF stands for no such id.
    const u16 existing = manager->getId(effectName);
    if (existing != 0xFFFF)
        return manager->get(existing);
    boost::intrusive_ptr<const IShader> shader = Glsl ? glslShader(driver, index) : tableShader(driver, index);
    if (!shader || !manager->beginMaterialRenderer(effectName, true))
        return nullptr;
    // The calls nest: the pass belongs to the open technique and the technique to the open
    // renderer, which gets its id only when it is closed.
    manager->beginTechnique("main", true);
    manager->addRenderPass(shader, passState(index != 0, false));
    manager->endTechnique(true, 0);
    const u16 id = manager->endMaterialRenderer();
    return id == 0xFFFF ? nullptr : manager->get(id);
}

} // namespace testkit
