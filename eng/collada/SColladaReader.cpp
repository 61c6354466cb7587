// Record layouts, in 32-bit words; "arr" is a count word then a pointer to
// the records, "str" a pointer to a string's characters, "ptr" a pointer
// that may be null.
//
// SCollada (37 words): 0 str version, 1 up axis, arr animations (2), clips (4), segments (6),
//   cameras (8), images (10), effects (12), materials (14), geometries (16),
//   controllers (18), emitters (20), new-model emitters (22), forces (24),
//   coronas (26), lights (28), visual scenes (30), scene instances (32);
//   34 ptr events, 35 ptr first instance material of the chain, 36 ptr default clip.
#include "eng/collada/SColladaReader.h"

#include "eng/collada/RecordReader.h"
#include "eng/collada/SAnimationAccessor.h"
#include "eng/os/Printer.h"
#include "eng/video/EVertexAttributes.h"
#include "eng/video/SShaderParameterDef.h"

#include <algorithm>
#include <cstring>

namespace eng {
namespace collada {

namespace {

typedef RecordReader::Rec Rec;

const u32 MaxDimensions = 8;
const s32 MaxElements = 1 << 16;

// Bytes of one stored element per parameter type; samplers, lights and URLs are pointer words.
const u32 ParamElementSize[EPARAM_COUNT] = {4, 8, 12, 16, 4, 8, 12, 16, 16, 36, 64, 4, 4, 4, 4, 4, 16, 4, 0, 4, 0};

class Decoder {
public:
    Decoder(const res::File& file, std::shared_ptr<SCollada> db, SCollada* linked)
        : File(file), Model(std::move(db)), Db(Model.get()), In(file, Db->Records, linked ? &linked->Records : nullptr)
    {
        Db->Records.setHome(&file);
    }

    std::shared_ptr<SCollada> run()
    {
        SCollada* db = Db;
        Rec root;
        if (!In.root(root) || !In.has(root, 37))
            return nullptr;
        collada(root, *db);
        linkChain(root);
        return In.ok() ? Model : nullptr;
    }

private:
    void collada(const Rec& r, SCollada& d)
    {
        d.Version = In.string(r, 0);
        d.UpAxis = In.integer(r, 1);
        In.array(r, 2, 18, d.Animations, [&](const Rec& e, SAnimation& v) { animation(e, v); });
        In.array(r, 4, 3, d.AnimationClips.Clips, [&](const Rec& e, SAnimationClip& v) {
            v.Id = In.string(e, 0);
            v.Begin = In.integer(e, 1);
            v.End = In.integer(e, 2);
        });
        In.array(r, 6, 6, d.AnimationSegments, [&](const Rec& e, SAnimationSegment& v) { segment(e, v); });
        In.array(r, 8, 7, d.Cameras, [&](const Rec& e, SCamera& v) {
            v.Id = In.string(e, 0);
            v.Projection = In.integer(e, 1);
            v.FovOrMag = In.real(e, 2);
            v.Aspect = In.real(e, 3);
            v.ZNear = In.real(e, 4);
            v.ZFar = In.real(e, 5);
            v.TargetUrl = In.string(e, 6);
        });
        // Image: id, kind, file name, skip flag, texture slot (written at run time).
        In.array(r, 10, 5, d.Images, [&](const Rec& e, SImage& v) {
            v.Id = In.string(e, 0);
            v.Kind = In.integer(e, 1);
            v.FileName = In.string(e, 2);
            v.Skip = In.word(e, 3);
        });
        // Effect: 0 str id, 2..5 fixed-function profile, 8..11 programmable profile.
        In.array(r, 12, 12, d.Effects, [&](const Rec& e, SEffect& v) {
            v.Id = In.string(e, 0);
            profile(e, 2, false, v.Fixed);
            profile(e, 8, true, v.Programmable);
        });
        // Material: 0 str id, 1 effect index, 2 str effect database, 3 str effect url,
        // arr set-parameters (4).
        In.array(r, 14, 6, d.Materials, [&](const Rec& e, SMaterial& v) {
            v.Id = In.string(e, 0);
            v.Effect = In.integer(e, 1);
            v.EffectFile = In.string(e, 2);
            v.EffectUrl = In.string(e, 3);
            In.array(e, 4, 6, v.SetParams, [&](const Rec& p, SParam& param) { this->param(p, 2, param); });
        });
        In.array(r, 16, 4, d.Geometries, [&](const Rec& e, SGeometry& v) { geometry(e, v); });
        // Controller: id, type (1 skin, 0 morph; the model counts 0 skin, 1 morph), ptr morph
        // {str source, method, arr str targets (2), arr weights (4)} or skin (see skin()).
        In.array(r, 18, 3, d.Controllers, [&](const Rec& e, SController& v) {
            v.Id = In.string(e, 0);
            const s32 type = In.integer(e, 1);
            v.Kind = type == 1 ? 0 : type == 0 ? 1 : type;
            Rec m;
            if (v.Kind == 1 && In.pointer(e, 2, m))
                v.Morph = In.filled<SMorph>(m, 6, [&](const Rec& s, SMorph& made) { morph(s, made); });
            if (v.Kind == 0 && In.pointer(e, 2, m))
                v.Skin = In.record<SSkin>(m, 13, [&](const Rec& s) { return skin(s, v.Id); });
        });
        In.array(r, 20, 38, d.Emitters, [&](const Rec& e, SEmitter& v) { emitter(e, v); });
        In.array(r, 22, 55, d.GNPSEmitters, [&](const Rec& e, SGNPSEmitter& v) { gnpsEmitter(e, v); });
        In.array(r, 24, 4, d.Forces, [&](const Rec& e, SForce& v) { force(e, v); });
        // Coronas: id, name, width, height, spin rate, spin offset.
        In.array(r, 26, 6, d.Coronas, [&](const Rec& e, SCoronas& v) {
            v.Id = In.string(e, 0);
            v.Name = In.string(e, 1);
            v.Width = In.real(e, 2);
            v.Height = In.real(e, 3);
            v.SpinRate = In.real(e, 4);
            v.SpinOffset = In.real(e, 5);
        });
        // Light: 0 str id, 1 -, 2 type, 3 colour bytes, 4 intensity, 5 ptr parameters (5 floats).
        In.array(r, 28, 6, d.Lights, [&](const Rec& e, SLight& v) {
            v.Id = In.string(e, 0);
            v.Type = In.integer(e, 2);
            const u32 color = In.word(e, 3);
            for (int c = 0; c < 4; ++c)
                v.Color[c] = u8(color >> (8 * c));
            v.Intensity = In.real(e, 4);
            Rec params;
            if (In.pointer(e, 5, params))
                v.Params = In.filled<SLightParams>(
                    params, 5, [&](const Rec& p, SLightParams& made) { In.reals(p, 0, made.Values, 5); });
        });
        In.array(r, 30, 4, d.VisualScenes, [&](const Rec& e, SVisualScene& v) {
            v.Id = In.string(e, 0);
            v.Name = In.string(e, 1);
            nodes(e, 2, v.Nodes);
        });
        In.array(r, 32, 2, d.Scene, [&](const Rec& e, SSceneInstance& v) {
            v.Kind = In.integer(e, 0);
            v.Url = In.string(e, 1);
        });
        Rec events;
        if (In.pointer(r, 34, events))
            d.Events = In.filled<SEvents>(events, 5, [&](const Rec& e, SEvents& made) { eventsOf(e, made); });
        defaultClip(r, d);
    }

    void morph(const Rec& r, SMorph& m)
    {
        m.Source = In.string(r, 0);
        m.Method = In.integer(r, 1);
        In.strings(r, 2, m.Targets);
        In.reals(r, 4, m.Weights);
    }

    // Word 36 (when the root has it): ptr {str name, start, end, shared-keys flag}.
    // Without it the default clip runs from 0 to the last key.
    void defaultClip(const Rec& r, SCollada& d)
    {
        Rec clip;
        if (In.pointer(r, 36, clip)) {
            auto fill = [&](const Rec& c, SAnimationClip& out) { this->clip(c, out); };
            if (auto made = In.filled<SAnimationClip>(clip, 4, fill))
                d.DefaultClip = made;
            // The flag belongs to this root even where the clip record is the linked database's.
            d.SharedKeys = In.word(clip, 3) != 0;
            return;
        }
        SAnimationClip& whole = *d.DefaultClip;
        for (const SAnimation& a : d.Animations)
            for (const SAnimationKeys& k : a.Channels)
                whole.End = std::max(whole.End, SAnimationAccessor(&a).getLastKeyTime(int(&k - a.Channels.data())));
    }

    void clip(const Rec& r, SAnimationClip& c)
    {
        c.Id = In.string(r, 0);
        c.Begin = In.integer(r, 1);
        c.End = In.integer(r, 2);
    }

    // Segment: begin, end, use count, file position (0: in the image), byte size (in the image:
    // the relocated flag, 0 in a file), ptr data (in the image). Data in the image runs at most
    // to the end of its view; a streamed segment must lie in the file's on-demand block.
    void segment(const Rec& e, SAnimationSegment& v)
    {
        v.Begin = In.integer(e, 0);
        v.End = In.integer(e, 1);
        v.Position = In.word(e, 3);
        v.Size = In.word(e, 4);
        if (!v.isStreamed()) {
            v.UseCount = 1;
            Rec data;
            if (In.pointer(e, 5, data) && data.Pos < data.File->size()) {
                v.ImageBytes = data.File->data() + data.Pos;
                v.ImageSize = data.File->size() - data.Pos;
            }
            return;
        }
        const res::FileHeader& h = File.header();
        const u64 blockStart = u64(h.FileSize) - h.OnDemandBlockSize;
        if (h.OnDemandBlockSize > h.FileSize || v.Position < blockStart || u64(v.Position) + v.Size > h.FileSize) {
            os::Printer::logf(ELL_ERROR, "Animation segment %d-%d lies outside the on-demand block", v.Begin, v.End);
            v.Bad = true;
        }
    }

    // Animation: 0 str id, 1 value type, 2 values per key, 3 str target, 4 channel type,
    // 5 component, 6 str sub-name, 7 component mask, 8 target component count,
    // 9 ptr quantisation {storage type}, arr key channels (10), arr default value (12),
    // arr offsets (14), arr scales (16).
    void animation(const Rec& r, SAnimation& a)
    {
        a.Id = In.string(r, 0);
        a.Value.ValueType = In.integer(r, 1);
        a.Value.ValueCount = In.integer(r, 2);
        a.Channel.TargetId = In.string(r, 3);
        a.Channel.ChannelType = In.integer(r, 4);
        a.Channel.Component = u8(In.word(r, 5));
        a.Channel.SubName = In.string(r, 6);
        a.Components.Mask = In.word(r, 7);
        a.Components.TargetComponentCount = In.integer(r, 8);
        Rec q;
        if (In.pointer(r, 9, q))
            a.Quantization = In.filled<SQuantization>(
                q, 1, [&](const Rec& s, SQuantization& made) { made = SQuantization{In.integer(s, 0)}; });
        // Keys: arr times, value byte count, ptr values, value count, type, interpolate,
        // key encoding, key vector and value vector of the segment data (-1: the ones here).
        In.array(r, 10, 10, a.Channels, [&](const Rec& e, SAnimationKeys& k) {
            In.words(e, 0, k.Times);
            const u32 size = In.word(e, 2);
            if (const u8* values = size ? In.block(e, 3, size) : nullptr)
                k.Values.assign(values, values + size);
            k.ValueCount = In.word(e, 4);
            k.Type = In.integer(e, 5);
            k.Interpolate = In.word(e, 6) != 0;
            k.KeyEncoding = In.integer(e, 7);
            k.KeyVector = In.integer(e, 8);
            k.ValueVector = In.integer(e, 9);
        });
        In.reals(r, 12, a.DefaultValue);
        In.reals(r, 14, a.Offsets);
        In.reals(r, 16, a.Scales);
    }

    // Profile: arr techniques (0) of {str name, arr passes (1)}, arr new-parameters (2).
    void profile(const Rec& r, u32 index, bool programmable, SEffectProfile& p)
    {
        const Rec block = r.at(index);
        In.array(block, 2, 6, p.NewParams, [&](const Rec& e, SNewParam& n) {
            param(e, 1, n);
            n.ParameterType = In.integer(e, 2);
            if ((n.ParameterType < 0 || n.ParameterType >= video::ESPT_COUNT) && n.ParameterType != video::ESPT_UNKNOWN)
                In.failed("parameter meaning");
        });
        In.array(block, 0, 3, p.Techniques, [&](const Rec& e, SEffectTechnique& t) {
            t.Name = In.string(e, 0);
            if (programmable)
                In.array(e, 1, 29, t.Passes, [&](const Rec& ps, SEffectPass& pass) { programmablePass(ps, pass, p); });
            else
                In.array(e, 1, 40, t.Passes, [&](const Rec& ps, SEffectPass& pass) { fixedPass(ps, pass, p); });
        });
    }

    // Fixed-function pass (160 bytes): 1 vertex state, bytes 8..75 fragment state,
    // bytes 76..151 render state, arr binds (38) of {u16 parameter type, u8 kind, u8 stage,
    // skip count, str global name or new-parameter index}.
    void fixedPass(const Rec& r, SEffectPass& pass, const SEffectProfile& p)
    {
        if (!In.has(r, 40))
            return;
        const u8* bytes = r.File->data() + r.Pos;
        pass.VertexState.Word = In.word(r, 1);
        pass.FragmentState.fromBytes(bytes + 8);
        std::memcpy(pass.RenderState.Bytes, bytes + 76, sizeof pass.RenderState.Bytes);
        In.array(r, 38, 3, pass.Binds, [&](const Rec& e, SEffectBind& b) {
            const u32 head = In.word(e, 0);
            b.ParameterType = u16(head);
            b.Kind = u8(head >> 16);
            b.Stage = u8(head >> 24);
            b.Skip = In.integer(e, 1);
            bindTarget(e, 2, b, p);
        });
    }

    // Programmable pass (116 bytes): texts at 1, 3, 4, 6 (vertex program, its options, fragment
    // program, its options), bytes 28..103 render state, arr binds (27) of {str uniform,
    // u8 kind, u8 stage, str global name or new-parameter index}.
    void programmablePass(const Rec& r, SEffectPass& pass, const SEffectProfile& p)
    {
        if (!In.has(r, 29))
            return;
        pass.VertexProgram = In.string(r, 1);
        pass.VertexOptions = In.string(r, 3);
        pass.FragmentProgram = In.string(r, 4);
        pass.FragmentOptions = In.string(r, 6);
        std::memcpy(pass.RenderState.Bytes, r.File->data() + r.Pos + 28, sizeof pass.RenderState.Bytes);
        In.array(r, 27, 3, pass.Binds, [&](const Rec& e, SEffectBind& b) {
            b.Symbol = In.string(e, 0);
            const u32 head = In.word(e, 1);
            b.Kind = u8(head);
            b.Stage = u8(head >> 8);
            bindTarget(e, 2, b, p);
        });
    }

    void bindTarget(const Rec& e, u32 index, SEffectBind& b, const SEffectProfile& p)
    {
        if (b.Kind == 1) {
            b.GlobalName = In.string(e, index);
            return;
        }
        b.NewParam = In.integer(e, index);
        if (b.NewParam < 0 || size_t(b.NewParam) >= p.NewParams.size())
            In.failed("effect bind parameter index");
    }

    // Parameter: 0 str name, the type at `typeWord`, 3 dimension count, 4 ptr dimensions,
    // 5 ptr value (samplers: image indices; lights and URLs: strings); a material's
    // technique parameter names the technique at word 1.
    void param(const Rec& r, u32 typeWord, SParam& v)
    {
        v.Name = In.string(r, 0);
        v.Type = In.integer(r, typeWord);
        const u32 dimensions = In.word(r, 3);
        Rec dims;
        if (dimensions > MaxDimensions) {
            In.failed("parameter dimensions");
            return;
        }
        if (dimensions && In.pointer(r, 4, dims) && In.has(dims, dimensions))
            for (u32 i = 0; i < dimensions; ++i)
                v.Dimensions.push_back(In.integer(dims, i));
        else if (dimensions && In.ok())
            In.failed("parameter dimensions");
        if (!v.Dimensions.empty() && (v.Dimensions.front() < 0 || v.Dimensions.front() > MaxElements)) {
            In.failed("parameter element count");
            return;
        }
        paramValue(r, v);
    }

    void paramValue(const Rec& r, SParam& v)
    {
        const u32 count = v.elementCount();
        if (v.Type == EPARAM_TECHNIQUE) {
            v.Technique = In.string(r, 1);
            return;
        }
        if (v.Type < 0 || v.Type >= EPARAM_COUNT) {
            In.failed("parameter type");
            return;
        }
        Rec value;
        if (v.Type == EPARAM_SURFACE || !count || !In.pointer(r, 5, value))
            return;
        if (v.Type >= EPARAM_SAMPLER2D && v.Type <= EPARAM_SAMPLERRECT) {
            if (!In.has(value, count))
                return;
            for (u32 i = 0; i < count; ++i)
                v.Images.push_back(imageAt(value, i));
        } else if (v.Type == EPARAM_LIGHT || v.Type == EPARAM_URL) {
            if (In.has(value, count))
                for (u32 i = 0; i < count; ++i)
                    v.Texts.push_back(In.string(value, i));
        } else {
            const u64 size = u64(count) * ParamElementSize[v.Type];
            if (const u8* bytes = In.block(r, 5, size))
                v.Data.assign(bytes, bytes + size);
        }
    }

    // Image i of this database; -1 is none, any other index refuses the file.
    SImage* imageAt(const Rec& r, u32 index)
    {
        const s32 image = In.integer(r, index);
        if (image == -1)
            return nullptr;
        if (image < 0 || size_t(image) >= Db->Images.size()) {
            In.failed("sampler image index");
            return nullptr;
        }
        return &Db->Images[size_t(image)];
    }

    // Geometry: 0 str id, 1 kind, 2 -, 3 ptr mesh.
    void geometry(const Rec& r, SGeometry& g)
    {
        g.Id = In.string(r, 0);
        g.Kind = In.integer(r, 1);
        g.Mesh.reset();
        Rec m;
        if (In.pointer(r, 3, m))
            g.Mesh = In.filled<SMesh>(m, 13, [&](const Rec& s, SMesh& made) { mesh(s, made); });
    }

    // Mesh: 0 interleaved, 1 vertex count, 2 ptr layout, arr parts (3, 56-byte records),
    // 5..10 bounding box, arr sources (11).
    void mesh(const Rec& m, SMesh& mesh)
    {
        mesh.Interleaved = In.word(m, 0) != 0;
        mesh.VertexCount = In.word(m, 1);
        Rec layout;
        if (In.pointer(m, 2, layout))
            mesh.Layout = In.filled<SInterleavedLayout>(layout, 5, [&](const Rec& l, SInterleavedLayout& made) {
                this->layout(l, made);
            }).get();
        In.array(m, 3, 14, mesh.Parts, [&](const Rec& e, SMeshBuffer& p) { part(e, p); });
        In.reals(m, 5, mesh.BoundingBox, 6);
        // Source: value type, component count, value count, ptr data, buffer slot.
        In.array(m, 11, 5, mesh.Sources, [&](const Rec& e, SSource& s) {
            s.Type = In.word(e, 0);
            s.Count = u16(In.word(e, 1));
            s.ValueCount = In.word(e, 2);
            const u64 size = u64(s.ValueCount) * video::SVertexAttributeTypeInspection::getValueTypeSize(s.Type);
            s.Data = In.block(e, 3, size);
        });
    }

    // Layout: 0 stride, arr sources (1), 3 data byte count, 4 ptr data.
    // Interleaved source: 0 offset, 1 value type, 2 component count, 3 ptr dequantisation (6 floats).
    void layout(const Rec& r, SInterleavedLayout& l)
    {
        l.Stride = In.word(r, 0);
        In.array(r, 1, 4, l.Sources, [&](const Rec& e, SInterleavedSource& s) {
            s.Offset = In.word(e, 0);
            s.Type = In.word(e, 1);
            s.Count = u16(In.word(e, 2));
            Rec dq;
            if (In.pointer(e, 3, dq))
                s.Dequantization = In.filled<SDequantization>(dq, 6, [&](const Rec& q, SDequantization& d) {
                    In.reals(q, 0, d.Scale, 3);
                    In.reals(q, 3, d.Offset, 3);
                }).get();
        });
        l.DataSize = In.word(r, 3);
        l.Data = In.block(r, 4, l.DataSize);
    }

    // Part (56 bytes): 0 primitive, bytes 4..21 the source slots, 6 first vertex,
    // 7 highest index, 8 index count, 9 ptr indices, 10..11 slots, 12 index byte count,
    // 13 sharing slot.
    void part(const Rec& r, SMeshBuffer& p)
    {
        p.Primitive = In.word(r, 0);
        if (!In.has(r, 14))
            return;
        const u8* slots = r.File->data() + r.Pos + 4;
        s8* fields[] = {&p.Position,    &p.Normal,      &p.Color0,      &p.Color1,      &p.TexCoord[0],
                        &p.TexCoord[1], &p.TexCoord[2], &p.TexCoord[3], &p.Binormal[0], &p.Binormal[1],
                        &p.Binormal[2], &p.Binormal[3], &p.Tangent[0],  &p.Tangent[1],  &p.Tangent[2],
                        &p.Tangent[3],  &p.SkinWeights, &p.SkinIndices};
        for (u32 i = 0; i < 18; ++i)
            *fields[i] = s8(slots[i]);
        p.FirstVertex = In.word(r, 6);
        p.MaxVertexIndex = In.word(r, 7);
        p.IndexCount = In.word(r, 8);
        p.IndexDataSize = In.word(r, 12);
        p.Indices = In.block(r, 9, p.IndexDataSize);
    }

    // Node: 0 str id, 1 str name, 2 str scope id, 3..5 position, 6..9 rotation, 10..12 scale,
    // 13 visible, arr children (14), arr instances (16), 18 ptr user property {str},
    // 19 ptr billboard {axis mode, direction mode, facing (3), axis (3)}.
    void nodes(const Rec& r, u32 index, std::vector<SNode>& out)
    {
        if (!In.enter())
            return;
        In.array(r, index, 20, out, [&](const Rec& e, SNode& n) { node(e, n); });
        In.leave();
    }

    void node(const Rec& r, SNode& n)
    {
        n.Id = In.string(r, 0);
        n.Name = In.string(r, 1);
        n.ScopeId = In.string(r, 2);
        In.reals(r, 3, n.Position, 3);
        In.reals(r, 6, n.Rotation, 4);
        In.reals(r, 10, n.Scale, 3);
        n.Visible = u8(In.word(r, 13));
        nodes(r, 14, n.Children);
        In.array(r, 16, 8, n.Instances, [&](const Rec& e, SInstance& i) { instance(e, i); });
        Rec property;
        if (In.pointer(r, 18, property))
            n.UserProperty = In.record<std::string>(property, 1, [&](const Rec& p) {
                auto text = std::make_shared<std::string>();
                return In.string(p, 0, *text) ? text : nullptr;
            });
        Rec b;
        if (In.pointer(r, 19, b))
            n.Billboard = In.filled<SBillboard>(b, 8, [&](const Rec& p, SBillboard& made) { billboard(p, made); });
    }

    void billboard(const Rec& r, SBillboard& b)
    {
        b.AxisMode = In.integer(r, 0);
        b.DirectionMode = In.integer(r, 1);
        In.reals(r, 2, b.Facing, 3);
        In.reals(r, 5, b.Axis, 3);
    }

    // Skin (13 words): 0 str source, 1 geometry index, 2 influence count, 3 per-bone boxes
    // present, arr str bone scope ids (4), arr inverse bind matrices (6, 16 floats per bone),
    // 8 ptr bind shape matrix (16 floats), 9 vertex data bytes, 10 ptr vertex data,
    // arr bone boxes (11, 6 floats per bone). A skin that does not hold together is refused.
    std::shared_ptr<SSkin> skin(const Rec& r, const std::string& id)
    {
        auto s = std::make_shared<SSkin>();
        s->Source = In.string(r, 0);
        s->GeometryIndex = In.integer(r, 1);
        const u32 influences = In.word(r, 2);
        s->HasBoneBoxes = In.word(r, 3);
        In.strings(r, 4, s->BoneScopeIds);
        std::vector<f32> inverse;
        In.reals(r, 6, inverse);
        Rec bind;
        if (In.pointer(r, 8, bind))
            In.reals(bind, 0, s->BindShapeMatrix.M, 16);
        const u32 dataSize = In.word(r, 9);
        const u8* data = dataSize ? In.block(r, 10, dataSize) : nullptr;
        In.reals(r, 11, s->BoneBoxes);
        if (!In.ok())
            return nullptr;
        const char* fault = nullptr;
        const u32 bones = s->getBoneCount();
        if (influences > 4)
            fault = "more than 4 influences per vertex";
        else if (bones > 256)
            fault = "more than 256 bones";
        else if (inverse.size() != size_t(bones) * 16)
            fault = "inverse bind matrices do not match the bones";
        else if (s->HasBoneBoxes && s->BoneBoxes.size() != size_t(bones) * 6)
            fault = "bone boxes do not match the bones";
        else if (dataSize && !data)
            fault = "vertex data out of the file";
        if (!fault) {
            s->InfluenceCount = u8(influences);
            s->VertexData.assign(data, data + (data ? dataSize : 0));
            fault = checkInfluences(*s);
        }
        if (fault) {
            os::Printer::logf(ELL_ERROR, "skin %s refused: %s", id.c_str(), fault);
            return nullptr;
        }
        s->InverseBindMatrices.resize(bones);
        for (u32 b = 0; b < bones; ++b)
            std::memcpy(s->InverseBindMatrices[b].M, &inverse[size_t(b) * 16], sizeof(SMatrix::M));
        return s;
    }

    // Whole vertex records, and every used bone index below the bone count.
    static const char* checkInfluences(const SSkin& s)
    {
        const u32 stride = s.getVertexStride();
        if (s.VertexData.size() % stride)
            return "vertex data is not a whole number of vertices";
        for (size_t v = 0; v < s.VertexData.size(); v += stride)
            for (u32 k = 0; k < s.InfluenceCount; ++k)
                if (s.VertexData[v + k] >= s.getBoneCount())
                    return "bone index past the bones";
        return nullptr;
    }

    // Instance: 0 kind, 1 str external file, 2 str url, arr material bindings (3),
    // 5 rendering layer, arr strings (6); a modular skin (kind 13) has instead
    // 6 ptr {0 extra slots, arr categories (1) of {0 str name, 1 str default module,
    // arr modules (2) of {0 str name, 1 ptr controller instance}}}.
    // Binding: 0 str external file, 1 str url, 2 material index, 3 ptr next in the chain,
    // arr vertex inputs (5, 7, 9, 11) per family of {str technique, arr passes (1) of
    // {-, input count, ptr (shader input, vertex attribute) byte pairs}}.
    void instance(const Rec& r, SInstance& i)
    {
        i.Kind = In.integer(r, 0);
        i.ExternalFile = In.string(r, 1);
        i.Url = In.string(r, 2);
        In.array(r, 3, 13, i.Materials, [&](const Rec& e, SInstanceMaterial& m) {
            m.ExternalFile = In.string(e, 0);
            m.Url = In.string(e, 1);
            m.MaterialIndex = In.integer(e, 2);
            for (u32 f = 0; f < EVIF_COUNT; ++f)
                In.array(e, 5 + 2 * f, 3, m.VertexInputs[f], [&](const Rec& v, SVertexInput& input) {
                    input.Technique = In.string(v, 0);
                    In.array(v, 1, 3, input.Passes, [&](const Rec& p, SVertexInputPass& pass) {
                        const u32 count = In.word(p, 1);
                        if (count > 32) {
                            In.failed("vertex input count");
                            return;
                        }
                        if (const u8* pairs = count ? In.block(p, 2, 2 * count) : nullptr)
                            pass.Attributes.assign(pairs, pairs + 2 * count);
                    });
                });
            In.element(e, m);
            ++Bindings;
        });
        i.RenderingLayer = In.integer(r, 5);
        if (i.Kind == EIK_MODULAR_SKIN)
            modularSkin(r, i);
        else
            In.strings(r, 6, i.Strings);
    }

    void modularSkin(const Rec& r, SInstance& i)
    {
        Rec m;
        if (!In.pointer(r, 6, m) || !In.has(m, 3) || !In.enter())
            return;
        i.ExtraSlots = In.integer(m, 0);
        In.array(m, 1, 4, i.Categories, [&](const Rec& c, SModularCategory& category) {
            category.Name = In.string(c, 0);
            category.DefaultModule = In.string(c, 1);
            In.array(c, 2, 2, category.Modules, [&](const Rec& e, SModularModule& module) {
                module.Name = In.string(e, 0);
                Rec controller;
                if (In.pointer(e, 1, controller))
                    module.Controller = In.filled<SInstance>(
                        controller, 8, [&](const Rec& c, SInstance& made) { instance(c, made); });
            });
        });
        In.leave();
    }

    // Emitter (38 words): 0 str id, 1 emitter type, 2..4 domain sizes, 5 particle cap, 6 birth
    // rate, 7 life, 8 its variation, 9 size, 10 its variation, 11 growth time, 12 fade time,
    // 13 speed, 14 its variation, 15 direction type, 16..19 direction, 20 kind, 21 ptr: for kind
    // 0 the shape {shape, orientation flags, orientation mode, axis A (3), axis B (3)}; for kind
    // 2 {str node url, target (run time)}; 22 animation offset, 23 its variation, 24 key
    // mapping, 25 animation length, 26 its variation, 27 scale multiplier, 28 its variation,
    // 29 spin time, 30 its variation, 31 spin phase, 32 its variation, 33 spin axis type,
    // 34..37 spin axis.
    void emitter(const Rec& r, SEmitter& v)
    {
        v.Id = In.string(r, 0);
        v.EmitterType = In.integer(r, 1);
        In.reals(r, 2, v.DomainSize, 3);
        v.MaxParticles = In.integer(r, 5);
        // 16-bit indices reach no further, whatever the particle mesh.
        if (v.MaxParticles < 0 || v.MaxParticles > 65536)
            In.failed("emitter particle cap");
        v.BirthRate = In.real(r, 6);
        v.Life = In.real(r, 7);
        v.LifeVariation = In.real(r, 8);
        v.TargetSize = In.real(r, 9);
        v.SizeVariation = In.real(r, 10);
        v.SizeGrowthTime = In.real(r, 11);
        v.SizeFadeTime = In.real(r, 12);
        v.Speed = In.real(r, 13);
        v.SpeedVariation = In.real(r, 14);
        v.DirectionType = In.integer(r, 15);
        In.reals(r, 16, v.Direction, 4);
        v.Kind = In.integer(r, 20);
        v.AnimOffset = In.real(r, 22);
        v.AnimOffsetVariation = In.real(r, 23);
        v.AnimKeyMappingType = In.integer(r, 24);
        v.AnimLength = In.real(r, 25);
        v.AnimLengthVariation = In.real(r, 26);
        v.AnimScaleMultiplier = In.real(r, 27);
        v.AnimScaleMultiplierVariation = In.real(r, 28);
        v.SpinTime = In.real(r, 29);
        v.SpinVariation = In.real(r, 30);
        v.SpinPhase = In.real(r, 31);
        v.SpinPhaseVariation = In.real(r, 32);
        v.SpinAxisType = In.integer(r, 33);
        In.reals(r, 34, v.SpinAxis, 4);
        Rec p;
        if (!In.pointer(r, 21, p))
            return;
        if (v.Kind == 2)
            v.Instanced = In.filled<SEmitterTarget>(
                p, 2, [&](const Rec& t, SEmitterTarget& made) { made.TargetNode = In.string(t, 0); });
        else
            v.Shape = In.filled<SEmitterShape>(p, 9, [&](const Rec& s, SEmitterShape& made) { emitterShape(s, made); });
    }

    void emitterShape(const Rec& r, SEmitterShape& s)
    {
        s.Shape = In.integer(r, 0);
        s.OrientationFlags = In.word(r, 1);
        s.OrientationMode = In.integer(r, 2);
        In.reals(r, 3, s.AxisA, 3);
        In.reals(r, 6, s.AxisB, 3);
    }

    // Second-library emitter (55 words): 0 str id, 2 emitter type, 3 ptr shape (3 floats),
    // 4 birth rate and 5 its spread, 6 maximum particles and 7 its spread, 8 life and 9 its
    // spread, byte 40 render kind, 11 ptr render record, then the motion block (gnpsMotion);
    // render record: billboards {bytes 0-4: orientation on, mode, flag, axis A given, axis B
    // given; axis A at byte 8, axis B at byte 20}; a mesh {words 1-3 up vector, bytes 52-53
    // align up to velocity and keep it aligned, 14 str node url}.
    void gnpsEmitter(const Rec& r, SGNPSEmitter& v)
    {
        v.Id = In.string(r, 0);
        v.EmitterType = In.integer(r, 2);
        Rec shape;
        if (In.pointer(r, 3, shape))
            v.Shape = In.filled<SGNPSShape>(shape, 3,
                                            [&](const Rec& s, SGNPSShape& made) { In.reals(s, 0, made.Size, 3); });
        v.BirthRate = In.real(r, 4);
        v.BirthRateVariation = In.real(r, 5);
        v.MaxParticles = In.integer(r, 6);
        v.MaxParticlesVariation = In.integer(r, 7);
        v.Life = In.real(r, 8);
        v.LifeVariation = In.real(r, 9);
        v.RenderKind = u8(In.word(r, 10));
        gnpsMotion(r, v);
        Rec p;
        if (!In.pointer(r, 11, p))
            return;
        if (v.RenderKind == 1)
            v.Mesh = In.filled<SGNPSMeshRender>(p, 15,
                                                [&](const Rec& m, SGNPSMeshRender& made) { meshRender(m, made); });
        else
            v.Billboard = In.filled<SGNPSBillboardRender>(
                p, 8, [&](const Rec& b, SGNPSBillboardRender& made) { billboardRender(b, made); });
    }

    void meshRender(const Rec& r, SGNPSMeshRender& m)
    {
        In.reals(r, 1, m.UpVector, 3);
        const u32 align = In.word(r, 13);
        m.AlignUpToVelocity = u8(align);
        m.KeepAlignUpToVelocity = u8(align >> 8);
        m.TargetNode = In.string(r, 14);
    }

    void billboardRender(const Rec& r, SGNPSBillboardRender& b)
    {
        const u32 flags = In.word(r, 0);
        b.OrientationOn = u8(flags);
        b.Mode = u8(flags >> 8);
        b.Flag = u8(flags >> 16);
        b.AxisAGiven = u8(flags >> 24);
        b.AxisBGiven = u8(In.word(r, 1));
        In.reals(r, 2, b.AxisA, 3);
        In.reals(r, 5, b.AxisB, 3);
    }

    // Words 12-54 of a second-library emitter: size (12 target, 15 spread, 18 constant scale,
    // byte 84 over life), speed (22, 23, 24 scale, byte 100), direction (26) and its spread (29),
    // bytes 128-129 start angle type and keep aligned, spin phase (33, 34), rate (35, 36, 37
    // scale, byte 152), bytes 156-157 axis type and local axis, axis (40) and its spread (43),
    // pivot (46), random motion (50, 51, 52 scale, byte 212), bytes 216 and 218 atlas size and
    // random pick.
    void gnpsMotion(const Rec& r, SGNPSEmitter& v)
    {
        In.reals(r, 12, v.TargetSize, 3);
        In.reals(r, 15, v.SizeVariation, 3);
        In.reals(r, 18, v.SizeScale, 3);
        v.SizeScaleOverLife = u8(In.word(r, 21));
        v.Speed = In.real(r, 22);
        v.SpeedVariation = In.real(r, 23);
        v.SpeedScale = In.real(r, 24);
        v.SpeedScaleOverLife = u8(In.word(r, 25));
        In.reals(r, 26, v.Direction, 3);
        In.reals(r, 29, v.DirectionVariation, 3);
        const u32 angle = In.word(r, 32);
        v.StartAngleType = u8(angle);
        v.SpinKeepAlignedToMotion = u8(angle >> 8);
        v.SpinPhase = In.real(r, 33);
        v.SpinPhaseVariation = In.real(r, 34);
        v.SpinTime = In.real(r, 35);
        v.SpinVariation = In.real(r, 36);
        v.SpinScale = In.real(r, 37);
        v.SpinScaleOverLife = u8(In.word(r, 38));
        const u32 axis = In.word(r, 39);
        v.SpinAxisType = u8(axis);
        v.SpinAxisInLocalSpace = u8(axis >> 8);
        In.reals(r, 40, v.SpinAxis, 3);
        In.reals(r, 43, v.SpinAxisVariation, 3);
        In.reals(r, 46, v.SpinPivotPoint, 3);
        v.MotionRandom = In.real(r, 50);
        v.MotionRandomVariation = In.real(r, 51);
        v.MotionRandomScale = In.real(r, 52);
        v.MotionRandomScaleOverLife = u8(In.word(r, 53));
        const u32 atlas = In.word(r, 54);
        v.AtlasSize = u8(atlas);
        v.AtlasRandomPick = u8(atlas >> 16);
    }

    // The url of the geometry instance the record's word points to.
    std::string geometryUrl(const Rec& r, u32 index)
    {
        Rec instance;
        if (!In.has(r, index + 1) || !In.pointer(r, index, instance) || !In.has(instance, 2))
            return std::string();
        return In.string(instance, 1);
    }

    // Force (4 words): 0 str id, 1 kind, 3 ptr parameters (7 words; gravity's third an integer).
    void force(const Rec& r, SForce& v)
    {
        v.Id = In.string(r, 0);
        v.Kind = In.integer(r, 1);
        Rec p;
        if (In.pointer(r, 3, p))
            v.Params = In.filled<SForceParams>(p, 7, [&](const Rec& s, SForceParams& made) {
                // Forces of any kind may share the record: both readings of the third word are kept.
                In.reals(s, 0, made.Values, 7);
                made.GravityType = In.integer(s, 2);
            });
    }

    // Events: 0 key format, arr keys (1), arr lists (3) of {arr str}.
    void eventsOf(const Rec& r, SEvents& ev)
    {
        ev.KeyFormat = In.integer(r, 0);
        In.words(r, 1, ev.Keys);
        In.array(r, 3, 2, ev.Lists, [&](const Rec& e, std::vector<std::string>& names) { In.strings(e, 0, names); });
    }

    // The chain may only pass through bindings decoded above, each once; where it enters the
    // linked database it goes on as that database's own chain.
    void linkChain(const Rec& root)
    {
        Rec at;
        SInstanceMaterial** link = &Db->InstanceMaterials;
        size_t steps = 0;
        for (bool more = In.pointer(root, 35, at); more && In.ok(); more = In.pointer(at, 3, at)) {
            bool lent = false;
            SInstanceMaterial* binding = In.entered<SInstanceMaterial>(at, lent);
            if (!binding || ++steps > Bindings) {
                In.failed("instance material chain");
                return;
            }
            *link = binding;
            if (lent)
                return;
            link = &binding->Next;
        }
    }

    const res::File& File;
    std::shared_ptr<SCollada> Model;
    SCollada* Db;
    RecordReader In;
    // Bindings entered from this file's arrays: the most steps the chain can take.
    size_t Bindings = 0;
};

} // namespace

std::shared_ptr<SCollada> readDatabase(const res::File& file, SCollada* linked)
{
    if (!file.isValid())
        return nullptr;
    return Decoder(file, std::make_shared<SCollada>(), linked).run();
}

} // namespace collada
} // namespace eng
