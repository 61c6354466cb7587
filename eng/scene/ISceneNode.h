/*
 * Defines the common node: a tree of reference-counted children, a local placement, and matrices
 * and a world box derived from it. Position, Rotation and Scale are the source values, while the
 * bits in Flags record which derived values are out of date. After using the setters, call
 * updateAbsolutePosition or let onAnimate do so before reading world values. Subclasses must
 * supply render and getBoundingBox, and may override the hooks that are empty here.
 */
#pragma once
#include "eng/core/aabbox3d.h"
#include "eng/core/matrix4.h"
#include "eng/core/quaternion.h"
#include "eng/core/SAllocator.h"
#include "eng/core/engString.h"
#include "eng/io/IAttributeExchangingObject.h"
#include "eng/scene/ESceneNodeTypes.h"
#include "eng/scene/SSceneNodeList.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace eng {
namespace video {
class CMaterial;
}
namespace scene {

class CSceneManager;
class ISceneNodeAnimator;
class ITriangleSelector;

// The base of every object in a 3D scene: its place in the tree, its local
// placement with lazily rebuilt matrices, a cached world box and its animators.
class ISceneNode : public virtual io::IAttributeExchangingObject {
public:
    // Flag bits; the game tests and sets 0x200, 0x400 and 0x800 directly.
    enum E_FLAGS : u32 {
        NODE_VISIBLE = 0x001,
        // This bit and the next two are raised by the setters and cleared when the local matrix is
        // rebuilt.
        NODE_SCALE_CHANGED = 0x002,
        NODE_ROTATION_CHANGED = 0x004,
        NODE_POSITION_CHANGED = 0x008,
        // The local matrix is newer than the world matrix; cleared by updateAbsolutePosition.
        NODE_RELATIVE_CHANGED = 0x010,
        // Tells the children that this node's world matrix changed; it stays up until onAnimate
        // has visited them.
        NODE_ABSOLUTE_CHANGED = 0x020,
        NODE_PARENT_CHANGED = 0x040,
        NODE_DEBUG_OBJECT = 0x080,
        // The cached world box no longer fits; cleared when getTransformedBoundingBox rebuilds it.
        NODE_BOX_STALE = 0x100,
        NODE_ANIMATED = 0x200,
        NODE_ANIMATE_ONLY_VISIBLE = 0x400,
        NODE_SHADOW_CASTER = 0x800,
        // 0x001 + 0x00E + 0x200 + 0x400: visible, all three placement bits raised so that the
        // first update builds the matrices, animated, and animated only while visible.
        NODE_INITIAL_FLAGS = 0x60F
    };
    typedef std::vector<ISceneNodeAnimator*, core::SAllocator<ISceneNodeAnimator*>> AnimatorList;

    ISceneNode(s32 id = -1, const core::vector3d<f32>& position = core::vector3d<f32>(0, 0, 0),
               const core::quaternion& rotation = core::quaternion(),
               const core::vector3d<f32>& scale = core::vector3d<f32>(1, 1, 1));
    ~ISceneNode() override;

    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    // Nodes that draw register themselves here; true lets the walk enter the children.
    virtual bool onRegisterSceneNode() { return true; }
    virtual void onAnimate(u32 timeMs);
    virtual void onUpdateTime(u32 timeMs);
    virtual void render(void* renderData) = 0;
    virtual s32 getRenderVertexCount(void* renderData) const { return -1; }

    virtual const char* getName() const { return Name.c_str(); }
    // Null is turned into an empty name, so the string is never assigned from a null pointer.
    virtual void setName(const char* name) { Name = name ? name : ""; }
    virtual void setName(const core::stringc& name) { Name = name; }

    virtual const core::aabbox3d<f32>& getBoundingBox() const = 0;
    virtual const core::aabbox3d<f32>& getTransformedBoundingBox() const;
    // Returns the stored matrix without updating it, unlike getRelativeTransformation, which
    // rebuilds on demand.
    virtual const core::CMatrix4<f32>& getAbsoluteTransformation() const { return AbsoluteTransformation; }
    virtual void setAbsoluteTransformation(const core::CMatrix4<f32>& matrix);
    virtual const core::CMatrix4<f32>& getRelativeTransformation() const;
    virtual void setRelativeTransformation(const core::CMatrix4<f32>& matrix);
    virtual void setVisible(bool visible);
    virtual s32 getID() const { return ID; }
    virtual void setID(s32 id) { ID = id; }
    virtual const char* getUID() const { return ""; }
    virtual const char* getScopeID() const { return ""; }

    virtual void addChild(ISceneNode* child);
    virtual bool removeChild(ISceneNode* child);
    virtual void removeAll();
    // Does nothing for a node without a parent.
    virtual void remove();

    virtual void addAnimator(ISceneNodeAnimator* animator);
    virtual void removeAnimator(ISceneNodeAnimator* animator, bool recursive = false);
    virtual void removeAnimators();
    virtual void addBindedAnimator(ISceneNodeAnimator* animator);
    virtual void removeBindedAnimator(ISceneNodeAnimator* animator, bool recursive = false);
    virtual void removeBindedAnimators();

    virtual const boost::intrusive_ptr<video::CMaterial>& getMaterial(u32 index) const;
    virtual u32 getMaterialCount() const { return 0; }
    virtual void notifyMaterialChanged() {}

    virtual const core::vector3d<f32>& getScale() const { return Scale; }
    virtual void setScale(const core::vector3d<f32>& scale);
    virtual const core::quaternion& getRotation() const { return Rotation; }
    virtual void setRotation(const core::quaternion& rotation);
    virtual const core::vector3d<f32>& getPosition() const { return Position; }
    virtual void setPosition(const core::vector3d<f32>& position);
    virtual s32 getUserProperty(const char*) const { return 0; }
    virtual const char* getUserPropertyStr(const char*) const { return nullptr; }
    // No reference is added for the caller; the selector may go when the node replaces it or is
    // destroyed.
    virtual ITriangleSelector* getTriangleSelector() const { return TriangleSelector; }
    virtual void setTriangleSelector(ITriangleSelector* selector);
    virtual void updateAbsolutePosition(bool recursive = false);
    virtual u32 getType() const { return ESNT_UNKNOWN; }
    // Not clonable: null.
    virtual ISceneNode* clone() { return nullptr; }
    // The node only stores this pointer and never frees it, so its lifetime is the caller's
    // business.
    virtual void setGameData(void* data) { GameData = data; }
    virtual void* getGameData() const { return GameData; }
    virtual void setCameraOffset(f32 offset) { CameraOffset = offset; }
    virtual f32 getCameraOffset() const { return CameraOffset; }
    virtual void setRenderingLayer(s32 layer) { RenderingLayer = layer; }
    virtual s32 getRenderingLayer() const { return RenderingLayer; }
    virtual void onMaterialChanged() {}
    virtual void resetTransform(bool) {}
    // Passes the call to every child; the node itself is left alone.
    virtual void setNodeHierarchyAsShadowCaster(bool caster);
    virtual void notifyVisibilityChanged(bool) {}
    virtual void onChangedSceneManager() {}

    // Not virtual: it hands the manager to the whole subtree, and subclasses react in
    // onChangedSceneManager instead.
    void setSceneManager(CSceneManager* manager);
    CSceneManager* getSceneManager() const { return SceneManager; }
    core::vector3d<f32> getAbsolutePosition() const { return AbsoluteTransformation.getTranslation(); }
    void setAutomaticCulling(E_CULLING_TYPE culling) { AutomaticCulling = culling; }
    E_CULLING_TYPE getAutomaticCulling() const { return AutomaticCulling; }
    void setIsDebugObject(bool debug) { setFlag(NODE_DEBUG_OBJECT, debug); }
    bool isDebugObject() const { return (Flags & NODE_DEBUG_OBJECT) != 0; }
    bool isVisible() const { return (Flags & NODE_VISIBLE) != 0; }
    u32 getFlags() const { return Flags; }
    // Replaces every bit, the change bits included. A value without them discards a pending
    // rebuild, so use setFlag to switch a single option.
    void setFlags(u32 flags) { Flags = flags; }
    void setFlag(u32 flag, bool on) { Flags = on ? (Flags | flag) : (Flags & ~flag); }
    ISceneNode* getParent() const { return Parent; }
    // Read-only, since addChild and removeChild must keep links, parent pointers and reference
    // counts in step.
    const SSceneNodeList& getChildren() const { return Children; }
    const AnimatorList& getAnimators() const { return Animators; }
    const AnimatorList& getBindedAnimators() const { return BindedAnimators; }

    ISceneNode* getSceneNodeFromUID(const char* uid);
    ISceneNode* getSceneNodeFromName(const char* name);
    ISceneNode* getSceneNodeFromScopeID(const char* scopeId);
    ISceneNode* getSceneNodeFromId(s32 id);
    ISceneNode* getSceneNodeFromType(u32 type);
    void getSceneNodesFromType(u32 type, std::vector<ISceneNode*>& out);

    // The sibling links of the parent's child list.
    SSceneNodeLink SiblingLink;

    // Statistics since launch.
    static u32 AnimatedCount;
    static u32 NodeCount;
    // Counts world matrix rebuilds. RelativeUpdate counts local ones and equals the sum of the
    // rotation and translation counters, as each rebuild adds to exactly one of those two.
    static u32 AbsoluteUpdate;
    static u32 RelativeUpdate;
    static u32 RelativeRotationUpdate;
    static u32 RelativeTranslationUpdate;

protected:
    void onDelete() override;
    // Copies the node state of source, children and animators as clones.
    void cloneMembers(ISceneNode* source);

    core::stringc Name;
    core::CMatrix4<f32> AbsoluteTransformation;
    // Mutable because the const getter fills it in on demand.
    mutable core::CMatrix4<f32> RelativeTransformation;
    core::vector3d<f32> Position;
    core::quaternion Rotation;
    core::vector3d<f32> Scale;
    mutable core::aabbox3d<f32> TransformedBoundingBox;
    // Not reference counted: the parent holds the child, and a counted pointer back would keep
    // both alive for good. It is cleared whenever the child is taken out.
    ISceneNode* Parent;
    SSceneNodeList Children;
    // The animators that onAnimate and onUpdateTime run, in the order they were added.
    AnimatorList Animators;
    // Kept apart from Animators: these entries hold a reference too, but the base onAnimate does
    // not run them.
    AnimatorList BindedAnimators;
    s32 ID;
    // Not reference counted. addChild passes the parent's manager down to the new child.
    CSceneManager* SceneManager;
    // Holds one reference, released in the destructor or when replaced.
    ITriangleSelector* TriangleSelector;
    E_CULLING_TYPE AutomaticCulling;
    // Mutable because the const getters clear the change bits they have dealt with.
    mutable u32 Flags;
    void* GameData;
    f32 CameraOffset;
    s32 RenderingLayer;
};

// The rotation of a matrix whose rows 0 to 2 carry the given scale.
core::quaternion rotationOfScaledMatrix(const core::CMatrix4<f32>& m, const core::vector3d<f32>& scale);

} // namespace scene
} // namespace eng
