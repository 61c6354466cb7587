#pragma once
#include "authoring/SwfWriter.h"

#include <cstdint>
#include <vector>

namespace authoring {
namespace swftags {

// One record of a SWF FILTERLIST. Kinds 0 to 2 (drop shadow, blur, glow) use these fields; the
// others are written with their fixed parts zeroed and `count` colours or matrix cells.
struct FilterRecord {
    uint8_t id = 1;
    uint8_t rgba[4] = {0, 0, 0, 0};
    double blurX = 0, blurY = 0, angle = 0, distance = 0, strength = 0;
    bool inner = false, knockout = false, composite = false;
    uint8_t passes = 1;
    uint8_t count = 0; // gradient colours, or convolution columns and rows
};

// NumberOfFilters, then the records.
SwfWriter::Bytes filterList(const std::vector<FilterRecord>& filters);

} // namespace swftags
} // namespace authoring
