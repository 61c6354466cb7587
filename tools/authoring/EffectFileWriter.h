#pragma once
// Little-endian records of the effect files ("beff") for tests and fuzz seeds.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace authoring {

class EffectFileWriter {
public:
    EffectFileWriter& Byte(uint8_t v);
    EffectFileWriter& Int(int32_t v);
    EffectFileWriter& Float(float v);
    // A key-track record: key count, loop flag, then each key's frame and value.
    EffectFileWriter& IntTrack(const std::vector<std::pair<int, int>>& keys, bool loop = false);
    EffectFileWriter& FloatTrack(const std::vector<std::pair<int, float>>& keys, bool loop = false);
    EffectFileWriter& VectorTrack(const std::vector<std::pair<int, std::array<float, 3>>>& keys, bool loop = false);

    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

} // namespace authoring
