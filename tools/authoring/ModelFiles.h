#pragma once
// Writer-built model files for the model tests: a fish under model/fish/ with near, far and
// small files (boxes of given extents; nodes "body", "fin", "Dummy_icon", "cape_01",
// "cape_02"), and its animations under model/fish/anim/, each one clip of a given length
// moving node "body".
#include "eng/core/vector3d.h"

#include <string>
#include <vector>

namespace authoring {

struct ModelFileSpec {
    // Extents of the mesh box, centred on the origin.
    eng::core::vector3d<float> extent{2, 2, 2};
    bool dummyIcon = true;
    // Also an animation moving "body" in the model file itself.
    bool ownAnimation = false;
    // Material "item" on the box, over a fixed-function effect with the techniques "tech0",
    // "lighting", "tech_alpha" and "tech_mc".
    bool materials = false;
    // The material's name, and whether its effect offers "tech_mc" at all.
    std::string material = "item";
    bool mcTechnique = true;
    // Extra empty nodes under the root (ids are also their names) at these positions.
    struct Dummy {
        std::string id;
        eng::core::vector3d<float> at;
    };
    std::vector<Dummy> dummies;
};

// A scene database for a model (bytes of a ".bdae" file).
std::string ModelFileBytes(const ModelFileSpec& spec = ModelFileSpec());
// An animation file: one clip 0..lengthMs moving "body" along x from 0 to `distance`.
std::string AnimationFileBytes(int lengthMs, float distance = 1.0f);
// One animated target: keys at 0 and at the file's length.
struct TrackSpec {
    std::string target;
    int type;
    std::vector<float> from, to;
};
// An animation file of several tracks, one clip 0..lengthMs.
std::string TracksFileBytes(const std::vector<TrackSpec>& tracks, int lengthMs);
// A scene of empty nodes with these ids (and names), all under the root.
std::string NodesFileBytes(const std::vector<std::string>& nodes);
// Writes `bytes` as root/name (directories made); false on failure.
bool WriteModelFile(const std::string& root, const std::string& name, const std::string& bytes);

} // namespace authoring
