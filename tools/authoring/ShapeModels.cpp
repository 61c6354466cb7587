/*
 * Builds scene databases in memory from box descriptions, and animation files from key tracks.
 * ShapeModelBytes adds the effect first, then the materials, then one node per distinct node name
 * with a geometry for each of its boxes, then the dummies, and last turns the builder into bytes.
 * The geometries hold raw pointers into a ShapeData, so that object has to live, with its vectors
 * unchanged, until b.bytes() has run.
 */
#include "authoring/ShapeModels.h"

#include "authoring/EngineEffects.h"
#include "authoring/SceneDatabaseBuilder.h"
#include "eng/video/EVertexAttributes.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

using namespace eng::collada;

namespace authoring {

namespace {

// The vertex data a database points at until its bytes are written.
struct ShapeData {
    // Each box appends one entry to all four deques. Growing a deque at its end does not move the
    // entries already there, so pointers taken from earlier boxes stay good.
    std::deque<std::vector<float>> positions;
    std::deque<std::vector<uint8_t>> colours;
    std::deque<std::vector<float>> uvs;
    std::deque<std::vector<eng::u16>> indices;
};

// Face k of a box: its outward axis and sign, and its four corners as signs of the half extents.
struct BoxFace {
    int axis;
    float sign;
    float corners[4][3];
};
// Texture coordinates of a face's four corners: the picture upright on the side faces.
constexpr float kShapeFaceUvs[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};

// The corners run so that the edges 0-1 and 1-2 have a cross product pointing outward on all six
// faces. Reordering a face's corners flips its winding and also moves its texture coordinates,
// which are matched by corner number.
constexpr BoxFace kBoxFaces[6] = {
    {0, 1, {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}}},
    {0, -1, {{-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}}},
    {1, 1, {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}}},
    {1, -1, {{-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}}},
    {2, 1, {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}},
    {2, -1, {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}}},
};

// Takes the byte at `shift` and scales it, dropping the fraction: 0xFF at 0.55 is 140.25 and is
// stored as 140. The factor has to stay within 0 to 1 for the result to fit a byte.
uint8_t Shade(uint32_t rgba, int shift, float factor)
{
    return uint8_t(float((rgba >> shift) & 0xFF) * factor);
}

// Appends one box as a mesh of 24 vertices and 36 indices. Corners are not shared between faces,
// because each face needs its own shade and its own texture coordinates.
void AddBoxGeometry(SceneDatabaseBuilder& b, ShapeData& data, const ShapeBox& box, const std::string& id,
                    bool textured)
{
    std::vector<float>& positions = data.positions.emplace_back();
    std::vector<uint8_t>& colours = data.colours.emplace_back();
    std::vector<float>& uvs = data.uvs.emplace_back();
    std::vector<eng::u16>& indices = data.indices.emplace_back();
    for (const BoxFace& face : kBoxFaces) {
        // Top face 1.0, bottom 0.55, the four sides 0.8.
        const float light = face.axis == 1 && face.sign > 0 ? 1.0f : face.axis == 1 ? 0.55f : 0.8f;
        // Three floats make a vertex, so the second face starts at 12 / 3 = 4 and its triangles
        // are 4 5 6 and 4 6 7.
        const eng::u16 first = eng::u16(positions.size() / 3);
        for (const auto& corner : face.corners) {
            for (int i = 0; i < 3; ++i)
                positions.push_back(box.offset[i] + corner[i] * box.size[i] / 2);
            // Alpha is copied unshaded; darkening a face must not change its transparency.
            colours.insert(colours.end(), {Shade(box.rgba, 24, light), Shade(box.rgba, 16, light),
                                           Shade(box.rgba, 8, light), uint8_t(box.rgba & 0xFF)});
        }
        for (const auto& uv : kShapeFaceUvs)
            uvs.insert(uvs.end(), {uv[0], uv[1]});
        indices.insert(indices.end(), {first, eng::u16(first + 1), eng::u16(first + 2), first, eng::u16(first + 2),
                                       eng::u16(first + 3)});
    }
    SGeometry& g = b.image().Geometries.emplace_back();
    g.Id = id;
    g.Mesh = std::make_shared<SMesh>();
    // Sizes are counts of components, not of vertices: 72 floats and 96 bytes for a box. The
    // pointers are taken only now, after the vectors have stopped growing.
    g.Mesh->Sources = {SSource{eng::video::EVAVT_FLOAT, 3, eng::u32(positions.size()), positions.data(), nullptr},
                       SSource{eng::video::EVAVT_UBYTE, 4, eng::u32(colours.size()), colours.data(), nullptr}};
    SMeshBuffer part;
    // Attributes name their source by its place in the Sources list: 0 positions, 1 colours, 2
    // texture coordinates when present.
    part.Color0 = 1;
    if (textured) {
        g.Mesh->Sources.push_back(SSource{eng::video::EVAVT_FLOAT, 2, eng::u32(uvs.size()), uvs.data(), nullptr});
        part.TexCoord[0] = 2;
    }
    part.IndexCount = eng::u32(indices.size());
    // The highest index in use, 23 for a box, not the number of vertices.
    part.MaxVertexIndex = eng::u32(positions.size() / 3 - 1);
    part.Indices = indices.data();
    part.IndexDataSize = eng::u32(indices.size() * sizeof(eng::u16));
    g.Mesh->Parts.push_back(part);
    for (int i = 0; i < 3; ++i) {
        // Minimum corner in 0 to 2, maximum in 3 to 5, in the node's space: `at` is left out. A
        // negative size would swap the two.
        g.Mesh->BoundingBox[i] = box.offset[i] - box.size[i] / 2;
        g.Mesh->BoundingBox[3 + i] = box.offset[i] + box.size[i] / 2;
    }
}


} // namespace

std::string ShapeModelBytes(const ShapeModelSpec& spec)
{
    SceneDatabaseBuilder b;
    ShapeData data;
    if (spec.textured)
        addUnlitTexturedEffect(b);
    else
        addUnlitColorEffect(b);
    // The model's own material comes first and is added even when each box names another; repeated
    // names are added once.
    std::vector<std::string> materials = {spec.material};
    for (const ShapeBox& box : spec.boxes)
        if (!box.material.empty() && std::find(materials.begin(), materials.end(), box.material) == materials.end())
            materials.push_back(box.material);
    for (const std::string& name : materials) {
        SMaterial& material = b.addMaterial(name);
        // The effect added above is the first in the database, hence index 0. The URL has to name
        // that same effect.
        material.Effect = 0;
        material.EffectUrl = spec.textured ? "#unlit_textured-fx" : "#unlit_color-fx";
    }
    // Boxes of one node name share the first one's node (and turn together); a node is finished
    // before the next is added.
    std::vector<std::string> nodes;
    // Distinct node names, in the order in which the boxes first mention them.
    for (const ShapeBox& box : spec.boxes)
        if (std::find(nodes.begin(), nodes.end(), box.node) == nodes.end())
            nodes.push_back(box.node);
    for (const std::string& name : nodes) {
        SNode* node = nullptr;
        int part = 0;
        for (const ShapeBox& box : spec.boxes) {
            if (box.node != name)
                continue;
            // The first box of node "tail" becomes "tail-box", the next ones "tail-box2" and
            // "tail-box3", which keeps the ids within a node distinct.
            const std::string geometry = name + "-box" + (part++ ? std::to_string(part) : "");
            AddBoxGeometry(b, data, box, geometry, spec.textured);
            // The node is made at its first box, and the `at` of later boxes with the same name is
            // ignored.
            if (!node) {
                node = &b.addNode(name);
                for (int i = 0; i < 3; ++i)
                    node->Position[i] = box.at[i];
            }
            b.addInstance(*node, EIK_GEOMETRY, "#" + geometry)
                .Materials.push_back(
                    SInstanceMaterial{"", "#" + (box.material.empty() ? spec.material : box.material), 0, nullptr});
        }
    }
    // Dummies get a position and no instance. Their names are not compared with the box nodes, so
    // a name used in both gives two nodes.
    for (const ShapeDummy& dummy : spec.dummies) {
        SNode& node = b.addNode(dummy.node);
        for (int i = 0; i < 3; ++i)
            node.Position[i] = dummy.at[i];
    }
    return b.bytes();
}

std::string KeyTracksFileBytes(const std::vector<KeyTrack>& tracks, int lengthMs)
{
    SceneDatabaseBuilder b;
    // Numbers the tracks for their ids: track0, track1 and so on, in the order given.
    int n = 0;
    for (const KeyTrack& t : tracks)
        b.addAnimation<float>("track" + std::to_string(n++), t.type, t.times, t.values, t.target);
    b.addClip("all", 0, lengthMs);
    return b.bytes();
}

} // namespace authoring
