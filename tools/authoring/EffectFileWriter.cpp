/*
 * Appends values to one growing byte string, lowest byte first. Wider values are broken down until
 * they reach Byte, and each call returns the writer, so a record is chained in file order.
 */
#include "authoring/EffectFileWriter.h"

#include <cstring>

namespace authoring {

EffectFileWriter& EffectFileWriter::Byte(uint8_t v)
{
    m_bytes.push_back((char)v);
    return *this;
}

EffectFileWriter& EffectFileWriter::Int(int32_t v)
{
    // Shifting an unsigned copy keeps a negative value's bits: -2 is stored as FE FF FF FF.
    const uint32_t u = (uint32_t)v;
    for (int i = 0; i < 4; ++i)
        Byte((uint8_t)(u >> (8 * i)));
    return *this;
}

EffectFileWriter& EffectFileWriter::Float(float v)
{
    // The bits are copied, not converted to an integer: 1.0f is stored as 00 00 80 3F.
    int32_t bits;
    std::memcpy(&bits, &v, 4);
    return Int(bits);
}

EffectFileWriter& EffectFileWriter::IntTrack(const std::vector<std::pair<int, int>>& keys, bool loop)
{
    Int((int32_t)keys.size()).Int(loop ? 1 : 0);
    for (const auto& k : keys)
        Int(k.first).Int(k.second);
    return *this;
}

EffectFileWriter& EffectFileWriter::FloatTrack(const std::vector<std::pair<int, float>>& keys, bool loop)
{
    Int((int32_t)keys.size()).Int(loop ? 1 : 0);
    for (const auto& k : keys)
        Int(k.first).Float(k.second);
    return *this;
}

EffectFileWriter& EffectFileWriter::VectorTrack(const std::vector<std::pair<int, std::array<float, 3>>>& keys,
                                                bool loop)
{
    Int((int32_t)keys.size()).Int(loop ? 1 : 0);
    for (const auto& k : keys)
        Int(k.first).Float(k.second[0]).Float(k.second[1]).Float(k.second[2]);
    return *this;
}

} // namespace authoring
