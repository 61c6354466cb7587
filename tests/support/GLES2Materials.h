#pragma once
// Materials for the OpenGL ES 2.0 driver built in code (there is no effects
// database here): GLSL shaders from in-memory sources, one-pass renderers with
// their parameters bound by name, and the three built-in 2D materials.
#include "eng/video/CMaterial.h"
#include "eng/video/CMaterialRendererManager.h"
#include "eng/video/SRenderState.h"
#include "eng/video/gl/CGLSLShader.h"

#include <boost/intrusive_ptr.hpp>

namespace testkit {

// Position and colour: gl_Position = WorldViewProjectionMatrix * Vertex.
extern const char* const ColorVertexShader;
extern const char* const ColorFragmentShader;
// Position, colour and texture coordinate 0; the fragment is texture * colour.
extern const char* const TexturedVertexShader;
extern const char* const TexturedFragmentShader;

// A linked shader through the driver's GLSL manager; null (logged) on failure.
boost::intrusive_ptr<eng::video::CGLSLShader> makeGLSLShader(eng::video::IVideoDriver* driver, const char* name,
                                                             const char* vertex, const char* fragment);

// A pass state: alpha blending when blend, the depth test when depth, no culling,
// line width 1, coverage 1.
eng::video::detail::renderpass::SRenderState passState(bool blend, bool depth);

// The instance of a one-pass renderer over the shader, its parameters bound by name.
boost::intrusive_ptr<eng::video::CMaterial> makeMaterial(eng::video::IVideoDriver* driver, const char* name,
                                                         const boost::intrusive_ptr<eng::video::CGLSLShader>& shader,
                                                         const eng::video::detail::renderpass::SRenderState& state);

// An opaque material over the colour shaders, without the depth test: what a test draws in
// vertex colours.
boost::intrusive_ptr<eng::video::CMaterial> makeColourMaterial(eng::video::IVideoDriver* driver,
                                                               const char* name = "colour");

// While alive, the built-in effects the 2D layer asks for (types 4, 7 and 10) are
// built from the shaders above for this driver.
class Scoped2DEffects {
public:
    explicit Scoped2DEffects(eng::video::IVideoDriver* driver);
    ~Scoped2DEffects();
    Scoped2DEffects(const Scoped2DEffects&) = delete;
    Scoped2DEffects& operator=(const Scoped2DEffects&) = delete;

private:
    eng::video::CMaterialRendererManager::TBuiltInEffectLoader Saved;
};

} // namespace testkit
