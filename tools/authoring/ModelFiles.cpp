/*
 * Builds small scene databases in memory and returns their bytes, for models, animations and bare
 * node trees. Each function that assembles a scene here fills a fresh SceneDatabaseBuilder and
 * ends with its bytes(), so nothing carries over between calls. TracksFileBytes instead turns its
 * specs into key tracks and hands them to KeyTracksFileBytes. WriteModelFile then puts such bytes
 * on disk.
 */
#include "authoring/ModelFiles.h"

#include "authoring/FileBytes.h"

#include "authoring/EffectRecords.h"
#include "authoring/SceneDatabaseBuilder.h"
#include "authoring/ShapeModels.h"

#include <memory>

using namespace eng::collada;

namespace authoring {

namespace {
const eng::u16 kBoxIndices[] = {0, 1, 2, 0, 2, 3};

// The geometry is the same flat 2 x 2 quad at z = 0 for any extent; only the bounding box follows
// it. An extent of {2, 2, 4} gives a box from (-1, -1, -2) to (1, 1, 2).
void AddBoxGeometry(SceneDatabaseBuilder& b, const eng::core::vector3d<float>& extent)
{
    // The vertices outlive the builder's writing: kept with the image.
    static const float positions[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    SGeometry& g = b.image().Geometries.emplace_back();
    g.Id = "box";
    g.Mesh = std::make_shared<SMesh>();
    g.Mesh->Sources = {SSource{eng::video::EVAVT_FLOAT, 3, 12, positions, nullptr}};
    g.Mesh->Parts.push_back(indexedPart(kBoxIndices, 3));
    const float half[3] = {extent.X / 2, extent.Y / 2, extent.Z / 2};
    for (int i = 0; i < 3; ++i) {
        g.Mesh->BoundingBox[i] = -half[i];
        g.Mesh->BoundingBox[3 + i] = half[i];
    }
}

void AddTechniqueEffect(SceneDatabaseBuilder& b, const ModelFileSpec& spec)
{
    // Effects are shared by name: one without "tech_mc" needs a name of its own.
    const std::string id = spec.mcTechnique ? "fx" : "fx_no_mc";
    SEffect& fx = b.image().Effects.emplace_back(id);
    for (const char* name : {"tech0", "lighting", "tech_alpha", "tech_mc"}) {
        if (!spec.mcTechnique && std::string(name) == "tech_mc")
            continue;
        SEffectTechnique& t = fx.Fixed.Techniques.emplace_back();
        t.Name = name;
        t.Passes = {texturedPass()};
    }
    SMaterial& m = b.addMaterial(spec.material);
    // Index 0 is right only because the builder held no effect before this call.
    m.Effect = 0;
    m.EffectUrl = "#" + id;
}
} // namespace

std::string ModelFileBytes(const ModelFileSpec& spec)
{
    SceneDatabaseBuilder b;
    AddBoxGeometry(b, spec.extent);
    if (spec.materials)
        AddTechniqueEffect(b, spec);
    SNode& body = b.addNode("body");
    SInstance& box = b.addInstance(body, EIK_GEOMETRY, "#box");
    if (spec.materials)
        box.Materials.push_back(SInstanceMaterial{"", "#" + spec.material, 0, nullptr});
    // The references body and box point into vectors, and adding another root node may move them,
    // so both must be finished before this line.
    b.addNode("fin");
    if (spec.dummyIcon) {
        SNode& dummy = b.addNode("Dummy_icon");
        dummy.Position[2] = 5;
    }
    b.addNode("cape_01");
    b.addNode("cape_02");
    for (const ModelFileSpec::Dummy& d : spec.dummies) {
        SNode& node = b.addNode(d.id);
        node.Position[0] = d.at.X;
        node.Position[1] = d.at.Y;
        node.Position[2] = d.at.Z;
    }
    if (spec.ownAnimation) {
        // Two keys of three floats each: (0, 0, 0) at time 0 and (1, 0, 0) at 1000.
        b.addAnimation<float>("body-move", 1, {0, 1000}, {0, 0, 0, 1, 0, 0}, "body");
        b.addClip("all", 0, 1000);
    }
    return b.bytes();
}

std::string AnimationFileBytes(int lengthMs, float distance)
{
    SceneDatabaseBuilder b;
    b.addAnimation<float>("body-move", 1, {0, lengthMs}, {0, 0, 0, distance, 0, 0}, "body");
    b.addClip("all", 0, lengthMs);
    return b.bytes();
}

std::string TracksFileBytes(const std::vector<TrackSpec>& tracks, int lengthMs)
{
    std::vector<KeyTrack> keyed;
    for (const TrackSpec& t : tracks) {
        KeyTrack& k = keyed.emplace_back();
        k.target = t.target;
        k.type = t.type;
        k.times = {0, lengthMs};
        k.values = t.from;
        // Values lie flat, key after key: all of `from` for time 0, then all of `to` for lengthMs.
        k.values.insert(k.values.end(), t.to.begin(), t.to.end());
    }
    return KeyTracksFileBytes(keyed, lengthMs);
}

std::string NodesFileBytes(const std::vector<std::string>& nodes)
{
    SceneDatabaseBuilder b;
    for (const std::string& id : nodes)
        b.addNode(id);
    return b.bytes();
}

bool WriteModelFile(const std::string& root, const std::string& name, const std::string& bytes)
{
    return WriteFileBytes(root + "/" + name, bytes);
}

} // namespace authoring
