/*
 * Generates the effect files the engine loads: a database of built-in material looks, a database
 * of shadow volume techniques, and the GLSL sources both refer to by path. Each look or technique
 * starts as a render state, which renderStateRecord() packs into the database's form and which
 * goes into a fixed-function pass and a programmable pass alike. addEffect() files these passes
 * under matching technique names, and SceneDatabaseBuilder turns the result into bytes.
 * engineEffectFiles() gathers everything into one list.
 */
#include "support/EngineEffects.h"

#include "eng/collada/SCollada.h"
#include "eng/video/CMaterialRendererManager.h"
#include "support/SceneDatabaseBuilder.h"

#include <cstring>

using namespace eng;
using namespace eng::collada;
using eng::video::detail::renderpass::SRenderState;

namespace testkit {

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
// The interpolated vertex colour goes out unchanged, alpha included, so in blended looks the
// vertex alpha sets the opacity.
const char* const ColorFragment = "precision mediump float;\n"
                                  "varying vec4 vColor;\n"
                                  "void main() { gl_FragColor = vColor; }\n";
// Pairs with ColorVertex and scales the vertex colour by one colour for the whole material: a
// vertex alpha of 0.5 and a DiffuseColor alpha of 0.5 give 0.25 to the blend.
const char* const MaterialColorFragment = "precision mediump float;\n"
                                          "uniform vec4 DiffuseColor;\n"
                                          "varying vec4 vColor;\n"
                                          "void main() { gl_FragColor = vColor * DiffuseColor; }\n";
// Shared by the three single-texture fragment shaders below. The varying names and types have to
// agree with theirs, or the programs do not link.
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
// Does not declare vColor although TexturedVertex writes it; GLSL lets a fragment shader ignore a
// varying, but not read one that the vertex shader lacks.
const char* const TexturedFragment = "precision mediump float;\n"
                                     "uniform sampler2D Texture;\n"
                                     "varying vec2 vUV;\n"
                                     "void main() { gl_FragColor = texture2D(Texture, vUV); }\n";
const char* const TexturedColorFragment = "precision mediump float;\n"
                                          "uniform sampler2D Texture;\n"
                                          "varying vec4 vColor;\n"
                                          "varying vec2 vUV;\n"
                                          "void main() { gl_FragColor = texture2D(Texture, vUV) * vColor; }\n";
// The textured form of MaterialColorFragment: texture, vertex colour and material colour are
// multiplied channel by channel, so a zero in one of them blacks out that channel.
const char* const ColorFilterFragment = "precision mediump float;\n"
                                        "uniform sampler2D Texture;\n"
                                        "uniform vec4 DiffuseColor;\n"
                                        "varying vec4 vColor;\n"
                                        "varying vec2 vUV;\n"
                                        "void main() { gl_FragColor = texture2D(Texture, vUV) * vColor * DiffuseColor; }\n";
// The untransformed position serves as the lookup direction, so the cube map stays fixed to the
// model's own axes and the geometry has to surround its local origin to show all sides. It needs
// no normals or texture coordinates.
const char* const CubeMapVertex = "attribute vec4 Vertex;\n"
                                  "uniform mat4 WorldViewProjectionMatrix;\n"
                                  "varying vec3 vDirection;\n"
                                  "void main()\n"
                                  "{\n"
                                  "    vDirection = Vertex.xyz;\n"
                                  "    gl_Position = WorldViewProjectionMatrix * Vertex;\n"
                                  "}\n";
const char* const CubeMapFragment = "precision mediump float;\n"
                                    "uniform samplerCube Texture;\n"
                                    "varying vec3 vDirection;\n"
                                    "void main() { gl_FragColor = textureCube(Texture, vDirection); }\n";
// Carries two independent sets of texture coordinates, one for each sampler of
// MultiTexturedFragment.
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
// Both textures and the vertex colour multiply, so a white texel in one texture leaves the other
// unchanged and a black one hides it.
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
// A vertex alpha of 0 shows Texture0 alone, 1 shows Texture1 alone, and 0.25 gives three quarters
// of the first and one quarter of the second. The vertex colour's red, green and blue are not
// used.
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
// OpenGL ES 2.0 needs a fragment shader in a program even when its output is masked, so this one
// writes a constant.
const char* const ShadowVolumeFragment = "precision mediump float;\n"
                                         "void main() { gl_FragColor = vec4(0.0); }\n";

// Holds the paths of the shader files, not their text. The paths go into the database as they are
// and have to equal names in ShaderFiles.
struct Program {
    const char* Vertex;
    const char* Fragment;
};

// The files behind the paths in the Program constants. A shader renamed or added in one place has
// to be renamed or added in the other too, or an effect refers to a file that is not generated.
const GeneratedFile ShaderFiles[] = {
    {"shaders/color.vsh", ColorVertex},
    {"shaders/color.fsh", ColorFragment},
    {"shaders/material_color.fsh", MaterialColorFragment},
    {"shaders/textured.vsh", TexturedVertex},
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
};

// --- render states ----------------------------------------------------------------

enum Blend { Opaque, AlphaBlend, Additive };

// The opaque starting point for the other states: source times one plus destination times zero,
// nearer or equal surfaces win and write their depth, and back faces of counter-clockwise geometry
// are dropped. The derived states change only what differs, so an edit here reaches the looks and
// the shadow passes alike.
SRenderState baseState()
{
    SRenderState s;
    s.setBlendSrc(video::EBF_ONE);
    s.setBlendDst(video::EBF_ZERO);
    s.setBlendEquation(video::EBE_ADD);
    s.setDepthTestEnable(true);
    s.setDepthFunc(video::ECF_LEQUAL);
    s.setDepthMask(true);
    s.setCullFaceEnable(true);
    s.setCullFace(video::EFS_BACK);
    s.setFrontFace(video::EFW_CCW);
    s.setStencilFunc(video::ECF_ALWAYS);
    s.setStencilMask(0xFF);
    s.LineWidth = 1.f;
    s.PointSize = 1.f;
    s.SampleCoverageValue = 1.f;
    return s;
}

// Turns the three choices of a look into a state. At source alpha 0.25, AlphaBlend gives a quarter
// of the source plus three quarters of the destination, while Additive adds that quarter to the
// whole destination and so can only brighten.
SRenderState materialState(Blend blend, bool depth, bool culling)
{
    SRenderState s = baseState();
    if (blend != Opaque) {
        s.setBlendEnable(true);
        s.setBlendSrc(video::EBF_SRC_ALPHA);
        s.setBlendDst(blend == Additive ? video::EBF_ONE : video::EBF_ONE_MINUS_SRC_ALPHA);
    }
    // Without the depth test nothing is written to the depth buffer either, because the mask below
    // needs both depth and an opaque look.
    s.setDepthTestEnable(depth);
    // Blended surfaces are seen through: they do not hide what is drawn after them.
    s.setDepthMask(depth && blend == Opaque);
    s.setCullFaceEnable(culling);
    return s;
}

// --- effects ----------------------------------------------------------------------

struct BuiltInLook {
    // Also the index into the engine's name strings, which makes it the source of the effect's
    // name.
    video::E_MATERIAL_TYPE Type;
    Program Shaders;
    // Texture units of the fixed-function pass.
    u32 Units;
    // Depth and Culling follow in this order, and all three go straight to materialState().
    Blend Blending;
    bool Depth;
    bool Culling;
};

// Looks that differ only in blending, depth or culling share one of these programs.
const Program Color{"shaders/color.vsh", "shaders/color.fsh"};
const Program MaterialColor{"shaders/color.vsh", "shaders/material_color.fsh"};
const Program Textured{"shaders/textured.vsh", "shaders/textured.fsh"};
const Program TexturedColor{"shaders/textured.vsh", "shaders/textured_color.fsh"};
const Program ColorFilter{"shaders/textured.vsh", "shaders/color_filter.fsh"};
const Program CubeMap{"shaders/cube_map.vsh", "shaders/cube_map.fsh"};
const Program MultiTextured{"shaders/two_textures.vsh", "shaders/multi_textured.fsh"};
const Program Lerp{"shaders/lerp.vsh", "shaders/lerp.fsh"};

// Columns: type, program, texture units, blending, depth, culling. The unit count equals the
// number of samplers in the program's fragment shader, so that the fixed-function pass draws with
// as many textures as the programmable one.
const BuiltInLook BuiltInLooks[] = {
    {video::EMT_UNLIT_NON_TEXTURED, Color, 0, Opaque, true, true},
    {video::EMT_UNLIT_NON_TEXTURED_BLEND, Color, 0, AlphaBlend, true, true},
    {video::EMT_UNLIT_NON_TEXTURED_BLEND_MATERIAL_COLOR, MaterialColor, 0, AlphaBlend, true, true},
    {video::EMT_UNLIT_NON_TEXTURED_NO_DEPTH, Color, 0, Opaque, false, true},
    {video::EMT_UNLIT_NON_TEXTURED_BLEND_NO_DEPTH, Color, 0, AlphaBlend, false, true},
    {video::EMT_UNLIT_TEXTURED_BLEND, TexturedColor, 1, AlphaBlend, true, true},
    {video::EMT_UNLIT_TEXTURED_BLEND_NO_DEPTH, TexturedColor, 1, AlphaBlend, false, true},
    {video::EMT_UNLIT_TEXTURED_ADDITIVE_BLEND_NO_DEPTH_NO_CULLING, TexturedColor, 1, Additive, false, false},
    {video::EMT_UNLIT_TEXTURED_BLEND_TEXTURE_ALPHA_NO_CULLING, TexturedColor, 1, AlphaBlend, true, false},
    {video::EMT_UNLIT_TEXTURED_BLEND_TEXTURE_ALPHA_NO_CULLING_NO_DEPTH, TexturedColor, 1, AlphaBlend, false, false},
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
    pass.FragmentState.setActiveUnitCount(units);
    // Every unit multiplies its texture into the result of the one before it; with no units the
    // loop is skipped and the vertex colour is drawn alone.
    for (u32 u = 0; u < units; ++u) {
        pass.FragmentState.TexEnv[u].EnvMode = video::ETEM_MODULATE;
        pass.FragmentState.TexEnv[u].updateTextureFlags();
    }
    pass.RenderState = renderStateRecord(state);
    return pass;
}

// The programmable counterpart of fixedPass(). Callers give both the same state, so the two
// profiles differ in how a pixel's colour is computed but not in blending, depth or stencil.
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
    SEffect& fx = b.image().Effects.emplace_back(name);
    // The three lists run in parallel: fixed and programmable need at least as many entries as
    // techniques, since they are indexed without a check.
    for (size_t t = 0; t < techniques.size(); ++t) {
        SEffectTechnique& f = fx.Fixed.Techniques.emplace_back();
        f.Name = techniques[t];
        f.Passes = {fixed[t]};
        // The Fixed and Programmable lists are separate, so growing this one leaves the reference
        // f valid.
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
    // The volume must leave the scene's depth untouched, because the second counting pass has to
    // test against the same values as the first.
    s.setDepthMask(false);
    // Stricter than the base state: a volume face at exactly the scene's depth counts as behind
    // it.
    s.setDepthFunc(video::ECF_LESS);
    // Names the side that is dropped, so a pass that culls back faces counts the front ones.
    s.setCullFace(culled);
    s.setStencilTestEnable(true);
    // The stencil test itself lets everything through, which leaves the depth test alone to choose
    // between zFail and zPass.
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
    // Depth test and culling are off, so the quad covers the screen whatever its depth or winding,
    // and blending lets the scene show through the shadow.
    SRenderState s = materialState(AlphaBlend, false, false);
    s.setStencilTestEnable(true);
    s.setStencilFunc(video::ECF_NOTEQUAL);
    s.setStencilRef(0);
    // The three operations keep the counts as they are, so drawing the zone only reads the stencil
    // buffer.
    s.setStencilFail(video::ESO_KEEP);
    s.setStencilZFail(video::ESO_KEEP);
    s.setStencilZPass(video::ESO_KEEP);
    return s;
}

} // namespace

// Packs a render state into the database's record. The first argument of setWord and setFloat is
// an offset that grows by 4 from one 32-bit word to the next; offsets not set here keep what a new
// record holds. Values are shifted without masking, so each has to fit the room before its
// neighbour, such as three bits for a stencil operation.
video::SRenderState renderStateRecord(const SRenderState& s)
{
    video::SRenderState r;
    const u32 blend = u32(s.getBlendSrc()) | (u32(s.getBlendDst()) << 4);
    // The source factor takes bits 0 to 3, the destination factor bits 4 to 7, the reference value
    // starts at bit 16 and the mask at bit 24. A reference of 0 with mask 0xFF adds 0xFF000000.
    r.setWord(0, blend | (u32(s.getStencilRef()) << 16) | (u32(s.getStencilMask()) << 24));
    r.setWord(8, (u32(s.getBlendEquation()) << 12) | (u32(s.getStencilFunc()) << 18) |
                     (u32(s.getStencilFail()) << 21) | (u32(s.getStencilZFail()) << 24) |
                     (u32(s.getStencilZPass()) << 27) | (u32(s.getCullFace()) << 30));
    // From bit 19 on these are mostly single flags. A blended look with depth and culling sets
    // blend (bit 19), cull (20) and depth test (22), together 0x580000; its opaque twin, with
    // blending off, clears bit 19 and sets the depth mask (23), giving 0xD00000. Bit 24 is left
    // clear.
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
    // The null pointer carries only its type, which picks the strings of this enum.
    const char* const* names = video::getStringsInternal((video::E_MATERIAL_TYPE*)nullptr);
    for (const BuiltInLook& look : BuiltInLooks) {
        const SRenderState state = materialState(look.Blending, look.Depth, look.Culling);
        // The name is looked up by enum value, so the rows of BuiltInLooks may stand in any order.
        // Each look becomes an effect of its own with the single technique "main".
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
        // The counts wrap rather than clamp, so they stay right past the buffer's limit: with
        // eight bits, 300 up and 299 down go to 44 and then to 1, where a clamped count would stop
        // at 255 and end at 0.
        SRenderState State;
    } techniques[] = {
        {"DepthPassFirstPass", stencilPass(video::EFS_BACK, video::ESO_KEEP, video::ESO_INCR_WRAP)},
        {"DepthPassSecondPass", stencilPass(video::EFS_FRONT, video::ESO_KEEP, video::ESO_DECR_WRAP)},
        {"DepthFailFirstPass", stencilPass(video::EFS_FRONT, video::ESO_INCR_WRAP, video::ESO_KEEP)},
        {"DepthFailSecondPass", stencilPass(video::EFS_BACK, video::ESO_DECR_WRAP, video::ESO_KEEP)},
        {"DrawShadowZone", shadowZoneState()},
    };
    // For the passes that only count; it reads positions and no colour, since nothing they draw is
    // seen.
    const Program volume{"shaders/shadow_volume.vsh", "shaders/shadow_volume.fsh"};
    std::vector<std::string> names;
    std::vector<SEffectPass> fixed, programmable;
    // Fills the three parallel lists addEffect() expects. For a surface inside the volume, depth
    // pass counts only the front face and depth fail only the back face, so both end at 1 and the
    // zone darkens it. A surface beyond the volume gets 1 up and 1 down from depth pass, and
    // nothing from depth fail, so it stays lit.
    for (const auto& t : techniques) {
        names.push_back(t.Name);
        // The zone is the one technique whose colour reaches the screen, so it takes the program
        // that passes the vertex colour on.
        const bool isZone = std::strcmp(t.Name, "DrawShadowZone") == 0;
        fixed.push_back(fixedPass(0, t.State));
        programmable.push_back(programmablePass(isZone ? Color : volume, t.State));
    }
    SceneDatabaseBuilder b;
    // One effect holds all the techniques, so the passes are told apart by technique name, not by
    // effect.
    addEffect(b, "ShadowVolume", names, fixed, programmable);
    return b.bytes();
}

// The databases come first and the shaders they name after them. The paths are relative, so
// whoever stores the list has to keep the "shaders/" directory for the references to resolve.
std::vector<GeneratedFile> engineEffectFiles()
{
    std::vector<GeneratedFile> files = {{"DefaultEffects.bdae", defaultEffectsDatabase()},
                                        {"ShadowVolume.bdae", shadowVolumeDatabase()}};
    files.insert(files.end(), std::begin(ShaderFiles), std::end(ShaderFiles));
    return files;
}

} // namespace testkit
