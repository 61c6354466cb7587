#pragma once
#include "eng/core/SColor.h"
#include "eng/scene/ISceneNode.h"

namespace eng {
namespace scene {

// Something that shows a line of text in a colour.
class IText {
public:
    virtual ~IText() {}
    virtual void setText(const wchar_t* text) = 0;
    virtual void setTextColor(video::SColor color) = 0;
};

// The base of the text nodes: text first, then a scene node.
class ITextSceneNode : public IText, public ISceneNode {
public:
    using ISceneNode::ISceneNode;
};

} // namespace scene
} // namespace eng
