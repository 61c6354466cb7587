/*
 * Keeps the scene tree and brings each node's matrices up to date on demand. Setters only store a
 * value and raise a change bit; getRelativeTransformation turns those bits into a new local
 * matrix, and updateAbsolutePosition combines that with the parent's world matrix. onAnimate
 * drives this once per pass: animators first, then the node's own matrix, then the children, which
 * read the parent's NODE_ABSOLUTE_CHANGED before it is cleared. Parents must therefore be updated
 * before their children. Child, animator and selector entries each hold one reference, released
 * when the entry goes.
 */
#include "eng/scene/ISceneNode.h"

#include "eng/scene/CSceneManager.h"
#include "eng/scene/ISceneNodeAnimator.h"
#include "eng/scene/ITriangleSelector.h"
#include "eng/video/CMaterial.h"

#include <algorithm>
#include <strings.h>

namespace eng {
namespace scene {

// AnimatedCount counts every call of the base onAnimate, NodeCount only the calls that get past
// its flag test, so the difference is the number of skipped nodes.
u32 ISceneNode::AnimatedCount = 0;
u32 ISceneNode::NodeCount = 0;
u32 ISceneNode::AbsoluteUpdate = 0;
u32 ISceneNode::RelativeUpdate = 0;
u32 ISceneNode::RelativeRotationUpdate = 0;
u32 ISceneNode::RelativeTranslationUpdate = 0;

namespace {

// The bits that make the local matrix out of date: 0x002 | 0x004 | 0x008 = 0x00E.
const u32 LocalChangeBits = ISceneNode::NODE_SCALE_CHANGED | ISceneNode::NODE_ROTATION_CHANGED |
                            ISceneNode::NODE_POSITION_CHANGED;

// Empties the list before the first callback, so an onUnbind that changes the node's animators
// cannot disturb the loop. An animator added meanwhile lands in the emptied list and stays.
void unbindAndDrop(ISceneNode::AnimatorList& list, ISceneNode* node)
{
    ISceneNode::AnimatorList taken;
    taken.swap(list);
    for (ISceneNodeAnimator* a : taken) {
        a->onUnbind(node);
        a->drop();
    }
}

// Takes out the first match only, so an animator listed twice remains once. The entry is erased
// before onUnbind runs, and the drop comes last because it may destroy the animator.
bool removeFrom(ISceneNode::AnimatorList& list, ISceneNodeAnimator* animator, ISceneNode* node)
{
    auto it = std::find(list.begin(), list.end(), animator);
    if (it == list.end())
        return false;
    list.erase(it);
    animator->onUnbind(node);
    animator->drop();
    return true;
}

// Depth first, the node before its children and the children in list order, so the first of
// several matches in that order wins.
template <class Match>
ISceneNode* findFirst(ISceneNode* node, const Match& match)
{
    if (match(node))
        return node;
    for (ISceneNode* child : node->getChildren())
        if (ISceneNode* hit = findFirst(child, match))
            return hit;
    return nullptr;
}

// Ignores case. A null on either side is no match, and the test comes first because strcasecmp
// cannot take null.
bool sameText(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

// Visits the children in list order. A visit may take its own node or the next one out of the tree
// (an animator, an animation callback): both are held across it, and the walk stops when the next
// one was taken away.
template <class Visit>
void visitChildren(const ISceneNode* parent, const Visit& visit)
{
    for (ISceneNode* child = parent->getChildren().front(); child;) {
        // Read before the visit, which may unlink the child and so change its links. A sibling
        // appended while the last child is being visited is therefore not reached in this walk.
        ISceneNode* next = child->SiblingLink.Next;
        child->grab();
        if (next)
            next->grab();
        visit(child);
        // Has to be tested while next is still held, since the drop below may destroy it. A next
        // node that was taken out and put back under the same parent counts as still here.
        const bool stillHere = next && next->getParent() == parent;
        child->drop();
        if (next)
            next->drop();
        child = stillHere ? next : nullptr;
    }
}

} // namespace

// Divides each row by its scale to leave a pure rotation for the quaternion: a row (0, 2, 0) with
// scale 2 becomes (0, 1, 0). A row whose scale is zero is copied undivided to avoid dividing by
// zero.
core::quaternion rotationOfScaledMatrix(const core::CMatrix4<f32>& m, const core::vector3d<f32>& scale)
{
    core::CMatrix4<f32> r(m);
    const f32 s[3] = {scale.X, scale.Y, scale.Z};
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            r[4 * row + c] = s[row] != 0 ? m[4 * row + c] / s[row] : m[4 * row + c];
    return core::quaternion(r);
}

ISceneNode::ISceneNode(s32 id, const core::vector3d<f32>& position, const core::quaternion& rotation,
                       const core::vector3d<f32>& scale)
    : Position(position), Rotation(rotation), Scale(scale), Parent(nullptr), ID(id), SceneManager(nullptr),
      TriangleSelector(nullptr), AutomaticCulling(CULLING_OFF), Flags(NODE_INITIAL_FLAGS), GameData(nullptr),
      CameraOffset(0), RenderingLayer(0)
{
    // The initial change bits make this build both matrices at once, taking Flags from 0x60F to
    // 0x721. Inside a constructor the virtual calls reach the versions of this class, not a
    // subclass's overrides.
    updateAbsolutePosition(false);
}

ISceneNode::~ISceneNode()
{
    // No notice to the manager: it may be gone while a node it once held lives on.
    while (ISceneNode* child = Children.front()) {
        // A child held by someone else lives on, so its pointer to this dying parent must be
        // cleared first.
        child->Parent = nullptr;
        Children.unlink(child);
        child->drop();
    }
    if (TriangleSelector)
        TriangleSelector->drop();
}

// Animators are released here and not in the destructor: onUnbind is handed the node, and by the
// time ~ISceneNode runs the derived part is already destroyed.
void ISceneNode::onDelete()
{
    removeBindedAnimators();
    removeAnimators();
}

// Rebuilds the cached matrix only when a local change bit is set. A move alone replaces just the
// translation; a new rotation or scale rebuilds the upper three rows as well.
const core::CMatrix4<f32>& ISceneNode::getRelativeTransformation() const
{
    if (!(Flags & LocalChangeBits))
        return RelativeTransformation;
    if (Flags & (NODE_SCALE_CHANGED | NODE_ROTATION_CHANGED)) {
        Rotation.getMatrix(RelativeTransformation);
        f32* m = RelativeTransformation.pointer();
        // Scale multiplies whole rows, matching what rotationOfScaledMatrix divides out: scale (2,
        // 1, 1) doubles m[0] to m[2] only.
        if (Scale.X != 1.f || Scale.Y != 1.f || Scale.Z != 1.f)
            for (int c = 0; c < 3; ++c) {
                m[c] *= Scale.X;
                m[4 + c] *= Scale.Y;
                m[8 + c] *= Scale.Z;
            }
        ++RelativeRotationUpdate;
    } else {
        ++RelativeTranslationUpdate;
    }
    RelativeTransformation.setTranslation(Position);
    // Trades the local bits for NODE_RELATIVE_CHANGED. Without it, a caller reading the local
    // matrix early would use up the change and updateAbsolutePosition would never see it.
    Flags = (Flags & ~(LocalChangeBits | NODE_RELATIVE_CHANGED)) | NODE_RELATIVE_CHANGED;
    ++RelativeUpdate;
    return RelativeTransformation;
}

// Uses the parent's stored world matrix without refreshing it, so after a change higher up the
// update has to start there. For a parent at x = 10 and a child at local x = 5, both unrotated and
// unscaled, the child's world x is 15.
void ISceneNode::updateAbsolutePosition(bool recursive)
{
    const u32 own = LocalChangeBits | NODE_RELATIVE_CHANGED | NODE_PARENT_CHANGED;
    const bool parentMoved = Parent && (Parent->Flags & NODE_ABSOLUTE_CHANGED);
    if (parentMoved || (Flags & own)) {
        const core::CMatrix4<f32>& relative = getRelativeTransformation();
        if (Parent)
            Parent->getAbsoluteTransformation().mult34(relative, AbsoluteTransformation);
        else
            AbsoluteTransformation = relative;
        Flags = (Flags & ~(NODE_RELATIVE_CHANGED | NODE_PARENT_CHANGED)) | NODE_ABSOLUTE_CHANGED | NODE_BOX_STALE;
        ++AbsoluteUpdate;
    }
    // Children are visited even when this node did not change, because they may have changes of
    // their own.
    if (recursive)
        for (ISceneNode* child : Children)
            child->updateAbsolutePosition(true);
}

// Works backwards from a world matrix: the local one is the parent's inverse times the given
// matrix. With an unrotated, unscaled parent at x = 10, a world x of 15 gives a local x of 5. The
// parent's world matrix must be current.
void ISceneNode::setAbsoluteTransformation(const core::CMatrix4<f32>& matrix)
{
    AbsoluteTransformation = matrix;
    if (Parent) {
        core::CMatrix4<f32> inverse(core::CMatrix4<f32>::EM4CONST_NOTHING);
        const core::CMatrix4<f32>& parent = Parent->getAbsoluteTransformation();
        if (!parent.getInverse(inverse))
            inverse = parent;
        if (inverse.getDefinitelyIdentityMatrix())
            RelativeTransformation = matrix;
        else if (matrix.getDefinitelyIdentityMatrix())
            RelativeTransformation = inverse;
        else
            core::CMatrix4<f32>::setbyproduct_nocheck(RelativeTransformation.pointer(), inverse.pointer(),
                                                      matrix.pointer());
    } else {
        RelativeTransformation = matrix;
    }
    // Position, Scale and Rotation are taken from the new local matrix, so a later setter rebuilds
    // from matching parts.
    Position = RelativeTransformation.getTranslation();
    Scale = RelativeTransformation.getScale();
    Rotation = rotationOfScaledMatrix(RelativeTransformation, Scale);
    Flags |= NODE_ABSOLUTE_CHANGED;
}

void ISceneNode::setRelativeTransformation(const core::CMatrix4<f32>& matrix)
{
    const core::vector3d<f32> scale = matrix.getScale();
    setPosition(matrix.getTranslation());
    setRotation(rotationOfScaledMatrix(matrix, scale));
    setScale(scale);
    // The given matrix is kept as it is, and the bits just raised by the setters are cleared.
    // Otherwise the next read would rebuild it from position, rotation and scale, losing anything
    // those three cannot express, such as shear.
    RelativeTransformation = matrix;
    Flags = (Flags & ~(LocalChangeBits | NODE_RELATIVE_CHANGED)) | NODE_RELATIVE_CHANGED;
}

// Transforms the local box on first use after a move and caches the result. A subclass whose local
// box changes without a move has to set NODE_BOX_STALE, or the old box stays.
const core::aabbox3d<f32>& ISceneNode::getTransformedBoundingBox() const
{
    if (Flags & NODE_BOX_STALE) {
        TransformedBoundingBox = getBoundingBox();
        AbsoluteTransformation.transformBoxEx(TransformedBoundingBox);
        Flags &= ~NODE_BOX_STALE;
    }
    return TransformedBoundingBox;
}

void ISceneNode::setVisible(bool visible) { setFlag(NODE_VISIBLE, visible); }

// Like the other placement setters, leaves the matrices alone, so several changes cost one
// rebuild. Until the next update, world queries still give the old placement.
void ISceneNode::setScale(const core::vector3d<f32>& scale)
{
    Scale = scale;
    Flags |= NODE_SCALE_CHANGED;
}

void ISceneNode::setRotation(const core::quaternion& rotation)
{
    Rotation = rotation;
    Flags |= NODE_ROTATION_CHANGED;
}

void ISceneNode::setPosition(const core::vector3d<f32>& position)
{
    Position = position;
    Flags |= NODE_POSITION_CHANGED;
}

void ISceneNode::onAnimate(u32 timeMs)
{
    ++AnimatedCount;
    // A node stopped here takes its whole subtree with it. By default, hiding is enough: 0x400 is
    // set and 0x001 is not. Pending change bits stay raised for a later pass.
    if (((Flags & NODE_ANIMATE_ONLY_VISIBLE) && !(Flags & NODE_VISIBLE)) || !(Flags & NODE_ANIMATED))
        return;
    ++NodeCount;
    // Indexed, with the size read again each round, because an animator may add or remove entries
    // and so invalidate iterators.
    for (std::size_t i = 0; i < Animators.size(); ++i)
        Animators[i]->animateNode(this, timeMs);
    updateAbsolutePosition(false);
    visitChildren(this, [timeMs](ISceneNode* child) { child->onAnimate(timeMs); });
    // Cleared only now: the children test this bit to learn that their parent moved.
    Flags &= ~NODE_ABSOLUTE_CHANGED;
}

void ISceneNode::onUpdateTime(u32 timeMs)
{
    // Stricter than onAnimate: a hidden node gets no time update even when
    // NODE_ANIMATE_ONLY_VISIBLE is off.
    if ((Flags & (NODE_ANIMATED | NODE_VISIBLE)) != (NODE_ANIMATED | NODE_VISIBLE))
        return;
    for (std::size_t i = 0; i < Animators.size(); ++i)
        Animators[i]->updateTime(timeMs);
    visitChildren(this, [timeMs](ISceneNode* child) { child->onUpdateTime(timeMs); });
}

void ISceneNode::addChild(ISceneNode* child)
{
    if (!child || child == this)
        return;
    // The old parent may own the last reference, so the child is held across the move. Starting
    // from one such reference, the count goes 2, 1 on removal, 2 for the new list and 1 after the
    // final drop.
    child->grab();
    child->remove();
    Children.push_back(child);
    child->grab();
    child->Parent = this;
    // The local placement is kept, so the world matrix has to be rebuilt under the new parent.
    child->Flags |= NODE_PARENT_CHANGED;
    if (child->SceneManager != SceneManager)
        child->setSceneManager(SceneManager);
    child->drop();
    if (SceneManager)
        SceneManager->notifyHierarchyChanged();
}

bool ISceneNode::removeChild(ISceneNode* child)
{
    if (!child || child->Parent != this)
        return false;
    Children.unlink(child);
    child->Parent = nullptr;
    // May destroy the child; a caller that goes on using it needs a reference of its own.
    child->drop();
    return true;
}

void ISceneNode::removeAll()
{
    while (ISceneNode* child = Children.front()) {
        child->Parent = nullptr;
        Children.unlink(child);
        child->drop();
    }
    Children.reset();
    if (SceneManager)
        SceneManager->notifyHierarchyChanged();
}

// If the parent held the last reference, this node is destroyed before the call returns.
void ISceneNode::remove()
{
    if (Parent)
        Parent->removeChild(this);
}

// Duplicates are accepted, unlike in addBindedAnimator: an animator added twice runs twice per
// pass and needs two removals.
void ISceneNode::addAnimator(ISceneNodeAnimator* animator)
{
    if (!animator)
        return;
    Animators.push_back(animator);
    animator->grab();
    animator->onBind(this);
}

void ISceneNode::removeAnimator(ISceneNodeAnimator* animator, bool recursive)
{
    removeFrom(Animators, animator, this);
    if (recursive)
        for (ISceneNode* child : Children)
            child->removeAnimator(animator, true);
}

void ISceneNode::removeAnimators() { unbindAndDrop(Animators, this); }

void ISceneNode::addBindedAnimator(ISceneNodeAnimator* animator)
{
    if (!animator || std::find(BindedAnimators.begin(), BindedAnimators.end(), animator) != BindedAnimators.end())
        return;
    animator->grab();
    BindedAnimators.push_back(animator);
}

void ISceneNode::removeBindedAnimator(ISceneNodeAnimator* animator, bool recursive)
{
    removeFrom(BindedAnimators, animator, this);
    if (recursive)
        for (ISceneNode* child : Children)
            child->removeBindedAnimator(animator, true);
}

void ISceneNode::removeBindedAnimators() { unbindAndDrop(BindedAnimators, this); }

const boost::intrusive_ptr<video::CMaterial>& ISceneNode::getMaterial(u32) const
{
    // Static, so the returned reference to a null pointer stays valid after the call.
    static const boost::intrusive_ptr<video::CMaterial> none;
    return none;
}

void ISceneNode::setTriangleSelector(ITriangleSelector* selector)
{
    // The new selector is grabbed before the old one is dropped, so setting the same one again
    // cannot destroy it.
    if (selector)
        selector->grab();
    if (TriangleSelector)
        TriangleSelector->drop();
    TriangleSelector = selector;
}

void ISceneNode::setNodeHierarchyAsShadowCaster(bool caster)
{
    for (ISceneNode* child : Children)
        child->setNodeHierarchyAsShadowCaster(caster);
}

void ISceneNode::setSceneManager(CSceneManager* manager)
{
    SceneManager = manager;
    // The children come before this node's own hook, so onChangedSceneManager runs from the leaves
    // upwards.
    for (ISceneNode* child : Children)
        child->setSceneManager(manager);
    onChangedSceneManager();
}

ISceneNode* ISceneNode::getSceneNodeFromUID(const char* uid)
{
    return findFirst(this, [uid](ISceneNode* n) { return sameText(n->getUID(), uid); });
}

ISceneNode* ISceneNode::getSceneNodeFromName(const char* name)
{
    return findFirst(this, [name](ISceneNode* n) { return sameText(n->getName(), name); });
}

ISceneNode* ISceneNode::getSceneNodeFromScopeID(const char* scopeId)
{
    return findFirst(this, [scopeId](ISceneNode* n) { return sameText(n->getScopeID(), scopeId); });
}

ISceneNode* ISceneNode::getSceneNodeFromId(s32 id)
{
    return findFirst(this, [id](ISceneNode* n) { return n->getID() == id; });
}

ISceneNode* ISceneNode::getSceneNodeFromType(u32 type)
{
    return findFirst(this, [type](ISceneNode* n) { return type == ESNT_ANY || n->getType() == type; });
}

// Appends to out without clearing it, and takes no references on the nodes.
void ISceneNode::getSceneNodesFromType(u32 type, std::vector<ISceneNode*>& out)
{
    if (type == ESNT_ANY || getType() == type)
        out.push_back(this);
    for (ISceneNode* child : Children)
        child->getSceneNodesFromType(type, out);
}

// The copy gets no parent and no manager. Children and animators whose clone is null are left out,
// and bound animators, game data, camera offset and rendering layer are not carried over.
void ISceneNode::cloneMembers(ISceneNode* source)
{
    Name = source->Name;
    AbsoluteTransformation = source->AbsoluteTransformation;
    RelativeTransformation = source->RelativeTransformation;
    Position = source->Position;
    Rotation = source->Rotation;
    Scale = source->Scale;
    ID = source->ID;
    setTriangleSelector(source->TriangleSelector);
    AutomaticCulling = source->AutomaticCulling;
    Flags = source->Flags;
    SceneManager = nullptr;
    for (ISceneNode* child : source->Children)
        if (ISceneNode* copy = child->clone()) {
            addChild(copy);
            // addChild took its own reference, so the one that came with the clone is given up.
            copy->drop();
        }
    for (ISceneNodeAnimator* animator : source->Animators)
        if (ISceneNodeAnimator* copy = animator->createClone()) {
            addAnimator(copy);
            copy->drop();
        }
}

} // namespace scene
} // namespace eng
