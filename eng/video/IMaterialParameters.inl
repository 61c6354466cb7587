// Template bodies of IMaterialParameters (included by its header).
#pragma once
#include "eng/video/Matrix4Pool.h"

#include <limits>

namespace eng {
namespace video {
namespace detail {

namespace mp {

inline bool colorfClose(const float* a, const float* b)
{
    for (int k = 0; k < 4; ++k)
        if (std::fabs(a[k] - b[k]) >= 1e-6f)
            return false;
    return true;
}

// Toward zero, saturated: a float from a file may lie outside int or be NaN.
inline int truncateToInt(float f)
{
    if (!(f == f))
        return 0;
    if (f >= 2147483648.f)
        return std::numeric_limits<int>::max();
    if (f <= -2147483648.f)
        return std::numeric_limits<int>::min();
    return (int)f;
}

inline u8 colorByte(float c) { return (u8)(truncateToInt(c * 255.f) & 0xFF); }

} // namespace mp

template <class O, class B>
bool IMaterialParameters<O, B>::setPlain(u16 id, u32 i, u8 valueType, const void* v, u32 size)
{
    const SShaderParameterDef* def = getDef(id);
    if (!def || def->ValueType != valueType || i >= def->ArraySize)
        return false;
    u8* p = element(*def, i);
    bool changed;
    if (valueType == ESPVT_COLORF) {
        float oldValue[4];
        std::memcpy(oldValue, p, 16);
        changed = !mp::colorfClose(oldValue, static_cast<const float*>(v));
    } else
        changed = std::memcmp(p, v, size) != 0;
    std::memcpy(p, v, size);
    if (changed)
        owner().markDirtyImpl();
    return true;
}

template <class O, class B>
bool IMaterialParameters<O, B>::getPlain(u16 id, u32 i, u8 valueType, void* out, u32 size) const
{
    const SShaderParameterDef* def = getDef(id);
    if (!def || def->ValueType != valueType || i >= def->ArraySize)
        return false;
    std::memcpy(out, getElement(id, i), size);
    return true;
}

template <class O, class B>
bool IMaterialParameters<O, B>::setParameter(u16 id, u32 i, const boost::intrusive_ptr<CLight>& v)
{
    const SShaderParameterDef* def = getDef(id);
    if (!def || def->ValueType != ESPVT_LIGHT || i >= def->ArraySize)
        return false;
    u8* p = element(*def, i);
    CLight* old = loadRaw<CLight*>(p);
    if (old != v.get()) {
        if (v)
            intrusive_ptr_add_ref(v.get());
        storeRaw<CLight*>(p, v.get());
        if (old)
            intrusive_ptr_release(old);
        owner().markDirtyImpl();
    }
    return true;
}

template <class O, class B>
bool IMaterialParameters<O, B>::storeMatrix(const SShaderParameterDef& def, u32 i, const core::CMatrix4<float>& m)
{
    u8* p = element(def, i);
    core::CMatrix4<float>* rec = loadRaw<core::CMatrix4<float>*>(p);
    if (m.getDefinitelyIdentityMatrix()) {
        memory::Matrix4Pool::release(rec);
        storeRaw<core::CMatrix4<float>*>(p, nullptr);
        return true;
    }
    if (!rec)
        rec = memory::Matrix4Pool::allocate();
    *rec = m;
    rec->setDefinitelyIdentityMatrix(false);
    storeRaw(p, rec);
    return true;
}

template <class O, class B>
bool IMaterialParameters<O, B>::setParameter(u16 id, u32 i, const core::CMatrix4<float>& v)
{
    const SShaderParameterDef* def = getDef(id);
    if (!def || def->ValueType != ESPVT_FLOAT4X4 || i >= def->ArraySize)
        return false;
    storeMatrix(*def, i, v);
    owner().markDirtyImpl();
    return true;
}

template <class O, class B>
bool IMaterialParameters<O, B>::setParameter(u16 id, u32 i, const boost::intrusive_ptr<ITexture>& v)
{
    const SShaderParameterDef* def = getDef(id);
    if (!def || !isSamplerValueType(def->ValueType) || i >= def->ArraySize)
        return false;
    if (v && textureSamplerType(v.get()) != def->ValueType)
        return false;
    u8* p = element(*def, i);
    ITexture* old = loadRaw<ITexture*>(p);
    if (old != v.get()) {
        textureGrab(v.get());
        storeRaw<ITexture*>(p, v.get());
        textureDrop(old);
        owner().markDirtyImpl();
    }
    return true;
}

template <class O, class B>
bool IMaterialParameters<O, B>::setParameterCvt(u16 id, u32 i, const float& v)
{
    const SShaderParameterDef* def = getDef(id);
    if (!def || i >= def->ArraySize)
        return false;
    if (def->ValueType == ESPVT_FLOAT)
        return setPlain(id, i, ESPVT_FLOAT, &v, 4);
    if (def->ValueType == ESPVT_INT) {
        const int n = mp::truncateToInt(v);
        return setPlain(id, i, ESPVT_INT, &n, 4);
    }
    return false;
}

template <class O, class B>
bool IMaterialParameters<O, B>::storeFloat4(const SShaderParameterDef& def, u32 i, const float f[4])
{
    u8* p = element(def, i);
    bool changed;
    switch (def.ValueType) {
    case ESPVT_FLOAT4:
        changed = std::memcmp(p, f, 16) != 0;
        std::memcpy(p, f, 16);
        break;
    case ESPVT_COLORF: {
        float old[4];
        std::memcpy(old, p, 16);
        changed = !mp::colorfClose(old, f);
        std::memcpy(p, f, 16);
        break;
    }
    case ESPVT_COLOR: {
        const u8 bytes[4] = {mp::colorByte(f[0]), mp::colorByte(f[1]), mp::colorByte(f[2]), mp::colorByte(f[3])};
        changed = std::memcmp(p, bytes, 4) != 0;
        std::memcpy(p, bytes, 4);
        break;
    }
    default:
        return false;
    }
    return changed;
}

template <class O, class B>
bool IMaterialParameters<O, B>::setFloat4Cvt(u16 id, u32 i, const float f[4])
{
    const SShaderParameterDef* def = getDef(id);
    if (!def || i >= def->ArraySize)
        return false;
    if (def->ValueType != ESPVT_FLOAT4 && def->ValueType != ESPVT_COLORF && def->ValueType != ESPVT_COLOR)
        return false;
    if (storeFloat4(*def, i, f))
        owner().markDirtyImpl();
    return true;
}

template <class O, class B>
bool IMaterialParameters<O, B>::setArrayCvt(u16 id, u8 sourceType, const void* src, int stride)
{
    const SShaderParameterDef* def = getDef(id);
    if (!def || !src || def->ValueType >= ESPVT_COUNT)
        return false;
    const u8 vt = def->ValueType;
    if (sourceType == ESPVT_SAMPLER2D) {
        if (!isSamplerValueType(vt))
            return false;
        setArrayParameter(def, element(*def, 0), static_cast<const boost::intrusive_ptr<ITexture>*>(src), stride);
        owner().markDirtyImpl();
        return true;
    }
    if (!(SShaderParameterTypeInspection::Convertions[vt] & (1u << sourceType)))
        return false;
    u32 sourceSize;
    switch (sourceType) {
    case ESPVT_INT:
    case ESPVT_FLOAT:
    case ESPVT_COLOR: sourceSize = 4; break;
    case ESPVT_FLOAT4:
    case ESPVT_COLORF: sourceSize = 16; break;
    case ESPVT_LIGHT: sourceSize = sizeof(boost::intrusive_ptr<CLight>); break;
    default: return false;
    }
    const u32 step = stride == 0 ? sourceSize : (u32)stride;
    const u8* s = static_cast<const u8*>(src);
    if (vt == sourceType && step == sourceSize && sourceType != ESPVT_LIGHT) {
        std::memcpy(element(*def, 0), s, (std::size_t)def->ArraySize * sourceSize);
        owner().markDirtyImpl();
        return true;
    }
    for (u32 k = 0; k < def->ArraySize; ++k) {
        const u8* e = s + (std::size_t)k * step;
        u8* p = element(*def, k);
        switch (sourceType) {
        case ESPVT_INT:
        case ESPVT_FLOAT: {
            const double v = sourceType == ESPVT_INT ? (double)loadRaw<int>(e) : (double)loadRaw<float>(e);
            if (vt == ESPVT_INT)
                storeRaw<int>(p, sourceType == ESPVT_INT ? loadRaw<int>(e) : mp::truncateToInt(loadRaw<float>(e)));
            else
                storeRaw<float>(p, (float)v);
            break;
        }
        case ESPVT_COLOR: {
            const u32 c = loadRaw<u32>(e);
            const float f[4] = {(c & 0xFF) / 255.f, ((c >> 8) & 0xFF) / 255.f, ((c >> 16) & 0xFF) / 255.f,
                                ((c >> 24) & 0xFF) / 255.f};
            if (vt == ESPVT_COLOR)
                storeRaw<u32>(p, c);
            else
                storeFloat4(*def, k, f);
            break;
        }
        case ESPVT_FLOAT4:
        case ESPVT_COLORF: {
            float f[4];
            std::memcpy(f, e, 16);
            storeFloat4(*def, k, f);
            break;
        }
        case ESPVT_LIGHT: {
            const boost::intrusive_ptr<CLight>* l = reinterpret_cast<const boost::intrusive_ptr<CLight>*>(e);
            CLight* old = loadRaw<CLight*>(p);
            if (l->get())
                intrusive_ptr_add_ref(l->get());
            storeRaw<CLight*>(p, l->get());
            if (old)
                intrusive_ptr_release(old);
            break;
        }
        default: break;
        }
    }
    owner().markDirtyImpl();
    return true;
}

template <class O, class B>
bool IMaterialParameters<O, B>::setParameterCvt(u16 id, E_SHADER_PARAMETER_VALUE_TYPE type, const void* data,
                                                int stride)
{
    switch (type) {
    case ESPVT_INT:
    case ESPVT_FLOAT:
    case ESPVT_FLOAT4:
    case ESPVT_COLOR:
    case ESPVT_COLORF:
    case ESPVT_LIGHT: return setArrayCvt(id, (u8)type, data, stride);
    case ESPVT_SAMPLER2D:
    case ESPVT_SAMPLER3D:
    case ESPVT_SAMPLERCUBE:
    case ESPVT_SAMPLERRECT: return setArrayCvt(id, ESPVT_SAMPLER2D, data, stride);
    case ESPVT_INT2:
    case ESPVT_INT3:
    case ESPVT_INT4:
    case ESPVT_FLOAT2:
    case ESPVT_FLOAT3: {
        const SShaderParameterDef* def = getDef(id);
        if (!def || !data || def->ValueType != type)
            return false;
        const u32 size = valueTypeSize(type);
        const u32 step = stride == 0 ? size : (u32)stride;
        const u8* s = static_cast<const u8*>(data);
        if (step == size)
            std::memcpy(element(*def, 0), s, (std::size_t)def->ArraySize * size);
        else
            for (u32 k = 0; k < def->ArraySize; ++k)
                std::memcpy(element(*def, k), s + (std::size_t)k * step, size);
        owner().markDirtyImpl();
        return true;
    }
    case ESPVT_FLOAT4X4: {
        const SShaderParameterDef* def = getDef(id);
        if (!def || !data || def->ValueType != ESPVT_FLOAT4X4)
            return false;
        const u32 step = stride == 0 ? 68u : (u32)stride;
        const u8* s = static_cast<const u8*>(data);
        for (u32 k = 0; k < def->ArraySize; ++k) {
            const u8* r = s + (std::size_t)k * step;
            core::CMatrix4<float> m;
            for (u32 j = 0; j < 16; ++j)
                m[j] = loadRaw<float>(r + 4 * j);
            m.setDefinitelyIdentityMatrix(r[64] != 0);
            storeMatrix(*def, k, m);
        }
        owner().markDirtyImpl();
        return true;
    }
    default: return false;
    }
}

template <class O, class B>
bool IMaterialParameters<O, B>::getParameter(u16 id, u32 i, boost::intrusive_ptr<CLight>& out) const
{
    const SShaderParameterDef* def = getDef(id);
    if (!def || def->ValueType != ESPVT_LIGHT || i >= def->ArraySize)
        return false;
    out = loadRaw<CLight*>(getElement(id, i));
    return true;
}

template <class O, class B>
bool IMaterialParameters<O, B>::getParameter(u16 id, u32 i, core::CMatrix4<float>& out) const
{
    const SShaderParameterDef* def = getDef(id);
    if (!def || def->ValueType != ESPVT_FLOAT4X4 || i >= def->ArraySize)
        return false;
    const core::CMatrix4<float>* rec = loadRaw<core::CMatrix4<float>*>(getElement(id, i));
    out = rec ? *rec : core::IdentityMatrix;
    return true;
}

template <class O, class B>
bool IMaterialParameters<O, B>::getParameter(u16 id, u32 i, boost::intrusive_ptr<ITexture>& out) const
{
    const SShaderParameterDef* def = getDef(id);
    if (!def || !isSamplerValueType(def->ValueType) || i >= def->ArraySize)
        return false;
    ITexture* t = loadRaw<ITexture*>(getElement(id, i));
    textureGrab(t);
    out = boost::intrusive_ptr<ITexture>(t, false);
    return true;
}

template <class O, class B>
bool IMaterialParameters<O, B>::getParameter(u16 id, SColor* out, int stride) const
{
    const SShaderParameterDef* def = getDef(id);
    if (!def || !out || def->ValueType != ESPVT_COLOR)
        return false;
    const u8* p = owner().getValuesImpl() + def->Index;
    if (stride == 0 || stride == 4) {
        std::memcpy(out, p, (std::size_t)def->ArraySize * 4);
        return true;
    }
    u8* o = reinterpret_cast<u8*>(out);
    for (u32 k = 0; k < def->ArraySize; ++k)
        std::memcpy(o + (std::size_t)k * stride, p + 4 * k, 4);
    return true;
}

template <class O, class B>
void IMaterialParameters<O, B>::grabParameters()
{
    const u16 n = owner().getParameterCountImpl();
    for (u16 id = 0; id < n; ++id)
        grabParameterValues(owner().getParameterDefsImpl()[id], owner().getValuesImpl());
}

template <class O, class B>
bool IMaterialParameters<O, B>::dropParameter(u16 id)
{
    const SShaderParameterDef* def = getDef(id);
    if (!def)
        return false;
    dropParameterValues(*def, owner().getValuesImpl());
    return true;
}

template <class O, class B>
void IMaterialParameters<O, B>::initParametersToIdentity()
{
    const u16 n = owner().getParameterCountImpl();
    for (u16 id = 0; id < n; ++id) {
        const SShaderParameterDef& def = owner().getParameterDefsImpl()[id];
        if (def.ArraySize == 0)
            continue;
        u8* p = element(def, 0);
        switch (def.ValueType) {
        case ESPVT_UBYTE:
        case ESPVT_INT:
        case ESPVT_INT2:
        case ESPVT_INT3:
        case ESPVT_INT4:
        case ESPVT_FLOAT:
        case ESPVT_FLOAT2:
        case ESPVT_FLOAT3: std::memset(p, 0, valueTypeSize(def.ValueType)); break;
        case ESPVT_FLOAT4:
        case ESPVT_COLORF: {
            const float one[4] = {1.f, 1.f, 1.f, 1.f};
            std::memcpy(p, one, 16);
            break;
        }
        case ESPVT_COLOR: storeRaw<u32>(p, 0xFFFFFFFFu); break;
        case ESPVT_FLOAT4X4:
            memory::Matrix4Pool::release(loadRaw<core::CMatrix4<float>*>(p));
            storeRaw<core::CMatrix4<float>*>(p, nullptr);
            break;
        case ESPVT_SAMPLER2D:
        case ESPVT_SAMPLER3D:
        case ESPVT_SAMPLERCUBE:
        case ESPVT_SAMPLERRECT:
            textureDrop(loadRaw<ITexture*>(p));
            storeRaw<ITexture*>(p, nullptr);
            break;
        case ESPVT_LIGHT: {
            CLight* l = loadRaw<CLight*>(p);
            storeRaw<CLight*>(p, nullptr);
            if (l)
                intrusive_ptr_release(l);
            break;
        }
        default: break;
        }
    }
}

} // namespace detail
} // namespace video
} // namespace eng
