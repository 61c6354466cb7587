/*
 * Builds the engine's effect databases and the GLSL sources they name, all in memory. A choice of
 * blending, depth test and culling becomes a render state in materialState, is packed by
 * renderStateRecord and ends up in a pass. Each effect gets a fixed-function and a programmable
 * profile made from the same state, and the builder turns the collected effects into bytes.
 * Programs refer to shaders by path, so the paths in the databases and those in ShaderFiles have
 * to agree. engineEffectFiles gathers the databases and the sources into one list.
 */
#include "authoring/EngineEffects.h"

#include "authoring/EfflibEffectDatabase.h"

#include "eng/collada/SCollada.h"
#include "eng/video/CMaterialRendererManager.h"
#include "authoring/SceneDatabaseBuilder.h"

#include <cstring>

using namespace eng;
using namespace eng::collada;
using eng::video::detail::renderpass::SRenderState;

namespace authoring {

namespace {

// --- shader programs ----------------------------------------------------------

const char* const ColorVertex = "attribute vec4 Vertex;\n"
                                "attribute vec4 Color;\n"
                                "uniform mat4 WorldViewProjectionMatrix;\n"
                                "varying vec4 vColor;\n"
                                "void main()\n"
                                "{\n"
                                "    vColor = Color;\n"
                                "    gl_Position = WorldViewProjectionMatrix * Vertex;\n"
                                "}\n";
// Reads the vColor that ColorVertex writes. A varying read here must be declared with the same
// type in the vertex shader, or the program does not link.
const char* const ColorFragment = "precision mediump float;\n"
                                  "varying vec4 vColor;\n"
                                  "void main() { gl_FragColor = vColor; }\n";
// The uniform scales the alpha as well as the colour: a vertex alpha of 0.5 and a DiffuseColor
// alpha of 0.5 give 0.25 to the blending.
const char* const MaterialColorFragment = "precision mediump float;\n"
                                          "uniform vec4 DiffuseColor;\n"
                                          "varying vec4 vColor;\n"
                                          "void main() { gl_FragColor = vColor * DiffuseColor; }\n";
// Writes vColor although TexturedFragment does not read it, because the same vertex shader also
// feeds the fragment shaders that do: textured colour, colour filter and glyphs.
const char* const TexturedVertex = "attribute vec4 Vertex;\n"
                                   "attribute vec4 Color;\n"
                                   "attribute vec2 TexCoord0;\n"
                                   "uniform mat4 WorldViewProjectionMatrix;\n"
                                   "varying vec4 vColor;\n"
                                   "varying vec2 vUV;\n"
                                   "void main()\n"
                                   "{\n"
                                   "    vColor = Color;\n"
                                   "    vUV = TexCoord0;\n"
                                   "    gl_Position = WorldViewProjectionMatrix * Vertex;\n"
                                   "}\n";
// The texture matrix picks a cell out of a shared picture (icons, inline images); materials that
// never set it draw with the identity. As on the fixed-function driver, the coordinates are
// (u, v, 1): the translation is the matrix's m8, m9.
const char* const TexturedMatrixVertex = "attribute vec4 Vertex;\n"
                                         "attribute vec4 Color;\n"
                                         "attribute vec2 TexCoord0;\n"
                                         "uniform mat4 WorldViewProjectionMatrix;\n"
                                         "uniform mat4 TextureMatrix;\n"
                                         "varying vec4 vColor;\n"
                                         "varying vec2 vUV;\n"
                                         "void main()\n"
                                         "{\n"
                                         "    vColor = Color;\n"
                                         "    vUV = (TextureMatrix * vec4(TexCoord0, 1.0, 0.0)).xy;\n"
                                         "    gl_Position = WorldViewProjectionMatrix * Vertex;\n"
                                         "}\n";
// Outputs the texel alone, so the vertex colour has no effect on programs that use this shader.
const char* const TexturedFragment = "precision mediump float;\n"
                                     "uniform sampler2D Texture;\n"
                                     "varying vec2 vUV;\n"
                                     "void main() { gl_FragColor = texture2D(Texture, vUV); }\n";
// Works behind both TexturedVertex and TexturedMatrixVertex, since each writes vColor and vUV.
// Renaming a varying means changing all of them together.
const char* const TexturedColorFragment = "precision mediump float;\n"
                                          "uniform sampler2D Texture;\n"
                                          "varying vec4 vColor;\n"
                                          "varying vec2 vUV;\n"
                                          "void main() { gl_FragColor = texture2D(Texture, vUV) * vColor; }\n";
// Three factors are multiplied, so a zero in any of them blacks out that channel, and a
// DiffuseColor of all ones gives the same result as TexturedColorFragment.
const char* const ColorFilterFragment = "precision mediump float;\n"
                                        "uniform sampler2D Texture;\n"
                                        "uniform vec4 DiffuseColor;\n"
                                        "varying vec4 vColor;\n"
                                        "varying vec2 vUV;\n"
                                        "void main() { gl_FragColor = texture2D(Texture, vUV) * vColor * DiffuseColor; }\n";
// The untransformed position is the lookup direction, so the mesh's own origin is the centre of
// the cube map. It needs no normalising: (2, 0, 0) and (1, 0, 0) reach the same texel.
const char* const CubeMapVertex = "attribute vec4 Vertex;\n"
                                  "uniform mat4 WorldViewProjectionMatrix;\n"
                                  "varying vec3 vDirection;\n"
                                  "void main()\n"
                                  "{\n"
                                  "    vDirection = Vertex.xyz;\n"
                                  "    gl_Position = WorldViewProjectionMatrix * Vertex;\n"
                                  "}\n";
// The sampler must be a samplerCube here, as textureCube takes a three-part direction instead of
// the (u, v) pair of the other shaders.
const char* const CubeMapFragment = "precision mediump float;\n"
                                    "uniform samplerCube Texture;\n"
                                    "varying vec3 vDirection;\n"
                                    "void main() { gl_FragColor = textureCube(Texture, vDirection); }\n";
// Each texture has its own coordinate set, so a mesh drawn with this needs both TexCoord0 and
// TexCoord1.
const char* const TwoTexturesVertex = "attribute vec4 Vertex;\n"
                                      "attribute vec4 Color;\n"
                                      "attribute vec2 TexCoord0;\n"
                                      "attribute vec2 TexCoord1;\n"
                                      "uniform mat4 WorldViewProjectionMatrix;\n"
                                      "varying vec4 vColor;\n"
                                      "varying vec2 vUV0;\n"
                                      "varying vec2 vUV1;\n"
                                      "void main()\n"
                                      "{\n"
                                      "    vColor = Color;\n"
                                      "    vUV0 = TexCoord0;\n"
                                      "    vUV1 = TexCoord1;\n"
                                      "    gl_Position = WorldViewProjectionMatrix * Vertex;\n"
                                      "}\n";
// The textures are multiplied, so the second can darken the first but not brighten it: 0.8 times
// 0.5 gives 0.4 before the vertex colour is applied.
const char* const MultiTexturedFragment = "precision mediump float;\n"
                                          "uniform sampler2D Texture0;\n"
                                          "uniform sampler2D Texture1;\n"
                                          "varying vec4 vColor;\n"
                                          "varying vec2 vUV0;\n"
                                          "varying vec2 vUV1;\n"
                                          "void main()\n"
                                          "{\n"
                                          "    gl_FragColor = texture2D(Texture0, vUV0) * texture2D(Texture1, vUV1) * vColor;\n"
                                          "}\n";
// Positions are already in clip space; the vertex colour's alpha weighs the second texture.
const char* const LerpVertex = "attribute vec4 Vertex;\n"
                               "attribute vec4 Color;\n"
                               "attribute vec2 TexCoord0;\n"
                               "attribute vec2 TexCoord1;\n"
                               "varying vec4 vColor;\n"
                               "varying vec2 vUV0;\n"
                               "varying vec2 vUV1;\n"
                               "void main()\n"
                               "{\n"
                               "    vColor = Color;\n"
                               "    vUV0 = TexCoord0;\n"
                               "    vUV1 = TexCoord1;\n"
                               "    gl_Position = Vertex;\n"
                               "}\n";
// An alpha of 0 shows Texture0, 1 shows Texture1, and 0.25 gives three quarters of the first plus
// a quarter of the second. The weight does not reach the output: the resulting alpha is the mix of
// both textures' alphas.
const char* const LerpFragment = "precision mediump float;\n"
                                 "uniform sampler2D Texture0;\n"
                                 "uniform sampler2D Texture1;\n"
                                 "varying vec4 vColor;\n"
                                 "varying vec2 vUV0;\n"
                                 "varying vec2 vUV1;\n"
                                 "void main()\n"
                                 "{\n"
                                 "    gl_FragColor = mix(texture2D(Texture0, vUV0), texture2D(Texture1, vUV1), vColor.a);\n"
                                 "}\n";
// Shadow volumes only touch the stencil buffer (colour writes are off while they draw).
const char* const ShadowVolumeVertex = "attribute vec4 Vertex;\n"
                                       "uniform mat4 WorldViewProjectionMatrix;\n"
                                       "void main() { gl_Position = WorldViewProjectionMatrix * Vertex; }\n";
// OpenGL ES 2.0 links a program only when it has both shaders, so one is needed here even though
// its colour is not written.
const char* const ShadowVolumeFragment = "precision mediump float;\n"
                                         "void main() { gl_FragColor = vec4(0.0); }\n";

// --- the game's custom effects ------------------------------------------------------

const char* const TerrainVertex = "attribute vec4 Vertex;\n"
                                  "attribute vec4 Color;\n"
                                  "attribute vec2 TexCoord0;\n"
                                  "attribute vec2 TexCoord1;\n"
                                  "uniform mat4 WorldViewProjectionMatrix;\n"
                                  "varying vec4 vColor;\n"
                                  "varying vec2 vLayer;\n"
                                  "varying vec2 vMask;\n"
                                  "void main()\n"
                                  "{\n"
                                  "    vColor = Color;\n"
                                  "    vLayer = TexCoord0;\n"
                                  "    vMask = TexCoord1;\n"
                                  "    gl_Position = WorldViewProjectionMatrix * Vertex;\n"
                                  "}\n";
// Mask bytes: layer 1 weight, layer 2 weight, shadow, sea light.
const char* const TerrainFragment =
    "precision mediump float;\n"
    "uniform sampler2D Layer0;\n"
    "uniform sampler2D Layer1;\n"
    "uniform sampler2D Layer2;\n"
    "uniform sampler2D Mask;\n"
    "uniform vec4 SeaLightColor;\n"
    "varying vec4 vColor;\n"
    "varying vec2 vLayer;\n"
    "varying vec2 vMask;\n"
    "void main()\n"
    "{\n"
    "    vec4 m = texture2D(Mask, vMask);\n"
    "    vec4 c = texture2D(Layer0, vLayer);\n"
    "    c = mix(c, texture2D(Layer1, vLayer), m.r);\n"
    "    c = mix(c, texture2D(Layer2, vLayer), m.g);\n"
    "    vec3 lit = c.rgb * vColor.rgb * (1.0 - 0.6 * m.b) + SeaLightColor.rgb * m.a * 0.3;\n"
    "    gl_FragColor = vec4(lit, 1.0);\n"
    "}\n";
// A layer over the base: the layer's colour, the mask's weight as alpha.
const char* const TerrainLayerFragment = "precision mediump float;\n"
                                         "uniform sampler2D Layer;\n"
                                         "uniform sampler2D Mask;\n"
                                         "varying vec4 vColor;\n"
                                         "varying vec2 vLayer;\n"
                                         "varying vec2 vMask;\n"
                                         "void main()\n"
                                         "{\n"
                                         "    vec4 c = texture2D(Layer, vLayer) * vColor;\n"
                                         "    gl_FragColor = vec4(c.rgb, texture2D(Mask, vMask).a);\n"
                                         "}\n";
// The tile's shadow map darkens what lies under it.
const char* const TerrainShadowFragment = "precision mediump float;\n"
                                          "uniform sampler2D Base;\n"
                                          "uniform sampler2D Shadow;\n"
                                          "varying vec2 vLayer;\n"
                                          "varying vec2 vMask;\n"
                                          "void main()\n"
                                          "{\n"
                                          "    float a = texture2D(Shadow, vMask).a * texture2D(Base, vLayer).a;\n"
                                          "    gl_FragColor = vec4(0.0, 0.0, 0.0, a);\n"
                                          "}\n";
// Glyphs: the texture's alpha shapes the vertex colour.
const char* const GlyphFragment = "precision mediump float;\n"
                                  "uniform sampler2D Texture;\n"
                                  "varying vec4 vColor;\n"
                                  "varying vec2 vUV;\n"
                                  "void main() { gl_FragColor = vec4(vColor.rgb, vColor.a * texture2D(Texture, vUV).a); }\n";

// Holds the paths of a shader pair, not their source text. Both must be spelled exactly as in
// ShaderFiles. The pointers are not owned, so they have to refer to strings that outlive the
// Program, such as literals.
struct Program {
    const char* Vertex;
    const char* Fragment;
};

// Gives each path its source. A shader named by a Program needs a row here, otherwise
// engineEffectFiles would hand out a database that names a file it does not deliver. One row can
// serve several programs, as shaders/color.vsh does.
const GeneratedFile ShaderFiles[] = {
    {"shaders/color.vsh", ColorVertex},
    {"shaders/color.fsh", ColorFragment},
    {"shaders/material_color.fsh", MaterialColorFragment},
    {"shaders/textured.vsh", TexturedVertex},
    {"shaders/textured_matrix.vsh", TexturedMatrixVertex},
    {"shaders/textured.fsh", TexturedFragment},
    {"shaders/textured_color.fsh", TexturedColorFragment},
    {"shaders/color_filter.fsh", ColorFilterFragment},
    {"shaders/cube_map.vsh", CubeMapVertex},
    {"shaders/cube_map.fsh", CubeMapFragment},
    {"shaders/two_textures.vsh", TwoTexturesVertex},
    {"shaders/multi_textured.fsh", MultiTexturedFragment},
    {"shaders/lerp.vsh", LerpVertex},
    {"shaders/lerp.fsh", LerpFragment},
    {"shaders/shadow_volume.vsh", ShadowVolumeVertex},
    {"shaders/shadow_volume.fsh", ShadowVolumeFragment},
    {"shaders/terrain.vsh", TerrainVertex},
    {"shaders/terrain.fsh", TerrainFragment},
    {"shaders/terrain_layer.fsh", TerrainLayerFragment},
    {"shaders/terrain_shadow.fsh", TerrainShadowFragment},
    {"shaders/glyphs.fsh", GlyphFragment},
};

// --- render states ----------------------------------------------------------------

enum Blend { Opaque, AlphaBlend, Additive };

// The starting point of materialState and stencilPass, which change what they need. Blending, the
// stencil test and the stencil reference are not set here and stay as the constructor of
// SRenderState leaves them, so a caller that depends on one of them has to set it.
SRenderState baseState()
{
    SRenderState s;
    // One times the new colour plus zero times the old one: the source replaces what is there.
    // materialState keeps these factors for Opaque.
    s.setBlendSrc(video::EBF_ONE);
    s.setBlendDst(video::EBF_ZERO);
    s.setBlendEquation(video::EBE_ADD);
    s.setDepthTestEnable(true);
    // Geometry drawn again at exactly the same depth still passes, which a terrain layer over its
    // base relies on. With a strict less it would be rejected.
    s.setDepthFunc(video::ECF_LEQUAL);
    s.setDepthMask(true);
    s.setCullFaceEnable(true);
    s.setCullFace(video::EFS_BACK);
    // Triangles that wind counter-clockwise on screen are front faces. The culling of EFS_BACK or
    // EFS_FRONT is relative to this, so changing it would also swap the counting sides of the
    // shadow volumes.
    s.setFrontFace(video::EFW_CCW);
    s.setStencilFunc(video::ECF_ALWAYS);
    // All eight bits are set, which fills the eight-bit field that renderStateRecord keeps for the
    // mask from bit 24 up.
    s.setStencilMask(0xFF);
    s.LineWidth = 1.f;
    s.PointSize = 1.f;
    s.SampleCoverageValue = 1.f;
    return s;
}

// Turns the three choices of an effect into a full state. For example (AlphaBlend, true, false)
// blends, tests depth without writing it and draws both sides, while (Opaque, true, true) leaves
// the blend factors of baseState alone and writes depth.
SRenderState materialState(Blend blend, bool depth, bool culling)
{
    SRenderState s = baseState();
    if (blend != Opaque) {
        s.setBlendEnable(true);
        s.setBlendSrc(video::EBF_SRC_ALPHA);
        // With a source alpha of 0.25, AlphaBlend gives a quarter of the new colour plus three
        // quarters of the old. Additive keeps all of the old colour, so it can only brighten and
        // the order of additive surfaces does not matter.
        s.setBlendDst(blend == Additive ? video::EBF_ONE : video::EBF_ONE_MINUS_SRC_ALPHA);
    }
    // OpenGL writes no depth while the depth test is off, so the mask set next follows the same
    // flag. Depth is written just for opaque surfaces that are tested.
    s.setDepthTestEnable(depth);
    // Blended surfaces are seen through: they do not hide what is drawn after them.
    s.setDepthMask(depth && blend == Opaque);
    s.setCullFaceEnable(culling);
    return s;
}

// --- effects ----------------------------------------------------------------------

struct BuiltInLook {
    // Also the index into the engine's table of names, from which defaultEffectsDatabase takes the
    // effect's name.
    video::E_MATERIAL_TYPE Type;
    Program Shaders;
    // Texture units of the fixed-function pass.
    u32 Units;
    // Picks the blend factors and, together with Depth, decides whether the surface writes depth.
    Blend Blending;
    bool Depth;
    // False draws both sides of each triangle.
    bool Culling;
};

// The pairs below are free combinations: a fragment shader fits any vertex shader that writes the
// varyings it reads. Here the vertex colour passes through unchanged.
const Program Color{"shaders/color.vsh", "shaders/color.fsh"};
const Program MaterialColor{"shaders/color.vsh", "shaders/material_color.fsh"};
const Program Textured{"shaders/textured.vsh", "shaders/textured.fsh"};
const Program TexturedColor{"shaders/textured.vsh", "shaders/textured_color.fsh"};
// Differs from TexturedColor in the vertex stage alone, which sends the coordinates through
// TextureMatrix.
const Program TexturedColorMatrix{"shaders/textured_matrix.vsh", "shaders/textured_color.fsh"};
const Program ColorFilter{"shaders/textured.vsh", "shaders/color_filter.fsh"};
const Program CubeMap{"shaders/cube_map.vsh", "shaders/cube_map.fsh"};
const Program MultiTextured{"shaders/two_textures.vsh", "shaders/multi_textured.fsh"};
const Program Lerp{"shaders/lerp.vsh", "shaders/lerp.fsh"};

// The columns are type, shaders, texture units, blending, depth test and culling. The unit count
// is for the fixed-function pass, but in each row it equals the number of samplers in the fragment
// shader, and a new row should keep it so. A row's position sets the effect's place in the
// database, not its name.
const BuiltInLook BuiltInLooks[] = {
    {video::EMT_UNLIT_NON_TEXTURED, Color, 0, Opaque, true, true},
    {video::EMT_UNLIT_NON_TEXTURED_BLEND, Color, 0, AlphaBlend, true, true},
    {video::EMT_UNLIT_NON_TEXTURED_BLEND_MATERIAL_COLOR, MaterialColor, 0, AlphaBlend, true, true},
    {video::EMT_UNLIT_NON_TEXTURED_NO_DEPTH, Color, 0, Opaque, false, true},
    {video::EMT_UNLIT_NON_TEXTURED_BLEND_NO_DEPTH, Color, 0, AlphaBlend, false, true},
    {video::EMT_UNLIT_TEXTURED_BLEND, TexturedColor, 1, AlphaBlend, true, true},
    // The text billboards' inline images and the 3D icons draw through a texture matrix.
    {video::EMT_UNLIT_TEXTURED_BLEND_NO_DEPTH, TexturedColorMatrix, 1, AlphaBlend, false, true},
    {video::EMT_UNLIT_TEXTURED_ADDITIVE_BLEND_NO_DEPTH_NO_CULLING, TexturedColor, 1, Additive, false, false},
    {video::EMT_UNLIT_TEXTURED_BLEND_TEXTURE_ALPHA_NO_CULLING, TexturedColorMatrix, 1, AlphaBlend, true, false},
    {video::EMT_UNLIT_TEXTURED_BLEND_TEXTURE_ALPHA_NO_CULLING_NO_DEPTH, TexturedColorMatrix, 1, AlphaBlend, false,
     false},
    {video::EMT_UNLIT_TEXTURED_NO_DEPTH, Textured, 1, Opaque, false, true},
    {video::EMT_UNLIT_CUBE_MAP_NO_DEPTH, CubeMap, 1, Opaque, false, true},
    {video::EMT_UNLIT_TEXTURED_BLEND_COLOR_FILTER, ColorFilter, 1, AlphaBlend, true, true},
    {video::EMT_UNLIT_MULTI_TEXTURED_BLEND, MultiTextured, 2, AlphaBlend, true, true},
    {video::EMT_UNLIT_TWO_TEXTURE_LERP_NO_MATRICES, Lerp, 2, Opaque, false, false},
    {video::EMT_FORCE_COMMIT_TEXTURE, Textured, 1, Opaque, true, true},
};

// A fixed-function pass modulating the vertex colour with `units` textures.
SEffectPass fixedPass(u32 units, const SRenderState& state)
{
    SEffectPass pass;
    // Units from this count on are not set up. With 0 the loop does not run and the pass is left
    // with the untextured vertex colour.
    pass.FragmentState.setActiveUnitCount(units);
    for (u32 u = 0; u < units; ++u) {
        pass.FragmentState.TexEnv[u].EnvMode = video::ETEM_MODULATE;
        // Called after the mode is set, the same order that fixedTextures keeps when it changes
        // the mode again.
        pass.FragmentState.TexEnv[u].updateTextureFlags();
    }
    pass.RenderState = renderStateRecord(state);
    return pass;
}

// Fills in paths and state but adds no binds. addEffect leaves it that way, whereas
// programUniforms adds a bind for each texture afterwards.
SEffectPass programmablePass(const Program& program, const SRenderState& state)
{
    SEffectPass pass;
    pass.VertexProgram = program.Vertex;
    pass.FragmentProgram = program.Fragment;
    pass.RenderState = renderStateRecord(state);
    return pass;
}

// An effect of one technique per profile; without new-parameters its renderer binds the
// shaders' parameters by themselves.
void addEffect(SceneDatabaseBuilder& b, const char* name, const std::vector<std::string>& techniques,
               const std::vector<SEffectPass>& fixed, const std::vector<SEffectPass>& programmable)
{
    // The three lists run in parallel: entry t of fixed and of programmable belongs to
    // techniques[t], so both need at least as many entries as there are names. Both profiles
    // receive the same technique names in the same order, each with a single pass.
    SEffect& fx = b.image().Effects.emplace_back(name);
    for (size_t t = 0; t < techniques.size(); ++t) {
        SEffectTechnique& f = fx.Fixed.Techniques.emplace_back();
        f.Name = techniques[t];
        f.Passes = {fixed[t]};
        SEffectTechnique& p = fx.Programmable.Techniques.emplace_back();
        p.Name = techniques[t];
        p.Passes = {programmable[t]};
    }
}

// --- shadow volumes ---------------------------------------------------------------

// Volume passes write the stencil buffer only: no colour (the scene manager masks it), no depth.
SRenderState stencilPass(video::E_FACE_SIDE culled, video::E_STENCIL_OP zFail, video::E_STENCIL_OP zPass)
{
    SRenderState s = baseState();
    // A volume is not a visible surface. If it wrote depth, the faces drawn after it would be
    // compared with the volume instead of with the scene, and the counts would be wrong.
    s.setDepthMask(false);
    // Stricter than baseState: a volume face lying exactly on a scene surface fails the test and
    // counts as behind it, in the depth-pass and the depth-fail techniques alike.
    s.setDepthFunc(video::ECF_LESS);
    // Names the side that is left out: culling EFS_BACK leaves the front faces to be counted.
    s.setCullFace(culled);
    s.setStencilTestEnable(true);
    // The stencil test itself lets everything through, so the depth test alone decides whether the
    // zFail or the zPass operation changes the count.
    s.setStencilFunc(video::ECF_ALWAYS);
    s.setStencilRef(0);
    s.setStencilFail(video::ESO_KEEP);
    s.setStencilZFail(zFail);
    s.setStencilZPass(zPass);
    return s;
}

// The zone (a full-screen quad in the scene's shadow colour) darkens every pixel whose count
// is not zero, over everything.
SRenderState shadowZoneState()
{
    // Neither depth test nor culling: the quad reaches every pixel whatever the scene's depth or
    // the quad's winding, and the stencil test is left to choose among them.
    SRenderState s = materialState(AlphaBlend, false, false);
    s.setStencilTestEnable(true);
    // The reference 0 is compared with the stored count: a count of 0 fails and the pixel stays
    // lit, while counts of 1 and 2 both pass and are darkened once, equally.
    s.setStencilFunc(video::ECF_NOTEQUAL);
    s.setStencilRef(0);
    s.setStencilFail(video::ESO_KEEP);
    s.setStencilZFail(video::ESO_KEEP);
    // All three operations keep the count, so drawing the zone does not reset the stencil buffer
    // for the next use.
    s.setStencilZPass(video::ESO_KEEP);
    return s;
}


SNewParam samplerParam(const char* name)
{
    // Declares a texture parameter without filling Data, unlike the sea light constant below,
    // which carries a default value.
    SNewParam p;
    p.Name = name;
    p.Type = EPARAM_SAMPLER2D;
    p.ParameterType = video::ESPT_TEXTURE;
    return p;
}

// An effect whose passes bind the given new-parameters: textures by unit in the fixed-function
// pass, by uniform name in the program.
struct ParamProfile {
    // The binds in Pass refer to Params by position, so the two have to be filled together.
    // Inserting or reordering a parameter means renumbering each NewParam after it.
    SEffectPass Pass;
    std::vector<SNewParam> Params;
};

ParamProfile fixedTextures(const std::vector<const char*>& names, const std::vector<video::E_TEXTURE_ENV_MODE>& modes,
                           const SRenderState& state)
{
    // names and modes run in parallel, one entry per texture unit, so modes needs at least as many
    // entries as names. The number of names also becomes the active unit count.
    ParamProfile out{fixedPass(u32(names.size()), state), {}};
    for (size_t u = 0; u < names.size(); ++u) {
        // Replaces the MODULATE that fixedPass has given every unit, which is why the flags are
        // updated once more.
        out.Pass.FragmentState.TexEnv[u].EnvMode = modes[u];
        out.Pass.FragmentState.TexEnv[u].updateTextureFlags();
        SEffectBind bind;
        bind.ParameterType = u16(video::ESPT_TEXTURE);
        bind.NewParam = s32(u);
        // These binds have no symbol and share one parameter type, so the unit number in Skip
        // tells them apart. For {"layer", "mask"} the first bind gets NewParam 0 and Skip 0, the
        // second NewParam 1 and Skip 1.
        bind.Skip = s32(u);
        out.Pass.Binds.push_back(bind);
        out.Params.push_back(samplerParam(names[u]));
    }
    return out;
}

ParamProfile programUniforms(const Program& program, const std::vector<const char*>& textures,
                             const SRenderState& state)
{
    ParamProfile out{programmablePass(program, state), {}};
    for (size_t i = 0; i < textures.size(); ++i) {
        SEffectBind bind;
        // Must match the uniform's name in the shader source letter for letter. The parameter made
        // below takes the same name, so renaming a uniform also renames what the effect exposes.
        bind.Symbol = textures[i];
        bind.Stage = u8(video::ESS_VERTEX);
        // The bind and the parameter are added in the same turn of the loop, so i is the place the
        // parameter is about to take in Params.
        bind.NewParam = s32(i);
        out.Pass.Binds.push_back(bind);
        out.Params.push_back(samplerParam(textures[i]));
    }
    return out;
}

void addParamEffect(SceneDatabaseBuilder& b, const char* id, const ParamProfile& fixed, const ParamProfile& programmable)
{
    SEffect& fx = b.image().Effects.emplace_back(id);
    // Runs the same steps for both profiles. The pairs hold pointers, so the effect inside the
    // builder is changed and not a copy of its profile.
    for (auto [profile, source] : {std::pair{&fx.Fixed, &fixed}, std::pair{&fx.Programmable, &programmable}}) {
        SEffectTechnique& t = profile->Techniques.emplace_back();
        t.Name = "main";
        t.Passes = {source->Pass};
        // Each profile has its own list, and NewParam counts within it. terrain_layers-fx, for
        // instance, ends up with one parameter in the fixed profile and five in the programmable
        // one.
        profile->NewParams = source->Params;
    }
}

// A plain effect of the built-in kind: parameters bound by themselves.
void addPlainEffect(SceneDatabaseBuilder& b, const char* id, const Program& program, u32 units, Blend blend, bool depth,
                    bool culling)
{
    // One state serves both profiles, so the effect blends, tests and culls alike in either. The
    // units argument affects the fixed-function pass alone; the program's samplers come from its
    // source.
    const SRenderState state = materialState(blend, depth, culling);
    addEffect(b, id, {"main"}, {fixedPass(units, state)}, {programmablePass(program, state)});
}

// The three terrain programs share one vertex shader: vLayer carries the coordinates of the ground
// textures and vMask those of the mask or shadow map.
const Program TerrainLayers{"shaders/terrain.vsh", "shaders/terrain.fsh"};
const Program TerrainLayer{"shaders/terrain.vsh", "shaders/terrain_layer.fsh"};
const Program TerrainShadow{"shaders/terrain.vsh", "shaders/terrain_shadow.fsh"};
const Program Glyphs{"shaders/textured.vsh", "shaders/glyphs.fsh"};

} // namespace

video::SRenderState renderStateRecord(const SRenderState& s)
{
    // The u32 casts come before the shifts because 0xFF << 24 does not fit a signed int. Values
    // are combined without masking, so one wider than its field would spill into the next: the
    // source factor has bits 0 to 3, the destination factor starts at bit 4.
    video::SRenderState r;
    const u32 blend = u32(s.getBlendSrc()) | (u32(s.getBlendDst()) << 4);
    // A reference of 0 and a mask of 0xFF, as in the shadow volume passes, give 0xFF00 in the
    // upper half of this word.
    r.setWord(0, blend | (u32(s.getStencilRef()) << 16) | (u32(s.getStencilMask()) << 24));
    // The stencil function and its three operations take three bits each, at 18, 21, 24 and 27,
    // and the culled side has the top two bits.
    r.setWord(8, (u32(s.getBlendEquation()) << 12) | (u32(s.getStencilFunc()) << 18) |
                     (u32(s.getStencilFail()) << 21) | (u32(s.getStencilZFail()) << 24) |
                     (u32(s.getStencilZPass()) << 27) | (u32(s.getCullFace()) << 30));
    // The depth function takes bits 12 to 14 and each polygon mode two bits; from 19 on the fields
    // are one bit each. Bit 24 is left at zero.
    r.setWord(12, (u32(s.getDepthFunc()) << 12) | (u32(s.getPolygonModeFront()) << 15) |
                      (u32(s.getPolygonModeBack()) << 17) | (u32(s.getBlendEnable()) << 19) |
                      (u32(s.getCullFaceEnable()) << 20) | (u32(s.getFrontFace()) << 21) |
                      (u32(s.getDepthTestEnable()) << 22) | (u32(s.getDepthMask()) << 23) |
                      (u32(s.getPolygonOffsetFillEnable()) << 25) | (u32(s.getPolygonOffsetLineEnable()) << 26) |
                      (u32(s.getPolygonOffsetPointEnable()) << 27) |
                      (u32(s.getSampleAlphaToCoverageEnable()) << 28) | (u32(s.getSampleCoverageEnable()) << 29) |
                      (u32(s.getSampleCoverageInvert()) << 30));
    r.setWord(16, u32(s.getStencilTestEnable()));
    r.setWord(20, s.BlendColor);
    // The five floats lie side by side, four bytes apart. Offsets 4 and 24 to 39 are not written
    // here and keep what the record's constructor gives them.
    r.setFloat(40, s.LineWidth);
    r.setFloat(44, s.PointSize);
    r.setFloat(48, s.PolygonOffsetFactor);
    r.setFloat(52, s.PolygonOffsetUnits);
    r.setFloat(56, s.SampleCoverageValue);
    return r;
}

std::string defaultEffectsDatabase()
{
    SceneDatabaseBuilder b;
    // The cast gives the null pointer the enum's type, and the table that comes back is indexed
    // with values of that enum below.
    const char* const* names = video::getStringsInternal((video::E_MATERIAL_TYPE*)nullptr);
    for (const BuiltInLook& look : BuiltInLooks) {
        const SRenderState state = materialState(look.Blending, look.Depth, look.Culling);
        addEffect(b, names[look.Type], {"main"}, {fixedPass(look.Units, state)},
                  {programmablePass(look.Shaders, state)});
    }
    return b.bytes();
}

std::string shadowVolumeDatabase()
{
    // Depth pass counts the volume's front faces up and back faces down where they are in
    // front of the scene; depth fail counts back faces up and front faces down behind it.
    const struct {
        const char* Name;
        // For a surface inside one volume, depth pass counts the front face before it and gets 1;
        // for a surface beyond the volume the back face takes that away again and leaves 0. The
        // operations wrap so that the order of faces does not matter: a decrement at 0 gives 255
        // in an eight-bit buffer, and the matching increment returns it to 0, where clamping would
        // lose it.
        SRenderState State;
    } techniques[] = {
        {"DepthPassFirstPass", stencilPass(video::EFS_BACK, video::ESO_KEEP, video::ESO_INCR_WRAP)},
        {"DepthPassSecondPass", stencilPass(video::EFS_FRONT, video::ESO_KEEP, video::ESO_DECR_WRAP)},
        {"DepthFailFirstPass", stencilPass(video::EFS_FRONT, video::ESO_INCR_WRAP, video::ESO_KEEP)},
        {"DepthFailSecondPass", stencilPass(video::EFS_BACK, video::ESO_DECR_WRAP, video::ESO_KEEP)},
        {"DrawShadowZone", shadowZoneState()},
    };
    const Program volume{"shaders/shadow_volume.vsh", "shaders/shadow_volume.fsh"};
    // Filled in step with the two pass lists, since addEffect pairs them by index.
    std::vector<std::string> names;
    std::vector<SEffectPass> fixed, programmable;
    for (const auto& t : techniques) {
        names.push_back(t.Name);
        // The zone is visible and needs the vertex colour, so it takes the Color program; the
        // counting passes need positions alone.
        const bool isZone = std::strcmp(t.Name, "DrawShadowZone") == 0;
        fixed.push_back(fixedPass(0, t.State));
        programmable.push_back(programmablePass(isZone ? Color : volume, t.State));
    }
    SceneDatabaseBuilder b;
    addEffect(b, "ShadowVolume", names, fixed, programmable);
    return b.bytes();
}

std::string customEffectsDatabase()
{
    using video::ETEM_MODULATE;
    using video::ETEM_REPLACE;
    // The order of the calls is part of the result: effect n is custom type 17 + n, so water-fx at
    // 5 is type 22. An effect inserted between others would shift the type of all that follow, so
    // new ones belong at the end.
    SceneDatabaseBuilder b;
    // Effects 0-2 (custom types 17-19).
    addUnlitTexturedEffect(b);
    addPlainEffect(b, "unlit_textured_blend-fx", TexturedColor, 1, AlphaBlend, true, true);
    addPlainEffect(b, "unlit_textured_additive-fx", TexturedColor, 1, Additive, true, false);
    // 3 (type 20): a terrain chunk's base layer; 4 (21): a layer over it through its mask.
    const SRenderState solid = materialState(Opaque, true, false);
    // Layers blend over ground already drawn and write no depth. The base has to come first, both
    // for its colour and for the depth that hides layers behind nearer terrain.
    const SRenderState over = materialState(AlphaBlend, true, false);
    // The parameter's name differs between the profiles: "layer" in the fixed one, "Texture" in
    // the programmable one, where it follows the uniform.
    addParamEffect(b, "terrain_base-fx", fixedTextures({"layer"}, {ETEM_MODULATE}, solid),
                   programUniforms(TexturedColor, {"Texture"}, solid));
    // Unit 0 starts from the layer's own colour and unit 1 multiplies the mask in, so the mask
    // scales the alpha that the blending uses.
    addParamEffect(b, "terrain_layer-fx", fixedTextures({"layer", "mask"}, {ETEM_REPLACE, ETEM_MODULATE}, over),
                   programUniforms(TerrainLayer, {"Layer", "Mask"}, over));
    // 5 (type 22): the water surface.
    addPlainEffect(b, "water-fx", TexturedColor, 1, AlphaBlend, true, false);
    // 6 (type 23): a tile's shadow map darkening the terrain drawn before it.
    SRenderState shade = over;
    // With a zero source factor the pass's own colour drops out and the ground is multiplied by
    // one minus alpha: a shadow alpha of 0.25 leaves 75 percent of it. This is why the
    // fixed-function pass does not need to produce black.
    shade.setBlendSrc(video::EBF_ZERO);
    addParamEffect(b, "terrain_shadow-fx", fixedTextures({"base", "shadow"}, {ETEM_MODULATE, ETEM_MODULATE}, shade),
                   programUniforms(TerrainShadow, {"Base", "Shadow"}, shade));
    // 7 (type 24).
    addUnlitColorEffect(b);
    // 8 (type 25): all three layers, their mask and the sea light in one pass.
    ParamProfile layers = programUniforms(TerrainLayers, {"Layer0", "Layer1", "Layer2", "Mask"}, solid);
    // Added by hand because programUniforms makes texture parameters only, and this one is a
    // constant colour.
    SEffectBind seaLight;
    seaLight.Symbol = "SeaLightColor";
    seaLight.Stage = u8(video::ESS_VERTEX);
    // Read before the parameter is appended: the four textures hold 0 to 3, so the size is 4, the
    // place the sea light takes below. Appending first would make the index one too high.
    seaLight.NewParam = s32(layers.Params.size());
    layers.Pass.Binds.push_back(seaLight);
    SNewParam seaLightParam;
    seaLightParam.Name = "seaLight";
    seaLightParam.Type = EPARAM_FLOAT4;
    seaLightParam.ParameterType = video::ESPT_CONSTANT;
    // Four floats of four bytes, the size that EPARAM_FLOAT4 stands for.
    seaLightParam.Data.resize(16);
    // The default until a material sets another. TerrainFragment scales it by 0.3 and the mask's
    // alpha, so a full mask adds 0.09 red and 0.12 green and blue; the fourth value is not read
    // there.
    const f32 seaLightColor[4] = {0.3f, 0.4f, 0.4f, 1.f};
    std::memcpy(seaLightParam.Data.data(), seaLightColor, 16);
    layers.Params.push_back(seaLightParam);
    // The fixed-function profile has one texture unit and shows the first layer alone, without the
    // mask, the other layers or the sea light.
    addParamEffect(b, "terrain_layers-fx", fixedTextures({"layer0"}, {ETEM_MODULATE}, solid), layers);
    // 9-12 (types 26-29).
    addPlainEffect(b, "unlit_textured_no_depth-fx", Textured, 1, Opaque, false, true);
    // Unlike the opaque effect before it, this one is drawn from both sides.
    addPlainEffect(b, "unlit_textured_blend_no_depth-fx", TexturedColor, 1, AlphaBlend, false, false);
    addPlainEffect(b, "unlit_color_blend-fx", Color, 0, AlphaBlend, true, true);
    addPlainEffect(b, "unlit_textured_two_sided-fx", Textured, 1, Opaque, true, false);
    // 13, 14 (types 30, 31): glyph text, on screen and in the scene.
    addPlainEffect(b, "glyphs-fx", Glyphs, 1, AlphaBlend, false, false);
    // The same look as glyphs-fx, but nearer scene geometry hides the text. Being blended, the
    // glyphs still write no depth, so the empty parts of their quads hide nothing.
    addPlainEffect(b, "glyphs_depth-fx", Glyphs, 1, AlphaBlend, true, false);
    return b.bytes();
}

// Lies outside the unnamed namespace, so a database built elsewhere can carry the same effect that
// customEffectsDatabase adds as number 7.
void addUnlitColorEffect(SceneDatabaseBuilder& b)
{
    addPlainEffect(b, "unlit_color-fx", Color, 0, Opaque, true, true);
}

// Shared in the same way; customEffectsDatabase calls it first, which makes this effect number 0.
void addUnlitTexturedEffect(SceneDatabaseBuilder& b)
{
    addPlainEffect(b, "unlit_textured-fx", Textured, 1, Opaque, true, true);
}

std::string effectLibraryDatabase()
{
    // Particles are drawn after the scene, over it: blended, tested against its depth, both sides.
    SceneDatabaseBuilder b;
    // The ids come from the table that efflibEffectDatabase also uses, so both databases agree on
    // names and order; here the effects have passes as well.
    addPlainEffect(b, EfflibEffectIds[0], Textured, 1, AlphaBlend, true, false);
    addPlainEffect(b, EfflibEffectIds[1], TexturedColor, 1, AlphaBlend, true, false);
    // The same shaders as the effect before it, with additive blending as the only difference:
    // black texels leave the picture unchanged.
    addPlainEffect(b, EfflibEffectIds[2], TexturedColor, 1, Additive, true, false);
    addPlainEffect(b, EfflibEffectIds[3], Color, 0, AlphaBlend, true, false);
    return b.bytes();
}

std::vector<GeneratedFile> engineEffectFiles()
{
    // The databases are built anew on each call.
    std::vector<GeneratedFile> files = {{"DefaultEffects.bdae", defaultEffectsDatabase()},
                                        {"ShadowVolume.bdae", shadowVolumeDatabase()},
                                        {"CustomEffects.bdae", customEffectsDatabase()},
                                        {"EfflibEffects.bdae", effectLibraryDatabase()}};
    // The sources go along with the databases because the passes hold just their paths, such as
    // shaders/color.vsh.
    files.insert(files.end(), std::begin(ShaderFiles), std::end(ShaderFiles));
    return files;
}

} // namespace authoring
