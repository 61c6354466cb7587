/*
 * Forwards attribute reading and writing to the scene node base, and fetches the animation block
 * that holds the start of a database's first clip.
 */
#include "eng/collada/IParticleSystemSceneNode.h"

#include "eng/collada/CAnimationStreamingManager.h"

#include <algorithm>

namespace eng {
namespace collada {

void IParticleSystemSceneNode::serializeAttributes(io::IAttributes* out,
                                                   io::SAttributeReadWriteOptions* options) const
{
    scene::ISceneNode::serializeAttributes(out, options);
}

void IParticleSystemSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    scene::ISceneNode::deserializeAttributes(in, options);
}

const SAnimationData* IParticleSystemSceneNode::streamedAnimationData(const CColladaDatabase* database)
{
    const SCollada* data = database ? database->getData() : nullptr;
    CAnimationStreamingManager* streaming = CAnimationStreamingManager::Instance;
    // Leaves here without touching AnimationBlock, so a block fetched earlier stays held.
    if (!data || data->AnimationSegments.empty() || !streaming)
        return nullptr;
    const SAnimationClip* clip =
        data->AnimationClips.Clips.empty() ? data->DefaultClip.get() : &data->AnimationClips.Clips.front();
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires. Begin
    // 20 with End 10 gives 10; Begin 30 with End -1 gives 0.
    const int start = std::clamp(clip->Begin, 0, std::max(clip->End, 0));
    // The block is kept in the member because the returned data belongs to it.
    streaming->getAnimationBlock(SAnimationBlockSearchKey{database, clip, start}, AnimationBlock);
    return AnimationBlock ? AnimationBlock->getData() : nullptr;
}

} // namespace collada
} // namespace eng
