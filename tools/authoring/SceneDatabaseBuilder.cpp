/*
 * Turns an in-memory SCollada into the bytes of a scene database, with helpers that fill the model
 * and that find fields in the written bytes. The add functions append to Image; write() then runs
 * a RecordWriter over it, which walks the model from the root, reserves blocks in a BdaeWriter and
 * fills them word by word. Streamed segment positions are patched in last, when the layout is
 * complete. The ...Field functions follow the same word positions through finished bytes, so a
 * change to a record's layout has to be made in both places.
 */
#include "authoring/SceneDatabaseBuilder.h"

#include "eng/video/EVertexAttributes.h"

#include <algorithm>
#include <map>

namespace authoring {

using namespace eng;
using namespace eng::collada;
using eng::video::SVertexAttributeTypeInspection;

namespace {

typedef BdaeWriter::Loc Loc;

// Lays out the records of a database as the loader reads them.
class RecordWriter {
public:
    // With dataInSegments set, bulk data such as vertices, indices and key values leaves the body
    // for external segments; the records themselves stay in the body.
    RecordWriter(BdaeWriter& out, bool dataInSegments) : Out(out), DataInSegments(dataInSegments) {}

    Loc collada(const SCollada& d)
    {
        // An array field takes two words, a count and a pointer, so the arrays step by two from
        // word 2 to word 32. Words 34 to 36 are single pointers to the events, the first linked
        // material binding and the default clip.
        Loc r = Out.block(37 * 4);
        Out.setRoot(r);
        Out.stringField(r.word(0), d.Version);
        Out.put(r.word(1), u32(d.UpAxis));
        array(r.word(2), d.Animations, 18, [&](Loc e, const SAnimation& a) { animation(e, a); });
        array(r.word(4), d.AnimationClips.Clips, 3, [&](Loc e, const SAnimationClip& c) {
            Out.stringField(e.word(0), c.Id);
            Out.put(e.word(1), u32(c.Begin));
            Out.put(e.word(2), u32(c.End));
        });
        array(r.word(6), d.AnimationSegments, 6, [&](Loc e, const SAnimationSegment& s) { segment(e, s); });
        array(r.word(8), d.Cameras, 7, [&](Loc e, const SCamera& c) {
            Out.stringField(e.word(0), c.Id);
            Out.put(e.word(1), u32(c.Projection));
            reals(e.word(2), {c.FovOrMag, c.Aspect, c.ZNear, c.ZFar});
            Out.stringField(e.word(6), c.TargetUrl);
        });
        // Must be set before the effects and materials are written, because their sampler
        // parameters are stored as distances from this address.
        ImagesBase = d.Images.data();
        array(r.word(10), d.Images, 5, [&](Loc e, const SImage& i) {
            Out.stringField(e.word(0), i.Id);
            Out.put(e.word(1), u32(i.Kind));
            Out.stringField(e.word(2), i.FileName);
            Out.put(e.word(3), i.Skip);
        });
        array(r.word(12), d.Effects, 12, [&](Loc e, const SEffect& v) {
            Out.stringField(e, v.Id);
            // A profile takes four words of the effect record: count and pointer for its
            // techniques, then the same for its new parameters.
            profile(e.word(2), v.Fixed, false);
            profile(e.word(8), v.Programmable, true);
        });
        array(r.word(14), d.Materials, 6, [&](Loc e, const SMaterial& m) {
            Out.stringField(e.word(0), m.Id);
            Out.put(e.word(1), u32(m.Effect));
            Out.stringField(e.word(2), m.EffectFile);
            Out.stringField(e.word(3), m.EffectUrl);
            array(e.word(4), m.SetParams, 6, [&](Loc p, const SParam& v) { param(p, 2, v); });
        });
        array(r.word(16), d.Geometries, 4, [&](Loc e, const SGeometry& g) { geometry(e, g); });
        array(r.word(18), d.Controllers, 3, [&](Loc e, const SController& c) {
            Out.stringField(e.word(0), c.Id);
            // The file numbers the two kinds the other way round: a skin is 0 in memory and 1 in
            // the file, a morph 1 in memory and 0 in the file. Other values pass unchanged.
            Out.put(e.word(1), u32(c.Kind == 0 ? 1 : c.Kind == 1 ? 0 : c.Kind));
            if (c.Kind == 1 && c.Morph)
                morph(e.word(2), *c.Morph);
            if (c.Kind == 0 && c.Skin)
                skin(e.word(2), *c.Skin);
        });
        array(r.word(20), d.Emitters, 38, [&](Loc e, const SEmitter& v) { emitter(e, v); });
        array(r.word(22), d.GNPSEmitters, 55, [&](Loc e, const SGNPSEmitter& v) { gnpsEmitter(e, v); });
        array(r.word(24), d.Forces, 4, [&](Loc e, const SForce& f) { force(e, f); });
        array(r.word(26), d.Coronas, 6, [&](Loc e, const SCoronas& v) {
            Out.stringField(e.word(0), v.Id);
            Out.stringField(e.word(1), v.Name);
            reals(e.word(2), {v.Width, v.Height, v.SpinRate, v.SpinOffset});
        });
        array(r.word(28), d.Lights, 6, [&](Loc e, const SLight& v) {
            Out.stringField(e.word(0), v.Id);
            Out.put(e.word(2), u32(v.Type));
            // The first colour component goes into the lowest byte: {1, 2, 3, 4} is written as
            // 0x04030201.
            Out.put(e.word(3), u32(v.Color[0]) | u32(v.Color[1]) << 8 | u32(v.Color[2]) << 16 | u32(v.Color[3]) << 24);
            Out.putFloat(e.word(4), v.Intensity);
            Loc params;
            if (v.Params && shared(e.word(5), v.Params.get(), 5, params))
                reals(params, v.Params->Values, 5);
        });
        array(r.word(30), d.VisualScenes, 4, [&](Loc e, const SVisualScene& v) {
            Out.stringField(e.word(0), v.Id);
            Out.stringField(e.word(1), v.Name);
            array(e.word(2), v.Nodes, 20, [&](Loc n, const SNode& node) { this->node(n, node); });
        });
        array(r.word(32), d.Scene, 2, [&](Loc e, const SSceneInstance& s) {
            Out.put(e.word(0), u32(s.Kind));
            Out.stringField(e.word(1), s.Url);
        });
        // Without events, word 34 gets no pointer.
        if (d.Events) {
            Loc ev = Out.block(5 * 4);
            Out.pointer(r.word(34), ev);
            Out.put(ev.word(0), u32(d.Events->KeyFormat));
            words(ev.word(1), d.Events->Keys);
            array(ev.word(3), d.Events->Lists, 2,
                  [&](Loc e, const std::vector<std::string>& names) { strings(e, names); });
        }
        // Has to follow the visual scenes, since instance() notes there where each binding was
        // written.
        chain(r.word(35), d.InstanceMaterials);
        const SAnimationClip& whole = *d.DefaultClip;
        // The clip record is written only if it has a name, a non-zero end or shared keys. A
        // non-zero Begin alone is not enough. DefaultClip itself must not be null, as it is read
        // above without a check.
        if (!whole.Id.empty() || whole.End != 0 || d.SharedKeys) {
            Loc clip = Out.block(4 * 4);
            Out.pointer(r.word(36), clip);
            Out.stringField(clip.word(0), whole.Id);
            Out.put(clip.word(1), u32(whole.Begin));
            Out.put(clip.word(2), u32(whole.End));
            Out.put(clip.word(3), d.SharedKeys ? 1 : 0);
        }
        return r;
    }

    // Positions of streamed segments, known once the layout is complete.
    void placeStreamedSegments()
    {
        // segment() noted offsets within the on-demand block; the block's start is added here.
        // This overwrites the placeholder 1 in each noted field.
        for (const auto& p : StreamedPositions)
            Out.put(p.first, Out.onDemandStart() + p.second);
    }

private:
    // A record the model shares (one object behind several pointers) is written once; the
    // place is known before its contents, so a record may point back at itself.
    bool shared(Loc field, const void* record, uint32_t words, Loc& rec)
    {
        // Returns true when the caller has to fill `rec`. False means the record already exists:
        // `field` points at it, `rec` is untouched and nothing more may be written. Records are
        // recognised by address, so the model must not change or move while it is being written.
        auto found = Written.find(record);
        if (found != Written.end()) {
            Out.pointer(field, found->second);
            return false;
        }
        rec = Out.block(words * 4);
        Written[record] = rec;
        Out.pointer(field, rec);
        return true;
    }

    void skin(Loc field, const SSkin& s)
    {
        Loc rec;
        if (!shared(field, &s, 13, rec))
            return;
        Out.stringField(rec.word(0), s.Source);
        Out.put(rec.word(1), u32(s.GeometryIndex));
        Out.put(rec.word(2), s.InfluenceCount);
        Out.put(rec.word(3), s.HasBoneBoxes);
        strings(rec.word(4), s.BoneScopeIds);
        // The matrices are flattened into one float array, so the count at word 6 is in floats:
        // two bones give 32.
        std::vector<f32> inverse;
        for (const SMatrix& m : s.InverseBindMatrices)
            inverse.insert(inverse.end(), m.M, m.M + 16);
        realArray(rec.word(6), inverse);
        // The bind shape matrix has a fixed size, so word 8 is a bare pointer to 16 floats without
        // a count.
        Loc bind = Out.block(16 * 4);
        reals(bind, s.BindShapeMatrix.M, 16);
        Out.pointer(rec.word(8), bind);
        data(rec.word(9), rec.word(10), s.VertexData.data(), s.VertexData.size());
        realArray(rec.word(11), s.BoneBoxes);
    }

    void modularSkin(Loc field, const SInstance& i)
    {
        Loc rec = Out.block(3 * 4);
        Out.pointer(field, rec);
        Out.put(rec.word(0), u32(i.ExtraSlots));
        array(rec.word(1), i.Categories, 4, [&](Loc c, const SModularCategory& category) {
            Out.stringField(c.word(0), category.Name);
            Out.stringField(c.word(1), category.DefaultModule);
            array(c.word(2), category.Modules, 2, [&](Loc e, const SModularModule& module) {
                Out.stringField(e.word(0), module.Name);
                Loc controller;
                // A module's controller is an ordinary instance record, so its 8 words must agree
                // with the size node() uses for its instances.
                if (module.Controller && shared(e.word(1), module.Controller.get(), 8, controller))
                    instance(controller, *module.Controller);
            });
        });
    }

    void morph(Loc field, const SMorph& m)
    {
        Loc rec;
        if (!shared(field, &m, 6, rec))
            return;
        Out.stringField(rec.word(0), m.Source);
        Out.put(rec.word(1), u32(m.Method));
        strings(rec.word(2), m.Targets);
        realArray(rec.word(4), m.Weights);
    }

    void profile(Loc block, const SEffectProfile& p, bool programmable)
    {
        array(block, p.Techniques, 3, [&](Loc t, const SEffectTechnique& technique) {
            Out.stringField(t.word(0), technique.Name);
            // The two pass layouts differ in size. Each ends with the two-word array of binds:
            // words 27 and 28 in a programmable pass, 38 and 39 in a fixed one.
            array(t.word(1), technique.Passes, programmable ? 29 : 40, [&](Loc e, const SEffectPass& pass) {
                programmable ? programmablePass(e, pass) : fixedPass(e, pass);
            });
        });
        array(block.word(2), p.NewParams, 6, [&](Loc e, const SNewParam& v) {
            // A new parameter keeps its type in word 1 and its parameter type in word 2; a
            // material's set parameter keeps its type in word 2.
            param(e, 1, v);
            Out.put(e.word(2), u32(v.ParameterType));
        });
    }

    void fixedPass(Loc e, const SEffectPass& pass)
    {
        Out.put(e.word(1), pass.VertexState.Word);
        // The 68 bytes fill words 2 to 18 exactly, up to the render state at word 19. The render
        // state in turn has to end before the binds at word 38.
        u8 fragment[68];
        pass.FragmentState.toBytes(fragment);
        Out.putBytes(e.word(2), fragment, sizeof fragment);
        Out.putBytes(e.word(19), pass.RenderState.Bytes, sizeof pass.RenderState.Bytes);
        array(e.word(38), pass.Binds, 3, [&](Loc b, const SEffectBind& v) {
            // One word holds three values: the parameter type in the low 16 bits, the kind from
            // bit 16 and the stage from bit 24. A programmable bind has a symbol name here instead
            // and packs kind and stage into the next word.
            Out.put(b, u32(v.ParameterType) | u32(v.Kind) << 16 | u32(v.Stage) << 24);
            Out.put(b.word(1), u32(v.Skip));
            bindTarget(b.word(2), v);
        });
    }

    void programmablePass(Loc e, const SEffectPass& pass)
    {
        Out.stringField(e.word(1), pass.VertexProgram);
        Out.stringField(e.word(3), pass.VertexOptions);
        Out.stringField(e.word(4), pass.FragmentProgram);
        Out.stringField(e.word(6), pass.FragmentOptions);
        Out.putBytes(e.word(7), pass.RenderState.Bytes, sizeof pass.RenderState.Bytes);
        array(e.word(27), pass.Binds, 3, [&](Loc b, const SEffectBind& v) {
            Out.stringField(b, v.Symbol);
            Out.put(b.word(1), u32(v.Kind) | u32(v.Stage) << 8);
            bindTarget(b.word(2), v);
        });
    }

    void bindTarget(Loc at, const SEffectBind& v)
    {
        // The same word holds a string pointer for kind 1 and a parameter index for other kinds,
        // so a reader must look at the kind first.
        if (v.Kind == 1)
            Out.stringField(at, v.GlobalName);
        else
            Out.put(at, u32(v.NewParam));
    }

    void param(Loc e, u32 typeWord, const SParam& v)
    {
        Out.stringField(e, v.Name);
        Out.put(e.word(typeWord), u32(v.Type));
        // The technique's name uses word 1, which is free only when the type sits in word 2.
        if (v.Type == EPARAM_TECHNIQUE)
            Out.stringField(e.word(1), v.Technique);
        Out.put(e.word(3), u32(v.Dimensions.size()));
        if (!v.Dimensions.empty()) {
            Loc dims = Out.block(u32(v.Dimensions.size()) * 4);
            for (size_t i = 0; i < v.Dimensions.size(); ++i)
                Out.put(dims.word(u32(i)), u32(v.Dimensions[i]));
            Out.pointer(e.word(4), dims);
        }
        // The value is written in one of two forms: raw bytes if there are any, otherwise a table
        // with one word per image or text. With none of these, word 5 gets no pointer.
        if (!v.Data.empty()) {
            data(e.word(5), v.Data.data(), v.Data.size());
        } else if (!v.Images.empty() || !v.Texts.empty()) {
            const size_t count = v.Images.empty() ? v.Texts.size() : v.Images.size();
            Loc table = Out.block(u32(count) * 4);
            Out.pointer(e.word(5), table);
            // An image is stored as its index: a pointer to the third element of the image list
            // gives 2, a null pointer -1. The pointers must refer to elements of that same list,
            // so the list must not be reallocated after they are taken.
            for (size_t i = 0; i < v.Images.size(); ++i)
                Out.put(table.word(u32(i)), u32(v.Images[i] ? s32(v.Images[i] - ImagesBase) : -1));
            for (size_t i = 0; i < v.Texts.size(); ++i)
                Out.stringField(table.word(u32(i)), v.Texts[i]);
        }
    }

    void emitter(Loc e, const SEmitter& v)
    {
        Out.stringField(e.word(0), v.Id);
        Out.put(e.word(1), u32(v.EmitterType));
        reals(e.word(2), v.DomainSize, 3);
        Out.put(e.word(5), u32(v.MaxParticles));
        reals(e.word(6), {v.BirthRate, v.Life, v.LifeVariation, v.TargetSize, v.SizeVariation, v.SizeGrowthTime,
                          v.SizeFadeTime, v.Speed, v.SpeedVariation});
        Out.put(e.word(15), u32(v.DirectionType));
        reals(e.word(16), v.Direction, 4);
        Out.put(e.word(20), u32(v.Kind));
        reals(e.word(22), {v.AnimOffset, v.AnimOffsetVariation});
        Out.put(e.word(24), u32(v.AnimKeyMappingType));
        reals(e.word(25), {v.AnimLength, v.AnimLengthVariation, v.AnimScaleMultiplier, v.AnimScaleMultiplierVariation,
                           v.SpinTime, v.SpinVariation, v.SpinPhase, v.SpinPhaseVariation});
        Out.put(e.word(33), u32(v.SpinAxisType));
        reals(e.word(34), v.SpinAxis, 4);
        Loc rec;
        // Word 21 points to a 2-word record naming the target node for kind 2, and to a 9-word
        // shape record for other kinds.
        if (v.Kind == 2) {
            if (v.Instanced && shared(e.word(21), v.Instanced.get(), 2, rec))
                Out.stringField(rec.word(0), v.Instanced->TargetNode);
            return;
        }
        if (!v.Shape || !shared(e.word(21), v.Shape.get(), 9, rec))
            return;
        Out.put(rec.word(0), u32(v.Shape->Shape));
        Out.put(rec.word(1), v.Shape->OrientationFlags);
        Out.put(rec.word(2), u32(v.Shape->OrientationMode));
        reals(rec.word(3), v.Shape->AxisA, 3);
        reals(rec.word(6), v.Shape->AxisB, 3);
    }

    void gnpsEmitter(Loc e, const SGNPSEmitter& v)
    {
        Out.stringField(e.word(0), v.Id);
        Out.put(e.word(2), u32(v.EmitterType));
        Loc shape;
        if (v.Shape && shared(e.word(3), v.Shape.get(), 3, shape))
            reals(shape, v.Shape->Size, 3);
        reals(e.word(4), {v.BirthRate, v.BirthRateVariation});
        Out.put(e.word(6), u32(v.MaxParticles));
        Out.put(e.word(7), u32(v.MaxParticlesVariation));
        reals(e.word(8), {v.Life, v.LifeVariation});
        Out.put(e.word(10), u32(v.RenderKind));
        // Written before the render record, because the branches below return early.
        gnpsMotion(e, v);
        Loc render;
        // Render kind 1 hangs a 15-word mesh record on word 11; other kinds hang an 8-word
        // billboard record on the same word.
        if (v.RenderKind == 1) {
            if (!v.Mesh || !shared(e.word(11), v.Mesh.get(), 15, render))
                return;
            reals(render.word(1), v.Mesh->UpVector, 3);
            Out.put(render.word(13), u32(v.Mesh->AlignUpToVelocity) | u32(v.Mesh->KeepAlignUpToVelocity) << 8);
            Out.stringField(render.word(14), v.Mesh->TargetNode);
            return;
        }
        if (!v.Billboard || !shared(e.word(11), v.Billboard.get(), 8, render))
            return;
        const SGNPSBillboardRender& b = *v.Billboard;
        // Four flags share this word, one byte each from the lowest up; the fifth has the next
        // word to itself.
        Out.put(render.word(0), u32(b.OrientationOn) | u32(b.Mode) << 8 | u32(b.Flag) << 16 | u32(b.AxisAGiven) << 24);
        Out.put(render.word(1), u32(b.AxisBGiven));
        reals(render.word(2), b.AxisA, 3);
        reals(render.word(5), b.AxisB, 3);
    }

    // Fills words 12 to 54 of the emitter's own record, not a separate one. Word 54 is the last of
    // the 55 words that collada() reserves per emitter.
    void gnpsMotion(Loc e, const SGNPSEmitter& v)
    {
        reals(e.word(12), v.TargetSize, 3);
        reals(e.word(15), v.SizeVariation, 3);
        reals(e.word(18), v.SizeScale, 3);
        Out.put(e.word(21), v.SizeScaleOverLife);
        reals(e.word(22), {v.Speed, v.SpeedVariation, v.SpeedScale});
        Out.put(e.word(25), v.SpeedScaleOverLife);
        reals(e.word(26), v.Direction, 3);
        reals(e.word(29), v.DirectionVariation, 3);
        Out.put(e.word(32), u32(v.StartAngleType) | u32(v.SpinKeepAlignedToMotion) << 8);
        reals(e.word(33), {v.SpinPhase, v.SpinPhaseVariation, v.SpinTime, v.SpinVariation, v.SpinScale});
        Out.put(e.word(38), v.SpinScaleOverLife);
        Out.put(e.word(39), u32(v.SpinAxisType) | u32(v.SpinAxisInLocalSpace) << 8);
        reals(e.word(40), v.SpinAxis, 3);
        reals(e.word(43), v.SpinAxisVariation, 3);
        reals(e.word(46), v.SpinPivotPoint, 3);
        reals(e.word(50), {v.MotionRandom, v.MotionRandomVariation, v.MotionRandomScale});
        Out.put(e.word(53), v.MotionRandomScaleOverLife);
        // The atlas size takes the low 16 bits and the random pick flag starts at bit 16, so size
        // 4 with the flag set is 0x00010004.
        Out.put(e.word(54), u32(v.AtlasSize) | u32(v.AtlasRandomPick) << 16);
    }

    void force(Loc e, const SForce& f)
    {
        Out.stringField(e.word(0), f.Id);
        Out.put(e.word(1), u32(f.Kind));
        Loc params;
        if (!f.Params || !shared(e.word(3), f.Params.get(), 7, params))
            return;
        reals(params, f.Params->Values, 7);
        // For kind 0, word 2 is an integer and not a float. It must be written after the seven
        // floats, which would otherwise overwrite it.
        if (f.Kind == 0)
            Out.put(params.word(2), u32(f.Params->GravityType));
    }

    template <class T, class Write>
    void array(Loc field, const std::vector<T>& items, u32 recordWords, Write write)
    {
        // Writes the count, then reserves one contiguous block and lets the callback fill each
        // record. An empty list gets a count of 0 and no pointer. recordWords has to cover every
        // word the callback writes, or a record would run into the next one.
        Out.put(field, u32(items.size()));
        if (items.empty())
            return;
        Loc first = Out.block(u32(items.size()) * recordWords * 4);
        Out.pointer(field.word(1), first);
        for (size_t i = 0; i < items.size(); ++i)
            write(first.word(u32(i) * recordWords), items[i]);
    }

    void reals(Loc at, std::initializer_list<f32> values)
    {
        // Writes bare floats at a fixed place. Unlike realArray(), this stores neither count nor
        // pointer, so the number of values has to match the record's layout.
        for (f32 v : values) {
            Out.putFloat(at, v);
            at = at.word(1);
        }
    }
    void reals(Loc at, const f32* values, u32 count)
    {
        for (u32 i = 0; i < count; ++i)
            Out.putFloat(at.word(i), values[i]);
    }
    void words(Loc field, const std::vector<s32>& values)
    {
        array(field, values, 1, [&](Loc e, s32 v) { Out.put(e, u32(v)); });
    }
    void realArray(Loc field, const std::vector<f32>& values)
    {
        array(field, values, 1, [&](Loc e, f32 v) { Out.putFloat(e, v); });
    }
    void strings(Loc field, const std::vector<std::string>& values)
    {
        array(field, values, 1, [&](Loc e, const std::string& v) { Out.stringField(e, v); });
    }

    // Bulk data with its byte count.
    void data(Loc sizeField, Loc field, const void* bytes, size_t size)
    {
        // The size field is separate from the pointer field because the two are not adjacent in
        // every record: a mesh part has them at words 12 and 9.
        Out.put(sizeField, u32(size));
        data(field, bytes, size);
    }
    // Bulk data: in the body, or each block in an external segment of its own.
    void data(Loc field, const void* bytes, size_t size)
    {
        // Null or empty data leaves the pointer field unwritten.
        if (!bytes || !size)
            return;
        Loc at = Out.block(u32(size), DataInSegments ? Out.segment() : int(Loc::Body));
        Out.putBytes(at, bytes, size);
        Out.pointer(field, at);
    }

    // The builder keeps a segment's data bytes in its buffer; position 1 streams it from the
    // on-demand block, other non-zero positions and sizes are written as they are (broken files).
    // Word 4 is a streamed segment's byte size, and for a segment in the image its relocated
    // flag, 0 in a file.
    void segment(Loc e, const SAnimationSegment& s)
    {
        Out.put(e.word(0), u32(s.Begin));
        Out.put(e.word(1), u32(s.End));
        // Word 2 tells the loader where the data is: 0 for a streamed segment, 1 for one inside
        // the image.
        Out.put(e.word(2), s.isStreamed() ? 0 : 1);
        Out.put(e.word(3), s.Position);
        // An explicit size is written as given. A streamed segment with size 0 gets its buffer's
        // length instead, while a segment in the image keeps its 0.
        Out.put(e.word(4), s.Size || !s.isStreamed() ? s.Size : u32(s.Buffer.size()));
        if (s.isStreamed()) {
            // The offset has to be taken before the append below, while the block's size is still
            // this segment's start.
            if (s.Position == 1)
                StreamedPositions.emplace_back(e.word(3), u32(Out.OnDemand.size()));
            Out.OnDemand.append(s.Buffer.begin(), s.Buffer.end());
        } else if (!s.Buffer.empty()) {
            Loc at = Out.block(u32(s.Buffer.size()));
            Out.putBytes(at, s.Buffer.data(), s.Buffer.size());
            Out.pointer(e.word(5), at);
        }
    }

    void animation(Loc r, const SAnimation& a)
    {
        Out.stringField(r.word(0), a.Id);
        Out.put(r.word(1), u32(a.Value.ValueType));
        Out.put(r.word(2), u32(a.Value.ValueCount));
        Out.stringField(r.word(3), a.Channel.TargetId);
        Out.put(r.word(4), u32(a.Channel.ChannelType));
        Out.put(r.word(5), a.Channel.Component);
        Out.stringField(r.word(6), a.Channel.SubName);
        Out.put(r.word(7), a.Components.Mask);
        Out.put(r.word(8), u32(a.Components.TargetComponentCount));
        Loc q;
        // Several animations may share one quantization; its single word is written once and the
        // others point to it.
        if (a.Quantization && shared(r.word(9), a.Quantization.get(), 1, q))
            Out.put(q, u32(a.Quantization->StorageType));
        array(r.word(10), a.Channels, 10, [&](Loc e, const SAnimationKeys& k) {
            words(e.word(0), k.Times);
            // Key values are raw bytes, so word 2 counts bytes; the number of values goes
            // separately into word 4.
            data(e.word(2), e.word(3), k.Values.data(), k.Values.size());
            Out.put(e.word(4), k.ValueCount);
            Out.put(e.word(5), u32(k.Type));
            Out.put(e.word(6), k.Interpolate ? 1 : 0);
            Out.put(e.word(7), u32(k.KeyEncoding));
            Out.put(e.word(8), u32(k.KeyVector));
            Out.put(e.word(9), u32(k.ValueVector));
        });
        realArray(r.word(12), a.DefaultValue);
        realArray(r.word(14), a.Offsets);
        realArray(r.word(16), a.Scales);
    }

    void geometry(Loc r, const SGeometry& g)
    {
        Out.stringField(r.word(0), g.Id);
        Out.put(r.word(1), u32(g.Kind));
        // The ...Field functions rely on the mesh pointer being word 3 of a 4-word geometry
        // record.
        if (g.Mesh)
            mesh(r.word(3), *g.Mesh);
    }

    void mesh(Loc field, const SMesh& mesh)
    {
        Loc m;
        if (!shared(field, &mesh, 13, m))
            return;
        Out.put(m.word(0), mesh.Interleaved ? 1 : 0);
        Out.put(m.word(1), mesh.VertexCount);
        if (mesh.Layout)
            layout(m.word(2), *mesh.Layout);
        array(m.word(3), mesh.Parts, 14, [&](Loc e, const SMeshBuffer& p) { part(e, p); });
        // The six floats fill words 5 to 10, right between the parts and the sources.
        reals(m.word(5), mesh.BoundingBox, 6);
        array(m.word(11), mesh.Sources, 5, [&](Loc e, const SSource& s) {
            Out.put(e.word(0), s.Type);
            Out.put(e.word(1), s.Count);
            Out.put(e.word(2), s.ValueCount);
            // ValueCount counts single values and not vertices: four vertices of three floats are
            // 12 values, or 48 bytes.
            const size_t size = size_t(s.ValueCount) * SVertexAttributeTypeInspection::getValueTypeSize(s.Type);
            data(e.word(3), s.Data, size);
        });
    }

    void layout(Loc field, const SInterleavedLayout& l)
    {
        Loc r;
        if (!shared(field, &l, 5, r))
            return;
        Out.put(r.word(0), l.Stride);
        array(r.word(1), l.Sources, 4, [&](Loc e, const SInterleavedSource& s) {
            Out.put(e.word(0), s.Offset);
            Out.put(e.word(1), s.Type);
            Out.put(e.word(2), s.Count);
            Loc dq;
            // The dequantization record is six floats, scale before offset, and may be shared by
            // several sources.
            if (s.Dequantization && shared(e.word(3), s.Dequantization, 6, dq)) {
                reals(dq, s.Dequantization->Scale, 3);
                reals(dq.word(3), s.Dequantization->Offset, 3);
            }
        });
        data(r.word(3), r.word(4), l.Data, l.DataSize);
    }

    void part(Loc r, const SMeshBuffer& p)
    {
        Out.put(r.word(0), p.Primitive);
        const s8 slots[18] = {p.Position,    p.Normal,      p.Color0,      p.Color1,      p.TexCoord[0],
                              p.TexCoord[1], p.TexCoord[2], p.TexCoord[3], p.Binormal[0], p.Binormal[1],
                              p.Binormal[2], p.Binormal[3], p.Tangent[0],  p.Tangent[1],  p.Tangent[2],
                              p.Tangent[3],  p.SkinWeights, p.SkinIndices};
        // Eighteen one-byte slots take words 1 to 4 and half of word 5, so the next field starts
        // at word 6. The order of the list above is the file's order.
        Out.putBytes(r.word(1), slots, sizeof slots);
        Out.put(r.word(6), p.FirstVertex);
        Out.put(r.word(7), p.MaxVertexIndex);
        Out.put(r.word(8), p.IndexCount);
        data(r.word(12), r.word(9), p.Indices, p.IndexDataSize);
    }

    void node(Loc r, const SNode& n)
    {
        Out.stringField(r.word(0), n.Id);
        Out.stringField(r.word(1), n.Name);
        Out.stringField(r.word(2), n.ScopeId);
        reals(r.word(3), n.Position, 3);
        reals(r.word(6), n.Rotation, 4);
        reals(r.word(10), n.Scale, 3);
        Out.put(r.word(13), n.Visible);
        // Children use the same 20-word record as the scene's top nodes, and the writer recurses
        // through them depth first.
        array(r.word(14), n.Children, 20, [&](Loc e, const SNode& child) { node(e, child); });
        array(r.word(16), n.Instances, 8, [&](Loc e, const SInstance& i) { instance(e, i); });
        Loc p;
        if (n.UserProperty && shared(r.word(18), n.UserProperty.get(), 1, p))
            Out.stringField(p, *n.UserProperty);
        Loc b;
        if (n.Billboard && shared(r.word(19), n.Billboard.get(), 8, b)) {
            Out.put(b.word(0), u32(n.Billboard->AxisMode));
            Out.put(b.word(1), u32(n.Billboard->DirectionMode));
            reals(b.word(2), n.Billboard->Facing, 3);
            reals(b.word(5), n.Billboard->Axis, 3);
        }
    }

    void instance(Loc r, const SInstance& i)
    {
        Out.put(r.word(0), u32(i.Kind));
        Out.stringField(r.word(1), i.ExternalFile);
        Out.stringField(r.word(2), i.Url);
        array(r.word(3), i.Materials, 13, [&](Loc e, const SInstanceMaterial& m) {
            Out.stringField(e.word(0), m.ExternalFile);
            Out.stringField(e.word(1), m.Url);
            Out.put(e.word(2), u32(m.MaterialIndex));
            // The input formats start at word 5 of the binding, two words each. Together they must
            // fit into the 13 words reserved above.
            for (u32 f = 0; f < EVIF_COUNT; ++f)
                array(e.word(5 + 2 * f), m.VertexInputs[f], 3, [&](Loc v, const SVertexInput& input) {
                    Out.stringField(v, input.Technique);
                    array(v.word(1), input.Passes, 3, [&](Loc p, const SVertexInputPass& pass) {
                        // An attribute is a pair of bytes, so six bytes are counted as three
                        // attributes.
                        Out.put(p.word(1), u32(pass.Attributes.size() / 2));
                        data(p.word(2), pass.Attributes.data(), pass.Attributes.size());
                    });
                });
            // Remembers the binding's place for chain(), which later fills word 3, the link to the
            // next binding.
            Bindings[&m] = e;
        });
        Out.put(r.word(5), u32(i.RenderingLayer));
        // Word 6 has two meanings: a pointer to the modular skin record for that kind, and the
        // start of a counted string list for the others.
        if (i.Kind == EIK_MODULAR_SKIN)
            modularSkin(r.word(6), i);
        else
            strings(r.word(6), i.Strings);
    }

    // Links only the bindings written above.
    void chain(Loc head, const SInstanceMaterial* first)
    {
        // `field` is the word that receives the next pointer: first the root's, then word 3 of
        // each binding in turn. A binding that was not written ends the chain, even if later ones
        // were written.
        Loc field = head;
        for (const SInstanceMaterial* m = first; m; m = m->Next) {
            auto found = Bindings.find(m);
            if (found == Bindings.end())
                return;
            Out.pointer(field, found->second);
            field = found->second.word(3);
        }
    }

    BdaeWriter& Out;
    bool DataInSegments;
    // The position word of each streamed segment, with its offset inside the on-demand block.
    std::vector<std::pair<Loc, u32>> StreamedPositions;
    std::map<const SInstanceMaterial*, Loc> Bindings;
    // Addresses of the shared records written so far and their places in the output.
    std::map<const void*, Loc> Written;
    // Samplers store indices into the images.
    const SImage* ImagesBase = nullptr;
};

} // namespace


namespace {

// The file offset the pointer word `word` of the record at `at` refers to.
uint32_t pointee(const std::string& bytes, uint32_t at, uint32_t word, uint32_t base)
{
    // Pointers are stored with the base added: with a base of 4096, a stored 4196 means offset
    // 100.
    return read32(bytes, at + 4 * word) - base;
}

} // namespace

// Root word 17: the geometries (4 words each); geometry word 3: the mesh.
uint32_t SceneDatabaseBuilder::meshField(const std::string& bytes, uint32_t base, uint32_t geometry)
{
    // The word at offset 32 of the file points to the root record. The result is the offset of the
    // mesh pointer itself, not of the mesh: for geometry 1 it lies 4 * (4 + 3) = 28 bytes into the
    // geometry array.
    const uint32_t root = pointee(bytes, 32, 0, base);
    return pointee(bytes, root, 17, base) + 4 * (4 * geometry + 3);
}

// Mesh word 2: the layout.
uint32_t SceneDatabaseBuilder::layoutField(const std::string& bytes, uint32_t base)
{
    // Follows the first geometry's mesh pointer and returns the offset of the mesh's word 2. That
    // geometry must have a mesh.
    return read32(bytes, meshField(bytes, base)) - base + 4 * 2;
}

// Root word 19: the controllers; controller word 2: the skin.
uint32_t SceneDatabaseBuilder::skinField(const std::string& bytes, uint32_t base)
{
    // Refers to the first controller, which must exist.
    return pointee(bytes, pointee(bytes, 32, 0, base), 19, base) + 4 * 2;
}

// Root word 34: the events.
uint32_t SceneDatabaseBuilder::eventsField(const std::string& bytes, uint32_t base)
{
    return pointee(bytes, 32, 0, base) + 4 * 34;
}

// Root word 31: the visual scenes; scene word 3: the nodes; then the first node's word.
uint32_t SceneDatabaseBuilder::firstNodeField(const std::string& bytes, uint32_t word, uint32_t base)
{
    const uint32_t root = pointee(bytes, 32, 0, base);
    // Goes through the first scene to its first top node. Both must exist, as an empty array has
    // no pointer to follow.
    return pointee(bytes, pointee(bytes, root, 31, base), 3, base) + 4 * word;
}

uint32_t SceneDatabaseBuilder::rootField(const std::string& bytes, uint32_t word, uint32_t base)
{
    return pointee(bytes, 32, 0, base) + 4 * word;
}

uint32_t SceneDatabaseBuilder::firstRecordField(const std::string& bytes, uint32_t array, uint32_t word, uint32_t base)
{
    // `array` is the root word holding the count, and the pointer is the word after it: 16 selects
    // the geometries, whose pointer is word 17.
    return pointee(bytes, pointee(bytes, 32, 0, base), array + 1, base) + 4 * word;
}

// Starts with one empty visual scene and a scene instance that refers to it by "#scene". addNode()
// depends on that scene when no parent is given.
SceneDatabaseBuilder::SceneDatabaseBuilder() : Image(std::make_shared<SCollada>())
{
    Image->Version = "0,0,0,1";
    Image->VisualScenes.emplace_back();
    Image->VisualScenes.back().Id = "scene";
    Image->VisualScenes.back().Name = "Scene";
    Image->Scene.push_back(SSceneInstance{EIK_VISUAL_SCENE, "#scene"});
}

// The returned reference points into a vector and holds only until another node is added to the
// same list. Finish a node, children and instances included, before adding its sibling.
SNode& SceneDatabaseBuilder::addNode(const std::string& id, SNode* parent)
{
    std::vector<SNode>* list = &(parent ? parent->Children : Image->VisualScenes.front().Nodes);
    list->emplace_back();
    list->back().Id = id;
    list->back().Name = id;
    return list->back();
}

// Adding another instance to the same node may invalidate the returned reference.
SInstance& SceneDatabaseBuilder::addInstance(SNode& node, int kind, const std::string& url)
{
    node.Instances.emplace_back();
    node.Instances.back().Kind = kind;
    node.Instances.back().Url = url;
    return node.Instances.back();
}

SMaterial& SceneDatabaseBuilder::addMaterial(const std::string& id)
{
    Image->Materials.emplace_back();
    Image->Materials.back().Id = id;
    return Image->Materials.back();
}

SSkin& SceneDatabaseBuilder::addSkin(const std::string& id, const std::string& source,
                                     const std::vector<std::string>& boneScopeIds, u8 influences,
                                     const std::vector<SkinVertex>& vertices)
{
    SController& controller = Image->Controllers.emplace_back();
    controller.Id = id;
    controller.Kind = 0;
    controller.Skin = std::make_shared<SSkin>();
    SSkin& skin = *controller.Skin;
    skin.Source = source;
    skin.BoneScopeIds = boneScopeIds;
    // One matrix per bone, default-constructed here; the caller can set them through the returned
    // skin.
    skin.InverseBindMatrices.resize(boneScopeIds.size());
    skin.InfluenceCount = influences;
    const u32 stride = skin.getVertexStride();
    skin.VertexData.resize(vertices.size() * stride);
    for (size_t v = 0; v < vertices.size(); ++v) {
        u8* at = &skin.VertexData[v * stride];
        // A vertex is four bone index bytes followed by 4 bytes per weight, so two influences fill
        // 12 bytes. `influences` must not exceed the weights a SkinVertex holds, and the stride
        // must cover what is copied.
        std::memcpy(at, vertices[v].Bones, 4);
        std::memcpy(at + 4, vertices[v].Weights, 4u * influences);
    }
    return skin;
}

SInstance& SceneDatabaseBuilder::addModularSkin(SNode& node, const std::vector<std::string>& categories,
                                                const std::vector<std::string>& defaults)
{
    SInstance& modular = addInstance(node, EIK_MODULAR_SKIN, "");
    for (size_t c = 0; c < categories.size(); ++c) {
        SModularCategory& category = modular.Categories.emplace_back();
        category.Name = categories[c];
        // The two lists are matched by position; a category beyond the end of `defaults` gets an
        // empty default module.
        category.DefaultModule = c < defaults.size() ? defaults[c] : std::string();
    }
    return modular;
}

SInstance& SceneDatabaseBuilder::addModule(SInstance& modular, size_t category, const std::string& name,
                                           const std::string& url)
{
    // A category index out of range throws std::out_of_range.
    SModularModule& module = modular.Categories.at(category).Modules.emplace_back();
    module.Name = name;
    // The controller is a heap object of its own, so the returned reference stays good when more
    // modules are added.
    module.Controller = std::make_shared<SInstance>();
    module.Controller->Kind = EIK_CONTROLLER;
    module.Controller->Url = url;
    return *module.Controller;
}

// Creates the animation with a single key channel of the same type as its target channel. Times
// and values are left for the caller to fill in.
SAnimation& SceneDatabaseBuilder::newAnimation(const std::string& id, int channelType, const std::string& target)
{
    Image->Animations.emplace_back();
    SAnimation& animation = Image->Animations.back();
    animation.Id = id;
    animation.Channel.ChannelType = channelType;
    animation.Channel.TargetId = target;
    animation.Channels.emplace_back();
    animation.Channels.back().Type = channelType;
    return animation;
}

SAnimationClip& SceneDatabaseBuilder::addClip(const std::string& id, int begin, int end)
{
    SAnimationClip& clip = Image->AnimationClips.Clips.emplace_back();
    clip.Id = id;
    clip.Begin = begin;
    clip.End = end;
    return clip;
}

void SceneDatabaseBuilder::setEvents(int keyFormat, const std::vector<int>& keys,
                                     const std::vector<std::vector<std::string>>& lists)
{
    // Replaces any events set earlier.
    Image->Events.reset(new SEvents{keyFormat, keys, lists});
}

// Packs the vectors behind a table: the number of vectors, then a count and an offset for each.
// Every offset is relative to its own field, so the block can be placed anywhere. With two vectors
// the data starts at byte 24; the first offset, at byte 8, is 16. If that vector has 5 bytes, they
// end at 29 and are padded to 32, so the second offset, at byte 16, is also 16.
std::vector<uint8_t> SceneDatabaseBuilder::segmentData(const std::vector<SegmentVector>& vectors)
{
    const size_t n = vectors.size();
    std::vector<uint8_t> out(8 + 8 * n);
    auto put = [&](size_t at, uint32_t v) {
        for (int b = 0; b < 4; ++b)
            out[at + size_t(b)] = uint8_t(v >> (8 * b));
    };
    put(0, uint32_t(n));
    for (size_t i = 0; i < n; ++i) {
        const size_t field = 8 + 8 * i;
        put(field - 4, vectors[i].Count);
        // Must come before the insert, while the buffer's end is still where this vector starts.
        put(field, uint32_t(out.size() - field));
        out.insert(out.end(), vectors[i].Bytes.begin(), vectors[i].Bytes.end());
        // Rounds up to a multiple of 4, so that each vector starts on a word boundary.
        out.resize((out.size() + 3) & ~size_t(3));
    }
    return out;
}

SAnimationSegment& SceneDatabaseBuilder::addSegment(int begin, int end, const std::vector<SegmentVector>& vectors,
                                                    bool streamed)
{
    Image->AnimationSegments.emplace_back();
    SAnimationSegment& segment = Image->AnimationSegments.back();
    segment.Begin = begin;
    segment.End = end;
    // Position 1 is a marker, which the writer replaces with the real file position.
    segment.Position = streamed ? 1 : 0;
    segment.Buffer = segmentData(vectors);
    return segment;
}

void SceneDatabaseBuilder::write(BdaeWriter& out) const
{
    // The writer's maps and noted positions live for one call only, so the same model can be
    // written again.
    RecordWriter writer(out, DataInSegments);
    writer.collada(*Image);
    writer.placeStreamedSegments();
}

std::string SceneDatabaseBuilder::bytes(uint32_t base) const
{
    // The ...Field functions must be given this same base to read the result.
    BdaeWriter out(base);
    write(out);
    return out.bytes();
}

} // namespace authoring
