// libFuzzer target: scene database files, loaded through a reader and in place, relocated and
// decoded into records; bad files must be refused. The animation segments of a decoded file
// are prepared (streamed ones read from the input) and their keys searched. Read apart, the file may reach into a fixed
// database of the second address space, whose model takes the records it reaches there.
#include "driver/Seeds.h"
#include "eng/collada/CAnimationSegmentData.h"
#include "eng/collada/COnDemandReader.h"
#include "eng/collada/SAnimationAccessor.h"
#include "eng/collada/SColladaReader.h"
#include "eng/res/File.h"
#include "authoring/BdaeWriter.h"
#include "support/SceneDatabaseBuilder.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

class MemoryReader : public eng::res::FileReader {
public:
    MemoryReader(const uint8_t* data, size_t size) : Data(data), Size(long(size)) {}
    long tell() override { return Pos; }
    long read(void* buffer, long size) override
    {
        const long n = std::max(0L, std::min(size, Size - Pos));
        if (n)
            std::memcpy(buffer, Data + Pos, size_t(n));
        Pos += n;
        return n;
    }
    bool seek(long position, bool relative) override
    {
        const long to = relative ? Pos + position : position;
        if (to < 0 || to > Size)
            return false;
        Pos = to;
        return true;
    }
    long getSize() override { return Size; }

private:
    const uint8_t* Data;
    long Size;
    long Pos = 0;
};

// The on-demand reads of streamed segments, from the input itself.
class InputReader : public eng::collada::IOnDemandReader {
public:
    InputReader(const uint8_t* data, size_t size) : Data(data), Size(size) {}
    bool read(eng::u32 size, eng::u32 position, void* buffer) override
    {
        if (size_t(position) > Size || size > Size - position)
            return false;
        std::memcpy(buffer, Data + position, size);
        return true;
    }
    bool read(eng::u32 size, eng::u32 position, void* buffer, Callback, void*) override
    {
        return read(size, position, buffer);
    }

private:
    const uint8_t* Data;
    size_t Size;
};

// Every segment's data, and a key search of every channel at its begin and end over it.
void playSegments(eng::collada::SCollada* model, const uint8_t* data, size_t size)
{
    using namespace eng::collada;
    if (!model)
        return;
    InputReader reader(data, size);
    for (SAnimationSegment& segment : model->AnimationSegments) {
        CAnimationSegmentData hold = segment.getData(&reader);
        if (!hold)
            continue;
        for (const SAnimation& animation : model->Animations) {
            SAnimationAccessor accessor(&animation, &segment.Data);
            for (int i = 0; i < accessor.getChannelsCount(); ++i)
                for (int time : {segment.Begin, segment.End}) {
                    int key = 0;
                    float fraction = 0;
                    accessor.findKeyFrameNo(i, time, key, fraction, 1);
                }
        }
    }
}

const eng::u32 OtherSpace = 0x80000000u;

// Shared records (mesh, layout, dequantisation, quantisation, skin, module controller) to link to.
authoring::SceneDatabaseBuilder& linkable(authoring::SceneDatabaseBuilder& b)
{
    using namespace eng::collada;
    static const float data[] = {0, 0, 0, 0, 1, 1, 1, 1};
    static SDequantization half{{0.5f, 0.5f, 0.5f}, {1, 2, 3}};
    static SInterleavedLayout layout{16, {{0, 6, 3, &half}}, data, sizeof data, {}};
    SGeometry& g = b.image().Geometries.emplace_back();
    g.Id = "g";
    g.Mesh = std::make_shared<SMesh>();
    g.Mesh->Interleaved = true;
    g.Mesh->VertexCount = 2;
    g.Mesh->Layout = &layout;
    // A mesh of its own over the same layout, and a geometry of the same mesh.
    b.image().Geometries.push_back(SGeometry{"h", 0, std::make_shared<SMesh>(*g.Mesh)});
    b.image().Geometries.push_back(b.image().Geometries[0]);
    b.addSkin("s", "#g", {"b0"}, 1, {{{0, 0, 0, 0}, {1, 0, 0, 0}}}).GeometryIndex = 0;
    b.image().Controllers.push_back(b.image().Controllers.back());
    b.addAnimation<short>("a", 1, {0, 100}, {1, 2});
    SInstance& modular = b.addModularSkin(b.addNode("n"), {"head"}, {"h0"});
    b.addModule(modular, 0, "h0", "#s");
    modular.Categories[0].Modules.push_back(modular.Categories[0].Modules[0]);
    return b;
}

const std::string& LinkedBytes()
{
    static const std::string bytes = [] {
        authoring::SceneDatabaseBuilder b;
        return linkable(b).bytes(OtherSpace);
    }();
    return bytes;
}

// The fixed database of the second address space and its model.
struct Linked {
    eng::res::File File;
    std::shared_ptr<eng::collada::SCollada> Model;
    Linked()
    {
        if (File.Init(LinkedBytes().data(), eng::u32(LinkedBytes().size())) == 0)
            Model = eng::collada::readDatabase(File);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Linked linked;
    {
        linked.File.registerSpace();
        eng::res::File file;
        MemoryReader reader(data, size);
        if (file.Init(&reader) == 0)
            playSegments(eng::collada::readDatabase(file, linked.Model.get()).get(), data, size);
    }
    eng::res::File inPlace;
    if (size <= eng::res::File::MaxFileSize && inPlace.Init(data, eng::u32(size)) == 0)
        playSegments(eng::collada::readDatabase(inPlace).get(), data, size);
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    using namespace eng::collada;
    static const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    static const eng::u16 indices[] = {0, 1, 2};
    for (bool segments : {false, true}) {
        authoring::SceneDatabaseBuilder b;
        b.DataInSegments = segments;
        SGeometry& g = b.image().Geometries.emplace_back();
        g.Id = "g";
        g.Mesh = std::make_shared<SMesh>();
        g.Mesh->Sources.push_back(SSource{6, 3, 9, positions, nullptr});
        SMeshBuffer part;
        part.IndexCount = 3;
        part.Indices = indices;
        part.IndexDataSize = sizeof indices;
        g.Mesh->Parts.push_back(part);
        SNode& n = b.addNode("n");
        SInstanceMaterial binding{"", "#m", 0, nullptr};
        binding.VertexInputs[EVIF_FIXED].push_back(SVertexInput{"main", {SVertexInputPass{{0, 0, 2, 3}}}});
        b.addInstance(n, EIK_GEOMETRY, "#g").Materials.push_back(binding);
        testkit::addSampleEffect(b);
        b.addAnimation<short>("a", 1, {0, 100}, {1, 2, 3, 4, 5, 6});
        b.setEvents(4, {10}, {{"e"}});
        // Coronas, both emitter kinds of each library, every force, a light and a morph controller.
        b.image().Coronas.push_back(SCoronas{"c", "C", 1, 2, 0.5f, 0.25f});
        b.image().Cameras.push_back(SCamera{"cam", 0, 60, 1, 1, 100, "#n"});
        SEmitter shapes;
        shapes.Id = "e0";
        shapes.Shape = std::make_shared<SEmitterShape>(SEmitterShape{3, 6, 1, {0, 0, 4}, {2, 0, 0}});
        shapes.EmitterType = 2;
        shapes.DomainSize[0] = 1;
        shapes.DomainSize[1] = 2;
        shapes.MaxParticles = 100;
        shapes.BirthRate = 50;
        shapes.Life = 2;
        shapes.TargetSize = 0.5f;
        shapes.Speed = 1;
        shapes.DirectionType = 1;
        shapes.Direction[1] = 1;
        shapes.Direction[3] = 0.2f;
        shapes.AnimKeyMappingType = 1;
        shapes.AnimLength = 1;
        shapes.SpinTime = 3;
        shapes.SpinAxisType = 1;
        shapes.SpinAxis[2] = 1;
        b.image().Emitters.push_back(shapes);
        SEmitter instanced = shapes;
        instanced.Id = "e2";
        instanced.Kind = 2;
        instanced.Instanced = std::make_shared<SEmitterTarget>(SEmitterTarget{"#n"});
        b.image().Emitters.push_back(instanced);
        SGNPSEmitter billboards;
        billboards.Id = "n0";
        billboards.Billboard =
            std::make_shared<SGNPSBillboardRender>(SGNPSBillboardRender{1, 2, 1, 1, 1, {1, 0, 0}, {0, 1, 0}});
        billboards.Shape = std::make_shared<SGNPSShape>(SGNPSShape{{2, 0, 0}});
        billboards.MaxParticles = 40;
        billboards.SpinAxis[1] = 1;
        billboards.AtlasSize = 4;
        billboards.AtlasRandomPick = 1;
        b.image().GNPSEmitters.push_back(billboards);
        SGNPSEmitter meshes;
        meshes.Id = "n1";
        meshes.RenderKind = 1;
        meshes.Mesh = std::make_shared<SGNPSMeshRender>(SGNPSMeshRender{{0, 1, 0}, 1, 1, "#n"});
        b.image().GNPSEmitters.push_back(meshes);
        // Every force kind over one parameter record, and a spot light.
        auto params = std::make_shared<SForceParams>(SForceParams{{1, 2, 3, 4, 5, 6, 7}, 1});
        for (int kind = 0; kind < 3; ++kind)
            b.image().Forces.push_back(SForce{"f", kind, params});
        b.image().Lights.push_back(
            SLight{"l", 2, {255, 255, 255, 255}, 1, std::make_shared<SLightParams>(SLightParams{{1, 0, 0, 30, 2}})});
        SController& morph = b.image().Controllers.emplace_back();
        morph.Id = "m";
        morph.Kind = 1;
        morph.Morph = std::make_shared<SMorph>(SMorph{"#g", 0, {"#g", "#g"}, {0.25f, 0.5f}});
        // A skin with per-bone boxes, and a modular skin of it.
        SSkin& skin = b.addSkin("s", "#g", {"b0", "b1"}, 2,
                                {{{0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}}, {{1, 0, 0, 0}, {1, 0, 0, 0}},
                                 {{0, 0, 0, 0}, {1, 0, 0, 0}}});
        skin.HasBoneBoxes = 1;
        skin.BoneBoxes.assign(12, 1.0f);
        SInstance& modular = b.addModularSkin(n, {"head", "tail"}, {"h0", ""});
        b.addModule(modular, 0, "h0", "#s").Materials.push_back(SInstanceMaterial{"", "#m", 0, nullptr});
        b.addModule(modular, 1, "t0", "#s");
        modular.ExtraSlots = 1;
        seeds.push_back(b.bytes());
    }
    // Animation data in segments: one in the image, one streamed from the on-demand block.
    authoring::SceneDatabaseBuilder b;
    SAnimation& a = b.addAnimation<float>("p", 1, {}, {});
    a.Channels[0].KeyVector = 0;
    a.Channels[0].ValueVector = 1;
    for (bool streamed : {false, true})
        b.addSegment(streamed ? 1000 : 0, streamed ? 1999 : 999,
                     {authoring::SceneDatabaseBuilder::segmentVector(std::vector<eng::s32>{0, 500}),
                      authoring::SceneDatabaseBuilder::segmentVector(std::vector<float>{0, 0, 0, 1, 1, 1})},
                     streamed);
    *b.image().DefaultClip = {"all", 0, 1999};
    b.image().SharedKeys = true;
    seeds.push_back(b.bytes());
    // Records shared in the file, and a file whose layout and skin lie in the linked database.
    authoring::SceneDatabaseBuilder shared;
    seeds.push_back(linkable(shared).bytes());
    authoring::BdaeWriter linking;
    shared.write(linking);
    const std::string plain = linking.bytes();
    for (auto field : {&authoring::SceneDatabaseBuilder::layoutField, &authoring::SceneDatabaseBuilder::skinField})
        linking.WordOverrides[field(plain, 0)] = authoring::read32(LinkedBytes(), field(LinkedBytes(), OtherSpace));
    seeds.push_back(linking.bytes());
}
