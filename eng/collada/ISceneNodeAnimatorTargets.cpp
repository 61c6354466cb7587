// Where each target type of a track is found in a scene built from a database.
#include "eng/collada/CLightSceneNode.h"
#include "eng/collada/CMorphingMesh.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/collada/IParticleSystemSceneNode.h"
#include "eng/collada/ISceneNodeAnimator.h"
#include "eng/video/CMaterialRenderer.h"

namespace eng {
namespace collada {

namespace {

// Maps an inclusive range of channel types to one named parameter of a particle system.
struct SParticleTarget {
    int First;
    int Last;
    const char* Name;
    // The node's over-life flag that, when set, leaves the target as it was; -1 for none.
    int OverLifeFlag;
};

// The ranges cover types 28 to 88 without overlap, so the order of rows does not matter. Types in
// one range share an address: 51 to 54 all resolve to "TargetSize". Type 60 resolves to
// "SizeScale" unless the node's EOLS_SIZE flag is set.
const SParticleTarget ParticleTargets[] = {
    {28, 28, "BirthRate", -1},
    {47, 47, "BirthRate", -1},
    {29, 29, "TargetSize", -1},
    {51, 54, "TargetSize", -1},
    {30, 30, "SizeVariation", -1},
    {55, 58, "SizeVariation", -1},
    {31, 31, "Speed", -1},
    {63, 63, "Speed", -1},
    {32, 32, "SpeedVariation", -1},
    {64, 64, "SpeedVariation", -1},
    {33, 33, "Direction", -1},
    {66, 69, "Direction", -1},
    {34, 34, "DirectionVariation", -1},
    {70, 73, "DirectionVariation", -1},
    {35, 35, "SpinTime", -1},
    {79, 79, "SpinTime", -1},
    {36, 36, "SpinVariation", -1},
    {80, 80, "SpinVariation", -1},
    {37, 37, "SpinPhase", -1},
    {77, 77, "SpinPhase", -1},
    {38, 38, "SpinPhaseVariation", -1},
    {78, 78, "SpinPhaseVariation", -1},
    {39, 39, "SpinAxis", -1},
    {40, 40, "SpinAxisVariation", -1},
    {41, 41, "AnimOffset", -1},
    {42, 42, "AnimOffsetVariation", -1},
    {43, 43, "AnimLength", -1},
    {44, 44, "AnimLengthVariation", -1},
    {45, 45, "AnimScaleMultiplier", -1},
    {46, 46, "AnimScaleMultiplierVariation", -1},
    {48, 48, "BirthRateVariation", -1},
    {49, 49, "Life", -1},
    {50, 50, "LifeVariation", -1},
    {59, 62, "SizeScale", IParticleSystemSceneNode::EOLS_SIZE},
    {65, 65, "SpeedScale", IParticleSystemSceneNode::EOLS_SPEED},
    {74, 74, "RadiusLength", -1},
    {75, 75, "Width", -1},
    {76, 76, "Height", -1},
    {81, 81, "SpinScale", IParticleSystemSceneNode::EOLS_SPIN},
    {82, 85, "SpinPivotPoint", -1},
    {86, 86, "MotionRandom", -1},
    {87, 87, "MotionRandomVariation", -1},
    {88, 88, "MotionRandomScale", IParticleSystemSceneNode::EOLS_MOTION_RANDOM},
};

const SParticleTarget* particleTarget(int type)
{
    for (const SParticleTarget& t : ParticleTargets)
        if (type >= t.First && type <= t.Last)
            return &t;
    return nullptr;
}

// Types whose target is the scene node itself, found by its UID.
bool isNodeTarget(int type)
{
    return (type >= 1 && type <= 5) || (type >= 9 && type <= 13) || type == 20;
}

// A null root or an unknown system gives null with keep left false, so forceBind clears the
// target.
void* particleParameter(CRootSceneNode* root, const char* uri, const SParticleTarget& target, bool& keep)
{
    IParticleSystemSceneNode* system = root ? root->getParticleSystem(uri) : nullptr;
    if (!system)
        return nullptr;
    // The scale is read over each particle's life here, so keep tells forceBind not to touch the
    // existing binding.
    if (target.OverLifeFlag >= 0 && system->getOverLifeFlags()[target.OverLifeFlag]) {
        keep = true;
        return nullptr;
    }
    return system->getParticleSystemParameter(target.Name);
}

} // namespace

// Resolves by channel type, and the address returned must be read back as exactly the pointer type
// it had here, since it passes through void*. On return the caller owns info. Both outputs are
// reset first, so every early exit leaves them defined.
void* ISceneNodeAnimator::lookupTarget(int i, scene::ISceneNode* node, CApplicatorInfo*& info, bool& keep)
{
    info = nullptr;
    keep = false;
    const SChannel* channel = getAnimationTrack(i);
    const char* uri = getBindURI(i);
    if (!channel || !node || !uri)
        return nullptr;
    const int type = channel->ChannelType;
    auto* root = dynamic_cast<CRootSceneNode*>(node);
    if (isNodeTarget(type)) {
        // Searches below any node, not only a root. The animator is registered with the node
        // found, and forceUnbindAll removes it again.
        scene::ISceneNode* target = node->getSceneNodeFromUID(uri);
        if (target)
            target->addBindedAnimator(this);
        return target;
    }
    // The target is the bound node itself; the URI must be non-null to get this far but is not
    // looked up.
    if (type == 15)
        return node;
    if (const SParticleTarget* particle = particleTarget(type))
        return particleParameter(root, uri, *particle, keep);
    // The remaining types are found through the root's own lookups, so a tree bound at any other
    // node leaves them null.
    if (!root)
        return nullptr;
    // Component 0 thus drives weight 1. A mesh that is not a morphing one gives null.
    if (type == 14) {
        auto* morph = dynamic_cast<CMorphingMesh*>(root->getMorphingMesh(uri));
        // The sub-index counts the record's targets; the mesh's target 0 is the base.
        return morph ? morph->getTargetWeight(u32(channel->Component) + 1) : nullptr;
    }
    if (type == 16) {
        auto* light = dynamic_cast<CLightSceneNode*>(root->getLight(uri));
        return light ? light->getLight().get() : nullptr;
    }
    // Type 26 binds the whole material and needs no info; types 104 to 109 bind one parameter of
    // it, so the track also needs the parameter's name and id.
    if (type == 26 || (type >= 104 && type <= 109)) {
        video::CMaterial* material = root->getMaterial(uri, nullptr).get();
        if (material && type != 26) {
            const auto& renderer = material->getMaterialRenderer();
            // Without a renderer the id becomes -1 after the cast, the same value as the info's
            // default.
            const u16 id = renderer ? renderer->getParameterID(channel->SubName.c_str()) : u16(0xFFFF);
            // The info keeps only the pointer to SubName, so the channel must outlive the binding.
            info = new animation_track::CMaterialApplicatorInfo(channel->SubName.c_str(), s16(id));
        }
        return material;
    }
    return nullptr;
}

} // namespace collada
} // namespace eng
