/*
 * Loads a scene file into the engine's scene graph and controls its placement, visibility and
 * animation start. LoadModel picks a file variant, builds the scene and hands it to
 * SetupLoadedRoot, which starts the animators and measures the model; when no scene can be built,
 * a hidden empty node becomes the root, so later calls still have one. The model holds its
 * references through m_levelRoots, while m_root and m_displayNode only point into those trees and
 * must be cleared with them. Most placement calls do nothing without a root or when the value is
 * unchanged.
 */
#include "Game/engine/3d/Model.h"

#include "EffectEditor/Efflib/EffectImpl.h"
#include "Game/app/DeviceInfo.h"
#include "Game/engine/3d/CCustomColladaFactory.h"
#include "Game/engine/3d/ModelSupport.h"
#include "Game/engine/3d/SceneMgr.h"
#include "base/thread/System.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/scene/CEmptySceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ITimelineController.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

using eng::core::vector3d;
using eng::scene::ISceneNode;
using eng::scene::ITimelineController;
using namespace modelsupport;

namespace {
// Lower bound for both m_radius and m_height.
constexpr float kMinRadius = 2.0f;

// The skinned-mesh node with the largest box diagonal (the first on ties), or null.
ISceneNode* LargestSkinnedNode(ISceneNode* scene)
{
    std::vector<ISceneNode*> nodes;
    scene->getSceneNodesFromType(kSkinnedNodeType, nodes);
    ISceneNode* best = nullptr;
    // Starting below zero lets a node with an empty box, diagonal 0, still be chosen.
    float bestDiagonal = -1.0f;
    for (ISceneNode* node : nodes) {
        const float diagonal = node->getBoundingBox().getExtent().getLength();
        if (diagonal > bestDiagonal) {
            best = node;
            bestDiagonal = diagonal;
        }
    }
    return best;
}

// Only a dot after the last slash counts: "a.b/cube" has no extension, "a/cube.bdae" has one.
bool HasExtension(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    const char* slash = std::strrchr(name, '/');
    return dot && (!slash || dot > slash);
}
} // namespace

float Model::m_lodThread = 10.0f;
bool Model::s_EnableLodHide = true;

Model::Model() = default;

Model::~Model()
{
    // Done while the nodes still exist; DestoryModel releases them next.
    ChangeTexture("item", boost::intrusive_ptr<eng::video::ITexture>());
    DestoryModel();
    StopEffectAttached();
    RemoveFromFadingList();
    if (SceneMgr* sceneMgr = GameSceneMgr()) {
        // A model deleted directly while queued must not be deleted again by the queue.
        auto& queue = sceneMgr->m_modelsToDelete;
        queue.erase(std::remove(queue.begin(), queue.end(), this), queue.end());
    }
}

void Model::QueueForDeletion()
{
    // The flag keeps a second call from queueing the model twice.
    if (m_flags & MF_DYING)
        return;
    m_flags |= MF_DYING;
    if (SceneMgr* sceneMgr = GameSceneMgr())
        sceneMgr->AddToDeleteModel(this);
}

// For each level, remove() detaches the tree from its parent and drop() gives up the model's own
// reference. The slots are then null, so calling this again does nothing more to the nodes.
void Model::DestoryModel()
{
    for (ISceneNode*& level : m_levelRoots) {
        if (!level)
            continue;
        level->remove();
        level->drop();
        level = nullptr;
    }
    // These pointed into the trees just released and would dangle.
    m_levelSkinned[0] = m_levelSkinned[1] = nullptr;
    m_root = nullptr;
    m_displayNode = nullptr;
    m_animator = nullptr;
    m_animName.clear();
    m_upperAnimName.clear();
}

// Compares with the base name, ignoring case, so a model loaded as "a/tree_h.bdae" matches
// "a/Tree.bdae".
bool Model::IsSameFileName(const char* path) const
{
    return path && strcasecmp(FileName(m_dir, m_baseName, ".bdae").c_str(), path) == 0;
}

// The type test guards the cast, since a placeholder is a different node class.
eng::collada::CRootSceneNode* Model::SceneRoot() const
{
    if (!m_root || IsPlaceholder() || m_root->getType() != eng::collada::CRootSceneNode::Type)
        return nullptr;
    return static_cast<eng::collada::CRootSceneNode*>(m_root);
}

// A name without an extension is not looked up as a file: it gets a placeholder, and only "cube"
// then counts as success.
bool Model::LoadModel(const char* name, bool hide, eng::io::IReadFile* file)
{
    if (!name || !*name || !HasExtension(name)) {
        MakePlaceholder();
        return name && std::strcmp(name, "cube") == 0;
    }
    const char* slash = std::strrchr(name, '/');
    // The directory keeps its slash and the base loses extension and "_h": "a/tree_h.bdae" gives
    // "a/" and "tree", from which the variant names are built.
    m_dir = slash ? std::string(name, size_t(slash - name + 1)) : std::string();
    std::string base = slash ? slash + 1 : name;
    base = base.substr(0, base.rfind('.'));
    if (base.size() >= 2 && base.compare(base.size() - 2, 2, "_h") == 0)
        base.resize(base.size() - 2);
    m_baseName = base;

    std::string chosen = name;
    // The "_s" file is preferred to "_l", and the first that exists wins. Clearing the flags skips
    // the far-level choice below, which could otherwise replace it.
    if (g_isDevice2Gor3G) {
        for (const char* suffix : {"_s.bdae", "_l.bdae"}) {
            const std::string small = FileName(m_dir, m_baseName, suffix);
            if (FileExists(small)) {
                chosen = small;
                m_flags &= ~(MF_LOD_ALLOWED | MF_LOADED | MF_FAR);
                break;
            }
        }
    }
    // If the far file is missing, the flags are cleared and the file asked for is loaded instead.
    if ((m_flags & (MF_LOD_ALLOWED | MF_LOADED)) && (m_flags & MF_FAR)) {
        const std::string far = FileName(m_dir, m_baseName, "_l.bdae");
        if (FileExists(far))
            chosen = far;
        else
            m_flags &= ~(MF_LOD_ALLOWED | MF_LOADED | MF_FAR);
    }

    // A given file object takes precedence: the chosen name is then not used, though the flag
    // changes above still hold.
    eng::collada::CRootSceneNode* scene =
        file ? eng::collada::CColladaDatabase::constructScene(Driver(), file, true, false,
                                                              &eng::collada::s_customColladaFactory)
             : eng::collada::CColladaDatabase::constructScene(Driver(), chosen.c_str(),
                                                              &eng::collada::s_customColladaFactory);
    if (!scene) {
        MakePlaceholder();
        return std::strcmp(name, "cube") == 0;
    }
    // Root and skinned node share the level index, so the other level's slots are left alone.
    const int level = GetLevel();
    m_root = m_levelRoots[level] = scene;
    m_displayNode = m_levelSkinned[level] = LargestSkinnedNode(scene);

    // A new scene does not carry the model's technique or fade colour, so both are applied again.
    // Fading comes first: an alpha of 128 selects TECH_ALPHA even with MF_KEEP_TECH set.
    if (m_flags & MF_APPLY_TECH) {
        if (m_fadeColor.getAlpha() != 255)
            SwitchTechnique(TECH_ALPHA);
        else
            SwitchTechnique((m_flags & MF_KEEP_TECH) ? E_TECH_TYPES(RememberedTechnique()) : TECH_MC);
        SetFadeColor(m_fadeColor);
    }
    SetupLoadedRoot(hide);
    return true;
}

// The flag makes SceneRoot return null, and the node stays invisible. It takes slot 0, where
// DestoryModel finds and releases it.
void Model::MakePlaceholder()
{
    m_flags |= MF_PLACEHOLDER;
    auto* node = new eng::scene::CEmptySceneNode();
    if (eng::scene::CSceneManager* engScene = EngSceneMgr())
        engScene->getRootSceneNode()->addChild(node);
    node->setAutomaticCulling(eng::scene::CULLING_FRUSTUM_BOX);
    node->setVisible(false);
    m_root = m_levelRoots[0] = node;
}

// Gives the root a random start frame and a speed between 0.8 and 1.2, so copies of one model do
// not move in step.
void Model::StartRootAnimators()
{
    ISceneNode* root = m_root;
    const float scale = System::Randf(0.8f, 1.2f);
    ForEachController(root, [](ITimelineController& c) { c.setLoop(true); });
    root->onAnimate(0);
    ITimelineController* first = FirstController(root);
    // Both clip ends count: a clip from 10 to 29 has 20 frames, so start is 0 to 19 and the jump
    // lands inside 10 to 29. The first controller's length serves for all of them; without a
    // controller the length is 1 and start is 0.
    const int length = first ? first->getCurrentClipEnd() - first->getCurrentClipStart() + 1 : 1;
    // The unsigned cast keeps the remainder from being negative.
    const int start = length > 0 ? int(unsigned(System::Rand()) % unsigned(length)) : 0;
    ForEachController(root, [start, scale](ITimelineController& c) {
        c.jumpTo(c.getCurrentClipStart() + start);
        c.setScale(scale);
    });
    if (eng::collada::CRootSceneNode* sceneRoot = SceneRoot())
        sceneRoot->setAnimateImmediately(0);
}

void Model::SetupLoadedRoot(bool hide)
{
    m_flags &= ~MF_PLACEHOLDER;
    m_root->setAutomaticCulling(eng::scene::CULLING_FRUSTUM_BOX);
    if (!m_root->getAnimators().empty())
        StartRootAnimators();
    else
        m_root->setFlag(ISceneNode::NODE_ANIMATED, false);
    const vector3d<float> extent = m_root->getTransformedBoundingBox().getExtent();
    // Half the longest side: a 6 x 3 x 2 box gives radius 3 and height 3, while a 1 x 1 x 1 box is
    // raised to 2 for both.
    m_radius = std::max(std::max(extent.X, std::max(extent.Y, extent.Z)) * 0.5f, kMinRadius);
    m_height = std::max(extent.Y, kMinRadius);
    m_flags |= MF_LOADED;
    // Only the node is hidden; MF_VISIBLE keeps the visibility that was asked for.
    if (s_EnableLodHide && hide) {
        m_root->setVisible(false);
        m_flags |= MF_HIDDEN_BY_DISTANCE;
    }
}

// Placement.

void Model::SetPosition(const vector3d<float>& position)
{
    if (!m_root || m_root->getPosition() == position)
        return;
    m_root->setPosition(position);
    // Passes false while an animator is set, unlike rotation and scale, which pass true.
    m_root->updateAbsolutePosition(m_animator == nullptr);
}

vector3d<float> Model::GetPosition() const { return m_root ? m_root->getPosition() : vector3d<float>(); }

vector3d<float> Model::GetAbsolutePosition() const
{
    return m_root ? m_root->getAbsolutePosition() : vector3d<float>();
}

void Model::SetRotation(const eng::core::quaternion& rotation)
{
    if (!m_root || m_root->getRotation() == rotation)
        return;
    m_root->setRotation(rotation);
    m_root->updateAbsolutePosition(true);
}

eng::core::quaternion Model::GetRotation() const { return m_root ? m_root->getRotation() : eng::core::quaternion(); }

void Model::SetScale(float scale)
{
    if (m_root)
        SetScale(vector3d<float>(scale, scale, scale));
}

void Model::SetScale(const vector3d<float>& scale)
{
    if (!m_root || m_root->getScale() == scale)
        return;
    m_scale = scale;
    m_root->setScale(scale);
    m_root->updateAbsolutePosition(true);
}

// Prefers the skinned node, so the box then fits that mesh and not the whole scene. Without any
// node the result is a default box.
eng::core::aabbox3d<float> Model::GetBoundingBox() const
{
    if (ISceneNode* node = m_displayNode ? m_displayNode : m_root)
        return node->getTransformedBoundingBox();
    return eng::core::aabbox3d<float>();
}

void Model::ForceUpdateBoundingBox()
{
    if (!m_root)
        return;
    if (m_displayNode) {
        // A still model has this flag off, so it is switched on for one animation pass and then
        // put back to its earlier state.
        const bool animated = (m_root->getFlags() & ISceneNode::NODE_ANIMATED) != 0;
        m_root->setFlag(ISceneNode::NODE_ANIMATED, true);
        eng::collada::CRootSceneNode* sceneRoot = SceneRoot();
        if (sceneRoot)
            sceneRoot->setAnimateImmediately(1);
        m_root->onAnimate(0);
        if (sceneRoot)
            sceneRoot->setAnimateImmediately(0);
        m_root->setFlag(ISceneNode::NODE_ANIMATED, animated);
    }
    m_root->updateAbsolutePosition(true);
}

void Model::AddToParentNode(ISceneNode* parent)
{
    if (m_root && parent)
        parent->addChild(m_root);
}

ISceneNode* Model::GetParentNode() const { return m_root ? m_root->getParent() : nullptr; }

// Only detaches: the model keeps its reference, so m_root can be given to AddToParentNode again.
void Model::RemoveModelNode()
{
    if (m_root)
        m_root->remove();
}

void Model::_setRenderingLayer(ISceneNode* node, int layer)
{
    ForEachNode(node, [layer](ISceneNode& n) { n.setRenderingLayer(layer); });
}

// The difference of two absolute positions: a child at (5, 2, 0) under a root at (4, 0, 0) gives
// (1, 2, 0). A missing node gives zero, the same as a node at the root.
vector3d<float> Model::GetChildSceneNodeOffset(const char* name) const
{
    ISceneNode* node = m_root && name ? m_root->getSceneNodeFromName(name) : nullptr;
    return node ? node->getAbsolutePosition() - m_root->getAbsolutePosition() : vector3d<float>();
}

ISceneNode* Model::FindNamedNode(const std::string& name) const
{
    if (!m_root)
        return nullptr;
    if (ISceneNode* node = m_root->getSceneNodeFromName(name.c_str()))
        return node;
    // Second try with the suffix: "hand" is looked up as "hand-node".
    return m_root->getSceneNodeFromName((name + "-node").c_str());
}

vector3d<float> Model::GetChildSceneNodeUIDOffset(const char* uid) const
{
    ISceneNode* node = m_root && uid ? m_root->getSceneNodeFromUID(uid) : nullptr;
    return node ? node->getAbsolutePosition() - m_root->getAbsolutePosition() : vector3d<float>();
}

bool Model::SetNodeVisible(const char* name, bool visible)
{
    ISceneNode* node = m_root && name ? m_root->getSceneNodeFromName(name) : nullptr;
    if (!node)
        return false;
    node->setVisible(visible);
    return true;
}

void Model::SetVisible(bool visible)
{
    if (visible == IsVisible())
        return;
    SetFlag(MF_VISIBLE, visible);
    // During a fade only the flag changes and the node's own visibility is left as it is.
    if (FadeState() == 0 && m_root)
        m_root->setVisible(visible);
}
