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

struct SParticleTarget {
    int First;
    int Last;
    const char* Name;
    // The over-life flag that, when set, leaves the target as it was.
    const char* OverLifeFlag;
};

const SParticleTarget ParticleTargets[] = {
    {28, 28, "BirthRate", nullptr},
    {47, 47, "BirthRate", nullptr},
    {29, 29, "TargetSize", nullptr},
    {51, 54, "TargetSize", nullptr},
    {30, 30, "SizeVariation", nullptr},
    {55, 58, "SizeVariation", nullptr},
    {31, 31, "Speed", nullptr},
    {63, 63, "Speed", nullptr},
    {32, 32, "SpeedVariation", nullptr},
    {64, 64, "SpeedVariation", nullptr},
    {33, 33, "Direction", nullptr},
    {66, 69, "Direction", nullptr},
    {34, 34, "DirectionVariation", nullptr},
    {70, 73, "DirectionVariation", nullptr},
    {35, 35, "SpinTime", nullptr},
    {79, 79, "SpinTime", nullptr},
    {36, 36, "SpinVariation", nullptr},
    {80, 80, "SpinVariation", nullptr},
    {37, 37, "SpinPhase", nullptr},
    {77, 77, "SpinPhase", nullptr},
    {38, 38, "SpinPhaseVariation", nullptr},
    {78, 78, "SpinPhaseVariation", nullptr},
    {39, 39, "SpinAxis", nullptr},
    {40, 40, "SpinAxisVariation", nullptr},
    {41, 41, "AnimOffset", nullptr},
    {42, 42, "AnimOffsetVariation", nullptr},
    {43, 43, "AnimLength", nullptr},
    {44, 44, "AnimLengthVariation", nullptr},
    {45, 45, "AnimScaleMultiplier", nullptr},
    {46, 46, "AnimScaleMultiplierVariation", nullptr},
    {48, 48, "BirthRateVariation", nullptr},
    {49, 49, "Life", nullptr},
    {50, 50, "LifeVariation", nullptr},
    {59, 62, "SizeScale", "SizeScaleOverLife"},
    {65, 65, "SpeedScale", "SpeedScaleOverLife"},
    {74, 74, "RadiusLength", nullptr},
    {75, 75, "Width", nullptr},
    {76, 76, "Height", nullptr},
    {81, 81, "SpinScale", "SpinScaleOverLife"},
    {82, 85, "SpinPivotPoint", nullptr},
    {86, 86, "MotionRandom", nullptr},
    {87, 87, "MotionRandomVariation", nullptr},
    {88, 88, "MotionRandomScale", "MotionRandomScaleOverLife"},
};

const SParticleTarget* particleTarget(int type)
{
    for (const SParticleTarget& t : ParticleTargets)
        if (type >= t.First && type <= t.Last)
            return &t;
    return nullptr;
}

bool isNodeTarget(int type)
{
    return (type >= 1 && type <= 5) || (type >= 9 && type <= 13) || type == 20;
}

void* particleParameter(CRootSceneNode* root, const char* uri, const SParticleTarget& target, bool& keep)
{
    IParticleSystemSceneNode* system = root ? root->getParticleSystem(uri) : nullptr;
    if (!system)
        return nullptr;
    if (target.OverLifeFlag) {
        const void* flag = system->getParticleSystemParameter(target.OverLifeFlag);
        if (flag && *static_cast<const s32*>(flag) != 0) {
            keep = true;
            return nullptr;
        }
    }
    return system->getParticleSystemParameter(target.Name);
}

} // namespace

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
        scene::ISceneNode* target = node->getSceneNodeFromUID(uri);
        if (target)
            target->addBindedAnimator(this);
        return target;
    }
    if (type == 15)
        return node;
    if (const SParticleTarget* particle = particleTarget(type))
        return particleParameter(root, uri, *particle, keep);
    if (!root)
        return nullptr;
    if (type == 14) {
        auto* morph = dynamic_cast<CMorphingMesh*>(root->getMorphingMesh(uri));
        return morph ? morph->getTargetWeight(channel->Component) : nullptr;
    }
    if (type == 16) {
        auto* light = dynamic_cast<CLightSceneNode*>(root->getLight(uri));
        return light ? light->getLight().get() : nullptr;
    }
    if (type == 26 || (type >= 104 && type <= 109)) {
        video::CMaterial* material = root->getMaterial(uri, nullptr).get();
        if (material && type != 26) {
            const auto& renderer = material->getMaterialRenderer();
            const u16 id = renderer ? renderer->getParameterID(channel->SubName.c_str()) : u16(0xFFFF);
            info = new animation_track::CMaterialApplicatorInfo(channel->SubName.c_str(), s16(id));
        }
        return material;
    }
    return nullptr;
}

} // namespace collada
} // namespace eng
