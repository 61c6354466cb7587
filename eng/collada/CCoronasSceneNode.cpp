/*
 * Draws a camera-facing quad for a scene node, always 2 units in front of the camera so that its
 * size on screen does not shrink with distance. The constructor hands the node's own four vertices
 * to the driver, onRegisterSceneNode() queues the node, and render() rewrites those vertices in
 * world space and draws them as a strip. render() takes the view and projection from the driver,
 * so these must be set for the active camera beforehand. The distance to the camera turns the quad
 * about the line of sight.
 */
#include "eng/collada/CCoronasSceneNode.h"

#include "eng/io/IAttributes.h"
#include "eng/os/Printer.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/video/IBuffer.h"
#include "eng/video/IVideoDriver.h"

#include <cmath>
#include <cstdio>

namespace eng {
namespace core {

// Writes six decimals, so 1.5 gives "1.500000". Text beyond 32 characters is cut off, which
// happens for values such as 1e30.
std::string float2stringc(float value)
{
    char text[33];
    std::snprintf(text, sizeof(text), "%f", value);
    return text;
}

} // namespace core

namespace collada {

namespace {

// Three floats each for position and normal, four colour bytes and two texture floats: 12 + 12 + 4
// + 8.
static_assert(sizeof(CCoronasSceneNode::SVertex) == 36, "the driver reads 36-byte vertices");

const u32 kAttributes = (1u << video::EVA_POSITION) | (1u << video::EVA_TEXCOORD0) | (1u << video::EVA_NORMAL) |
                        (1u << video::EVA_COLOR0);

// v turned by angle about the unit axis a.
core::vector3d<f32> Rotate(const core::vector3d<f32>& v, const core::vector3d<f32>& a, f32 angle)
{
    const f32 c = std::cos(angle);
    const f32 s = std::sin(angle);
    // Rodrigues' formula: the part of v along a is kept and the rest is turned. With a = (0, 0,
    // 1), v = (1, 0, 0) and a quarter turn, the cross product leaves (0, 1, 0).
    return v * c + a.crossProduct(v) * s + a * (a.dotProduct(v) * (1.0f - c));
}

core::vector3d<f32> Normalized(core::vector3d<f32> v)
{
    if (v.getLength() != 0)
        v.normalize();
    return v;
}

// p as a row vector times m: (x, y, z, w).
void Transform4(const core::CMatrix4<f32>& m, const f32 p[4], f32 out[4])
{
    // The fourth component is returned as it is; nothing is divided by it here.
    for (int c = 0; c < 4; ++c)
        out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + p[3] * m[12 + c];
}

void SetPosition(CCoronasSceneNode::SVertex& v, const core::vector3d<f32>& p)
{
    v.Pos[0] = p.X;
    v.Pos[1] = p.Y;
    v.Pos[2] = p.Z;
}

} // namespace

CCoronasSceneNode::CCoronasSceneNode(CColladaDatabase*, video::IVideoDriver* driver, const SCoronas& coronas,
                                     CRootSceneNode* root)
    : Root(root), Visible(nullptr), SpinRate(coronas.SpinRate), SpinOffset(coronas.SpinOffset),
      Size(coronas.Width, coronas.Height), Box(-1, -1, -1, 1, 1, 1), Vertices{}
{
    setName(coronas.Name.c_str());
    // The order matches the corners set in render(): lower right, upper right, lower left, upper
    // left.
    static const f32 kTex[4][2] = {{1, 1}, {1, 0}, {0, 1}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        Vertices[i].Tex[0] = kTex[i][0];
        Vertices[i].Tex[1] = kTex[i][1];
        Vertices[i].Color = 0xFFFFFFFFu;
    }
    // Without a driver the node has no Streams, and render() stops before drawing.
    if (!driver)
        return;
    // The driver reads the four vertices in place.
    boost::intrusive_ptr<video::IBuffer> buffer =
        driver->createBuffer(video::EBT_VERTEX, video::EBU_MEMORY, sizeof(Vertices), Vertices, false);
    Streams = video::CVertexStreams::allocate(1, kAttributes);
    if (!buffer || !Streams) {
        os::Printer::log("coronas: no vertex buffer", getName(), ELL_ERROR);
        // Clearing this after either failure lets render() rely on a single test of Streams.
        Streams.reset();
        return;
    }
    Streams->setupStreams(buffer, kAttributes);
    Streams->setVertexCount(4);
}

// A zero side becomes 1, so (0, 3) is stored as (1, 3). The constructor does not pass through here
// and keeps its sizes as given.
void CCoronasSceneNode::setSize(const core::dimension2d<f32>& size)
{
    Size.Width = size.Width == 0 ? 1.0f : size.Width;
    Size.Height = size.Height == 0 ? 1.0f : size.Height;
}

bool CCoronasSceneNode::onRegisterSceneNode()
{
    if (!SceneManager)
        return true;
    // The callback is optional. When it returns true the node is not queued; without a camera it
    // is given the origin as the eye.
    if (Visible) {
        scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
        const core::vector3d<f32> eye = camera ? camera->getAbsolutePosition() : core::vector3d<f32>();
        if (Visible(getAbsolutePosition(), eye))
            return true;
    }
    // The 1 serves as a non-null data argument: render() only updates the vertices when data is
    // null.
    SceneManager->registerNodeForRendering(this, Material, (void*)1, scene::RENDER_PASS_AUTOMATIC, nullptr,
                                           scene::NODE_RENDERING_LAYER);
    return true;
}

void CCoronasSceneNode::render(void* data)
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    scene::ICameraSceneNode* camera = SceneManager ? SceneManager->getActiveCamera() : nullptr;
    if (!driver || !camera)
        return;
    const core::CMatrix4<f32>& proj = driver->getTransform(video::ETS_PROJECTION);
    const core::CMatrix4<f32>& view = driver->getTransform(video::ETS_VIEW);
    core::CMatrix4<f32> viewInverse(core::CMatrix4<f32>::EM4CONST_NOTHING);
    // A view matrix without an inverse is replaced by the identity, since the quad's axes and
    // centre are read from the inverse.
    if (!view.getInverse(viewInverse))
        viewInverse = core::IdentityMatrix;

    const core::vector3d<f32> eye = camera->getAbsolutePosition();
    // Points from the target back to the eye, and serves as both the rotation axis and the quad's
    // normal.
    const core::vector3d<f32> axis = Normalized(eye - camera->getTarget());
    const core::vector3d<f32> right = Normalized(core::vector3d<f32>(viewInverse[0], viewInverse[1], viewInverse[2]));
    const core::vector3d<f32> up = Normalized(core::vector3d<f32>(viewInverse[4], viewInverse[5], viewInverse[6]));

    // The quad lies 2 units in front of the camera, in the node's direction.
    const core::vector3d<f32> at = getAbsolutePosition();
    const f32 world[4] = {at.X, at.Y, at.Z, 1};
    f32 inView[4], projected[4];
    Transform4(view, world, inView);
    Transform4(proj, inView, projected);
    // The divisor is the projected z before any division by w. A view position with x = 3 and y =
    // 1 and a projected z of 10 gives the centre (0.6, 0.2, 2).
    const f32 zc = projected[2];
    const f32 centreView[4] = {2 * inView[0] / zc, 2 * inView[1] / zc, 2, 1};
    f32 centreWorld[4];
    Transform4(viewInverse, centreView, centreWorld);
    const core::vector3d<f32> centre(centreWorld[0], centreWorld[1], centreWorld[2]);

    // In radians: at a distance of 100 with a SpinRate of 0.5 and no offset, the quad is turned by
    // pi.
    const f32 angle = at.getDistanceFrom(eye) / 50.0f * core::PI * SpinRate + SpinOffset;
    os::Printer::log((core::float2stringc(angle) + "\n").c_str(), ELL_INFORMATION);
    // Either sign turns the quad the same way about the line of sight.
    const f32 turn = std::fabs(angle);
    // These are half edges, so a Width of 0.5 gives a quad 2 units wide at the depth of 2.
    const core::vector3d<f32> r = Rotate(right * (2 * Size.Width), axis, turn);
    const core::vector3d<f32> u = Rotate(up * (2 * Size.Height), axis, turn);
    SetPosition(Vertices[0], centre + r - u);
    SetPosition(Vertices[1], centre + r + u);
    SetPosition(Vertices[2], centre - r - u);
    SetPosition(Vertices[3], centre - r + u);
    for (SVertex& v : Vertices) {
        v.Normal[0] = axis.X;
        v.Normal[1] = axis.Y;
        v.Normal[2] = axis.Z;
    }
    if (!data || !Streams)
        return;
    // The depth function is saved and put back after the draw, because ECF_ALWAYS lets the quad
    // cover geometry in front of the node and would otherwise stay set for later draws.
    const video::E_COMPARE_FUNC depth = driver->getDepthFunc();
    // The vertices are already in world space, so a node transform would move them twice.
    driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
    driver->setMaterial(Material, Material ? Material->getTechnique() : (u8)255, nullptr);
    driver->setDepthFunc(video::ECF_ALWAYS);
    video::CPrimitiveStream strip;
    // Four strip vertices make two triangles, drawn without an index buffer.
    strip.ElementCount = 4;
    strip.VertexStart = 0;
    strip.VertexEnd = 4;
    strip.PrimitiveType = video::EPT_TRIANGLE_STRIP;
    driver->draw(Streams, strip, nullptr);
    driver->setDepthFunc(depth);
}

// The spin values are not written here; they come from the SCoronas passed to the constructor.
void CCoronasSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    CSceneNode::serializeAttributes(out, options);
    out->addFloat("Width", Size.Width);
    out->addFloat("Height", Size.Height);
    out->addColor("VColor", video::SColor(Vertices[0].Color));
}

void CCoronasSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    CSceneNode::deserializeAttributes(in, options);
    // Going through setSize() turns a stored zero into 1.
    setSize(core::dimension2d<f32>(in->getFloat("Width"), in->getFloat("Height")));
    Vertices[0].Color = in->getColor("VColor").color;
}

} // namespace collada
} // namespace eng
