#include "fplayer/src/fplayer/default_effect.h"

#include "fplayer/src/base/ut_misc.h"

#include "eng/io/IReadFile.h"
#include "eng/video/CFixedGLShader.h"
#include "eng/video/CMaterialRendererManager.h"
#include "eng/video/gl/CGLSLShader.h"

#include <cstring>
#include <map>
#include <string>

using namespace eng;
using namespace eng::video;

namespace fplayer {

namespace {

const char* const EffectName = "_1_-_Default-fx";

const char* const VertexSource = "attribute vec4 Vertex;\n"
                                 "attribute vec4 Color;\n"
                                 "attribute vec2 TexCoord0;\n"
                                 "uniform mat4 WorldViewProjectionMatrix;\n"
                                 "varying vec4 vColor;\n"
                                 "varying vec2 vUV;\n"
                                 "void main() { vColor = Color; vUV = TexCoord0;\n"
                                 "  gl_Position = WorldViewProjectionMatrix * Vertex; }\n";

// An alpha-only texture samples as (0, 0, 0, a); the added colour makes it white.
const char* const FragmentHead = "precision mediump float;\n"
                                 "uniform sampler2D Texture;\n"
                                 "uniform vec4 DiffuseColor;\n"
                                 "varying vec4 vColor;\n"
                                 "varying vec2 vUV;\n"
                                 "void main() { vec4 c = (texture2D(Texture, vUV) + DiffuseColor) * vColor;\n";

// Colour fills and lines sample an opaque white alpha texel, (0, 0, 0, 1): the same sum without the
// sampling. The arithmetic stays the textured one's (a bare vColor takes Mesa's 8-bit colour path on
// 32-bit targets, which rounds differently).
const char* const SolidFragmentHead = "precision mediump float;\n"
                                      "uniform vec4 DiffuseColor;\n"
                                      "varying vec4 vColor;\n"
                                      "void main() { vec4 c = (vec4(0.0, 0.0, 0.0, 1.0) + DiffuseColor) * vColor;\n";

struct Technique {
    const char* name;
    E_BLEND_FACTOR src, dst;
    // Fragment tail: "c" is the coloured sample.
    const char* tail;
};

// Multiply and screen are exact for opaque colours; overlay, which needs the destination in the
// shader, draws as normal blending.
const Technique Techniques[] = {
    {"default", EBF_SRC_ALPHA, EBF_ONE_MINUS_SRC_ALPHA, "gl_FragColor = c; }\n"},
    {"multiply", EBF_DST_COLOR, EBF_ONE_MINUS_SRC_ALPHA, "gl_FragColor = c; }\n"},
    {"screen", EBF_ONE, EBF_ONE_MINUS_SRC_COLOR, "gl_FragColor = vec4(c.rgb * c.a, c.a); }\n"},
    {"overlay", EBF_SRC_ALPHA, EBF_ONE_MINUS_SRC_ALPHA, "gl_FragColor = c; }\n"},
};

struct TailLess {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

std::string techniqueName(const Technique& t, bool solid)
{
    return solid ? solid_technique(t.name) : std::string(t.name);
}

detail::renderpass::SRenderState passState(const Technique& t)
{
    detail::renderpass::SRenderState s;
    s.setBlendEnable(true);
    s.setBlendSrc(t.src);
    s.setBlendDst(t.dst);
    s.setDepthTestEnable(false);
    s.setDepthFunc(ECF_LEQUAL);
    s.setDepthMask(false);
    s.setCullFaceEnable(false);
    s.setStencilFunc(ECF_ALWAYS);
    s.setStencilMask(0xFF);
    s.LineWidth = 1.f;
    s.PointSize = 1.f;
    s.SampleCoverageValue = 1.f;
    return s;
}

boost::intrusive_ptr<const IShader> glslShader(CGLSLShaderManager& shaders, const Technique& t, bool solid)
{
    const std::string fragment = std::string(solid ? SolidFragmentHead : FragmentHead) + t.tail;
    const std::string name = techniqueName(t, solid);
    const std::string vertexName = "fplayer_effect.vsh", fragmentName = "fplayer_" + name + ".fsh";
    io::IReadFile* v = io::createMemoryReadFile(VertexSource, (long)std::strlen(VertexSource), vertexName.c_str(), false);
    io::IReadFile* f = io::createMemoryReadFile(fragment.data(), (long)fragment.size(), fragmentName.c_str(), false);
    boost::intrusive_ptr<const IShader> shader = shaders.createShader(
        ("fplayer_" + name).c_str(), vertexName.c_str(), nullptr, fragmentName.c_str(), nullptr, v, f);
    v->drop();
    f->drop();
    return shader;
}

// One unit: the texture modulated by the vertex colour, shaded smoothly. An alpha-only texture
// already comes out as the vertex colour with the texture's alpha. Solid: the vertex colour alone.
boost::intrusive_ptr<const IShader> fixedShader(CFixedGLShaderManager& shaders, bool solid)
{
    SFixedGLShaderVertexState vs;
    vs.setShadeModel(ESM_SMOOTH);
    SFixedGLShaderFragmentState fs;
    if (solid)
        return shaders.createShader("fplayer_effect_solid", vs, fs);
    fs.setActiveUnitCount(1);
    fs.TexEnv[0].EnvMode = ETEM_MODULATE;
    fs.TexEnv[0].updateTextureFlags();
    return shaders.createShader("fplayer_effect", vs, fs);
}

} // namespace

std::string solid_technique(const char* technique)
{
    return std::string(technique) + "_solid";
}

boost::intrusive_ptr<CMaterialRenderer> construct_default_effect(IVideoDriver* driver)
{
    CMaterialRendererManager* manager = driver ? driver->getMaterialRendererManager() : nullptr;
    auto* glsl = driver ? dynamic_cast<CGLSLShaderManager*>(driver->getShaderManager()) : nullptr;
    auto* fixed = driver ? dynamic_cast<CFixedGLShaderManager*>(driver->getShaderManager()) : nullptr;
    if (!manager || (!glsl && !fixed) || !manager->beginMaterialRenderer(EffectName, true)) {
        log_error("construct_default_effect: no shaders for %s\n", EffectName);
        return nullptr;
    }
    for (const bool solid : {false, true}) {
        // Techniques that differ only in their blending share one program: each linked program costs
        // the driver most of a MiB and its compile time at start-up.
        std::map<const char*, boost::intrusive_ptr<const IShader>, TailLess> byTail;
        for (const Technique& t : Techniques) {
            boost::intrusive_ptr<const IShader>& shader = byTail[t.tail];
            if (!shader)
                shader = glsl ? glslShader(*glsl, t, solid) : fixedShader(*fixed, solid);
            manager->beginTechnique(techniqueName(t, solid).c_str(), true);
            if (shader)
                manager->addRenderPass(shader, passState(t));
            manager->endTechnique(true, 0);
        }
    }
    const u16 id = manager->endMaterialRenderer();
    if (id == 0xFFFF) {
        log_error("construct_default_effect: %s was not built\n", EffectName);
        return nullptr;
    }
    return manager->get(id);
}

} // namespace fplayer
