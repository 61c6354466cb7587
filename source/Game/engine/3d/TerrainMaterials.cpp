#include "Game/engine/3d/TerrainMaterials.h"

#include "base/thread/Logger.h"
#include "eng/io/IReadFile.h"
#include "eng/video/CFixedGLShader.h"
#include "eng/video/CMaterialRendererManager.h"
#include "eng/video/IVideoDriver.h"
#include "eng/video/gl/CGLSLShader.h"

#include <cstring>
#include <string>

using namespace eng;
using namespace eng::video;

namespace {

const char* const kVertex = "attribute vec4 Vertex;\n"
                            "attribute vec4 Color;\n"
                            "attribute vec2 TexCoord0;\n"
                            "attribute vec2 TexCoord1;\n"
                            "uniform mat4 WorldViewProjectionMatrix;\n"
                            "varying vec4 vColor;\n"
                            "varying vec2 vLayer;\n"
                            "varying vec2 vMask;\n"
                            "void main() { vColor = Color; vLayer = TexCoord0; vMask = TexCoord1;\n"
                            "  gl_Position = WorldViewProjectionMatrix * Vertex; }\n";

// Mask bytes: layer 1 weight, layer 2 weight, shadow, sea light.
const char* const kFragment = "precision mediump float;\n"
                              "uniform sampler2D Layer0;\n"
                              "uniform sampler2D Layer1;\n"
                              "uniform sampler2D Layer2;\n"
                              "uniform sampler2D Mask;\n"
                              "uniform vec4 SeaLightColor;\n"
                              "varying vec4 vColor;\n"
                              "varying vec2 vLayer;\n"
                              "varying vec2 vMask;\n"
                              "void main() { vec4 m = texture2D(Mask, vMask);\n"
                              "  vec4 c = texture2D(Layer0, vLayer);\n"
                              "  c = mix(c, texture2D(Layer1, vLayer), m.r);\n"
                              "  c = mix(c, texture2D(Layer2, vLayer), m.g);\n"
                              "  vec3 lit = c.rgb * vColor.rgb * (1.0 - 0.6 * m.b) + SeaLightColor.rgb * m.a * 0.3;\n"
                              "  gl_FragColor = vec4(lit, 1.0); }\n";

const char* NameOf(int type)
{
    switch (type) {
    case TerrainMaterials::BASE:
        return "terrain_base-fx";
    case TerrainMaterials::LAYER:
        return "terrain_layer-fx";
    case TerrainMaterials::SHADOW:
        return "terrain_shadow-fx";
    default:
        return "terrain_layers-fx";
    }
}

detail::renderpass::SRenderState PassState(int type)
{
    detail::renderpass::SRenderState s;
    const bool over = type == TerrainMaterials::LAYER || type == TerrainMaterials::SHADOW;
    s.setBlendEnable(over);
    s.setBlendSrc(type == TerrainMaterials::SHADOW ? EBF_ZERO : EBF_SRC_ALPHA);
    s.setBlendDst(EBF_ONE_MINUS_SRC_ALPHA);
    s.setDepthTestEnable(true);
    s.setDepthFunc(ECF_LEQUAL);
    s.setDepthMask(!over);
    s.setCullFaceEnable(false);
    s.setStencilFunc(ECF_ALWAYS);
    s.setStencilMask(0xFF);
    s.LineWidth = 1.f;
    s.PointSize = 1.f;
    s.SampleCoverageValue = 1.f;
    return s;
}

boost::intrusive_ptr<const IShader> GlslShader(CGLSLShaderManager& shaders)
{
    io::IReadFile* v = io::createMemoryReadFile(kVertex, (long)std::strlen(kVertex), "terrain.vsh", false);
    io::IReadFile* f = io::createMemoryReadFile(kFragment, (long)std::strlen(kFragment), "terrain.fsh", false);
    boost::intrusive_ptr<const IShader> shader =
        shaders.createShader("terrain_layers", "terrain.vsh", nullptr, "terrain.fsh", nullptr, v, f);
    v->drop();
    f->drop();
    return shader;
}

// Base: texture times vertex colour. Layer: the layer's colour with the mask's alpha.
// Shadow: the shadow's alpha from the second unit darkens what is drawn.
boost::intrusive_ptr<const IShader> FixedShader(CFixedGLShaderManager& shaders, int type)
{
    SFixedGLShaderFragmentState fs;
    const u32 units = type == TerrainMaterials::BASE ? 1 : 2;
    fs.setActiveUnitCount(units);
    fs.TexEnv[0].EnvMode = type == TerrainMaterials::LAYER ? ETEM_REPLACE : ETEM_MODULATE;
    fs.TexEnv[1].EnvMode = ETEM_MODULATE;
    for (u32 u = 0; u < units; ++u)
        fs.TexEnv[u].updateTextureFlags();
    return shaders.createShader(NameOf(type), SFixedGLShaderVertexState(), fs);
}

boost::intrusive_ptr<CMaterialRenderer> Renderer(IVideoDriver* driver, int type)
{
    CMaterialRendererManager* manager = driver->getMaterialRendererManager();
    if (!manager)
        return nullptr;
    const char* name = NameOf(type);
    u16 id = manager->getId(name);
    if (id != 0xFFFF)
        return manager->get(id);
    auto* glsl = dynamic_cast<CGLSLShaderManager*>(driver->getShaderManager());
    auto* fixed = dynamic_cast<CFixedGLShaderManager*>(driver->getShaderManager());
    boost::intrusive_ptr<const IShader> shader;
    if (glsl && type == TerrainMaterials::ALL_LAYERS)
        shader = GlslShader(*glsl);
    else if (fixed && type != TerrainMaterials::ALL_LAYERS)
        shader = FixedShader(*fixed, type);
    if (!shader || !manager->beginMaterialRenderer(name, true)) {
        // Registered under the name, so the failure is logged once and drawn as wire frame.
        LOG_W("terrain material %d cannot be built for this driver", type);
        return manager->createPinkWireFrameMaterialRenderer(name);
    }
    manager->beginTechnique("main", true);
    manager->addRenderPass(shader, PassState(type));
    manager->endTechnique(true, 0);
    id = manager->endMaterialRenderer();
    return id == 0xFFFF ? nullptr : manager->get(id);
}

} // namespace

namespace TerrainMaterials {

boost::intrusive_ptr<CMaterial> Create(IVideoDriver* driver, int type)
{
    if (!driver)
        return nullptr;
    boost::intrusive_ptr<CMaterialRenderer> renderer = Renderer(driver, type);
    return renderer ? CMaterial::allocate(renderer) : nullptr;
}

} // namespace TerrainMaterials
