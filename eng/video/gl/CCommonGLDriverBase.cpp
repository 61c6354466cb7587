/*
 * Keeps a copy of the OpenGL ES state and calls GL only where a new value differs from it, through
 * either the ES 2.0 or the ES 1.1 function table. The single setters compare, flush, then update
 * GL and the copy. getRenderState and setRenderState save and load the driver-wide part,
 * applyRenderState loads the part that belongs to a material pass, and neither loader flushes.
 * Rectangles pass through fixUpScreenArea, which turns top-down screen coordinates into GL's
 * bottom-up ones. The copy holds only while nobody else changes GL; after foreign GL code
 * restoreRenderState has to send it again.
 */
#include "eng/video/gl/CCommonGLDriverBase.h"

#include "eng/os/Printer.h"
#include "eng/video/IShaderManager.h"

#include <cstring>
#include <string>

namespace eng {
namespace video {

namespace {
// Entry i is the name whose bit initExtensions sets, so the order must follow E_GL_EXTENSION. The
// extra element is for the closing null. An enumerator added without a name would leave a null
// inside the first EGLE_COUNT entries, and the string comparison in initExtensions would then read
// through it.
const char* const GLExtensionNames[EGLE_COUNT + 1] = {
    "GL_ARB_texture_non_power_of_two", "GL_OES_texture_npot", "GL_APPLE_texture_2D_limited_npot",
    "GL_EXT_texture3D", "GL_OES_texture_3D", "GL_ARB_texture_rectangle", "GL_NV_texture_rectangle",
    "GL_EXT_texture_filter_anisotropic", "GL_EXT_framebuffer_object", "GL_ARB_framebuffer_object",
    "GL_OES_framebuffer_object", "GL_OES_texture_cube_map", "GL_OES_blend_subtract", "GL_EXT_blend_minmax",
    "GL_OES_blend_func_separate", "GL_OES_blend_equation_separate", "GL_OES_rgb8_rgba8", "GL_ARM_rgba8",
    "GL_EXT_texture_format_BGRA8888", "GL_APPLE_texture_format_BGRA8888", "GL_IMG_texture_format_BGRA8888",
    "GL_EXT_texture_type_2_10_10_10_REV", "GL_EXT_texture_compression_dxt1", "GL_EXT_texture_compression_s3tc",
    "GL_IMG_texture_compression_pvrtc", "GL_AMD_compressed_ATC_texture", "GL_OES_compressed_ETC1_RGB8_texture",
    "GL_ARB_texture_float", "GL_ARB_half_float_pixel", "GL_NV_half_float", "GL_OES_texture_half_float",
    "GL_OES_texture_float", "GL_OES_depth_texture", "GL_OES_depth24", "GL_OES_depth32",
    "GL_EXT_packed_depth_stencil", "GL_NV_packed_depth_stencil", "GL_OES_packed_depth_stencil",
    "GL_OES_stencil1", "GL_OES_stencil4", "GL_OES_stencil8", "GL_APPLE_texture_max_level",
    "GL_EXT_texture_lod_bias", nullptr};
// Each extension takes one bit of a 32-bit word; this stops the build when the enumeration
// outgrows the Extensions array.
static_assert(EGLE_COUNT <= CCommonGLDriverBase::ExtensionWords * 32, "extension bits");

// Core ES 1.1 and 2.0 have no minimum and maximum blend equations. These are the values from
// GL_EXT_blend_minmax, defined here so that the map does not depend on the GL header having them.
constexpr u32 kGL_MIN_EXT = 0x8007;
constexpr u32 kGL_MAX_EXT = 0x8008;

// Maps the low byte to the range GL wants, 0 to 0 and 255 to 1. Higher bits are masked off, so
// callers only shift the channel down.
float byteToFloat(u32 b) { return (float)(b & 0xFF) * (1.f / 255.f); }
} // namespace

const char* const* getStringsInternal(E_GL_EXTENSION*) { return GLExtensionNames; }

// The maps are indexed by the engine's enumeration values, so their order is fixed by those
// enumerations. They are read through mapGL, or in FaceWindingMap's case with an index cut down to
// one bit.
const u32 CCommonGLDriverBase::CompareFuncMap[8] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                                    GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// Two maps because core ES 1.1 has no wrapping operations. On ES 1.1 an increment at 255 therefore
// stays at 255, where ES 2.0 wraps to 0 in an 8-bit stencil buffer.
const u32 CCommonGLDriverBase::StencilOpMapES2[8] = {GL_KEEP,      GL_ZERO, GL_REPLACE,   GL_INCR,
                                                     GL_INCR_WRAP, GL_DECR, GL_DECR_WRAP, GL_INVERT};
const u32 CCommonGLDriverBase::StencilOpMapES1[8] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR,
                                                     GL_INCR, GL_DECR, GL_DECR,    GL_INVERT};
const u32 CCommonGLDriverBase::FaceCullingMap[3] = {GL_BACK, GL_FRONT, GL_FRONT_AND_BACK};
const u32 CCommonGLDriverBase::FaceWindingMap[2] = {GL_CCW, GL_CW};
// Values from 5 up have no entry, and setBlendEquation and applyRenderState skip them before they
// get here.
const u32 CCommonGLDriverBase::BlendEquationMap[5] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT,
                                                      kGL_MIN_EXT, kGL_MAX_EXT};
// Fifteen factors, 0 to 14. Index 15 would come out of mapGL as entry 0, GL_ZERO.
const u32 CCommonGLDriverBase::BlendFactorMap[15] = {GL_ZERO,
                                                     GL_ONE,
                                                     GL_SRC_COLOR,
                                                     GL_ONE_MINUS_SRC_COLOR,
                                                     GL_SRC_ALPHA,
                                                     GL_ONE_MINUS_SRC_ALPHA,
                                                     GL_DST_COLOR,
                                                     GL_ONE_MINUS_DST_COLOR,
                                                     GL_DST_ALPHA,
                                                     GL_ONE_MINUS_DST_ALPHA,
                                                     GL_CONSTANT_COLOR,
                                                     GL_ONE_MINUS_CONSTANT_COLOR,
                                                     GL_CONSTANT_ALPHA,
                                                     GL_ONE_MINUS_CONSTANT_ALPHA,
                                                     GL_SRC_ALPHA_SATURATE};

// Enumerations from outside the driver are clamped into the tables.
template <size_t N>
static u32 mapGL(const u32 (&table)[N], u32 i)
{
    // An index past the end gives entry 0: 8 in CompareFuncMap becomes GL_NEVER. The index is
    // unsigned, so a negative value arrives as a huge one and ends up there too.
    return table[i < N ? i : 0];
}

// Sets the cached state without calling GL, since no function table is known yet. Some values
// differ from those of a new GL context, such as the depth test being on, its function LEQUAL and
// dithering off. GL has to be brought into line, as restoreRenderState does, before the setters'
// tests for equal values can be relied on.
CCommonGLDriverBase::CCommonGLDriverBase(IDevice* device, IShaderManager* shaderManager)
    : IVideoDriver(device, shaderManager), GL2(nullptr), GL1(nullptr), Saved2DOption(false), QuadVertices{},
      BlendEnable(false), CullFaceEnable(false), DepthTestEnable(true), DepthMask(true), DitherEnable(false),
      PolygonOffsetFillEnable(false), PolygonOffsetLineEnable(false), PolygonOffsetPointEnable(false),
      SampleAlphaToCoverageEnable(false), SampleCoverageEnable(false), SampleCoverageInvert(false),
      ScissorEnable(false), StencilTestEnable(false), CullFace(EFS_BACK), FrontFace(EFW_CCW), DepthFunc(ECF_LEQUAL),
      PolygonModeFront(EPM_FILL), PolygonModeBack(EPM_FILL), ColorMask{true, true, true, true},
      StencilFunc{(u8)ECF_ALWAYS, 0, 0xFF}, StencilOp{0, 0, 0}, StencilWriteMask(0xFF), ClearStencil(0),
      BlendEquation(EBE_ADD), BlendFunc{(u8)EBF_ONE, (u8)EBF_ZERO}, BlendColor(0), ClearColor(0xFF000000u),
      ClearDepth(1.f), DepthNear(0.f), DepthFar(1.f), LineWidth(1.f), PointSize(1.f), PolygonOffsetFactor(0.f),
      PolygonOffsetUnits(1.f), SampleCoverageValue(1.f), Scissor(0, 0, 0, 0), ScissorOrientation(EOO_0),
      Viewport(0, 0, 0, 0), ViewportOrientation(EOO_0), BoundBuffers{0, 0}, ActiveTextureUnit(0),
      UnpackAlignment(4), EnabledVertexArrays(0), ColorFormat(EPF_R8G8B8), BoundTextures{}, FlipY(false),
      MaxColorAttachments(0), GLVersion(0), MaxAnisotropy(0.f), Extensions{}, AlwaysFullCompressedUpload(false),
      In2DMode(false)
{
    // Every format starts out as unknown, so a row that nobody fills in later does not pass for a
    // supported format.
    for (SPixelFormatRow& row : PixelFormats)
        row = SPixelFormatRow{(u16)EPF_UNKNOWN, (u16)EPF_UNKNOWN, 0, 0, 0, 0};
}

CCommonGLDriverBase::~CCommonGLDriverBase()
{
    // The shaders free their GL objects while the entry points are still ours;
    // the registry itself goes with the IVideoDriver part.
    if (ShaderManager)
        ShaderManager->clearDriverSpecificResources();
    GL2 = nullptr;
    GL1 = nullptr;
}

// Registers the object with its driver, so that releaseLinks can reach it while the GL functions
// are still there. A null owner is allowed and means no registration.
CGLObjectLink::CGLObjectLink(CCommonGLDriverBase* owner) : Owner(owner)
{
    if (Owner)
        Owner->link(this);
}

CGLObjectLink::~CGLObjectLink()
{
    // Owner is null here if releaseLinks has already run, so an object that outlives its driver
    // does not touch it.
    if (Owner)
        Owner->unlink(this);
}

// Makes every linked object give up its GL names and then cuts its tie to the driver. The objects
// themselves are not deleted and may live on.
void CCommonGLDriverBase::releaseLinks()
{
    // The loop walks a private set, so an object that unlinks itself meanwhile changes Links and
    // not the set being iterated. A moved-from container has no guaranteed content, hence the
    // explicit clear.
    const std::unordered_set<CGLObjectLink*> live = std::move(Links);
    Links.clear();
    for (CGLObjectLink* object : live) {
        object->releaseGL();
        // Cleared only after releaseGL, which may still need the driver to reach the GL functions.
        object->Owner = nullptr;
    }
}

// Setting one table clears the other, so at most one of GL2 and GL1 is non-null, and testing
// either one is how the rest of the code asks for the API level. Only the pointer is kept: the
// table must stay alive as long as the driver uses it.
void CCommonGLDriverBase::setGLFunctions(const GLES2Functions* gl)
{
    GL2 = gl;
    GL1 = nullptr;
}

void CCommonGLDriverBase::setGLFunctions(const GLES1Functions* gl)
{
    GL1 = gl;
    GL2 = nullptr;
}

const core::CMatrix4<float>& CCommonGLDriverBase::getTransform(E_TRANSFORMATION_STATE state) const
{
    // A state outside the enumeration gets the first matrix, so the returned reference is valid
    // for any argument.
    return Matrices[(u32)state < ETS_COUNT ? (u32)state : 0];
}

void CCommonGLDriverBase::getBlendFunc(E_BLEND_FACTOR& src, E_BLEND_FACTOR& dst) const
{
    src = (E_BLEND_FACTOR)BlendFunc[0];
    dst = (E_BLEND_FACTOR)BlendFunc[1];
}

void CCommonGLDriverBase::getColorMask(bool& r, bool& g, bool& b, bool& a) const
{
    r = ColorMask[0];
    g = ColorMask[1];
    b = ColorMask[2];
    a = ColorMask[3];
}

void CCommonGLDriverBase::getDepthRange(float& zNear, float& zFar) const
{
    zNear = DepthNear;
    zFar = DepthFar;
}

void CCommonGLDriverBase::getPolygonOffset(float& factor, float& units) const
{
    factor = PolygonOffsetFactor;
    units = PolygonOffsetUnits;
}

// Switches a capability in GL without looking at or changing the cached flag; callers do both. The
// lambda takes its table as auto because the ES 1.1 and ES 2.0 tables are different types and one
// body serves both.
void CCommonGLDriverBase::glEnableCap(u32 cap, bool on) const
{
    gl([&](const auto& f) {
        if (on)
            f.Enable(cap);
        else
            f.Disable(cap);
    });
}

u32 CCommonGLDriverBase::stencilOpGL(u8 op) const { return GL1 ? mapGL(StencilOpMapES1, op) : mapGL(StencilOpMapES2, op); }

// Flipping the picture vertically reverses the direction in which every triangle turns. With FlipY
// set, counterclockwise (index 0) is therefore sent as 1 - 0 = 1, GL_CW, so that the same faces
// stay in front. The cached FrontFace keeps the unflipped value, so code that changes FlipY must
// send the winding again.
u32 CCommonGLDriverBase::windingGL(E_FACE_WINDING w) const
{
    const u32 i = (u32)w & 1u;
    return FaceWindingMap[FlipY ? 1u - i : i];
}

// Only the screen is rotated with the device; anything drawn into another target stays upright.
E_ORIENTATION CCommonGLDriverBase::effectiveOrientation() const
{
    return drawsToScreen() ? Orientation : EOO_0;
}

// Splits a packed colour with red in the lowest byte and alpha in the highest, so 0xFF000000 is
// opaque black. With clear set it goes out as the clear colour, otherwise as the blend colour,
// which only ES 2.0 has; on ES 1.1 the latter does nothing.
void CCommonGLDriverBase::sendColor(bool clear, SColor c) const
{
    const float r = byteToFloat(c.color), g = byteToFloat(c.color >> 8), b = byteToFloat(c.color >> 16),
                a = byteToFloat(c.color >> 24);
    if (clear)
        gl([&](const auto& f) { f.ClearColor(r, g, b, a); });
    else if (GL2)
        GL2->BlendColor(r, g, b, a);
}

// On ES 1.1 the entry point comes from an extension and may be null, in which case nothing is
// sent.
void CCommonGLDriverBase::sendBlendEquation(E_BLEND_EQUATION e) const
{
    const u32 mode = mapGL(BlendEquationMap, (u32)e);
    if (GL2)
        GL2->BlendEquation(mode);
    else if (GL1 && GL1->BlendEquationOES)
        GL1->BlendEquationOES(mode);
}

// GL takes function, reference and mask in one call, so a change of one sends all three. The
// values come from StencilFunc, which callers must update first.
void CCommonGLDriverBase::sendStencilFunc() const
{
    gl([&](const auto& f) { f.StencilFunc(mapGL(CompareFuncMap, StencilFunc[0]), StencilFunc[1], StencilFunc[2]); });
}

void CCommonGLDriverBase::sendStencilOp() const
{
    gl([&](const auto& f) { f.StencilOp(stencilOpGL(StencilOp[0]), stencilOpGL(StencilOp[1]), stencilOpGL(StencilOp[2])); });
}

// The GL box of a rectangle under the current target and orientation. Empty rectangles are allowed
// here, and with that fixUpScreenArea cannot fail, so its result is not looked at.
CCommonGLDriverBase::SGLBox CCommonGLDriverBase::glBox(const core::rect<int>& r) const
{
    SGLBox b;
    fixUpScreenArea(r, b.X, b.Y, b.W, b.H, true, false);
    return b;
}

void CCommonGLDriverBase::sendScissor()
{
    // ScissorBox remembers what GL was really given. The same Scissor rectangle can need another
    // box once the target, the screen size or the orientation changes, and comparing boxes is how
    // that is noticed.
    ScissorBox = glBox(Scissor);
    gl([&](const auto& f) { f.Scissor(ScissorBox.X, ScissorBox.Y, ScissorBox.W, ScissorBox.H); });
}

// Sends the unchanged scissor rectangle again if its GL box has moved since it was last sent. When
// the box is the same it returns before the flush, so calling it often costs little.
void CCommonGLDriverBase::refreshScissor()
{
    if (glBox(Scissor) == ScissorBox)
        return;
    flush();
    ScissorOrientation = effectiveOrientation();
    sendScissor();
}

// True the first time a given substitution is seen, so a caller can report each one once. The key
// packs the source format into the upper 16 bits, the target into bits 1 to 15 and the render
// target flag into bit 0: 3 to 5 for a render target gives 0x0003000B. The lock guards the set
// against concurrent callers.
bool CCommonGLDriverBase::firstFormatSubstitution(u32 from, u32 to, bool renderTarget)
{
    thread::CScopedLock hold(SubstitutionsLock);
    return ReportedSubstitutions.insert((from & 0xFFFF) << 16 | (to & 0x7FFF) << 1 | (renderTarget ? 1u : 0u)).second;
}

// Body of the on/off setters. The flush has to come before the GL call, so that work the driver
// still holds back is drawn under the old state, and it is skipped when nothing changes.
#define REEF_GL_CACHED_ENABLE(Setter, Field, Cap)                                                                       \
    void CCommonGLDriverBase::Setter(bool on)                                                                         \
    {                                                                                                                  \
        if (Field == on)                                                                                               \
            return;                                                                                                    \
        flush();                                                                                                       \
        glEnableCap(Cap, on);                                                                                          \
        Field = on;                                                                                                    \
    }
// Polygon offset has a setter here for filled polygons only, because OpenGL ES has no such
// capability for lines and points.
REEF_GL_CACHED_ENABLE(setBlendEnable, BlendEnable, GL_BLEND)
REEF_GL_CACHED_ENABLE(setCullFaceEnable, CullFaceEnable, GL_CULL_FACE)
REEF_GL_CACHED_ENABLE(setDepthTestEnable, DepthTestEnable, GL_DEPTH_TEST)
REEF_GL_CACHED_ENABLE(setDitherEnable, DitherEnable, GL_DITHER)
REEF_GL_CACHED_ENABLE(setPolygonOffsetFillEnable, PolygonOffsetFillEnable, GL_POLYGON_OFFSET_FILL)
REEF_GL_CACHED_ENABLE(setSampleAlphaToCoverageEnable, SampleAlphaToCoverageEnable, GL_SAMPLE_ALPHA_TO_COVERAGE)
REEF_GL_CACHED_ENABLE(setSampleCoverageEnable, SampleCoverageEnable, GL_SAMPLE_COVERAGE)
REEF_GL_CACHED_ENABLE(setScissorEnable, ScissorEnable, GL_SCISSOR_TEST)
REEF_GL_CACHED_ENABLE(setStencilTestEnable, StencilTestEnable, GL_STENCIL_TEST)
#undef REEF_GL_CACHED_ENABLE

void CCommonGLDriverBase::setBlendColor(SColor c)
{
    // ES 1.1 has no blend colour.
    if (GL1 || c.color == BlendColor.color)
        return;
    flush();
    sendColor(false, c);
    BlendColor = c;
}

void CCommonGLDriverBase::setBlendEquation(E_BLEND_EQUATION e)
{
    // Equations past the map are dropped without touching GL or the cache, so the previous one
    // stays in force.
    if (e == BlendEquation || (u32)e >= 5)
        return;
    // Without the capability ES 1.1 keeps its fixed additive blending, and BlendEquation goes on
    // saying what GL really does.
    if (GL1 && !hasCapability(EC_BLEND_EQUATION))
        return;
    flush();
    sendBlendEquation(e);
    BlendEquation = e;
}

void CCommonGLDriverBase::setBlendFunc(E_BLEND_FACTOR src, E_BLEND_FACTOR dst)
{
    if ((u8)src == BlendFunc[0] && (u8)dst == BlendFunc[1])
        return;
    flush();
    // Source and destination share one GL call, so changing either sends both.
    gl([&](const auto& f) { f.BlendFunc(mapGL(BlendFactorMap, src), mapGL(BlendFactorMap, dst)); });
    BlendFunc[0] = (u8)src;
    BlendFunc[1] = (u8)dst;
}

// GL applies this mask to clears as well as to draws, so a clear with a channel masked off leaves
// that channel as it was.
void CCommonGLDriverBase::setColorMask(bool r, bool g, bool b, bool a)
{
    if (ColorMask[0] == r && ColorMask[1] == g && ColorMask[2] == b && ColorMask[3] == a)
        return;
    flush();
    gl([&](const auto& f) { f.ColorMask(r, g, b, a); });
    ColorMask[0] = r;
    ColorMask[1] = g;
    ColorMask[2] = b;
    ColorMask[3] = a;
}

void CCommonGLDriverBase::setClearColor(SColor c)
{
    if (c.color == ClearColor.color)
        return;
    flush();
    sendColor(true, c);
    ClearColor = c;
}

void CCommonGLDriverBase::setCullFace(E_FACE_SIDE side)
{
    if (side == CullFace)
        return;
    flush();
    gl([&](const auto& f) { f.CullFace(mapGL(FaceCullingMap, side)); });
    CullFace = side;
}

void CCommonGLDriverBase::setFrontFace(E_FACE_WINDING w)
{
    if (w == FrontFace)
        return;
    flush();
    // Sent through windingGL, which takes FlipY into account, while the cache below stores the
    // winding as the caller gave it.
    gl([&](const auto& f) { f.FrontFace(windingGL(w)); });
    FrontFace = w;
}

void CCommonGLDriverBase::setDepthFunc(E_COMPARE_FUNC fn)
{
    if (fn == DepthFunc)
        return;
    flush();
    gl([&](const auto& f) { f.DepthFunc(mapGL(CompareFuncMap, fn)); });
    DepthFunc = fn;
}

// The mask also holds for clears: with it off, clearing the depth buffer changes nothing.
void CCommonGLDriverBase::setDepthMask(bool on)
{
    if (on == DepthMask)
        return;
    flush();
    gl([&](const auto& f) { f.DepthMask(on); });
    DepthMask = on;
}

void CCommonGLDriverBase::setClearDepth(float d)
{
    if (d == ClearDepth)
        return;
    flush();
    gl([&](const auto& f) { f.ClearDepthf(d); });
    ClearDepth = d;
}

void CCommonGLDriverBase::setDepthRange(float zNear, float zFar)
{
    if (zNear == DepthNear && zFar == DepthFar)
        return;
    flush();
    gl([&](const auto& f) { f.DepthRangef(zNear, zFar); });
    DepthNear = zNear;
    DepthFar = zFar;
}

void CCommonGLDriverBase::setLineWidth(float w)
{
    if (w == LineWidth)
        return;
    flush();
    gl([&](const auto& f) { f.LineWidth(w); });
    LineWidth = w;
}

// ES 2.0 has no fixed point size, since there the vertex shader writes it. In that case the value
// is only stored, and no flush is needed because GL does not change.
void CCommonGLDriverBase::setPointSize(float s)
{
    if (s == PointSize)
        return;
    if (GL1) {
        flush();
        GL1->PointSize(s);
    }
    PointSize = s;
}

void CCommonGLDriverBase::setPolygonOffset(float factor, float units)
{
    if (factor == PolygonOffsetFactor && units == PolygonOffsetUnits)
        return;
    flush();
    gl([&](const auto& f) { f.PolygonOffset(factor, units); });
    PolygonOffsetFactor = factor;
    PolygonOffsetUnits = units;
}

// The inversion and the coverage value travel in the same GL call, so each of the two setters
// passes the cached value of the other.
void CCommonGLDriverBase::setSampleCoverageInvert(bool on)
{
    if (on == SampleCoverageInvert)
        return;
    flush();
    gl([&](const auto& f) { f.SampleCoverage(SampleCoverageValue, on); });
    SampleCoverageInvert = on;
}

void CCommonGLDriverBase::setSampleCoverageValue(float v)
{
    if (v == SampleCoverageValue)
        return;
    flush();
    gl([&](const auto& f) { f.SampleCoverage(v, SampleCoverageInvert); });
    SampleCoverageValue = v;
}

void CCommonGLDriverBase::setScissor(const core::rect<int>& r)
{
    const E_ORIENTATION o = effectiveOrientation();
    const IRenderTarget* top = getCurrentRenderTarget();
    // An equal rectangle is not enough to skip the call. The orientation, a resized target or a
    // different GL box for the same rectangle each make it necessary to send again.
    if (r == Scissor && o == ScissorOrientation && !(top && top->isSizeChanged()) && glBox(r) == ScissorBox)
        return;
    flush();
    Scissor = r;
    ScissorOrientation = o;
    sendScissor();
}

void CCommonGLDriverBase::setStencilFunc(E_COMPARE_FUNC fn)
{
    if ((u8)fn == StencilFunc[0])
        return;
    flush();
    // The stencil setters store before they send, the reverse of most setters here, because
    // sendStencilFunc and sendStencilOp read the cached arrays.
    StencilFunc[0] = (u8)fn;
    sendStencilFunc();
}

void CCommonGLDriverBase::setStencilFuncRef(u8 ref)
{
    if (ref == StencilFunc[1])
        return;
    flush();
    StencilFunc[1] = ref;
    sendStencilFunc();
}

void CCommonGLDriverBase::setStencilFuncMask(u8 mask)
{
    if (mask == StencilFunc[2])
        return;
    flush();
    StencilFunc[2] = mask;
    sendStencilFunc();
}

// Entry 0 is used when the stencil test fails, 1 when the stencil passes but depth fails, and 2
// when both pass. This is also the argument order of glStencilOp.
void CCommonGLDriverBase::setStencilOpFail(E_STENCIL_OP op)
{
    if ((u8)op == StencilOp[0])
        return;
    flush();
    StencilOp[0] = (u8)op;
    sendStencilOp();
}

void CCommonGLDriverBase::setStencilOpZFail(E_STENCIL_OP op)
{
    if ((u8)op == StencilOp[1])
        return;
    flush();
    StencilOp[1] = (u8)op;
    sendStencilOp();
}

void CCommonGLDriverBase::setStencilOpZPass(E_STENCIL_OP op)
{
    if ((u8)op == StencilOp[2])
        return;
    flush();
    StencilOp[2] = (u8)op;
    sendStencilOp();
}

// Selects the stencil bits that draws and clears may write. The mask used in the comparison is a
// separate one, StencilFunc[2].
void CCommonGLDriverBase::setStencilMask(u8 mask)
{
    if (mask == StencilWriteMask)
        return;
    flush();
    gl([&](const auto& f) { f.StencilMask(mask); });
    StencilWriteMask = mask;
}

void CCommonGLDriverBase::setClearStencil(u8 s)
{
    if (s == ClearStencil)
        return;
    flush();
    gl([&](const auto& f) { f.ClearStencil(s); });
    ClearStencil = s;
}

// Converts the rectangle to a GL box and sends it if the box or anything it depends on has
// changed. It flushes before doing the comparison, so unlike the setters above it flushes even
// when nothing changes.
void CCommonGLDriverBase::setViewportImpl(const core::rect<int>& viewport)
{
    flush();
    const E_ORIENTATION o = effectiveOrientation();
    const IRenderTarget* top = getCurrentRenderTarget();
    SGLBox box;
    const bool valid = fixUpScreenArea(viewport, box.X, box.Y, box.W, box.H, false, false);
    if (viewport == Viewport && o == ViewportOrientation && !(top && top->isSizeChanged()) && box == ViewportBox)
        return;
    // A viewport less than one pixel wide or high is ignored, and both GL and the cache keep the
    // previous one.
    if (!valid)
        return;
    const int w = box.W, h = box.H;
    gl([&](const auto& f) { f.Viewport(box.X, box.Y, box.W, box.H); });
    ViewportBox = box;
    // In 2D mode the projection follows the viewport's size.
    if (In2DMode) {
        int ox = 0, oy = 0, ow = 0, oh = 0;
        // Viewport still holds the old rectangle here, so this yields its converted size. A
        // viewport that only moved leaves the projection alone.
        fixUpScreenArea(Viewport, ox, oy, ow, oh, true, false);
        if (ow != w || oh != h)
            set2DProjection();
    }
    Viewport = viewport;
    ViewportOrientation = o;
}

// Converts a top-down rectangle into GL's x, y, width and height, with y counted from the bottom.
// It returns false only for an empty rectangle when allowEmpty is off; w and h have been written
// by then, x and y have not. Example on an unrotated screen 480 high without margin, where
// screen2Device leaves the rectangle alone: (10, 20) to (110, 70) gives w = 100, h = 50 and y =
// 480 - 20 - 50 = 410.
bool CCommonGLDriverBase::fixUpScreenArea(const core::rect<int>& r, int& x, int& y, int& w, int& h, bool allowEmpty,
                                          bool forceScreen) const
{
    w = r.LowerRightCorner.X - r.UpperLeftCorner.X;
    h = r.LowerRightCorner.Y - r.UpperLeftCorner.Y;
    if (!allowEmpty && (w < 1 || h < 1))
        return false;
    const IRenderTarget* screen = getScreenRenderTarget();
    // With a target count other than 1, or without a screen target, the rectangle is used as it
    // is, neither rotated nor flipped. forceScreen overrides the count but cannot replace a
    // missing screen.
    if ((getRenderTargetCount() != 1 && !forceScreen) || !screen) {
        x = r.UpperLeftCorner.X;
        y = r.UpperLeftCorner.Y;
        return true;
    }
    core::rect<int> m = r;
    screen2Device(m);
    int H;
    // On a quarter turn the width on screen runs along the device's height. So w and h change
    // places, and the height to flip against is the screen's width plus its margin.
    if (drawsToScreen() && (Orientation == EOO_90 || Orientation == EOO_270)) {
        const int t = w;
        w = h;
        h = t;
        H = screen->getSize().Width + screen->getMargin().Width;
    } else {
        H = screen->getSize().Height + screen->getMargin().Height;
    }
    x = m.UpperLeftCorner.X;
    // GL wants the lower edge, so the height is subtracted as well. This must come after the swap,
    // because h has to be the height on the device.
    y = H - m.UpperLeftCorner.Y - h;
    return true;
}

// Changes a projection made for depth 0 to 1 into one for GL's clip range of -w to w, which means
// replacing z by 2z - w. Then it applies the vertical flip and the screen orientation.
void CCommonGLDriverBase::fixUpProjectionMatrix(core::CMatrix4<f32>& m) const
{
    // With m[11] at 0 the projection is parallel and w is 1, so the 1 comes off the constant term:
    // m[10] = 0.01 and m[14] = 0 become 0.02 and -1, which sends depth 0 to -1 and depth 100 to 1.
    // Otherwise w is taken to be z itself, that is m[11] = 1, and the 1 comes off the z factor
    // m[10].
    if (m[11] == 0.f) {
        m[14] = 2.f * m[14] - 1.f;
        m[10] = 2.f * m[10];
    } else {
        m[10] = 2.f * m[10] - 1.f;
        m[14] = 2.f * m[14];
    }
    // These four elements produce the clip-space y, so negating them turns the picture upside
    // down. windingGL makes up for the reversed triangle direction.
    if (FlipY) {
        m[1] = -m[1];
        m[5] = -m[5];
        m[9] = -m[9];
        m[13] = -m[13];
    }
    fixUpProjectionMatrixOrientation(m);
}

// Packs the driver-wide state in the form setRenderState reads. In Flags, bits 0 to 7 are the
// stencil write mask, 8 to 15 the stencil clear value, 16 to 19 the colour mask from red to alpha,
// 20 dithering and 21 the scissor test.
void CCommonGLDriverBase::getRenderState(detail::driver::SRenderState& out) const
{
    // The upper ten bits are not this method's and are kept as the caller had them. With those at
    // zero, the values set by the constructor pack to 0x000F00FF.
    u32 w = out.Flags & 0xFFC00000u;
    w |= StencilWriteMask;
    w |= (u32)ClearStencil << 8;
    for (u32 i = 0; i < 4; ++i)
        if (ColorMask[i])
            w |= 1u << (16 + i);
    if (DitherEnable)
        w |= 1u << 20;
    if (ScissorEnable)
        w |= 1u << 21;
    out.Flags = w;
    out.ClearColor = ClearColor;
    out.ClearDepth = ClearDepth;
    out.DepthNear = DepthNear;
    out.DepthFar = DepthFar;
    out.Scissor[0] = Scissor.UpperLeftCorner.X;
    out.Scissor[1] = Scissor.UpperLeftCorner.Y;
    out.Scissor[2] = Scissor.LowerRightCorner.X;
    out.Scissor[3] = Scissor.LowerRightCorner.Y;
}

// Loads a state packed by getRenderState, sending only the differences. It does not flush, so a
// caller with draws still held back must flush first, or they would be drawn under the new state.
// The bit positions must stay the same in both methods.
void CCommonGLDriverBase::setRenderState(const detail::driver::SRenderState& s)
{
    const bool scissorOn = (s.Flags >> 21) & 1u;
    if (scissorOn != ScissorEnable) {
        glEnableCap(GL_SCISSOR_TEST, scissorOn);
        ScissorEnable = scissorOn;
    }
    const core::rect<int> r(s.Scissor[0], s.Scissor[1], s.Scissor[2], s.Scissor[3]);
    const E_ORIENTATION o = effectiveOrientation();
    // The GL box is compared too, since an equal rectangle may lie elsewhere on the current
    // target.
    if (!(r == Scissor) || o != ScissorOrientation || !(glBox(r) == ScissorBox)) {
        Scissor = r;
        ScissorOrientation = o;
        sendScissor();
    }
    const bool mask[4] = {((s.Flags >> 16) & 1u) != 0, ((s.Flags >> 17) & 1u) != 0, ((s.Flags >> 18) & 1u) != 0,
                          ((s.Flags >> 19) & 1u) != 0};
    // The comparison is bytewise, which works because both arrays hold plain bools with the value
    // 0 or 1.
    if (std::memcmp(mask, ColorMask, sizeof(mask)) != 0) {
        gl([&](const auto& f) { f.ColorMask(mask[0], mask[1], mask[2], mask[3]); });
        std::memcpy(ColorMask, mask, sizeof(mask));
    }
    if (s.ClearColor.color != ClearColor.color) {
        sendColor(true, s.ClearColor);
        ClearColor = s.ClearColor;
    }
    if (s.ClearDepth != ClearDepth) {
        gl([&](const auto& f) { f.ClearDepthf(s.ClearDepth); });
        ClearDepth = s.ClearDepth;
    }
    if (s.DepthNear != DepthNear || s.DepthFar != DepthFar) {
        gl([&](const auto& f) { f.DepthRangef(s.DepthNear, s.DepthFar); });
        DepthNear = s.DepthNear;
        DepthFar = s.DepthFar;
    }
    const bool dither = (s.Flags >> 20) & 1u;
    if (dither != DitherEnable) {
        glEnableCap(GL_DITHER, dither);
        DitherEnable = dither;
    }
    const u8 writeMask = (u8)(s.Flags & 0xFF);
    if (writeMask != StencilWriteMask) {
        gl([&](const auto& f) { f.StencilMask(writeMask); });
        StencilWriteMask = writeMask;
    }
    const u8 clearStencil = (u8)((s.Flags >> 8) & 0xFF);
    if (clearStencil != ClearStencil) {
        gl([&](const auto& f) { f.ClearStencil(clearStencil); });
        ClearStencil = clearStencil;
    }
}

// Brings GL to the state of a material pass, sending only the differences and without a flush.
// While a feature is off, its parameters are neither sent nor cached: the cache keeps what GL last
// received, so the comparison is still right when a later pass turns the feature on.
void CCommonGLDriverBase::applyRenderState(const detail::renderpass::SRenderState& s)
{
    // 1. Blend.
    if (s.getBlendEnable()) {
        if (!BlendEnable) {
            glEnableCap(GL_BLEND, true);
            BlendEnable = true;
        }
        const E_BLEND_EQUATION eq = s.getBlendEquation();
        if (eq != BlendEquation && (u32)eq < 5) {
            if (GL2 || hasCapability(EC_BLEND_EQUATION)) {
                sendBlendEquation(eq);
                BlendEquation = eq;
            } else if (eq != EBE_ADD) {
                // BlendEquation is left alone here because GL was not changed, so the message
                // comes again each time such a pass is applied.
                os::Printer::log("Blend equation not supported", "ignoring", ELL_ERROR);
            }
        }
        const u8 src = (u8)s.getBlendSrc(), dst = (u8)s.getBlendDst();
        if (src != BlendFunc[0] || dst != BlendFunc[1]) {
            gl([&](const auto& f) { f.BlendFunc(mapGL(BlendFactorMap, src), mapGL(BlendFactorMap, dst)); });
            BlendFunc[0] = src;
            BlendFunc[1] = dst;
        }
        if (GL2 && s.BlendColor != BlendColor.color) {
            BlendColor = SColor(s.BlendColor);
            sendColor(false, BlendColor);
        }
    } else if (BlendEnable) {
        glEnableCap(GL_BLEND, false);
        BlendEnable = false;
    }
    // 2. Cull.
    if (s.getCullFaceEnable()) {
        if (!CullFaceEnable) {
            glEnableCap(GL_CULL_FACE, true);
            CullFaceEnable = true;
        }
        if (s.getCullFace() != CullFace) {
            // In this method the cache is often written first and the lambda then reads the
            // member, so the two lines cannot change places.
            CullFace = s.getCullFace();
            gl([&](const auto& f) { f.CullFace(mapGL(FaceCullingMap, CullFace)); });
        }
    } else if (CullFaceEnable) {
        glEnableCap(GL_CULL_FACE, false);
        CullFaceEnable = false;
    }
    // 3. Depth test.
    if (s.getDepthTestEnable()) {
        if (!DepthTestEnable) {
            glEnableCap(GL_DEPTH_TEST, true);
            DepthTestEnable = true;
        }
        if (s.getDepthFunc() != DepthFunc) {
            DepthFunc = s.getDepthFunc();
            gl([&](const auto& f) { f.DepthFunc(mapGL(CompareFuncMap, DepthFunc)); });
        }
    } else if (DepthTestEnable) {
        glEnableCap(GL_DEPTH_TEST, false);
        DepthTestEnable = false;
    }
    // 4. Polygon offset.
    if (s.getPolygonOffsetFillEnable() || s.getPolygonOffsetLineEnable() || s.getPolygonOffsetPointEnable()) {
        if (s.getPolygonOffsetFillEnable() && !PolygonOffsetFillEnable) {
            glEnableCap(GL_POLYGON_OFFSET_FILL, true);
            PolygonOffsetFillEnable = true;
        }
        // OpenGL ES has no capability for these two, so they are only remembered and nothing is
        // sent.
        PolygonOffsetLineEnable = s.getPolygonOffsetLineEnable();
        PolygonOffsetPointEnable = s.getPolygonOffsetPointEnable();
        if (s.PolygonOffsetFactor != PolygonOffsetFactor || s.PolygonOffsetUnits != PolygonOffsetUnits) {
            PolygonOffsetFactor = s.PolygonOffsetFactor;
            PolygonOffsetUnits = s.PolygonOffsetUnits;
            gl([&](const auto& f) { f.PolygonOffset(PolygonOffsetFactor, PolygonOffsetUnits); });
        }
    } else if (PolygonOffsetFillEnable || PolygonOffsetLineEnable || PolygonOffsetPointEnable) {
        glEnableCap(GL_POLYGON_OFFSET_FILL, false);
        PolygonOffsetFillEnable = PolygonOffsetLineEnable = PolygonOffsetPointEnable = false;
    }
    // 5. Sample coverage.
    if (s.getSampleCoverageEnable()) {
        if (!SampleCoverageEnable) {
            glEnableCap(GL_SAMPLE_COVERAGE, true);
            SampleCoverageEnable = true;
        }
        if (s.getSampleCoverageInvert() != SampleCoverageInvert || s.SampleCoverageValue != SampleCoverageValue) {
            SampleCoverageInvert = s.getSampleCoverageInvert();
            SampleCoverageValue = s.SampleCoverageValue;
            gl([&](const auto& f) { f.SampleCoverage(SampleCoverageValue, SampleCoverageInvert); });
        }
    } else if (SampleCoverageEnable) {
        glEnableCap(GL_SAMPLE_COVERAGE, false);
        SampleCoverageEnable = false;
    }
    // 6. Stencil.
    if (s.getStencilTestEnable()) {
        if (!StencilTestEnable) {
            glEnableCap(GL_STENCIL_TEST, true);
            StencilTestEnable = true;
        }
        // Gathered in the order of StencilFunc, so one comparison covers function, reference and
        // mask, and a change of any of them costs a single GL call. The operations below work in
        // the same way.
        const u8 fn[3] = {(u8)s.getStencilFunc(), s.getStencilRef(), s.getStencilMask()};
        if (std::memcmp(fn, StencilFunc, 3) != 0) {
            std::memcpy(StencilFunc, fn, 3);
            sendStencilFunc();
        }
        const u8 op[3] = {(u8)s.getStencilFail(), (u8)s.getStencilZFail(), (u8)s.getStencilZPass()};
        if (std::memcmp(op, StencilOp, 3) != 0) {
            std::memcpy(StencilOp, op, 3);
            sendStencilOp();
        }
    } else if (StencilTestEnable) {
        glEnableCap(GL_STENCIL_TEST, false);
        StencilTestEnable = false;
    }
    // 7. The rest.
    if (s.getFrontFace() != FrontFace) {
        FrontFace = s.getFrontFace();
        gl([&](const auto& f) { f.FrontFace(windingGL(FrontFace)); });
    }
    if (s.getDepthMask() != DepthMask) {
        DepthMask = s.getDepthMask();
        gl([&](const auto& f) { f.DepthMask(DepthMask); });
    }
    // A width GL refuses (0 in a pass that never set one) is not sent.
    if (s.LineWidth > 0.f && s.LineWidth != LineWidth) {
        LineWidth = s.LineWidth;
        gl([&](const auto& f) { f.LineWidth(LineWidth); });
    }
    if (s.PointSize != PointSize) {
        PointSize = s.PointSize;
        if (GL1)
            GL1->PointSize(PointSize);
    }
    // OpenGL ES cannot draw polygons as lines or points by itself, so the modes are only stored;
    // the driver's draw path handles them in software.
    PolygonModeFront = s.getPolygonModeFront();
    PolygonModeBack = s.getPolygonModeBack();
    if (s.getSampleAlphaToCoverageEnable() != SampleAlphaToCoverageEnable) {
        SampleAlphaToCoverageEnable = s.getSampleAlphaToCoverageEnable();
        glEnableCap(GL_SAMPLE_ALPHA_TO_COVERAGE, SampleAlphaToCoverageEnable);
    }
}

// Sends the cached values to GL without comparing, for use after code outside the driver has
// changed the context. The cache is taken as the truth, and GL is never asked for its current
// state. A parameter is sent even if its feature is off, because later comparisons assume that GL
// has it.
void CCommonGLDriverBase::restoreRenderState()
{
    glEnableCap(GL_BLEND, BlendEnable);
    if (GL2 || hasCapability(EC_BLEND_EQUATION))
        sendBlendEquation(BlendEquation);
    gl([&](const auto& f) {
        f.BlendFunc(mapGL(BlendFactorMap, BlendFunc[0]), mapGL(BlendFactorMap, BlendFunc[1]));
        f.ColorMask(ColorMask[0], ColorMask[1], ColorMask[2], ColorMask[3]);
    });
    sendColor(true, ClearColor);
    glEnableCap(GL_CULL_FACE, CullFaceEnable);
    gl([&](const auto& f) {
        f.CullFace(mapGL(FaceCullingMap, CullFace));
        f.FrontFace(windingGL(FrontFace));
    });
    glEnableCap(GL_DEPTH_TEST, DepthTestEnable);
    gl([&](const auto& f) {
        f.DepthFunc(mapGL(CompareFuncMap, DepthFunc));
        f.DepthMask(DepthMask);
        f.ClearDepthf(ClearDepth);
        f.DepthRangef(DepthNear, DepthFar);
    });
    glEnableCap(GL_DITHER, DitherEnable);
    gl([&](const auto& f) { f.LineWidth(LineWidth); });
    if (GL1)
        GL1->PointSize(PointSize);
    glEnableCap(GL_POLYGON_OFFSET_FILL, PolygonOffsetFillEnable);
    gl([&](const auto& f) { f.PolygonOffset(PolygonOffsetFactor, PolygonOffsetUnits); });
    glEnableCap(GL_SAMPLE_ALPHA_TO_COVERAGE, SampleAlphaToCoverageEnable);
    glEnableCap(GL_SAMPLE_COVERAGE, SampleCoverageEnable);
    gl([&](const auto& f) { f.SampleCoverage(SampleCoverageValue, SampleCoverageInvert); });
    glEnableCap(GL_SCISSOR_TEST, ScissorEnable);
    // Computes the box anew for the current target, so ScissorBox is right again as well.
    sendScissor();
    glEnableCap(GL_STENCIL_TEST, StencilTestEnable);
    gl([&](const auto& f) {
        // Entry 0 is the vertex buffer and entry 1 the index buffer. These bindings go straight to
        // GL, since a cached bind would see equal names and skip them.
        f.BindBuffer(GL_ARRAY_BUFFER, BoundBuffers[0]);
        f.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, BoundBuffers[1]);
    });
    // Foreign GL code may have changed anything the cache skips on equal values, so the rest goes too.
    if (GL2)
        sendColor(false, BlendColor);
    sendStencilFunc();
    sendStencilOp();
    gl([&](const auto& f) {
        f.StencilMask(StencilWriteMask);
        f.ClearStencil(ClearStencil);
    });
    SGLBox box;
    // An empty viewport, such as the one the constructor sets, is not sent, and GL keeps what it
    // has.
    if (fixUpScreenArea(Viewport, box.X, box.Y, box.W, box.H, false, false)) {
        gl([&](const auto& f) { f.Viewport(box.X, box.Y, box.W, box.H); });
        ViewportBox = box;
    }
    resendTextureUnitState();
}

// Sends the active unit and the unpack alignment. The textures bound to the units are not sent
// again here.
void CCommonGLDriverBase::resendTextureUnitState() const
{
    gl([&](const auto& f) {
        f.ActiveTexture(GL_TEXTURE0 + ActiveTextureUnit);
        f.PixelStorei(GL_UNPACK_ALIGNMENT, (GLint)UnpackAlignment);
    });
}

// Forgets the cached textures of every type from unit first on, up to the unit count but never
// past four units: with first = 1 and eight units, 1 to 3 are cleared. No GL call is made, so the
// textures stay bound in GL. Always returns true.
bool CCommonGLDriverBase::disableTextures(u32 first)
{
    const u32 units = TextureUnitCount < 4 ? TextureUnitCount : 4;
    for (u32 t = 0; t < ETT_COUNT; ++t)
        for (u32 u = first; u < units; ++u)
            BoundTextures[t][u] = nullptr;
    return true;
}

// Splits the space-separated extension list and sets one bit for each name in GLExtensionNames;
// others are only logged. Bits are added to those already set. A null string, which glGetString
// returns on an error, leaves everything as it was.
void CCommonGLDriverBase::initExtensions(const u8* extensionString)
{
    if (!extensionString)
        return;
    os::Printer::log("Available OpenGL extensions:", ELL_INFORMATION);
    const std::string text(reinterpret_cast<const char*>(extensionString));
    size_t pos = 0;
    // The last name has no space after it, so end becomes the text's size and pos then moves one
    // past it, which ends the loop. Repeated or trailing spaces give empty pieces that the length
    // test skips.
    while (pos <= text.size()) {
        size_t end = text.find(' ', pos);
        if (end == std::string::npos)
            end = text.size();
        if (end > pos) {
            const std::string name = text.substr(pos, end - pos);
            // Whole names are compared, because one extension name can be the beginning of another
            // and a substring search would report it wrongly.
            for (u32 i = 0; i < EGLE_COUNT; ++i)
                if (name == GLExtensionNames[i]) {
                    // The upper part of the index picks the word and the lower five bits the bit:
                    // extension 35 is bit 3 of word 1.
                    Extensions[i >> 5] |= 1u << (i & 31);
                    break;
                }
            os::Printer::logf(ELL_INFORMATION, "\t%s", name.c_str());
        }
        pos = end + 1;
    }
    // The IMG variant is recorded as the Apple one and its own bit is cleared, so code asking for
    // BGRA support needs no separate case for it. Asking for the IMG extension by its own name
    // answers no from here on.
    if (hasExtension(EGLE_IMG_texture_format_BGRA8888)) {
        Extensions[EGLE_IMG_texture_format_BGRA8888 >> 5] &= ~(1u << (EGLE_IMG_texture_format_BGRA8888 & 31));
        Extensions[EGLE_APPLE_texture_format_BGRA8888 >> 5] |= 1u << (EGLE_APPLE_texture_format_BGRA8888 & 31);
    }
}

} // namespace video
} // namespace eng
