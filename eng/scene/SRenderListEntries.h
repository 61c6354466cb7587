#pragma once
// The entries of the scene manager's render lists and their sort orders.
#include "eng/scene/ISceneNode.h"
#include "eng/video/CMaterial.h"

#include <cstdint>

namespace eng {
namespace scene {

struct SUnsortedNodeEntry {
    ISceneNode* Node = nullptr;
    void* RenderData = nullptr;
    s32 windowValue() const { return 0; }
};

struct SDistanceNodeEntry {
    ISceneNode* Node = nullptr;
    void* RenderData = nullptr;
    f64 Key = 0;
    s32 windowValue() const { return 0; }
    bool operator<(const SDistanceNodeEntry& o) const { return Key < o.Key; }
};

struct SRenderDataSortNodeEntry {
    ISceneNode* Node = nullptr;
    void* RenderData = nullptr;
    s32 windowValue() const { return 0; }
    bool operator<(const SRenderDataSortNodeEntry& o) const
    {
        return (std::uintptr_t)RenderData < (std::uintptr_t)o.RenderData;
    }
};

struct SDefaultNodeEntry {
    ISceneNode* Node = nullptr;
    void* RenderData = nullptr;
    boost::intrusive_ptr<video::CMaterial> Material;
    s32 Layer = 0;
    s32 windowValue() const { return Layer; }
    bool operator<(const SDefaultNodeEntry& o) const;
    // The order of two entries on the same layer and key by their materials.
    bool materialLess(const SDefaultNodeEntry& o) const;
};

struct STransparentNodeEntry : SDefaultNodeEntry {
    f32 Key = 0;
    bool operator<(const STransparentNodeEntry& o) const;
};

} // namespace scene
} // namespace eng
