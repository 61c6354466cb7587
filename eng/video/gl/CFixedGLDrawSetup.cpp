// Per-draw work of the OpenGL ES 1.1 driver: matrices to GL's stacks, client
// arrays pointed at the streams, and what the fixed pipeline cannot compute
// (sphere-map coordinates, light vectors as colours) generated on the CPU.
#include "eng/os/Printer.h"
#include "eng/video/CLight.h"
#include "eng/video/gl/CFixedGLDriver.h"
#include "eng/video/gl/COpenGLESDriver.h"

#include <cmath>
#include <cstring>

namespace eng {
namespace video {

using CFixedDriver = CFixedGLDriver<COpenGLESDriver>;

namespace {
// Indexed by a stream's value type. A 0 marks a type with no mapping here, and glType returns the
// same 0 for numbers past the end, so the table is not read out of bounds.
const GLenum ValueTypeMap[7] = {GL_BYTE, GL_UNSIGNED_BYTE, GL_SHORT, GL_UNSIGNED_SHORT, 0, 0, GL_FLOAT};

GLenum glType(u16 type) { return type < 7 ? ValueTypeMap[type] : 0; }

// Scale then offset as a column-major matrix.
core::CMatrix4<float> decodeMatrix(const core::vector3d<f32>* record)
{
    // Only the diagonal and the translation are written, so the constructor must leave the rest as
    // identity. A component becomes scale * p + offset: scale 2, offset 1 and a stored 3 give 7.
    core::CMatrix4<float> d;
    d[0] = record[0].X;
    d[5] = record[0].Y;
    d[10] = record[0].Z;
    d[12] = record[1].X;
    d[13] = record[1].Y;
    d[14] = record[1].Z;
    d.setDefinitelyIdentityMatrix(false);
    return d;
}

core::vector3d<f32> normalized(core::vector3d<f32> v)
{
    // A zero vector comes back unchanged instead of being divided by zero, as when a point light
    // sits exactly on a vertex. packed then turns it into 0.5 per channel.
    const f32 l = std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
    return l > 0.f ? core::vector3d<f32>(v.X / l, v.Y / l, v.Z / l) : v;
}

core::vector3d<f32> packed(const core::vector3d<f32>& v)
{
    return core::vector3d<f32>(0.5f * v.X + 0.5f, 0.5f * v.Y + 0.5f, 0.5f * v.Z + 0.5f);
}

f32 dot(const core::vector3d<f32>& a, const core::vector3d<f32>& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }

core::vector3d<f32> readVec3(const SVertexStream& s, u32 vertex)
{
    // The stream must have passed usableStream first, since the client copy is read directly as
    // floats. A stream with two components leaves Z at 0.
    const u8* p = (const u8*)s.Buffer->getData() + s.Offset + (std::size_t)vertex * s.Stride;
    f32 f[3] = {0, 0, 0};
    std::memcpy(f, p, sizeof(f32) * (s.Count < 3 ? s.Count : 3));
    return core::vector3d<f32>(f[0], f[1], f[2]);
}

// A float stream with a memory copy; otherwise the matching message is logged.
bool usableStream(const SVertexStream* s, const char* tag, const char* missing, const char* notFloat,
                  const char* noCopy)
{
    // The order of the tests matters: s must exist before Buffer is read, and Buffer before
    // getData is called. The first failure picks the message.
    const char* error = !s || !s->Buffer ? missing
                        : s->Type != EVAVT_FLOAT ? notFloat
                        : !s->Buffer->getData() ? noCopy
                                                : nullptr;
    if (error)
        os::Printer::log(tag, error, ELL_ERROR);
    return error == nullptr;
}

const char* const NoCopy = "software texgen from buffers with no client copy not supported";
} // namespace

// Undoes the pushes of commitMatrices and frees the generated arrays, so it must run after the
// draw call, during which GL still reads them. Bit 0 of PushedMatrices is the model-view stack and
// bit 1 + u the texture stack of unit u: a mask of 5 pops unit 1, then the model-view matrix.
CFixedDriver::SDrawSetup::~SDrawSetup()
{
    const auto& gl = Driver->glt();
    bool texture = false;
    for (u32 u = 0; u < MaxUnits; ++u) {
        if (!((PushedMatrices >> (1 + u)) & 1u))
            continue;
        Driver->activateUnit(u);
        // No MatrixMode call is needed before this pop, because commitMatrices stays in GL_TEXTURE
        // mode when it has pushed a texture matrix. Code running in between must leave the mode
        // alone.
        gl.PopMatrix();
        texture = true;
    }
    if (texture)
        gl.MatrixMode(GL_MODELVIEW);
    if (PushedMatrices & 1u)
        gl.PopMatrix();
    Colors.reset();
    for (u32 u = MaxUnits; u-- > 0;)
        TexCoords[u].reset();
}

const SVertexStream* CFixedDriver::streamFor(const CVertexStreams* streams, const u8* attributeMap,
                                             u32 attribute) const
{
    const u8 s = attribute < 32 ? attributeMap[attribute] : 0xFF;
    if (s == 0xFF || s >= streams->getRecordCount())
        return nullptr;
    const SVertexStream& stream = (*streams)[s];
    IBuffer* b = stream.Buffer.get();
    // A memory buffer without data has nothing to draw from. Other usages pass without a client
    // copy, as their contents can live in a GL buffer, so the software generators check getData
    // again through usableStream.
    if (!b || (b->getUsage() == EBU_MEMORY && !b->getData()))
        return nullptr;
    return &stream;
}

// Leaves pointer untouched when there is no stream. Otherwise the buffer is bound first, because
// GL reads the address in the following pointer call relative to the vertex buffer bound at that
// moment.
bool CFixedDriver::bindStream(const SVertexStream* s, const u8*& pointer)
{
    if (!s)
        return false;
    pointer = arrayPointer(bindVertexBuffer(s->Buffer.get()), s->Offset);
    return true;
}

// An identity world is its own inverse, so the inversion is skipped. A world that cannot be
// inverted, such as one with a zero scale, is returned as it stands.
core::CMatrix4<float> CFixedDriver::inverseWorld() const
{
    const core::CMatrix4<float>& world = Matrices[ETS_WORLD];
    core::CMatrix4<float> inverse;
    if (world.getDefinitelyIdentityMatrix() || !world.getInverse(inverse))
        return world;
    return inverse;
}

core::vector3d<f32> CFixedDriver::colorGenLightDirection(const core::CMatrix4<float>& inverse) const
{
    if (!ColorGenLight)
        return core::vector3d<f32>(0, 0, 0);
    const core::CMatrix4<float>& m = ColorGenLight->getTransformation();
    core::vector3d<f32> d(m[8], m[9], m[10]);
    inverse.transformVect(d);
    return normalized(d);
}

// --- matrices -------------------------------------------------------------------

u32 CFixedDriver::commitMatrices(const CFixedGLShader* shader, const CVertexStreams* streams, const u8* attributeMap)
{
    // Expects GL_MODELVIEW as the matrix mode. Dirty matrices are loaded first, then decode
    // matrices for quantised streams are pushed on top. The returned mask must reach SDrawSetup,
    // whose destructor pops them; otherwise the GL stacks grow with each such draw.
    const auto& gl = glt();
    const core::CMatrix4<float>& view = Matrices[ETS_VIEW];
    const core::CMatrix4<float>& world = Matrices[ETS_WORLD];
    if (TransformDirty & (DIRTY_VIEW | DIRTY_WORLD)) {
        core::CMatrix4<float> modelView;
        view.mult(world, modelView);
        gl.LoadMatrixf(modelView.pointer());
        // GL now holds view * world. The position decode below works on a pushed copy, so this
        // matrix is intact again after the pop and an unchanged transform need not be reloaded.
        TransformDirty &= (u16) ~(DIRTY_VIEW | DIRTY_WORLD);
    }
    if (TransformDirty & DIRTY_PROJECTION) {
        core::CMatrix4<float> p = Matrices[ETS_PROJECTION];
        fixUpProjectionMatrix(p);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadMatrixf(p.pointer());
        gl.MatrixMode(GL_MODELVIEW);
        TransformDirty &= (u16)~DIRTY_PROJECTION;
    }
    u32 pushed = 0;
    const u16 state = streams->getState();
    if (state & (CVertexStreams::ES_QUANTIZED_BASE << EVA_POSITION)) {
        gl.PushMatrix();
        gl.MultMatrixf(decodeMatrix(streams->getDecode(0)).pointer());
        pushed |= 1u;
    }
    bool textureMode = false;
    auto toTextureMode = [&](u32 unit) {
        activateUnit(unit);
        if (!textureMode)
            gl.MatrixMode(GL_TEXTURE);
        textureMode = true;
    };
    // Counts the units that read a stored coordinate set; a generated unit reads normals and uses
    // none up. For units 0, 1 and 2 with 1 generated, unit 0 gets set 0 and unit 2 gets set 1.
    // setupArrays repeats this count and must stay in step.
    u32 nextSet = 0;
    for (u32 i = 0; i < shader->getTexMatrixFirstEnd(); ++i) {
        const u32 u = shader->getTexMatrixUnits()[i];
        const bool generated = Shadow.TexGen[u] != ETGT_NONE;
        const u32 attribute = generated ? (u32)EVA_NORMAL : (u32)EVA_TEXCOORD0 + nextSet++;
        const SVertexStream* s = streamFor(streams, attributeMap, attribute);
        if (!s)
            continue;
        const u32 a = s->Attribute;
        // Meaningful only when a is at least EVA_TEXCOORD0, which is why the condition tests that
        // first. Decode record 0 belongs to the position, so coordinate set 0 uses record 1.
        const u32 set = a - EVA_TEXCOORD0 + 1;
        if (a >= EVA_TEXCOORD0 && set <= streams->getTextureCoordinateSets() &&
            (state & (CVertexStreams::ES_QUANTIZED_BASE << set))) {
            toTextureMode(u);
            gl.PushMatrix();
            gl.MultMatrixf(decodeMatrix(streams->getDecode(set)).pointer());
            pushed |= 1u << (1 + u);
        } else if (a == EVA_NORMAL && generated) {
            core::CMatrix4<float> n;
            // Lets the texture matrix turn normals into map coordinates: the 3x3 part of view *
            // world gives the eye-space normal, row 0 is halved, row 1 halved and negated, and 0.5
            // added to both. Normal (1, 0, 0) lands on (1, 0.5), and (0, 1, 0) on (0.5, 0).
            view.mult33(world, n);
            n[0] *= 0.5f, n[4] *= 0.5f, n[8] *= 0.5f;
            n[1] *= -0.5f, n[5] *= -0.5f, n[9] *= -0.5f;
            n[12] = 0.5f, n[13] = 0.5f, n[14] = 0.f;
            n.setDefinitelyIdentityMatrix(false);
            toTextureMode(u);
            gl.LoadMatrixf(n.pointer());
            IdentityTextureMatrices &= (u8)~(1u << u);
            // GL does not normalise integer texture coordinates, so integer normals are scaled to
            // -1..1 here. For bytes, 127 gives (2 * 127 + 1) / 255 = 1 and -128 gives -1.
            if (s->Type != EVAVT_FLOAT) {
                const f32 scale = s->Type == EVAVT_BYTE ? 2.f / 255.f : 2.f / 65535.f;
                const f32 offset = s->Type == EVAVT_BYTE ? 1.f / 255.f : 1.f / 65535.f;
                const core::vector3d<f32> record[2] = {{scale, scale, scale}, {offset, offset, offset}};
                gl.PushMatrix();
                gl.MultMatrixf(decodeMatrix(record).pointer());
                pushed |= 1u << (1 + u);
            }
        }
    }
    // A pending texture push keeps the mode at GL_TEXTURE for the destructor of SDrawSetup. Float
    // normals load a matrix without pushing one, so in that case the mode is put back here.
    if (textureMode && !(pushed & ~1u))
        gl.MatrixMode(GL_MODELVIEW);
    return pushed;
}

// --- arrays ---------------------------------------------------------------------

void CFixedDriver::enableArray(u32 bit, u32 wanted, GLenum array)
{
    if ((wanted & bit) && !(EnabledVertexArrays & bit)) {
        glt().EnableClientState(array);
        EnabledVertexArrays |= bit;
    }
}

void CFixedDriver::disableArray(u32 bit, u32 wanted, GLenum array)
{
    // Has to run before the caller clears the bit in its wanted mask; after that the test fails
    // and the array would stay on in GL.
    if ((wanted & bit) && (EnabledVertexArrays & bit)) {
        glt().DisableClientState(array);
        EnabledVertexArrays &= ~bit;
    }
}

void CFixedDriver::setupArrays(const CFixedGLShader* shader, const CVertexStreams* streams, const u8* attributeMap,
                               const CPrimitiveStream& primitives, TexCoordArray* texCoords, ColorArray& colors)
{
    const auto& gl = glt();
    // Starts as the arrays the shader wants and loses the bit of an array that cannot be supplied,
    // for which GL gets a constant value instead.
    u32 W = shader->getClientArrayMask();
    const u8* pointer = nullptr;
    if (const SVertexStream* p = streamFor(streams, attributeMap, EVA_POSITION); bindStream(p, pointer))
        gl.VertexPointer(p->Count, glType(p->Type), p->Stride, pointer);

    auto missingUnit = [&](u32 u) {
        os::Printer::logf(ELL_WARNING, "missing tex coord component for unit %d", (int)u);
        const u32 bit = 1u << (1 + u);
        selectClientUnit(u);
        disableArray(bit, W, GL_TEXTURE_COORD_ARRAY);
        gl.MultiTexCoord4f(GL_TEXTURE0 + u, 0, 0, 0, 0);
        W &= ~bit;
    };
    u32 nextSet = 0;
    for (u32 i = 0; i < shader->getTexMatrixFirstEnd(); ++i) {
        const u32 u = shader->getTexMatrixUnits()[i];
        const u32 attribute = Shadow.TexGen[u] != ETGT_NONE ? (u32)EVA_NORMAL : (u32)EVA_TEXCOORD0 + nextSet++;
        const SVertexStream* s = streamFor(streams, attributeMap, attribute);
        if (!s) {
            missingUnit(u);
            continue;
        }
        selectClientUnit(u);
        enableArray(1u << (1 + u), W, GL_TEXTURE_COORD_ARRAY);
        bindStream(s, pointer);
        gl.TexCoordPointer(s->Count, glType(s->Type), s->Stride, pointer);
    }
    for (u32 i = shader->getTexMatrixFirstEnd(); i < shader->getTexMatrixSecondEnd(); ++i) {
        const u32 u = shader->getTexMatrixUnits()[i];
        // Generated coordinates lie in client memory. With a vertex buffer still bound, GL would
        // take their address as an offset into that buffer.
        bindBufferCached(EBT_VERTEX, 0);
        if (!softTexGen((E_TEX_GEN_TYPE)Shadow.TexGen[u], streams, attributeMap, primitives, texCoords[u])) {
            missingUnit(u);
            continue;
        }
        selectClientUnit(u);
        enableArray(1u << (1 + u), W, GL_TEXTURE_COORD_ARRAY);
        // Element 0 belongs to VertexStart, but GL indexes by absolute vertex number, so the base
        // is moved back: with VertexStart 100, vertex 100 reads element 0.
        gl.TexCoordPointer(2, GL_FLOAT, 0, texCoords[u].get() - primitives.VertexStart);
    }
    if (W & ARRAY_NORMAL) {
        const SVertexStream* n = streamFor(streams, attributeMap, EVA_NORMAL);
        if (n) {
            enableArray(ARRAY_NORMAL, W, GL_NORMAL_ARRAY);
            bindStream(n, pointer);
            gl.NormalPointer(glType(n->Type), n->Stride, pointer);
        } else {
            os::Printer::log("missing normal component", ELL_WARNING);
            disableArray(ARRAY_NORMAL, W, GL_NORMAL_ARRAY);
            gl.Normal3f(0, 0, 1);
            W &= ~ARRAY_NORMAL;
        }
    }
    auto constantColor = [&]() {
        disableArray(ARRAY_COLOR, W, GL_COLOR_ARRAY);
        gl.Color4ub(ConstantVertexColor.getRed(), ConstantVertexColor.getGreen(), ConstantVertexColor.getBlue(),
                    ConstantVertexColor.getAlpha());
        W &= ~ARRAY_COLOR;
    };
    if (W & ARRAY_COLOR) {
        if (ColorGen <= ECG_SKINNED_OBJECTSPACE_POINT_LIGHT) {
            const SVertexStream* c = streamFor(streams, attributeMap, EVA_COLOR0);
            if (c) {
                enableArray(ARRAY_COLOR, W, GL_COLOR_ARRAY);
                bindStream(c, pointer);
                gl.Color4ub(255, 255, 255, 255);
                gl.ColorPointer(4, glType(c->Type), c->Stride, pointer);
            } else {
                constantColor();
            }
        } else if (ColorGen == ECG_OBJECTSPACE_DIRECTIONAL_LIGHT) {
            // A directional light gives the same packed vector at each vertex, so one current
            // colour replaces a generated array.
            const core::vector3d<f32> d = packed(colorGenLightDirection(inverseWorld()));
            disableArray(ARRAY_COLOR, W, GL_COLOR_ARRAY);
            gl.Color4f(d.X, d.Y, d.Z, 1.f);
            W &= ~ARRAY_COLOR;
        } else if (softColorGen((E_COLOR_GEN)ColorGen, streams, attributeMap, primitives, colors)) {
            enableArray(ARRAY_COLOR, W, GL_COLOR_ARRAY);
            bindBufferCached(EBT_VERTEX, 0);
            gl.ColorPointer(4, GL_FLOAT, 0, colors.get() - primitives.VertexStart);
        } else {
            constantColor();
        }
    } else if (ColorGen == 7) {
        gl.Color4f(ColorGenConstant.getRed() / 255.f, ColorGenConstant.getGreen() / 255.f,
                   ColorGenConstant.getBlue() / 255.f, ColorGenConstant.getAlpha() / 255.f);
    }
    // Bits the shader does not want can be dropped here because commitShader has already disabled
    // those arrays in GL. Bit 0 is carried over unchanged.
    EnabledVertexArrays = W | (EnabledVertexArrays & 1u);
}

// --- software generation -----------------------------------------------------------

bool CFixedDriver::softTexGen(E_TEX_GEN_TYPE type, const CVertexStreams* streams, const u8* attributeMap,
                              const CPrimitiveStream& primitives, TexCoordArray& out)
{
    // An end at or below the start counts as no vertices instead of wrapping to a huge unsigned
    // number.
    const u32 count = primitives.VertexEnd > primitives.VertexStart ? primitives.VertexEnd - primitives.VertexStart : 0;
    out.reset();
    if (!out.reset(count)) {
        os::Printer::log("softTexGen", "failed to allocate process buffer for tex gen", ELL_ERROR);
        return false;
    }
    if (type != ETGT_SPHERE_MAP)
        return true;
    const SVertexStream* p = streamFor(streams, attributeMap, EVA_POSITION);
    const SVertexStream* n = streamFor(streams, attributeMap, EVA_NORMAL);
    if (!usableStream(p, "softTexGen", "sphere map tex gen with no position stream!",
                      "software texgen from non float position not supported", NoCopy) ||
        !usableStream(n, "softTexGen", "sphere map tex gen with no normal stream!",
                      "software texgen from non float normals not supported", NoCopy))
        return false;
    core::CMatrix4<float> modelView;
    Matrices[ETS_VIEW].mult34(Matrices[ETS_WORLD], modelView);
    // Both pointers are advanced to VertexStart so that output element 0 matches the shifted array
    // pointer in setupArrays.
    const u8* positions = (const u8*)p->Buffer->getData() + p->Offset + (std::size_t)primitives.VertexStart * p->Stride;
    const u8* normals = (const u8*)n->Buffer->getData() + n->Offset + (std::size_t)primitives.VertexStart * n->Stride;
    computeSphereMapTexCoords(modelView, nullptr, count, positions, p->Stride, normals, n->Stride, out.get(), 8);
    return true;
}

bool CFixedDriver::softColorGen(E_COLOR_GEN type, const CVertexStreams* streams, const u8* attributeMap,
                                const CPrimitiveStream& primitives, ColorArray& out)
{
    static const char* const Tag = "softColorGen";
    const core::CMatrix4<float> inverse = inverseWorld();
    const u32 count = primitives.VertexEnd > primitives.VertexStart ? primitives.VertexEnd - primitives.VertexStart : 0;
    out.reset();
    if (!out.reset(count)) {
        os::Printer::log(Tag, "failed to allocate process buffer for color gen", ELL_ERROR);
        return false;
    }
    // Point lights need a vector per vertex, measured from the light's position; the other types
    // share one direction that is computed once before the loop.
    const bool pointLight = type == ECG_OBJECTSPACE_POINT_LIGHT || type == ECG_TANGENTSPACE_POINT_LIGHT;
    core::vector3d<f32> lightPoint(0, 0, 0), direction(0, 0, 0);
    if (pointLight && ColorGenLight) {
        const core::CMatrix4<float>& m = ColorGenLight->getTransformation();
        lightPoint = core::vector3d<f32>(m[12], m[13], m[14]);
        inverse.transformVect(lightPoint);
    } else {
        direction = colorGenLightDirection(inverse);
    }
    const bool tangent = type == ECG_TANGENTSPACE_POINT_LIGHT || type == ECG_TANGENTSPACE_DIRECTIONAL_LIGHT;
    const SVertexStream* p = streamFor(streams, attributeMap, EVA_POSITION);
    const SVertexStream* t = streamFor(streams, attributeMap, EVA_TANGENT0);
    const SVertexStream* b = streamFor(streams, attributeMap, EVA_BINORMAL0);
    const SVertexStream* n = streamFor(streams, attributeMap, EVA_NORMAL);
    // Positions are required for point lights and the tangent frame for tangent-space types, so a
    // stream the type does not read may be absent. The loop dereferences p, t, b and n under these
    // same conditions.
    if (pointLight && !usableStream(p, Tag, "sphere map tex gen with no position stream!",
                                    "software texgen from non float position not supported", NoCopy))
        return false;
    if (tangent && (!usableStream(t, Tag, "Tangent space colorgen need the tangent stream!",
                                  "software color from non float tangents not supported",
                                  "software color from buffers with no client copy not supported") ||
                    !usableStream(b, Tag, "Tangent space colorgen need the binormal stream!",
                                  "software color from non float binormals not supported",
                                  "software color from buffers with no client copy not supported") ||
                    !usableStream(n, Tag, "sphere map tex gen with no normal stream!",
                                  "software texgen from non float normals not supported", NoCopy)))
        return false;
    core::vector4d<f32>* c = out.get();
    for (u32 i = 0; i < count; ++i) {
        const u32 v = primitives.VertexStart + i;
        // The light vector in object space: towards a point light, or the constant direction.
        core::vector3d<f32> l = pointLight ? normalized(lightPoint - readVec3(*p, v)) : direction;
        // Projects the light vector on the vertex's tangent, binormal and normal. Light along the
        // normal of an orthogonal frame gives (0, 0, 1), stored as (0.5, 0.5, 1).
        if (tangent)
            l = normalized(core::vector3d<f32>(dot(l, readVec3(*t, v)), dot(l, readVec3(*b, v)), dot(l, readVec3(*n, v))));
        const core::vector3d<f32> q = packed(l);
        c[i] = core::vector4d<f32>(q.X, q.Y, q.Z, 1.f);
    }
    return true;
}

} // namespace video
} // namespace eng
