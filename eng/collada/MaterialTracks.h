#pragma once
// Material-parameter tracks: colours as bytes and float vectors, whole or one
// component, handed to the material with conversion to the parameter's type.
#include "eng/collada/CApplyValueEx.h"
#include "eng/core/SColor.h"
#include "eng/core/vector2d.h"
#include "eng/core/vector3d.h"
#include "eng/core/vector4d.h"
#include "eng/video/CMaterial.h"

namespace eng {
namespace collada {
namespace animation_track {

template <class V, class P>
struct SAnimationTypes {
    typedef P Param;
};

// Builds the parameter from the value's elements.
template <class Types>
struct SMaterialSetParam {
    typedef typename Types::Param P;
    template <class E>
    static P make(const E* v)
    {
        if constexpr (std::is_same_v<P, video::SColor>) {
            u8 bytes[4] = {v[0], v[1], v[2], 255};
            if constexpr (std::is_same_v<Types, SAnimationTypes<u8[4], video::SColor>>)
                bytes[3] = v[3];
            video::SColor colour;
            std::memcpy(&colour.color, bytes, 4);
            return colour;
        } else if constexpr (std::is_same_v<P, core::vector4d<f32>>) {
            return P(v[0], v[1], v[2], v[3]);
        } else if constexpr (std::is_same_v<P, core::vector3d<f32>>) {
            return P(v[0], v[1], v[2]);
        } else if constexpr (std::is_same_v<P, core::vector2d<f32>>) {
            return P(v[0], v[1]);
        } else {
            return v[0];
        }
    }
};

template <class E, int N, class Setter, int K, class KeyE>
struct CMixin {
    typedef E Component;
    typedef KeyE KeyType;
    static const int Count = N;
    static const int KeyedComponent = K;
    static void write(void* target, const E* v, CApplicatorInfo* info)
    {
        const CMaterialApplicatorInfo* material = dynamic_cast<const CMaterialApplicatorInfo*>(info);
        if (!target || !material || material->Id < 0)
            return;
        static_cast<video::CMaterial*>(target)->setParameterCvt(u16(material->Id), 0, Setter::make(v));
    }
    // Material parameters are never read back.
    static void read(void*, E*) {}
};

template <class V, class E, int N, class P, int K>
using CMaterialTrack = CVirtualEx<CApplyValueEx<V, CMixin<E, N, SMaterialSetParam<SAnimationTypes<V, P>>, K, E>>>;

} // namespace animation_track
} // namespace collada
} // namespace eng
