// Definitions of the common driver's frame, drawing and material commits;
// included once per driver instance.
#include "eng/core/ProcessBuffer.h"
#include "eng/os/Printer.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/gl/CCommonGLDriver.h"
#include "eng/video/gl/CCommonGLResources.inl"

#include <cstring>
#include <utility>

namespace eng {
namespace video {

namespace gldraw {
const u32 PrimitiveTypeMap[9] = {GL_POINTS,         GL_LINE_STRIP,   GL_LINE_LOOP, GL_LINES,        GL_TRIANGLE_STRIP,
                                 GL_TRIANGLE_FAN,   GL_TRIANGLES,    GL_TRIANGLE_STRIP, GL_POINTS};
const u32 IndexTypeMap[3] = {GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT, GL_UNSIGNED_INT};
// Start advance of the line loops of the soft line mode, per primitive type 4 to 8.
const u32 SoftStrides[5] = {1, 1, 3, 2, 4};

inline u32 indexAt(const u8* indices, u32 type, u32 i)
{
    switch (type) {
    case EIT_8BIT: return indices[i];
    case EIT_16BIT: {
        u16 v;
        std::memcpy(&v, indices + 2 * i, 2);
        return v;
    }
    default: {
        u32 v;
        std::memcpy(&v, indices + 4 * i, 4);
        return v;
    }
    }
}
} // namespace gldraw

template <class D, class F>
CCommonGLDriver<D, F>::CCommonGLDriver(IDevice* device, IShaderManager* shaderManager)
    : CCommonGLDriverBase(device, shaderManager), LastPass(0xFF), LastTechnique(0xFF), WindowFramebuffer(0)
{
}

template <class D, class F>
CCommonGLDriver<D, F>::~CCommonGLDriver()
{
    // Textures, buffers and targets may outlive the driver in their holders.
    releaseLinks();
}

template <class D, class F>
bool CCommonGLDriver<D, F>::beginScene()
{
    IVideoDriver::beginScene();
    return true;
}

template <class D, class F>
bool CCommonGLDriver<D, F>::endScene()
{
    flush();
    glt().Flush();
    IVideoDriver::endScene();
    return true;
}

template <class D, class F>
void CCommonGLDriver<D, F>::activateUnit(u32 unit)
{
    if (ActiveTextureUnit == unit)
        return;
    glt().ActiveTexture(GL_TEXTURE0 + unit);
    ActiveTextureUnit = unit;
}

template <class D, class F>
void CCommonGLDriver<D, F>::clearBuffers(int mask)
{
    flush();
    const auto& gl = glt();
    GLbitfield bits = 0;
    if (mask & 1)
        bits |= GL_COLOR_BUFFER_BIT;
    // A clear of the screen's depth that is already clear costs a pass over the buffer for nothing
    // (the 2D and menu passes clear it again after the scene's pass, often with nothing between).
    const bool onScreen = drawsToScreen();
    if ((mask & 2) && onScreen && ScreenDepthClean && CleanDepth == ClearDepth)
        mask &= ~2;
    // A clear of the screen's depth alone waits for the first draw that tests or writes depth: a
    // movie's pass clears it and most draw nothing that uses it before the next clear.
    if (mask == 2 && onScreen && !ScissorEnable) {
        mask = 0;
        DepthClearPending = true;
        PendingDepth = ClearDepth;
        ScreenDepthClean = true;
        CleanDepth = ClearDepth;
    }
    if (mask & 2) {
        // The waiting clear goes first where this one may not cover it all.
        if (onScreen && DepthClearPending && ScissorEnable)
            sendPendingDepthClear();
        if (onScreen)
            DepthClearPending = false;
        bits |= GL_DEPTH_BUFFER_BIT;
        if (!DepthMask)
            gl.DepthMask(GL_TRUE);
        ScreenDepthClean = onScreen && !ScissorEnable;
        CleanDepth = ClearDepth;
    } else if (!onScreen) {
        ScreenDepthClean = false;
    }
    if (mask & 4) {
        bits |= GL_STENCIL_BUFFER_BIT;
        if (StencilWriteMask != 0xFF)
            gl.StencilMask(0xFF);
    }
    bool scissorOff = false;
    if (InternalFlags & EIF_CLEAR_WHOLE_FRAMEBUFFER) {
        if (ScissorEnable) {
            gl.Disable(GL_SCISSOR_TEST);
            scissorOff = true;
        }
        clearColorToZero();
        InternalFlags &= ~EIF_CLEAR_WHOLE_FRAMEBUFFER;
    }
    if (bits)
        gl.Clear(bits);
    if (scissorOff)
        gl.Enable(GL_SCISSOR_TEST);
    if ((mask & 2) && !DepthMask)
        gl.DepthMask(GL_FALSE);
    if ((mask & 4) && StencilWriteMask != 0xFF)
        gl.StencilMask(StencilWriteMask);
}

template <class D, class F>
void CCommonGLDriver<D, F>::clearColorToZero()
{
    const auto& gl = glt();
    const bool masked = !ColorMask[0] || !ColorMask[1] || !ColorMask[2] || !ColorMask[3];
    if (masked)
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const bool coloured = ClearColor.color != 0;
    if (coloured)
        gl.ClearColor(0, 0, 0, 0);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    if (coloured)
        sendColor(true, ClearColor);
    if (masked)
        gl.ColorMask(ColorMask[0], ColorMask[1], ColorMask[2], ColorMask[3]);
}

template <class D, class F>
void CCommonGLDriver<D, F>::beginScene2D()
{
    flush();
    Saved2DOption = getOption(EO_BATCHING);
    if (!Saved2DOption)
        setOption(EO_BATCHING, true);
    for (u32 i = 0; i < 3; ++i)
        Saved2DTransforms[i] = Matrices[i];
    setTransform(ETS_VIEW, core::IdentityMatrix);
    setTransform(ETS_WORLD, core::IdentityMatrix);
    RenderMode = 1;
    In2DMode = true;
    set2DProjection();
}

template <class D, class F>
void CCommonGLDriver<D, F>::endScene2D()
{
    flush();
    if (!Saved2DOption)
        setOption(EO_BATCHING, false);
    RenderMode = 2;
    In2DMode = false;
    setTransform(ETS_WORLD, Saved2DTransforms[ETS_WORLD]);
    setTransform(ETS_VIEW, Saved2DTransforms[ETS_VIEW]);
    setTransform(ETS_PROJECTION, Saved2DTransforms[ETS_PROJECTION]);
}

template <class D, class F>
void CCommonGLDriver<D, F>::set2DProjection()
{
    const IRenderTarget* top = getCurrentRenderTarget();
    if (!top)
        return;
    const core::rect<int>& v = top->getViewport();
    int x1 = v.UpperLeftCorner.X, y1 = v.UpperLeftCorner.Y, x2 = v.LowerRightCorner.X, y2 = v.LowerRightCorner.Y;
    if (top == getScreenRenderTarget()) {
        const core::dimension2d<int>& m = top->getMargin();
        const float W = (float)top->getSize().Width, H = (float)top->getSize().Height;
        if (m.Width != 0 && W != 0.f) {
            x1 = (int)((x1 * (W + m.Width) + 0.5f) / W);
            x2 = (int)((x2 * (W + m.Width) + 0.5f) / W);
        }
        if (m.Height != 0 && H != 0.f) {
            y1 = (int)((y1 * (H + m.Height) + 0.5f) / H);
            y2 = (int)((y2 * (H + m.Height) + 0.5f) / H);
        }
    }
    const float w = (float)(x2 - x1), h = (float)(y2 - y1);
    if (w == 0.f || h == 0.f)
        return;
    core::CMatrix4<float> p(core::CMatrix4<float>::EM4CONST_NOTHING);
    for (u32 i = 0; i < 16; ++i)
        p[i] = 0.f;
    p[0] = 2.f / w;
    p[5] = -2.f / h;
    p[10] = 0.5f;
    p[12] = 0.375f * (2.f / w) - 1.f;
    p[13] = 1.f - 0.375f * (2.f / h);
    p[14] = 0.5f;
    p[15] = 1.f;
    setTransform(ETS_PROJECTION, p);
}

template <class D, class F>
void CCommonGLDriver<D, F>::draw2DRectangle(const core::rect<int>& destination, const core::rect<int>& textureRect,
                                            const SColor* colors, const core::rect<int>* clipRect)
{
    static const SColor White[4] = {SColor(0xFFFFFFFFu), SColor(0xFFFFFFFFu), SColor(0xFFFFFFFFu),
                                    SColor(0xFFFFFFFFu)};
    const SColor* c = colors ? colors : White;
    boost::intrusive_ptr<ITexture> texture;
    if (CurrentMaterial && CurrentMaterial->getMaterialRenderer()) {
        const u16 id = CurrentMaterial->getMaterialRenderer()->getParameterID(ESPT_TEXTURE, 0);
        if (id != 0xFFFF)
            CurrentMaterial->getParameter(id, 0, texture);
    }
    core::rect<int> d = destination;
    if (texture && texture->getWidth() && texture->getHeight()) {
        const float tw = (float)texture->getWidth(), th = (float)texture->getHeight();
        core::rect<float> uv(textureRect.UpperLeftCorner.X / tw, textureRect.UpperLeftCorner.Y / th,
                             textureRect.LowerRightCorner.X / tw, textureRect.LowerRightCorner.Y / th);
        if (!clipRect || IVideoDriver::clip(d, uv, *clipRect, nullptr))
            drawQuads(d, uv, c);
        return;
    }
    if (clipRect) {
        auto clampTo = [](int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; };
        d.UpperLeftCorner.X = clampTo(d.UpperLeftCorner.X, clipRect->UpperLeftCorner.X, clipRect->LowerRightCorner.X);
        d.LowerRightCorner.X = clampTo(d.LowerRightCorner.X, clipRect->UpperLeftCorner.X, clipRect->LowerRightCorner.X);
        d.UpperLeftCorner.Y = clampTo(d.UpperLeftCorner.Y, clipRect->UpperLeftCorner.Y, clipRect->LowerRightCorner.Y);
        d.LowerRightCorner.Y = clampTo(d.LowerRightCorner.Y, clipRect->UpperLeftCorner.Y, clipRect->LowerRightCorner.Y);
        if (d.LowerRightCorner.X < d.UpperLeftCorner.X)
            d.UpperLeftCorner.X = d.LowerRightCorner.X;
        if (d.LowerRightCorner.Y < d.UpperLeftCorner.Y)
            d.UpperLeftCorner.Y = d.LowerRightCorner.Y;
    }
    drawQuads(d, core::rect<float>(0.f, 0.f, 0.f, 0.f), c);
}

template <class D, class F>
void CCommonGLDriver<D, F>::drawQuads(const core::rect<int>& r, const core::rect<float>& uv, const SColor* colors)
{
    if (!QuadStreams || !HelperVertexBufferA)
        return;
    const float x1 = (float)r.UpperLeftCorner.X, y1 = (float)r.UpperLeftCorner.Y;
    const float x2 = (float)r.LowerRightCorner.X, y2 = (float)r.LowerRightCorner.Y;
    const float u1 = uv.UpperLeftCorner.X, v1 = uv.UpperLeftCorner.Y;
    const float u2 = uv.LowerRightCorner.X, v2 = uv.LowerRightCorner.Y;
    QuadVertices[0] = SQuadVertex{u2, v2, colors[2], x2, y2, 0.f};
    QuadVertices[1] = SQuadVertex{u2, v1, colors[3], x2, y1, 0.f};
    QuadVertices[2] = SQuadVertex{u1, v2, colors[1], x1, y2, 0.f};
    QuadVertices[3] = SQuadVertex{u1, v1, colors[0], x1, y1, 0.f};
    static_assert(sizeof(QuadVertices) == 96, "four 24-byte vertices");
    HelperVertexBufferA->reset(sizeof(QuadVertices), QuadVertices, false);
    if (HelperVertexBufferA->getUsage() != EBU_MEMORY)
        HelperVertexBufferA->setFlags((u8)(HelperVertexBufferA->getFlags() | IBuffer::EF_DIRTY));
    QuadStreams->setVertexCount(4);
    CPrimitiveStream strip;
    strip.ElementCount = 4;
    strip.VertexStart = 0;
    strip.VertexEnd = 4;
    strip.IndexType = EIT_NONE;
    strip.PrimitiveType = EPT_TRIANGLE_STRIP;
    draw(QuadStreams, strip, nullptr);
}

template <class D, class F>
const u8* CCommonGLDriver<D, F>::bindVertexBuffer(IBuffer* buffer)
{
    CBuffer* b = static_cast<CBuffer*>(buffer);
    if (b->isDirty()) {
        if (b->getGLName())
            b->update();
        else if (b->getUsage() != EBU_MEMORY)
            b->bindImpl(false);
    }
    const bool client = b->getUsage() == EBU_MEMORY || !b->getGLName();
    bindBufferCached(EBT_VERTEX, client ? 0 : b->getGLName());
    return client ? (const u8*)b->getData() : nullptr;
}

template <class D, class F>
void CCommonGLDriver<D, F>::fillDefaultAttribMap(const CVertexStreams& streams, u32 entries)
{
    std::memset(DefaultAttribMap, 0xFF, entries);
    u8 index = 0;
    for (const SVertexStream& s : streams) {
        if (s.Attribute < entries)
            DefaultAttribMap[s.Attribute] = index;
        ++index;
    }
}

template <class D, class F>
void CCommonGLDriver<D, F>::drawImpl(const boost::intrusive_ptr<const CVertexStreams>& streams,
                                     const CPrimitiveStream& primitives, CDriverBinding**)
{
    if (!streams)
        return;
    InternalFlags |= EIF_IN_DRAW_IMPL;
    if (RenderMode == 1) {
        addDrawCall2D();
    } else {
        addDrawCall();
        RenderMode = 2;
    }
    addPrimitivesDrawn(primitives.getPrimitiveCount());

    const u8* indices = nullptr;
    if (IBuffer* ib = primitives.IndexBuffer.get()) {
        CBuffer* b = static_cast<CBuffer*>(ib);
        if (b->isDirty()) {
            if (b->getGLName())
                b->update();
            else if (b->getUsage() != EBU_MEMORY)
                b->bindImpl(false);
        }
        if (b->getUsage() == EBU_MEMORY || !b->getGLName()) {
            bindBufferCached(EBT_INDEX, 0);
            indices = (const u8*)b->getData();
        } else {
            bindBufferCached(EBT_INDEX, b->getGLName());
        }
    }

    const CMaterialRenderer* renderer = CurrentMaterial ? CurrentMaterial->getMaterialRenderer().get() : nullptr;
    const u8 passes = renderer && CurrentTechnique < renderer->getTechniqueCount()
                          ? renderer->getTechnique(CurrentTechnique).PassCount
                          : 0;
    for (u8 i = 0; i < passes; ++i) {
        const u8* map = nullptr;
        if (CurrentAttributeMap && CurrentAttributeMap[i])
            map = CurrentAttributeMap[i]->getMap();
        if (!map) {
            fillDefaultAttribMap(*streams, F::IsES2 ? 30 : 32);
            map = DefaultAttribMap;
        }
        if (i > 0)
            commitCurrentMaterialImpl(i);
        if (!pipeline().drawPass(i, *streams, map, primitives))
            continue;
        drawPrimitives(primitives, PolygonModeFront, indices);
        pipeline().endPass();
    }
    InternalFlags &= ~EIF_IN_DRAW_IMPL;
}

template <class D, class F>
void CCommonGLDriver<D, F>::sendPendingDepthClear()
{
    const auto& gl = glt();
    DepthClearPending = false;
    if (!DepthMask)
        gl.DepthMask(GL_TRUE);
    if (ScissorEnable)
        gl.Disable(GL_SCISSOR_TEST);
    if (PendingDepth != ClearDepth)
        gl.ClearDepthf(PendingDepth);
    gl.Clear(GL_DEPTH_BUFFER_BIT);
    if (PendingDepth != ClearDepth)
        gl.ClearDepthf(ClearDepth);
    if (ScissorEnable)
        gl.Enable(GL_SCISSOR_TEST);
    if (!DepthMask)
        gl.DepthMask(GL_FALSE);
}

template <class D, class F>
void CCommonGLDriver<D, F>::drawPrimitives(const CPrimitiveStream& p, E_POLYGON_MODE mode, const u8* indices)
{
    const auto& gl = glt();
    if (DepthClearPending && (DepthTestEnable || DepthMask) && drawsToScreen())
        sendPendingDepthClear();
    if (DepthMask)
        ScreenDepthClean = false;
    const u32 type = p.PrimitiveType < 9 ? p.PrimitiveType : (u32)EPT_TRIANGLES;
    if (p.IndexBuffer) {
        if (p.IndexType > EIT_32BIT)
            return;
        if (mode != EPM_FILL) {
            drawSoftPolygonMode(p, mode, indices);
            return;
        }
        const u32 size = CPrimitiveStream::getIndexSize(p.IndexType);
        const u8* base = indices + p.IndexOffset;
        if (type == EPT_QUADS) {
            const u32 quads = p.getPrimitiveCount();
            for (u32 k = 0; k < quads; ++k)
                gl.DrawElements(GL_TRIANGLE_STRIP, 4, gldraw::IndexTypeMap[p.IndexType], base + k * 4 * size);
            return;
        }
        gl.DrawElements(gldraw::PrimitiveTypeMap[type], (GLsizei)p.ElementCount, gldraw::IndexTypeMap[p.IndexType],
                        base);
        return;
    }
    if (mode != EPM_FILL) {
        drawSoftPolygonMode(p, mode, nullptr);
        return;
    }
    if (type == EPT_QUAD_STRIP || type == EPT_QUADS) {
        drawUnindexedSoftQuads(p);
        return;
    }
    gl.DrawArrays(gldraw::PrimitiveTypeMap[type], (GLint)p.VertexStart, (GLsizei)p.ElementCount);
}

template <class D, class F>
void CCommonGLDriver<D, F>::drawSoftPolygonMode(const CPrimitiveStream& p, E_POLYGON_MODE mode, const u8* indices)
{
    const auto& gl = glt();
    const bool indexed = (bool)p.IndexBuffer;
    const u32 size = indexed ? CPrimitiveStream::getIndexSize(p.IndexType) : 0;
    const u8* base = indexed ? indices + p.IndexOffset : nullptr;
    auto drawRange = [&](u32 glType, u32 first, u32 count) {
        if (indexed)
            gl.DrawElements(glType, (GLsizei)count, gldraw::IndexTypeMap[p.IndexType], base + first * size);
        else
            gl.DrawArrays(glType, (GLint)(p.VertexStart + first), (GLsizei)count);
    };
    const u32 type = p.PrimitiveType;
    if (mode == EPM_POINT || type == EPT_POINTS) {
        drawRange(GL_POINTS, 0, p.ElementCount);
        return;
    }
    if (type >= EPT_LINE_STRIP && type <= EPT_LINES) {
        drawRange(gldraw::PrimitiveTypeMap[type], 0, p.ElementCount);
        return;
    }
    if (type < EPT_TRIANGLE_STRIP || type > EPT_QUADS)
        return;
    const u32 loop = type <= EPT_TRIANGLES ? 3 : 4;
    const u32 stride = gldraw::SoftStrides[type - EPT_TRIANGLE_STRIP];
    if (type == EPT_TRIANGLE_FAN) {
        // A fan's loops share its first vertex; they are not a range of the stream. Its indices are
        // read here, so they come from the buffer's client copy even when GL holds the buffer.
        const u8* cpu = nullptr;
        if (indexed) {
            const u8* data = indices ? indices : (const u8*)p.IndexBuffer->getData();
            const u64 end = (u64)p.IndexOffset + (u64)p.ElementCount * size;
            if (!data || end > p.IndexBuffer->getSize()) {
                os::Printer::log("line mode triangle fan", "its indices are not readable here; not drawn", ELL_ERROR);
                return;
            }
            cpu = data + p.IndexOffset;
        }
        // 16-bit indices are the ones both API levels draw; the list lives in client memory.
        core::SScopedProcessArray<u16> loopIndices(3);
        if (!loopIndices)
            return;
        bindBufferCached(EBT_INDEX, 0);
        for (u32 s = 1; s + 2 <= p.ElementCount; ++s) {
            const u32 first = indexed ? gldraw::indexAt(cpu, p.IndexType, 0) : p.VertexStart;
            const u32 a = indexed ? gldraw::indexAt(cpu, p.IndexType, s) : p.VertexStart + s;
            const u32 b = indexed ? gldraw::indexAt(cpu, p.IndexType, s + 1) : p.VertexStart + s + 1;
            if (first > 0xFFFF || a > 0xFFFF || b > 0xFFFF)
                continue;
            loopIndices[0] = (u16)first;
            loopIndices[1] = (u16)a;
            loopIndices[2] = (u16)b;
            gl.DrawElements(GL_LINE_LOOP, 3, GL_UNSIGNED_SHORT, loopIndices.get());
        }
        return;
    }
    for (u32 s = 0; s + loop <= p.ElementCount; s += stride)
        drawRange(GL_LINE_LOOP, s, loop);
}

template <class D, class F>
void CCommonGLDriver<D, F>::drawUnindexedSoftQuads(const CPrimitiveStream& p)
{
    const u32 quads = p.getPrimitiveCount();
    if (quads == 0)
        return;
    core::SScopedProcessArray<u16> list((size_t)p.ElementCount * 4);
    if (!list)
        return;
    const bool strip = p.PrimitiveType == EPT_QUAD_STRIP;
    u32 n = 0;
    for (u32 k = 0; k < quads; ++k) {
        // Corners 0, 1, 2, 3 of quad k; a strip's quads share an edge.
        const u32 c0 = p.VertexStart + (strip ? 2 * k : 4 * k);
        const u32 c[4] = {c0, c0 + 1, strip ? c0 + 3 : c0 + 2, strip ? c0 + 2 : c0 + 3};
        const u32 pattern[6] = {c[0], c[1], c[3], c[3], c[1], c[2]};
        for (u32 v : pattern)
            list[n++] = (u16)v;
    }
    // The list is in client memory: no index buffer a draw before left bound may stand for it.
    bindBufferCached(EBT_INDEX, 0);
    glt().DrawElements(GL_TRIANGLES, (GLsizei)(quads * 6), GL_UNSIGNED_SHORT, list.get());
}

template <class D, class F>
void CCommonGLDriver<D, F>::applyPassState(SRenderPass& pass)
{
    applyRenderState(pass.RenderState);
    pass.RenderStateChanged = 0;
}

template <class D, class F>
void CCommonGLDriver<D, F>::commitCurrentMaterialImpl(u8 passIndex)
{
    CMaterial* material = CurrentMaterial;
    CMaterialRenderer* renderer = material ? material->getMaterialRenderer().get() : nullptr;
    if (!renderer || CurrentTechnique >= renderer->getTechniqueCount())
        return;
    const STechnique& t = renderer->getTechnique(CurrentTechnique);
    if (passIndex >= t.PassCount)
        return;
    SRenderPass& pass = *renderer->getPassMutable(CurrentTechnique, passIndex);
    const bool same = CommittedMaterial && CommittedMaterial->getMaterialRenderer().get() == renderer &&
                      t.PassCount == 1 && !pass.RenderStateChanged && passIndex == LastPass &&
                      CurrentTechnique == LastTechnique;
    if (!same)
        applyPassState(pass);
    LastPass = passIndex;
    LastTechnique = CurrentTechnique;
    if (pass.Shader != CommittedShader) {
        pipeline().commitShader(pass.Shader);
        CommittedShader = pass.Shader;
    }
    pipeline().commitValueBindings(pass, *material);
}

template <class D, class F>
void CCommonGLDriver<D, F>::commitMaterialRenderer(CMaterialRenderer* renderer)
{
    if (!renderer || CurrentTechnique >= renderer->getTechniqueCount() ||
        renderer->getTechnique(CurrentTechnique).PassCount == 0)
        return;
    applyPassState(*renderer->getPassMutable(CurrentTechnique, 0));
}

template <class D, class F>
bool CCommonGLDriver<D, F>::testGLError() const
{
    const GLenum e = glt().GetError();
    if (e == GL_NO_ERROR)
        return false;
    const char* name = "unknown error";
    switch (e) {
    case GL_INVALID_ENUM: name = "GL_INVALID_ENUM"; break;
    case GL_INVALID_VALUE: name = "GL_INVALID_VALUE"; break;
    case GL_INVALID_OPERATION: name = "GL_INVALID_OPERATION"; break;
    case 0x0503: name = "GL_STACK_OVERFLOW"; break;
    case 0x0504: name = "GL_STACK_UNDERFLOW"; break;
    case GL_OUT_OF_MEMORY: name = "GL_OUT_OF_MEMORY"; break;
    case GL_INVALID_FRAMEBUFFER_OPERATION: name = "GL_INVALID_FRAMEBUFFER_OPERATION"; break;
    default: break;
    }
    os::Printer::log(name, ELL_ERROR);
    return true;
}

template <class D, class F>
boost::intrusive_ptr<CImage> CCommonGLDriver<D, F>::createScreenShot(const core::rect<int>* area)
{
    flush();
    const bool onlyScreen = drawsToScreen();
    const E_ORIENTATION o = onlyScreen ? Orientation : EOO_0;
    const E_ORIENTATION saved = Orientation;
    if (getRenderTargetCount() == 1)
        setOrientation(EOO_0);
    const int W = getScreenSize().Width, H = getScreenSize().Height;
    core::rect<int> r(0, 0, W, H);
    if (area) {
        const int x1 = area->UpperLeftCorner.X, y1 = area->UpperLeftCorner.Y;
        const int x2 = area->LowerRightCorner.X, y2 = area->LowerRightCorner.Y;
        switch (o) {
        case EOO_0: r = core::rect<int>(x1, H - y2, x2, H - y1); break;
        case EOO_90: r = core::rect<int>(y1, x1, y2, x2); break;
        case EOO_180: r = core::rect<int>(W - x2, y1, W - x1, y2); break;
        case EOO_270: r = core::rect<int>(W - y2, H - x2, W - y1, H - x1); break;
        }
    }
    const int w = r.LowerRightCorner.X - r.UpperLeftCorner.X, h = r.LowerRightCorner.Y - r.UpperLeftCorner.Y;
    boost::intrusive_ptr<CImage> result;
    if (w > 0 && h > 0) {
        boost::intrusive_ptr<CImage> image(new CImage(EPF_R8G8B8A8, core::dimension2d<s32>(w, h)), false);
        // r is measured from the logical screen's lower left corner; the screen may sit anywhere in
        // the framebuffer, and its origin counts from the top while GL's rows count from the bottom.
        core::rect<int> device = r;
        const IRenderTarget* screen = getScreenRenderTarget();
        if (getRenderTargetCount() == 1 && screen) {
            const core::position2d<int> shift(screen->getOrigin().X,
                                              screen->getMargin().Height - screen->getOrigin().Y);
            device.UpperLeftCorner += shift;
            device.LowerRightCorner += shift;
        }
        if (u8* px = (u8*)image->getData()) {
            glt().ReadPixels(device.UpperLeftCorner.X, device.UpperLeftCorner.Y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px);
            result = detail::orientScreenShot(image, o);
        }
    }
    if (getRenderTargetCount() == 1)
        setOrientation(saved);
    if (testGLError())
        return nullptr;
    return result;
}

} // namespace video
} // namespace eng
