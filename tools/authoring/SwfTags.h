#pragma once
#include "authoring/SwfWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace authoring {

// Whole SWF tags (header and body) for the player's tests, built over SwfWriter.
namespace swftags {

typedef SwfWriter::Bytes Bytes;

// The tag of `type` around the bytes written to `body`.
inline Bytes tagOf(uint16_t type, SwfWriter& body)
{
    SwfWriter w;
    w.tag(type, body.data());
    return w.data();
}
Bytes showFrame();
Bytes end();
Bytes cat(const std::vector<Bytes>& tags);

// DefineShape with the given bounds (twips), filled whole with one opaque black rectangle.
Bytes defineShape(uint16_t id, int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax);
Bytes defineSprite(uint16_t id, uint16_t frameCount, const Bytes& innerTags);
Bytes frameLabel(const std::string& name);
Bytes setBackgroundColor(uint8_t r, uint8_t g, uint8_t b);
Bytes removeObject(uint16_t id, uint16_t depth);
Bytes removeObject2(uint16_t depth);
// DoAction and DoInitAction over assembled action records.
Bytes doAction(const Bytes& actions);
Bytes doInitAction(uint16_t spriteId, const Bytes& actions);
Bytes placeObject(uint16_t id, uint16_t depth, const SwfWriter::Matrix& m, const SwfWriter::Cxform* cx = nullptr);

// PlaceObject2 (or PlaceObject3 with `version3`): every field optional.
struct Place {
    uint16_t depth = 1;
    bool move = false;
    bool hasCharacter = false;
    uint16_t character = 0;
    bool hasMatrix = false;
    SwfWriter::Matrix matrix;
    bool hasCxform = false;
    SwfWriter::Cxform cxform;
    bool hasRatio = false;
    uint16_t ratio = 0;
    std::string name; // empty: no name
    bool hasClipDepth = false;
    uint16_t clipDepth = 0;
    // PlaceObject3 only.
    bool version3 = false;
    std::string className; // empty: none
    bool hasBlendMode = false;
    uint8_t blendMode = 0;
    bool hasFilters = false; // an empty filter list
    bool hasCacheAsBitmap = false;
    bool hasVisible = false;
    bool hasBackground = false;
    // Raw clip-action bytes appended last (flag set when non-empty).
    Bytes clipActions;
};
Bytes place(const Place& p);

Bytes exportAssets(const std::vector<std::pair<uint16_t, std::string>>& entries);
Bytes importAssets(const std::string& url, const std::vector<std::pair<uint16_t, std::string>>& entries);
Bytes defineFont2(uint16_t id, const std::string& name, bool bold, bool italic);
Bytes defineFontName(uint16_t id, const std::string& name, const std::string& copyright);
Bytes symbolClass(const std::vector<std::pair<uint16_t, std::string>>& entries);
Bytes sceneAndFrameLabels(const std::vector<std::pair<uint32_t, std::string>>& scenes,
                          const std::vector<std::pair<uint32_t, std::string>>& labels);
Bytes soundStreamHead(uint8_t format, uint16_t sampleCount);

// DefineEditText with only its bounds, no text, no variable.
Bytes defineEditText(uint16_t id, int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax);

// Button records and actions of DefineButton (tag 7) and DefineButton2 (tag 34).
struct ButtonRecord {
    bool up = true, over = false, down = false, hit = false;
    uint16_t character = 0;
    uint16_t depth = 1;
    SwfWriter::Matrix matrix;
    bool hasBlend = false;
    uint8_t blend = 0;
};
struct ButtonCondAction {
    uint16_t conditions = 0x08; // bits 0-8 transitions, 9-15 key code
    Bytes actions;              // records ending with End
};
Bytes defineButton(uint16_t id, const std::vector<ButtonRecord>& records, const Bytes& actions);
// Action offset 0 when `actions` is empty; the last record's size field is 0.
Bytes defineButton2(uint16_t id, bool menu, const std::vector<ButtonRecord>& records,
                    const std::vector<ButtonCondAction>& actions);
// Four entries (roll out, roll over, press, release): sound id, then a sound info with loops.
Bytes defineButtonSound(uint16_t buttonId, const std::vector<uint16_t>& soundIds, uint16_t loops);
Bytes soundStreamBlock(const Bytes& data);

} // namespace swftags
} // namespace authoring
