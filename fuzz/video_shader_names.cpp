// Shader uniform and attribute names come from GLSL programs read from the
// resource packs: classify arbitrary names.
#include "eng/video/ShaderParameterNames.h"
#include "driver/Seeds.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Runs one name through each classifier, then sorts two parameter definitions. The type guessed
// first is reused, both for the second sub-id lookup and as the type of the first definition. No
// result is checked; the calls only have to finish without a memory error.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string name(reinterpret_cast<const char*>(data), size);
    const char* text = name.c_str();
    const eng::video::E_SHADER_PARAMETER_TYPE type = eng::video::guessShaderParameterType(text);
    eng::video::guessShaderVertexAttribute(text);
    eng::video::getLightParameterName(text);
    eng::video::guessSubIdFromName(text, "light");
    eng::video::guessSubIdFromName(text, type);
    eng::video::SShaderParameterDef defs[2];
    defs[0].Name = text;
    defs[0].Type = (eng::u16)type;
    // The raw first byte serves as a type, so sorting also meets values from 0 to 255 that the
    // guess might not return.
    defs[1].Type = size ? data[0] : 0;
    eng::video::sortParameters(defs, 2);
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    // Mixes plain names, numbered ones and an indexed member.
    for (const char* name : {"WorldViewProjectionMatrix", "Texture0", "LightPosition3", "light[2].diffuse",
                             "Position", "Normal", "TexCoord1", "BoneWeights", "MaterialDiffuse", "u_time"})
        seeds.push_back(name);
}
