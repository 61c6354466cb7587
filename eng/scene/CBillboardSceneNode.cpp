/*
 * Draws a four-corner strip that is turned towards the active camera each time it is rendered. The
 * constructor fixes the texture coordinates and colours and, given a driver, lays a vertex stream
 * over the Vertices member, so later writes to that array need no upload. onRegisterSceneNode
 * queues the node with a non-null marker; render then places the corners in world space from the
 * camera's position, target and up vector, and draws them.
 */
#include "eng/scene/CBillboardSceneNode.h"

#include "eng/io/IAttributes.h"
#include "eng/os/Printer.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/video/IBuffer.h"
#include "eng/video/IVideoDriver.h"

namespace eng {
namespace scene {

namespace {

// Three position floats, two texture floats, three normal floats and one u32 make 12 + 8 + 12 + 4
// = 36 bytes; padding or a new field stops the build here.
static_assert(sizeof(CBillboardSceneNode::SVertex) == 36, "the driver reads 36-byte vertices");

const u32 kAttributes = (1u << video::EVA_POSITION) | (1u << video::EVA_TEXCOORD0) | (1u << video::EVA_NORMAL) |
                        (1u << video::EVA_COLOR0);

// A zero vector comes back unchanged, so placeCorners can pass degenerate directions through
// without dividing by zero.
core::vector3d<f32> Normalized(core::vector3d<f32> v)
{
    if (v.getLength() != 0)
        v.normalize();
    return v;
}

// p + d turned by the unit quaternion q about p.
core::vector3d<f32> TurnAbout(const core::vector3d<f32>& p, const core::vector3d<f32>& corner,
                              const core::quaternion& q)
{
    // With q = (0, 0, 0.7071, 0.7071) and d = (1, 0, 0), t is (0, -0.7071, 0), the W term adds (0,
    // -1, 0) and the last term (-1, 0, 0), so the corner ends at p + (0, -1, 0).
    const core::vector3d<f32> d = corner - p;
    const core::vector3d<f32> axis(q.X, q.Y, q.Z);
    const core::vector3d<f32> t = d.crossProduct(axis);
    return p + d + t * (2 * q.W) + t.crossProduct(axis) * 2;
}

void SetVector(f32 out[3], const core::vector3d<f32>& v)
{
    out[0] = v.X;
    out[1] = v.Y;
    out[2] = v.Z;
}

} // namespace

CBillboardSceneNode::CBillboardSceneNode(video::IVideoDriver* driver, s32 id, const core::vector3d<f32>& position,
                                         const core::dimension2d<f32>& size, video::SColor top,
                                         video::SColor bottom)
    : IBillboardSceneNode(id, position), Driver(driver), Vertices{}
{
    setSize(size);
    static const f32 kTex[4][2] = {{1, 1}, {1, 0}, {0, 1}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        Vertices[i].Tex[0] = kTex[i][0];
        Vertices[i].Tex[1] = kTex[i][1];
    }
    setColor(top, bottom);
    if (!driver)
        return;
    // The driver reads the corners in place.
    boost::intrusive_ptr<video::IBuffer> buffer =
        driver->createBuffer(video::EBT_VERTEX, video::EBU_MEMORY, sizeof(Vertices), Vertices, false);
    VertexStreams = video::CVertexStreams::allocate(1, kAttributes);
    if (!buffer || !VertexStreams) {
        os::Printer::log("billboard: no vertex buffer", ELL_ERROR);
        // render takes null streams to mean there is nothing to draw, so after a failure here the
        // node still places its corners but stays invisible.
        VertexStreams.reset();
        return;
    }
    VertexStreams->setupStreams(buffer, kAttributes);
    VertexStreams->setVertexCount(4);
}

void CBillboardSceneNode::setSize(const core::dimension2d<f32>& size)
{
    // The box is a cube around the origin: a 2 by 4 size gives e = 1. It must be computed before
    // Size is written, because deserializeAttributes passes Size itself as the argument.
    const f32 e = (size.Width + size.Height) / 6.0f;
    Box = core::aabbox3d<f32>(-e, -e, -e, e, e, e);
    Size.Width = size.Width == 0 ? 1.0f : size.Width;
    Size.Height = size.Height == 0 ? 1.0f : size.Height;
}

void CBillboardSceneNode::setColor(const video::SColor& color) { setColor(color, color); }

void CBillboardSceneNode::setColor(const video::SColor& top, const video::SColor& bottom)
{
    // Corners 0 and 2 are the ones placeCorners puts on the +v side, which is the lower edge. Each
    // pair shares one colour, so getColor needs to read just one corner of each.
    Vertices[0].Color = Vertices[2].Color = bottom.color;
    Vertices[1].Color = Vertices[3].Color = top.color;
}

void CBillboardSceneNode::getColor(video::SColor& top, video::SColor& bottom) const
{
    top = video::SColor(Vertices[1].Color);
    bottom = video::SColor(Vertices[0].Color);
}

bool CBillboardSceneNode::onRegisterSceneNode()
{
    // The 1 is a marker and not an address; render merely tests it against null before drawing.
    if (SceneManager)
        SceneManager->registerNodeForRendering(this, Material, (void*)1, RENDER_PASS_AUTOMATIC, nullptr,
                                               NODE_RENDERING_LAYER);
    return true;
}

void CBillboardSceneNode::placeCorners(const core::vector3d<f32>& eye, const core::vector3d<f32>& target,
                                       const core::vector3d<f32>& up)
{
    const core::vector3d<f32> p = getAbsolutePosition();
    const core::vector3d<f32> view = Normalized(target - eye);
    core::vector3d<f32> h = view.crossProduct(up);
    // Looking straight along the up vector leaves no cross product, so a sideways vector is made
    // by swapping X and Y: up (0, 1, 0) gives (1, 0, 0).
    if (h.getLength() == 0)
        h = core::vector3d<f32>(up.Y, up.X, up.Z);
    h = Normalized(h) * (Size.Width * 0.5f);
    // With an up vector across the view, v points down.
    const core::vector3d<f32> v = Normalized(view.crossProduct(h)) * (Size.Height * 0.5f);
    // For view (0, 0, 1), up (0, 1, 0) and size 2 by 4, h is (-1, 0, 0) and v is (0, -2, 0), so
    // corner 0 is p + (-1, -2, 0) and corner 1 is p + (-1, 2, 0). This order must match the
    // texture and colour order.
    const core::vector3d<f32> corners[4] = {p + h + v, p + h - v, p - h + v, p - h - v};
    for (int i = 0; i < 4; ++i) {
        SetVector(Vertices[i].Pos, TurnAbout(p, corners[i], getRotation()));
        SetVector(Vertices[i].Normal, -view);
    }
}

void CBillboardSceneNode::render(void* data)
{
    ICameraSceneNode* camera = SceneManager ? SceneManager->getActiveCamera() : nullptr;
    if (!camera || !Driver)
        return;
    // Placed before the data test, so a call with null data still refreshes the corners.
    placeCorners(camera->getAbsolutePosition(), camera->getTarget(), camera->getUpVector());
    if (!data || !VertexStreams)
        return;
    // The corners already contain the absolute position, so a world transform would move them
    // twice.
    Driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
    Driver->setMaterial(Material, Material ? Material->getTechnique() : (u8)255, nullptr);
    video::CPrimitiveStream strip;
    strip.ElementCount = 4;
    strip.VertexStart = 0;
    strip.VertexEnd = 4;
    strip.PrimitiveType = video::EPT_TRIANGLE_STRIP;
    Driver->draw(VertexStreams, strip, nullptr);
}

void CBillboardSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    ISceneNode::serializeAttributes(out, options);
    if (!out)
        return;
    video::SColor top, bottom;
    getColor(top, bottom);
    out->addFloat("Width", Size.Width);
    out->addFloat("Height", Size.Height);
    out->addColor("Shade_Top", top);
    out->addColor("Shade_Down", bottom);
}

void CBillboardSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    ISceneNode::deserializeAttributes(in, options);
    if (!in)
        return;
    Size.Width = in->getFloat("Width");
    Size.Height = in->getFloat("Height");
    setColor(in->getColor("Shade_Top"), in->getColor("Shade_Down"));
    // Runs last to rebuild the box from the loaded size and to turn a zero component into 1.
    setSize(Size);
}

ISceneNode* CBillboardSceneNode::clone()
{
    // The copy goes through the constructor so that its stream covers its own Vertices; sharing
    // this node's stream would draw this node's corners. The material is shared.
    CBillboardSceneNode* copy = new CBillboardSceneNode(Driver, ID, Position, Size);
    copy->cloneMembers(this);
    copy->Material = Material;
    return copy;
}

} // namespace scene
} // namespace eng
