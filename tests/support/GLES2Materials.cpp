/*
 * Compiles GLSL sources held in memory and wraps the shaders in one-pass renderers and material
 * instances. makeColourMaterial and makeMaterial go through buildRenderer, as does load2DEffect,
 * the hook that stands in for the engine's built-in effect loader. Scoped2DEffects installs that
 * hook and sets the driver it compiles for, so load2DEffect yields renderers only while such an
 * object lives.
 */
#include "support/GLES2Materials.h"

#include "eng/io/IReadFile.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/IVideoDriver.h"

#include <cstring>

using namespace eng;
using namespace eng::video;

namespace testkit {

const char* const ColorVertexShader = "attribute vec4 Vertex;\n"
                                      "attribute vec4 Color;\n"
                                      "uniform mat4 WorldViewProjectionMatrix;\n"
                                      "varying vec4 vColor;\n"
                                      "void main() { vColor = Color; gl_Position = WorldViewProjectionMatrix * Vertex; }\n";
// GLSL ES gives fragment shaders no default float precision, so without the precision line the
// vec4 varying would not compile. The varying's name and type must match the vertex shader's.
const char* const ColorFragmentShader = "precision mediump float;\n"
                                        "varying vec4 vColor;\n"
                                        "void main() { gl_FragColor = vColor; }\n";
const char* const TexturedVertexShader =
    "attribute vec4 Vertex;\n"
    "attribute vec4 Color;\n"
    "attribute vec2 TexCoord0;\n"
    "uniform mat4 WorldViewProjectionMatrix;\n"
    "varying vec4 vColor;\n"
    "varying vec2 vUV;\n"
    "void main() { vColor = Color; vUV = TexCoord0; gl_Position = WorldViewProjectionMatrix * Vertex; }\n";
// The product is taken per channel: a texel of 0.5 under a vertex colour of 0.5 gives 0.25, and
// white vertices leave the texture unchanged.
const char* const TexturedFragmentShader = "precision mediump float;\n"
                                           "uniform sampler2D Texture;\n"
                                           "varying vec4 vColor;\n"
                                           "varying vec2 vUV;\n"
                                           "void main() { gl_FragColor = texture2D(Texture, vUV) * vColor; }\n";

namespace {
// The loader's signature has no driver parameter, so Scoped2DEffects passes the driver to
// load2DEffect through this variable. It is a plain pointer that holds no reference: the driver
// must outlive the scope.
IVideoDriver* g_effectsDriver = nullptr;

// The length comes from strlen, so the terminating zero is not part of the file. The caller owns
// the returned reference and must drop it.
io::IReadFile* memoryFile(const char* text, const char* name)
{
    return io::createMemoryReadFile(text, (long)std::strlen(text), name, false);
}

// Returns whatever id endMaterialRenderer gives, on the failure path too; load2DEffect reads
// 0xFFFF as no renderer. A null shader is caught before beginMaterialRenderer, so nothing is begun
// under the name.
u16 buildRenderer(CMaterialRendererManager& manager, const char* name, const boost::intrusive_ptr<CGLSLShader>& shader,
                  const detail::renderpass::SRenderState& state)
{
    if (!shader || !manager.beginMaterialRenderer(name, true))
        return manager.endMaterialRenderer();
    manager.beginTechnique("main", true);
    manager.addRenderPass(shader, state);
    manager.endTechnique(true, 0);
    return manager.endMaterialRenderer();
}

// Picks the shader pair by comparing the effect's name with the engine's own material type names.
// Both textured types share one shader and one state, and any other name gives null.
boost::intrusive_ptr<CMaterialRenderer> load2DEffect(CMaterialRendererManager& manager, const char*,
                                                     const char* effect)
{
    // The null pointer is never read; its type alone selects the string table of E_MATERIAL_TYPE,
    // which the enum values then index.
    const char* const* names = getStringsInternal((E_MATERIAL_TYPE*)nullptr);
    const bool color = std::strcmp(effect, names[EMT_UNLIT_NON_TEXTURED_BLEND_NO_DEPTH]) == 0;
    const bool textured = std::strcmp(effect, names[EMT_UNLIT_TEXTURED_BLEND_NO_DEPTH]) == 0 ||
                          std::strcmp(effect, names[EMT_UNLIT_TEXTURED_BLEND_TEXTURE_ALPHA_NO_CULLING_NO_DEPTH]) == 0;
    if (!g_effectsDriver || (!color && !textured))
        return nullptr;
    boost::intrusive_ptr<CGLSLShader> shader =
        color ? makeGLSLShader(g_effectsDriver, "2D colour", ColorVertexShader, ColorFragmentShader)
              : makeGLSLShader(g_effectsDriver, "2D textured", TexturedVertexShader, TexturedFragmentShader);
    // Blending on and depth off, as the effect names ask. The renderer is registered under the
    // effect's name.
    const u16 id = buildRenderer(manager, effect, shader, passState(true, false));
    return id == 0xFFFF ? nullptr : manager.get(id);
}
} // namespace

// Wraps both sources as memory files for the GLSL manager. The two files are dropped here once
// createShader returns, whether or not it gave a shader.
boost::intrusive_ptr<CGLSLShader> makeGLSLShader(IVideoDriver* driver, const char* name, const char* vertex,
                                                 const char* fragment)
{
    CGLSLShaderManager* manager = driver ? dynamic_cast<CGLSLShaderManager*>(driver->getShaderManager()) : nullptr;
    if (!manager)
        return nullptr;
    io::IReadFile* v = memoryFile(vertex, "test.vsh");
    io::IReadFile* f = memoryFile(fragment, "test.fsh");
    boost::intrusive_ptr<CGLSLShader> shader = manager->createShader(name, "test.vsh", nullptr, "test.fsh", nullptr, v, f);
    v->drop();
    f->drop();
    return shader;
}

boost::intrusive_ptr<CMaterial> makeColourMaterial(IVideoDriver* driver, const char* name)
{
    return makeMaterial(driver, name, makeGLSLShader(driver, name, ColorVertexShader, ColorFragmentShader),
                        passState(false, false));
}

// The blend factors and depth function are set even when their switch is off, so the two flags
// alone decide what differs between passes. With blending, a source alpha of 0.25 gives 0.25 of
// the new colour plus 0.75 of the old.
detail::renderpass::SRenderState passState(bool blend, bool depth)
{
    detail::renderpass::SRenderState s;
    s.setBlendEnable(blend);
    s.setBlendSrc(EBF_SRC_ALPHA);
    s.setBlendDst(EBF_ONE_MINUS_SRC_ALPHA);
    s.setDepthTestEnable(depth);
    s.setDepthFunc(ECF_LEQUAL);
    // Depth writes follow the depth test, so a pass without the test leaves the depth buffer
    // untouched.
    s.setDepthMask(depth);
    s.setCullFaceEnable(false);
    s.setStencilFunc(ECF_ALWAYS);
    s.setStencilMask(0xFF);
    s.LineWidth = 1.f;
    s.PointSize = 1.f;
    s.SampleCoverageValue = 1.f;
    return s;
}

// Only a missing driver or manager returns early. A null shader goes on to buildRenderer, and the
// id from there is passed to getMaterialInstance unchecked.
boost::intrusive_ptr<CMaterial> makeMaterial(IVideoDriver* driver, const char* name,
                                             const boost::intrusive_ptr<CGLSLShader>& shader,
                                             const detail::renderpass::SRenderState& state)
{
    CMaterialRendererManager* manager = driver ? driver->getMaterialRendererManager() : nullptr;
    if (!manager)
        return nullptr;
    return manager->getMaterialInstance(buildRenderer(*manager, name, shader, state), true);
}

// The previous loader is saved in the initialiser list, before the body replaces it; the
// destructor needs it to put the static hook back.
Scoped2DEffects::Scoped2DEffects(IVideoDriver* driver) : Saved(CMaterialRendererManager::BuiltInEffectLoader)
{
    g_effectsDriver = driver;
    CMaterialRendererManager::BuiltInEffectLoader = load2DEffect;
}

Scoped2DEffects::~Scoped2DEffects()
{
    // The hook goes back first, so load2DEffect is no longer installed when its driver is cleared.
    CMaterialRendererManager::BuiltInEffectLoader = Saved;
    g_effectsDriver = nullptr;
}

} // namespace testkit
