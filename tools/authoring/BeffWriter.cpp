/*
 * Serialises the described effect in a single forward pass. Bytes() writes the header and then
 * each node; an emitter writes its settings, tracks, particle and affectors, and then its children
 * by recursion. The order of the write calls is the file layout, so moving one shifts the meaning
 * of all that follows. Counts and type numbers are written as given, even where they disagree with
 * the data behind them.
 */
#include "authoring/BeffWriter.h"

namespace authoring {

namespace {

// An explicit count changes the number written, not the data: count 5 on a track with two keys
// writes 5 and then two keys. An explicit 0 is kept as well.
int countOr(const std::optional<int>& count, size_t actual)
{
    return count ? *count : (int)actual;
}

// An empty track still writes its count and loop flag, so it takes up space in the file.
void track(EffectFileWriter& w, const BeffIntTrack& t)
{
    w.Int(countOr(t.count, t.keys.size())).Int(t.loop ? 1 : 0);
    for (const auto& k : t.keys)
        w.Int(k.first).Int(k.second);
}

void track(EffectFileWriter& w, const BeffFloatTrack& t)
{
    w.Int(countOr(t.count, t.keys.size())).Int(t.loop ? 1 : 0);
    for (const auto& k : t.keys)
        w.Int(k.first).Float(k.second);
}

void track(EffectFileWriter& w, const BeffVectorTrack& t)
{
    w.Int(countOr(t.count, t.keys.size())).Int(t.loop ? 1 : 0);
    for (const auto& k : t.keys)
        w.Int(k.first).Float(k.second[0]).Float(k.second[1]).Float(k.second[2]);
}

// A text with its terminating zero; any byteCount but -1 is written as given (with that many bytes).
void text(EffectFileWriter& w, const std::string& s, int byteCount = -1)
{
    // "ab" gives 3 and then a, b, 0, while an empty text gives 0 and no bytes. With byteCount 5
    // "ab" is filled up with three zeros; with 1 it is cut to a, without a terminator. A negative
    // count other than -1 is written with no bytes after it.
    const int n = byteCount != -1 ? byteCount : (s.empty() ? 0 : (int)s.size() + 1);
    w.Int(n);
    for (int i = 0; i < n; ++i)
        w.Byte(i < (int)s.size() ? (uint8_t)s[(size_t)i] : 0);
}

void u16pair(EffectFileWriter& w, uint16_t a, uint16_t b)
{
    // The first value takes the low half: 1 and 2 give 0x00020001. Widening b to unsigned before
    // the shift avoids signed overflow from 0x8000 upwards.
    w.Int((int32_t)((uint32_t)a | (uint32_t)b << 16));
}

} // namespace

BeffWriter& BeffWriter::Emitter(const BeffEmitter& e)
{
    BeffNode n;
    n.nodeType = 0;
    // The node holds a copy, so later changes to the caller's emitter don't reach the file; edit
    // the entry in nodes instead.
    n.emitter = e;
    nodes.push_back(n);
    return *this;
}

BeffWriter& BeffWriter::Collada(const BeffColladaRoot& c)
{
    BeffNode n;
    n.nodeType = 1;
    n.collada = c;
    nodes.push_back(n);
    return *this;
}

void BeffWriter::Mark(const EffectFileWriter& w, const char* what) const
{
    // The offset is the number of bytes written so far, so Mark() must run before the first field
    // of its record.
    Marks.emplace_back(what, w.Bytes().size());
}

std::string BeffWriter::Bytes() const
{
    // Without this, a second call would append its marks to those of the first. Since Marks
    // changes even in this const method, two threads must not call it on one object at once.
    Marks.clear();
    EffectFileWriter w;
    Mark(w, "header");
    for (char c : magic)
        w.Byte((uint8_t)c);
    w.Int(version).Int(delayMin).Int(delayMax).Int(countOr(nodeCount, nodes.size()));
    for (const BeffNode& n : nodes) {
        Mark(w, "node");
        w.Int(n.nodeType);
        // Type 1 alone selects the collada fields. Another number, such as 7, is written as it is
        // and followed by the emitter fields.
        if (n.nodeType == 1) {
            Mark(w, "collada root");
            text(w, n.collada.sceneName);
            w.Int(n.collada.loop);
            Mark(w, "alpha track");
            track(w, n.collada.alpha);
        } else {
            WriteEmitter(w, n.emitter);
        }
    }
    return w.Bytes();
}

void BeffWriter::WriteEmitter(EffectFileWriter& w, const BeffEmitter& e) const
{
    Mark(w, "emitter");
    text(w, e.attachName);
    // The child count stands near the front, but the children themselves come after the affectors.
    w.Int(countOr(e.childCount, e.children.size()));
    Mark(w, "emitter settings");
    w.Int(e.type);
    u16pair(w, e.soundId, e.faceCamera);
    // The two literal zeros hold places in the sequence; dropping one would move the later
    // settings forward.
    w.Int(e.flags).Int(0).Int(e.duration).Int(e.startFrame).Int(e.emitInterval).Int(0);
    w.Int(e.killAtEnd).Int(e.seekTarget).Int(e.randomSpeedVariation).Int(e.directedSpeedVariation);
    Mark(w, "emitter tracks");
    for (const BeffFloatTrack* t : {&e.radiusX, &e.radiusY, &e.radiusZ})
        track(w, *t);
    // This is an integer track, so it needs the other overload and can't join the float lists, yet
    // it has to stay between the radius and rotation tracks.
    track(w, e.radiusVariation);
    for (const BeffFloatTrack* t : {&e.rotationX, &e.rotationY, &e.rotationZ, &e.positionX, &e.positionY,
                                    &e.positionZ, &e.emitCount, &e.randomSpeed, &e.directedSpeed, &e.spreadAngle})
        track(w, *t);
    track(w, e.direction);
    WriteParticle(w, e.particle);
    Mark(w, "affector count");
    // This count has no override and is the real number of affectors.
    w.Int((int32_t)e.affectors.size());
    for (const BeffAffector& a : e.affectors)
        WriteAffector(w, a);
    for (const BeffEmitter& child : e.children)
        WriteEmitter(w, child);
}

void BeffWriter::WriteParticle(EffectFileWriter& w, const BeffParticleDef& p) const
{
    Mark(w, "particle settings");
    w.Int(p.type).Int(p.flags).Int(p.life).Int(p.lifeVariation).Int(p.sizeVariation).Int(p.sameSizeVariation);
    // Each angle is a float followed by an integer variation, so the types alternate here.
    w.Float(p.angleX).Int(p.angleXVariation).Float(p.angleY).Int(p.angleYVariation);
    w.Float(p.angleZ).Int(p.angleZVariation);
    w.Int(p.spinXVariation).Int(p.spinYVariation).Int(p.spinZVariation).Int(p.reserved);
    w.Int(p.blendType).Int(p.anchorX).Int(p.anchorY).Int(p.uvRotation);
    u16pair(w, p.flipU, p.flipV);
    Mark(w, "texture name");
    text(w, p.texture, p.textureBytes);
    Mark(w, "particle tracks");
    for (const BeffIntTrack* t : {&p.colorR, &p.colorG, &p.colorB, &p.colorA})
        track(w, *t);
    for (const BeffFloatTrack* t : {&p.width, &p.height, &p.spinX, &p.spinY, &p.spinZ, &p.scaleX, &p.scaleY})
        track(w, *t);
}

void BeffWriter::WriteAffector(EffectFileWriter& w, const BeffAffector& a) const
{
    Mark(w, "affector");
    w.Int(a.id).Int(a.type);
    // The type decides which fields follow. One outside 0 to 3 writes nothing beyond id and type,
    // and values set in fields its case doesn't use are left out.
    switch (a.type) {
    case 0:
        track(w, a.strength);
        track(w, a.vector);
        break;
    case 1:
        track(w, a.strength);
        break;
    case 2:
        w.Float(a.impulse[0]).Float(a.impulse[1]).Float(a.impulse[2]).Int(a.interval);
        break;
    case 3:
        track(w, a.strength);
        track(w, a.vector);
        w.Int(a.mode);
        break;
    default:
        break;
    }
}

} // namespace authoring
