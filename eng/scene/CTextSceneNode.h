#pragma once
// A line of text centred on the screen position of the node, drawn after the 3D geometry.
#include "eng/scene/ITextSceneNode.h"

#include <string>

namespace eng {
namespace gui {
class IGUIFont;
}
namespace scene {

class ISceneCollisionManager;

class CTextSceneNode : public ITextSceneNode {
public:
    // Holds a reference to the font; the collision manager is not owned. Either may be null.
    CTextSceneNode(s32 id, gui::IGUIFont* font, ISceneCollisionManager* collisionManager,
                   const core::vector3d<f32>& position, const wchar_t* text, video::SColor color);
    ~CTextSceneNode() override;

    void setText(const wchar_t* text) override { Text = text ? text : L""; }
    void setTextColor(video::SColor color) override { Color = color; }
    const std::wstring& getText() const { return Text; }
    video::SColor getTextColor() const { return Color; }

    bool onRegisterSceneNode() override;
    void render(void* data) override;
    const core::aabbox3d<f32>& getBoundingBox() const override { return Box; }
    u32 getType() const override { return ESNT_TEXT; }

private:
    CTextSceneNode(const CTextSceneNode&) = delete;
    CTextSceneNode& operator=(const CTextSceneNode&) = delete;

    std::wstring Text;
    video::SColor Color;
    gui::IGUIFont* Font;
    ISceneCollisionManager* CollisionManager;
    core::aabbox3d<f32> Box;
};

} // namespace scene
} // namespace eng
