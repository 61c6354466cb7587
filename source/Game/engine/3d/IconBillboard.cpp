/*
 * Draws one named atlas icon as a quad that faces the camera. The constructor builds the vertices
 * and triangles once, onRegisterSceneNode registers the node while it is visible, and render looks
 * the icon up by name and draws it. The material comes from IconMgr and not from the node, so
 * render has to set the icon's texture and rectangle on it before each draw.
 */
#include "Game/engine/3d/IconBillboard.h"

#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/AtlasTexture.h"
#include "Game/engine/3d/BillboardSupport.h"
#include "Game/engine/3d/Display.h"
#include "eng/IDevice.h"
#include "eng/video/CMaterial.h"
#include "eng/video/IVideoDriver.h"
#include "Game/engine/3d/ModelSupport.h"

using modelsupport::Driver;

IconBillboard::IconBillboard(const char* iconName) : m_name(iconName ? iconName : "")
{
    // Half extents: 18 * 0.015 = 0.27, so the quad is 0.54 wide before the node's scale.
    const float w = 18.0f * m_size.Width, h = 18.0f * m_size.Height;
    const uint32_t white = m_colour.color;
    m_vertices = {{w, -h, 0, 1, 1, white}, {w, h, 0, 1, 0, white}, {-w, h, 0, 0, 0, white}, {-w, -h, 0, 0, 1, white}};
    m_indices = {0, 2, 1, 0, 3, 2};
    // The flat quad gets a depth of w as well, because it turns with the camera.
    m_localBox = eng::core::aabbox3d<float>(-w, -h, -w, w, h, w);
    m_streams = MakeTextStreams(Driver(), m_vertices);
    m_triangles = billboard::MakeTriangles(Driver(), m_indices, 4);
    setAutomaticCulling(eng::scene::CULLING_OFF);
}

IconBillboard::~IconBillboard() = default;

void IconBillboard::getColor(eng::video::SColor& top, eng::video::SColor& bottom) const
{
    top = bottom = m_colour;
}

const boost::intrusive_ptr<eng::video::CMaterial>& IconBillboard::getMaterial(eng::u32) const
{
    // The result is a reference, so the null material must outlive the call.
    static const boost::intrusive_ptr<eng::video::CMaterial> none;
    IconMgr* icons = IconMgr::s_instance.get();
    return icons ? icons->IconMaterial() : none;
}

eng::u32 IconBillboard::getType() const
{
    return billboard::kType;
}

bool IconBillboard::onRegisterSceneNode()
{
    if (isVisible())
        billboard::Register(this, m_localBox, m_worldBox, getMaterial(0));
    return true;
}

void IconBillboard::render(void*)
{
    IconMgr* icons = IconMgr::s_instance.get();
    eng::video::IVideoDriver* driver = Driver();
    // Asking for the icon also keeps it protected in the atlas this frame.
    RenderIcon* icon = icons ? icons->AddIcon(m_name.c_str(), false) : nullptr;
    // Without an icon nothing is drawn this frame; the next call asks again.
    if (!icon || !driver || !m_streams)
        return;
    driver->setTransform(eng::video::ETS_WORLD, billboard::FacingTransform(this, getScale()));
    const boost::intrusive_ptr<eng::video::CMaterial>& material = getMaterial(0);
    billboard::SetIconTexture(material, icon->texture, icon->srcRect);
    driver->setMaterial(material, material ? material->getTechnique() : eng::u8(255), nullptr);
    driver->draw(m_streams, m_triangles, nullptr);
}
