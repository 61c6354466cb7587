#pragma once
// Models made of plain coloured boxes and the animation files that move their nodes: scene
// databases the game loads as it loads any model, drawn through the vertex-coloured effect the
// game registers ("unlit_color-fx"), or through its textured one ("unlit_textured-fx") for a model
// the game paints, all under one material whose name the model description gives.
#include <cstdint>
#include <string>
#include <vector>

namespace authoring {

// A box on a node of its own under the scene root (boxes naming one node share it, placed by the
// first one's `at`): the node sits at `at` and the box's centre `offset` from it (a tail turns
// about its joint), `size` its extents, `rgba` its colour
// (0xRRGGBBAA; the faces away from +y are drawn a little darker so that the shape reads).
struct ShapeBox {
    std::string node;
    float at[3] = {0, 0, 0};
    float offset[3] = {0, 0, 0};
    float size[3] = {1, 1, 1};
    uint32_t rgba = 0xFFFFFFFF;
    // The material the box is drawn with when not the model's (a card's back and front).
    std::string material = {};
};

// An empty node (a place the game asks for by name) under the scene root.
struct ShapeDummy {
    std::string node;
    float at[3] = {0, 0, 0};
};

struct ShapeModelSpec {
    std::vector<ShapeBox> boxes;
    std::vector<ShapeDummy> dummies;
    // The material every box is drawn with (the name the game changes textures by).
    std::string material = "item";
    // Drawn with the texture the game gives the material, each face showing the whole picture
    // (the box colours are then unused); until the game gives one the boxes draw black.
    bool textured = false;
};

// The ".bdae" bytes of the model.
std::string ShapeModelBytes(const ShapeModelSpec& spec);

// One animated target: key times in milliseconds and, per key, `type`'s values (1 position: x, y,
// z; 5 rotation: a quaternion x, y, z, w; 10 scale: x, y, z).
struct KeyTrack {
    std::string target;
    int type = 1;
    std::vector<int> times;
    std::vector<float> values;
};

// An animation file of these tracks and one clip 0..lengthMs.
std::string KeyTracksFileBytes(const std::vector<KeyTrack>& tracks, int lengthMs);

} // namespace authoring
