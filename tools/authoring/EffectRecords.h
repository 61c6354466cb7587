#pragma once
// Effect and material records for the tests: typed values as their stored bytes,
// new-parameters, set-parameters, binds by type and a textured fixed-function pass.
#include "eng/collada/SCollada.h"
#include "eng/video/SShaderParameterDef.h"

#include <cstring>
#include <initializer_list>
#include <vector>

namespace authoring {

template <class T>
std::vector<eng::u8> bytesOf(std::initializer_list<T> values)
{
    std::vector<eng::u8> out(values.size() * sizeof(T));
    if (!out.empty())
        std::memcpy(out.data(), values.begin(), out.size());
    return out;
}

inline eng::collada::SParam setParam(const char* name, eng::collada::E_PARAM_TYPE type, std::vector<eng::u8> data)
{
    eng::collada::SParam p;
    p.Name = name;
    p.Type = type;
    p.Data = std::move(data);
    return p;
}

inline eng::collada::SNewParam newParam(const char* name, eng::collada::E_PARAM_TYPE type,
                                        eng::video::E_SHADER_PARAMETER_TYPE parameterType, std::vector<eng::u8> data)
{
    eng::collada::SNewParam p;
    static_cast<eng::collada::SParam&>(p) = setParam(name, type, std::move(data));
    p.ParameterType = parameterType;
    return p;
}

inline eng::collada::SEffectBind bindTo(eng::video::E_SHADER_PARAMETER_TYPE type, eng::s32 newParam, eng::s32 skip = 0)
{
    eng::collada::SEffectBind b;
    b.ParameterType = eng::u16(type);
    b.NewParam = newParam;
    b.Skip = skip;
    return b;
}

// One texture unit and the alpha test: the fixed-function shader then has diffuse colour,
// alpha reference, texture and texture-matrix parameters.
inline eng::collada::SEffectPass texturedPass()
{
    eng::collada::SEffectPass pass;
    pass.FragmentState.setAlphaTestEnable(true);
    pass.FragmentState.setActiveUnitCount(1);
    pass.FragmentState.TexEnv[0].updateTextureFlags();
    pass.RenderState.setWord(0, 0x21);
    return pass;
}

} // namespace authoring
