/*
 * Picks a texture from a list by elapsed time and sets it on the node's material. animateNode
 * changes none of the animator's own state: the frame follows from the given time and the stored
 * timing, so calls may come at uneven intervals. An empty list, or a node without a usable
 * material, is left alone.
 */
#include "eng/scene/CSceneNodeAnimatorTexture.h"

#include "eng/io/IAttributes.h"
#include "eng/scene/AnimatorAttributeNames.h"
#include "eng/scene/ISceneNode.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/ITexture.h"

namespace eng {
namespace scene {

// EndTime is worked out from the member TimePerFrame, already raised to at least 1, so
// TimePerFrame must stay declared before it.
CSceneNodeAnimatorTexture::CSceneNodeAnimatorTexture(const TextureList& textures, s32 timePerFrameMs, bool loop,
                                                     u32 startTimeMs)
    : Textures(textures), TimePerFrame(timePerFrameMs > 0 ? timePerFrameMs : 1), StartTime(startTimeMs),
      EndTime(startTimeMs + (u32)TimePerFrame * (u32)textures.size()), Loop(loop)
{
}

// Defined here because releasing the list needs the full ITexture, which the header only
// forward-declares.
CSceneNodeAnimatorTexture::~CSceneNodeAnimatorTexture() = default;

void CSceneNodeAnimatorTexture::animateNode(ISceneNode* node, u32 timeMs)
{
    if (!node || Textures.empty())
        return;
    const u32 count = (u32)Textures.size();
    // With three textures at 100 ms each from time 1000, time 1250 gives index 2; at 1300 a loop
    // returns to 0, otherwise the last texture stays.
    const u32 index =
        (Loop || timeMs < EndTime) ? ((u32)(timeMs - StartTime) / (u32)TimePerFrame) % count : count - 1;
    const boost::intrusive_ptr<video::CMaterial> material = node->getMaterial(0);
    if (!material || !material->getMaterialRenderer())
        return;
    const u16 id = material->getMaterialRenderer()->getParameterID(video::ESPT_TEXTURE, 0);
    material->setParameter(id, 0, Textures[index]);
}

ISceneNodeAnimator* CSceneNodeAnimatorTexture::createClone()
{
    return new CSceneNodeAnimatorTexture(Textures, TimePerFrame, Loop, StartTime);
}

void CSceneNodeAnimatorTexture::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    out->addInt("TimePerFrame", TimePerFrame);
    out->addBool("Loop", Loop);
    u32 position = 1;
    for (const boost::intrusive_ptr<video::ITexture>& texture : Textures)
        out->addTexture(indexedAttributeName("Texture", position++).c_str(), texture);
    if (options && (options->Flags & io::SAttributeReadWriteOptions::EARWF_FOR_EDITOR))
        out->addTexture(indexedAttributeName("Texture", position).c_str(), nullptr);
}

void CSceneNodeAnimatorTexture::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    const s32 timePerFrame = in->getInt("TimePerFrame");
    TimePerFrame = timePerFrame > 0 ? timePerFrame : 1;
    Loop = in->getBool("Loop");
    Textures.clear();
    for (u32 position = 1; position < 256; ++position) {
        const std::string name = indexedAttributeName("Texture", position);
        if (!in->existsAttribute(name.c_str()))
            break;
        boost::intrusive_ptr<video::ITexture> texture = in->getTexture(name.c_str());
        // An attribute without a texture, such as the editor's spare slot, is skipped but does not
        // end the list.
        if (texture)
            Textures.push_back(texture);
    }
}

} // namespace scene
} // namespace eng
