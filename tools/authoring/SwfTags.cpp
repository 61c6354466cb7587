/*
 * Builds complete SWF tags as byte vectors, so tests can assemble movies piece by piece. A builder
 * writes its fields in stream order into a local SwfWriter, then tagOf puts the tag code and
 * length in front, so the length comes from the bytes really written. Nothing is shared between
 * calls: results are joined with cat, or nested by passing them to defineSprite. Ids, depths and
 * raw action bytes go out as given, without checks against other tags.
 */
#include "authoring/SwfTags.h"

#include "authoring/SwfShapes.h"

namespace authoring {
namespace swftags {

namespace {

// Shared body of the export, import and symbol-class tags: a 16-bit count, then id and name pairs
// in list order. An empty list still writes its zero count; the list must stay within 65535
// entries to fit that field.
void entries(SwfWriter& w, const std::vector<std::pair<uint16_t, std::string>>& list)
{
    w.u16((uint16_t)list.size());
    for (const auto& e : list) {
        w.u16(e.first);
        w.string(e.second);
    }
}
} // namespace

Bytes showFrame()
{
    SwfWriter b;
    return tagOf(1, b);
}

Bytes end()
{
    SwfWriter b;
    return tagOf(0, b);
}

// Joins the tags in order and adds nothing, so a closing end() has to be among them where one is
// wanted.
Bytes cat(const std::vector<Bytes>& tags)
{
    Bytes out;
    for (const Bytes& t : tags)
        out.insert(out.end(), t.begin(), t.end());
    return out;
}

Bytes defineShape(uint16_t id, int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax)
{
    using namespace swfshapes;
    // Style index 1 selects the only fill in the list, and the two zeros leave the other side and
    // the line unstyled. The corners are absolute twips.
    return swfshapes::defineShape(2, id, Bounds{xmin, xmax, ymin, ymax}, {solid(0, 0, 0)}, {}, [&](Outline& o) {
        o.styles(1, 0, 0).polygon({{xmin, ymin}, {xmax, ymin}, {xmax, ymax}, {xmin, ymax}});
    });
}

// The inner tags are copied unchanged and no End tag is appended, so a well-formed sprite needs
// innerTags to finish with end().
Bytes defineSprite(uint16_t id, uint16_t frameCount, const Bytes& innerTags)
{
    SwfWriter b;
    b.u16(id);
    b.u16(frameCount);
    b.bytes(innerTags);
    return tagOf(39, b);
}

Bytes frameLabel(const std::string& name)
{
    SwfWriter b;
    b.string(name);
    return tagOf(43, b);
}

Bytes setBackgroundColor(uint8_t r, uint8_t g, uint8_t bl)
{
    SwfWriter b;
    b.u8(r);
    b.u8(g);
    b.u8(bl);
    return tagOf(9, b);
}

Bytes removeObject(uint16_t id, uint16_t depth)
{
    SwfWriter b;
    b.u16(id);
    b.u16(depth);
    return tagOf(5, b);
}

Bytes removeObject2(uint16_t depth)
{
    SwfWriter b;
    b.u16(depth);
    return tagOf(28, b);
}

Bytes doAction(const Bytes& actions)
{
    SwfWriter b;
    b.bytes(actions);
    return tagOf(12, b);
}

Bytes doInitAction(uint16_t spriteId, const Bytes& actions)
{
    SwfWriter b;
    b.u16(spriteId);
    b.bytes(actions);
    return tagOf(59, b);
}

Bytes placeObject(uint16_t id, uint16_t depth, const SwfWriter::Matrix& m, const SwfWriter::Cxform* cx)
{
    SwfWriter b;
    b.u16(id);
    b.u16(depth);
    b.matrix(m);
    // The colour transform is the optional tail of this tag: no flag announces it, so a reader can
    // only tell it is there from the bytes left in the tag. This form carries no alpha terms.
    if (cx)
        b.cxform(*cx, false);
    return tagOf(4, b);
}

// Writes the presence flags first and the fields after them. Both halves must test the same
// conditions, because a reader uses the flags alone to decide which fields follow.
Bytes place(const Place& p)
{
    SwfWriter b;
    b.bit(!p.clipActions.empty());
    b.bit(p.hasClipDepth);
    b.bit(!p.name.empty());
    b.bit(p.hasRatio);
    b.bit(p.hasCxform);
    b.bit(p.hasMatrix);
    b.bit(p.hasCharacter);
    b.bit(p.move);
    // The second flag byte exists only in the version 3 tag. Together with the first it makes 16
    // bits, so the depth that follows starts on a byte boundary without padding.
    if (p.version3) {
        b.ub(0, 1);
        b.bit(p.hasBackground);
        b.bit(p.hasVisible);
        b.bit(false); // image
        b.bit(!p.className.empty());
        b.bit(p.hasCacheAsBitmap);
        b.bit(p.hasBlendMode);
        b.bit(p.hasFilters);
    }
    // The field order from here on is fixed by the format and differs from the order of the flag
    // bits: clip depth, for example, has the second flag but follows the name.
    b.u16(p.depth);
    if (p.version3 && !p.className.empty())
        b.string(p.className);
    if (p.hasCharacter)
        b.u16(p.character);
    if (p.hasMatrix)
        b.matrix(p.matrix);
    if (p.hasCxform)
        b.cxform(p.cxform, true);
    if (p.hasRatio)
        b.u16(p.ratio);
    if (!p.name.empty())
        b.string(p.name);
    if (p.hasClipDepth)
        b.u16(p.clipDepth);
    // A set filter flag needs at least a filter count, so a single zero byte stands for the empty
    // list.
    if (p.version3 && p.hasFilters)
        b.u8(0);
    if (p.version3 && p.hasBlendMode)
        b.u8(p.blendMode);
    if (p.version3 && p.hasCacheAsBitmap)
        b.u8(1);
    if (p.version3 && p.hasVisible)
        b.u8(1);
    if (p.version3 && p.hasBackground)
        b.u32(0xff00ff00);
    b.bytes(p.clipActions);
    return tagOf(p.version3 ? 70 : 26, b);
}

Bytes exportAssets(const std::vector<std::pair<uint16_t, std::string>>& list)
{
    SwfWriter b;
    entries(b, list);
    return tagOf(56, b);
}

Bytes importAssets(const std::string& url, const std::vector<std::pair<uint16_t, std::string>>& list)
{
    SwfWriter b;
    b.string(url);
    entries(b, list);
    return tagOf(57, b);
}

Bytes defineFont2(uint16_t id, const std::string& name, bool bold, bool italic)
{
    SwfWriter b;
    b.u16(id);
    // Italic is bit 1 and bold is bit 0, so a bold italic font gives 0x03 and a plain one 0x00.
    b.u8((uint8_t)((italic ? 0x02 : 0) | (bold ? 0x01 : 0)));
    b.u8(0); // language
    b.stringWithLength(name);
    b.u16(0); // glyph count
    b.u16(0); // code table offset
    return tagOf(48, b);
}

Bytes defineFontName(uint16_t id, const std::string& name, const std::string& copyright)
{
    SwfWriter b;
    b.u16(id);
    b.string(name);
    b.string(copyright);
    return tagOf(88, b);
}

Bytes symbolClass(const std::vector<std::pair<uint16_t, std::string>>& list)
{
    SwfWriter b;
    entries(b, list);
    return tagOf(76, b);
}

Bytes sceneAndFrameLabels(const std::vector<std::pair<uint32_t, std::string>>& scenes,
                          const std::vector<std::pair<uint32_t, std::string>>& labels)
{
    SwfWriter b;
    // Scenes and frame labels have the same layout, a variable-length count and then number and
    // name pairs, so one loop writes both. Scenes must come first.
    for (const auto* list : {&scenes, &labels}) {
        b.vu32((uint32_t)list->size());
        for (const auto& e : *list) {
            b.vu32(e.first);
            b.string(e.second);
        }
    }
    return tagOf(86, b);
}

Bytes soundStreamHead(uint8_t format, uint16_t sampleCount)
{
    SwfWriter b;
    b.u8(0);
    // These four fields take 4 + 2 + 1 + 1 = 8 bits, exactly one byte, so the sample count follows
    // without padding.
    b.ub(format, 4);
    b.ub(3, 2);
    b.ub(1, 1);
    b.ub(1, 1);
    b.u16(sampleCount);
    // Format 2 (MP3) has an extra signed 16-bit seek value at the end; the other formats stop
    // after the sample count.
    if (format == 2)
        b.s16(0);
    return tagOf(18, b);
}

Bytes soundStreamBlock(const Bytes& data)
{
    SwfWriter b;
    b.bytes(data);
    return tagOf(19, b);
}

Bytes defineEditText(uint16_t id, int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax)
{
    SwfWriter b;
    b.u16(id);
    b.rect(xmin, xmax, ymin, ymax);
    b.u16(0);    // flags: no text, no font, no colour
    b.string(""); // variable name
    return tagOf(37, b);
}

namespace {
// Writes the button records and the zero byte that ends them. A reader takes a zero flag byte as
// the end of the list, so a record needs at least one state set, or a blend mode in version 2, to
// be seen as a record.
void buttonRecords(SwfWriter& b, const std::vector<ButtonRecord>& records, bool version2)
{
    for (const ButtonRecord& r : records) {
        b.ub(0, 2);
        b.bit(version2 && r.hasBlend);
        b.bit(false); // filters
        b.bit(r.hit);
        b.bit(r.down);
        b.bit(r.over);
        b.bit(r.up);
        b.u16(r.character);
        b.u16(r.depth);
        b.matrix(r.matrix);
        if (version2) {
            // Version 2 records always carry a colour transform. The default one has no terms and
            // packs into a single zero byte.
            b.cxform(SwfWriter::Cxform(), true);
            if (r.hasBlend)
                b.u8(r.blend);
        }
    }
    b.u8(0);
}
} // namespace

Bytes defineButton(uint16_t id, const std::vector<ButtonRecord>& records, const Bytes& actions)
{
    SwfWriter b;
    b.u16(id);
    buttonRecords(b, records, false);
    b.bytes(actions);
    return tagOf(7, b);
}

Bytes defineButton2(uint16_t id, bool menu, const std::vector<ButtonRecord>& records,
                    const std::vector<ButtonCondAction>& actions)
{
    // The records go to their own writer first, because their total size is needed for the action
    // offset that precedes them.
    SwfWriter recs;
    buttonRecords(recs, records, true);
    const Bytes recordBytes = recs.data();
    SwfWriter b;
    b.u16(id);
    b.u8(menu ? 1 : 0);
    // The offset counts from the start of this field, hence the extra 2. One record with an
    // identity matrix and no blend takes 7 bytes, plus 1 for the terminator, so the offset is 2 +
    // 8 = 10.
    b.u16(actions.empty() ? 0 : (uint16_t)(2 + recordBytes.size()));
    b.bytes(recordBytes);
    for (size_t i = 0; i < actions.size(); i++) {
        const bool last = i + 1 == actions.size();
        // The size covers this field and the conditions (4 bytes) plus the actions, so it leads to
        // the next entry: 6 action bytes give 10. Zero marks the last entry.
        b.u16(last ? 0 : (uint16_t)(4 + actions[i].actions.size()));
        b.u16(actions[i].conditions);
        b.bytes(actions[i].actions);
    }
    return tagOf(34, b);
}

Bytes defineButtonSound(uint16_t buttonId, const std::vector<uint16_t>& soundIds, uint16_t loops)
{
    SwfWriter b;
    b.u16(buttonId);
    for (uint16_t sound : soundIds) {
        b.u16(sound);
        // A zero sound id means no sound for that transition and has no sound info after it, so
        // the next id follows at once.
        if (sound == 0)
            continue;
        b.u8(0x04); // has loops
        b.u16(loops);
    }
    return tagOf(17, b);
}

} // namespace swftags
} // namespace authoring
