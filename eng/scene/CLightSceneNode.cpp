/*
 * Keeps a light tied to a scene node and hands it to the driver each time the node is rendered.
 * The light reads the node's absolute matrix through a pointer set in bindLight, so moving the
 * node needs no copying. Registration queues the node for the light pass, and render then adds the
 * light, after optional debug drawing. The box and culling mode are derived from the light's type
 * and radius, and cached until the type is seen to change.
 */
#include "eng/scene/CLightSceneNode.h"

#include "eng/io/IAttributes.h"
#include "eng/scene/CSceneManager.h"
#include "eng/video/CMaterialRendererManager.h"
#include "eng/video/IVideoDriver.h"

#include <cfloat>

namespace eng {
namespace scene {

CLightSceneNode::CLightSceneNode(bool) : ISceneNode(-1), TransformationSource(nullptr), LightType(-1), DebugFlags(0)
{
    // Stays in force for types above ELT_DIRECTIONAL, which doLightRecalc leaves alone.
    setAutomaticCulling(CULLING_OFF);
    video::CLight::STransformationSource* source = nullptr;
    boost::intrusive_ptr<video::CLight> light = video::CLight::allocate(&source);
    // Must come before doLightRecalc, which dereferences Light.
    bindLight(light, source);
    doLightRecalc();
}

// The light is cloned rather than shared because it holds a single matrix pointer, and each node
// needs the light to follow its own matrix. Box and LightType are copied, so no resizing is needed
// here; the debug flag starts cleared.
CLightSceneNode::CLightSceneNode(const CLightSceneNode& other)
    : IReferenceCounted(), io::IAttributeExchangingObject(), ISceneNode(other.ID), TransformationSource(nullptr), LightType(other.LightType), Box(other.Box), DebugFlags(0)
{
    video::CLight::STransformationSource* source = nullptr;
    boost::intrusive_ptr<video::CLight> light = other.Light->clone(&source);
    bindLight(light, source);
    cloneMembers(const_cast<CLightSceneNode*>(&other));
}

// The light keeps the address of this node's matrix, so the node must stay in place while bound.
// The source may be null, in which case no link is made.
void CLightSceneNode::bindLight(const boost::intrusive_ptr<video::CLight>& light,
                                video::CLight::STransformationSource* source)
{
    Light = light;
    TransformationSource = source;
    if (TransformationSource)
        TransformationSource->Transformation = &AbsoluteTransformation;
}

CLightSceneNode::~CLightSceneNode()
{
    // The driver may hold the light past this node: it must not read a freed matrix.
    if (TransformationSource)
        TransformationSource->Transformation = nullptr;
}

ISceneNode* CLightSceneNode::clone() { return new CLightSceneNode(*this); }

// Const so that getBoundingBox can call it, hence the mutable fields and the casts.
void CLightSceneNode::doLightRecalc() const
{
    if (Light->Type == video::ELT_DIRECTIONAL) {
        Box = core::aabbox3d<f32>(-1, -1, -1, 1, 1, 1);
        const_cast<CLightSceneNode*>(this)->setAutomaticCulling(CULLING_OFF);
    } else if (Light->Type < video::ELT_DIRECTIONAL) {
        // FLT_MAX means unlimited reach: squaring it would overflow to infinity, so Box keeps its
        // former extents and culling goes off instead.
        if (Light->Radius == FLT_MAX) {
            const_cast<CLightSceneNode*>(this)->setAutomaticCulling(CULLING_OFF);
        } else {
            // Half the squared radius, as the light's reach is measured.
            const f32 h = Light->Radius * Light->Radius * 0.5f;
            // A radius of 10 gives h = 50 and a box from -50 to 50 on each axis.
            Box = core::aabbox3d<f32>(-h, -h, -h, h, h, h);
            const_cast<CLightSceneNode*>(this)->setAutomaticCulling(CULLING_BOX);
        }
    }
    LightType = Light->Type;
}

const core::aabbox3d<f32>& CLightSceneNode::getBoundingBox() const
{
    // Only a type change is noticed here; after changing just the radius, call doLightRecalc.
    if (LightType != (s32)Light->Type)
        doLightRecalc();
    return Box;
}

bool CLightSceneNode::onRegisterSceneNode()
{
    if (SceneManager)
        SceneManager->registerNodeForRendering(this, boost::intrusive_ptr<video::CMaterial>(), nullptr,
                                               RENDER_PASS_LIGHT, nullptr, NODE_RENDERING_LAYER);
    return true;
}

void CLightSceneNode::drawDebug(video::IVideoDriver* driver)
{
    driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
    if (video::CMaterialRendererManager* renderers = driver->getMaterialRendererManager()) {
        boost::intrusive_ptr<video::CMaterial> material = renderers->createMaterialInstance((video::E_MATERIAL_TYPE)0);
        driver->setMaterial(material, material ? material->getTechnique() : (u8)255, nullptr);
    }
    const video::SColor marker(0xFF0000FF);
    if (Light->Type < video::ELT_DIRECTIONAL) {
        driver->draw3DBox(getBoundingBox(), Light->DiffuseColor.toSColor());
    } else if (Light->Type == video::ELT_DIRECTIONAL) {
        const core::CMatrix4<f32>& t = Light->getTransformation();
        const core::vector3d<f32> position = t.getTranslation();
        // Elements 8 to 10 are the matrix's third row, the local Z axis in world space.
        const core::vector3d<f32> direction(t[8], t[9], t[10]);
        // Position and direction are already in world space, so the node's matrix must not be
        // applied again. It is put back afterwards for the box, which is in local space.
        driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
        driver->draw3DLine(position, position + direction * 40.f, marker);
        driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
        driver->draw3DBox(getBoundingBox(), marker);
    }
}

void CLightSceneNode::render(void*)
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    if (!driver)
        return;
    if (DebugFlags & 1u)
        drawDebug(driver);
    driver->addDynamicLight(Light);
}

void CLightSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    ISceneNode::serializeAttributes(out, options);
    if (!out)
        return;
    // The group keeps the light's attributes apart from the node's own. Loading must open the same
    // name, and each push needs its pop.
    out->push("Light");
    Light->serializeAttributes(out, options);
    out->pop();
}

void CLightSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    ISceneNode::deserializeAttributes(in, options);
    if (!in)
        return;
    in->push("Light");
    // May change the light's type; the next getBoundingBox call then resizes the box.
    Light->deserializeAttributes(in, options);
    in->pop();
}

} // namespace scene
} // namespace eng
