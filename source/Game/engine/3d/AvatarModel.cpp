/*
 * Manages what hangs on an avatar's body: extra item models in numbered slots, the effects on
 * them, and the textures of four body materials. ChangeExModel fills or empties a slot,
 * UpdateExModel carries each new model from its appearing animation to its idle one, and the
 * overrides pass changes of scene, technique, colour and time scale on to the models in the slots.
 * A slot owns its Model through a raw pointer, with the item id and idle flag kept in parallel
 * arrays. Models playing their farewell animation leave the slot for a separate list, which must
 * be pruned before its pointers are used.
 */
#include "Game/engine/3d/AvatarModel.h"

#include "EffectEditor/Efflib/EffectImpl.h"
#include "Game/data/CreatureRows.h"
#include "Game/data/ItemRows.h"
#include "Game/engine/3d/ModelSupport.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "Game/engine/3d/Display.h"
#include "base/thread/Logger.h"
#include "eng/IDevice.h"
#include "eng/io/IFileSystem.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/IVideoDriver.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ISceneNode.h"
#include "eng/video/CMaterial.h"
#include "eng/video/ITexture.h"

using eng::scene::ISceneNode;

const char* const CAvatarModel::m_avatarTextureMaterialUID[TEXTURE_PART_COUNT] = {"body", "hair_b", "cape", "skirt"};

// Indexed by slot. Several slots share a node: 18 and 21 the mouth, 19 and 20 the centre, 13 and
// 23 the back, so two models can hang on one dummy at once.
const char* const CAvatarModel::m_modelExNode[MODEL_EX_COUNT] = {
    "Dummy_R_Hand-node",      "Dummy_L_Hand-node",     "Dummy_R_Back-node",       "Dummy_Head-node",
    "Dummy_L_shoulder-node",  "Dummy_R_shoulder-node", "Dummy_Shield-node",       "Dummy_R_Back_Staff-node",
    "dummy_side_left-node",   "dummy_side_right-node", "Dummy_Shield_back-node",  "dummy_center02-node",
    "dummy_tail-node",        "dummy_back-node",       "dummy_eye_left-node",     "dummy_eye_right-node",
    "dummy_nose-node",        "dummy_neck-node",       "dummy_mouth-node",        "dummy_center-node",
    "dummy_center-node",      "dummy_mouth-node",      "dummy_stomach-node",      "dummy_back-node"};

// Inventory types, not slots: GetExModelIndex turns them into slots 19, 20, 18 and 23.
const int CAvatarModel::LogicalBindingItemTypes[4] = {27, 29, 23, 32};

const SBodyLayerRect (&CAvatarModel::m_bodyLayerRect)[BODY_LAYER_COUNT] = g_bodyLayerRects;

namespace {

// Accepts a null root or uid, so callers can pass on an unchecked GetRootNode().
ISceneNode* NodeByUID(ISceneNode* root, const char* uid) { return root && uid ? root->getSceneNodeFromUID(uid) : nullptr; }

void SetOnAnimate(ISceneNode* node, bool on)
{
    if (node)
        node->setFlag(ISceneNode::NODE_ANIMATED, on);
}

} // namespace

CAvatarModel::CAvatarModel(_AvatarModelType type) : m_modelType(type) {}

// Runs before the base destructor, so the extra models are deleted before the base part of the
// body goes.
CAvatarModel::~CAvatarModel()
{
    DropOwnTextures();
    DestroyExModels();
}

// Only type 3 looks at `second`, which picks slot 5 over slot 4. Slots 0, 1, 2, 6, 7, 10 and 15
// are not reachable from here, and ChangeExModel refuses the -1 given for an unknown type.
int CAvatarModel::GetExModelIndex(int inventoryType, bool second)
{
    switch (inventoryType) {
    case 1: return 3;
    case 3: return second ? 5 : 4;
    case 25: return 8;
    case 33: return 9;
    case 5: return 11;
    case 28: return 12;
    case 14: return 13;
    case 24: return 14;
    case 26: return 16;
    case 2: return 17;
    case 23: return 18;
    case 27: return 19;
    case 29: return 20;
    case 30: return 21;
    case 31: return 22;
    case 32: return 23;
    default: return -1;
    }
}

// Deletes without a farewell animation. The slot is not range checked here, so callers must pass a
// valid one.
void CAvatarModel::EmptySlotNow(int slot)
{
    m_modelExItemId[slot] = 0;
    m_modelExIdle[slot] = false;
    if (Model* model = m_modelEx[slot]) {
        model->RemoveModelNode();
        delete model;
        m_modelEx[slot] = nullptr;
    }
}

void CAvatarModel::DestroyExModels()
{
    for (int slot = 0; slot < MODEL_EX_COUNT; ++slot)
        EmptySlotNow(slot);
    DeleteLeavingModels();
}

void CAvatarModel::ForgetDeletedLeavingModels()
{
    // Only the held root is asked. The model pointer of such an entry may already be dangling and
    // must not be followed.
    std::erase_if(m_leavingModels, [](const SLeavingModel& leaving) { return !leaving.root->getParent(); });
}

// Without this body under them their animation stops, so nothing else would ever delete them.
void CAvatarModel::DeleteLeavingModels()
{
    // Entries whose model is already gone must be dropped first, or the loop would delete them a
    // second time.
    ForgetDeletedLeavingModels();
    for (const SLeavingModel& leaving : m_leavingModels) {
        leaving.model->RemoveModelNode();
        delete leaving.model;
    }
    m_leavingModels.clear();
}

void CAvatarModel::RemoveLogicalBindingExModels()
{
    // The null file empties the slot. Types 27, 29 and 23 lie in slots 18 to 20 and may play their
    // farewell; type 32, in slot 23, goes at once.
    for (int type : LogicalBindingItemTypes)
        ChangeExModel(GetExModelIndex(type, false), 0, nullptr, nullptr, false, false);
}

void CAvatarModel::AttachToDummy(Model* model, int slot)
{
    ISceneNode* root = GetRootNode();
    if (!root || !model)
        return;
    ISceneNode* dummy = NodeByUID(root, m_modelExNode[slot]);
    // A body that lacks the slot's dummy still shows the item, hung on its root.
    model->AddToParentNode(dummy ? dummy : root);
}

// Fills a slot with a newly loaded model, or empties it when the file is null. The new model takes
// over the body's current technique and fade colour, since the calls that spread those reach only
// models already in a slot.
void CAvatarModel::ChangeExModel(int slot, unsigned itemId, const char* modelFile, const char* textureName,
                                 bool mirrorX, bool mirrorZ)
{
    if (!ValidSlot(slot)) {
        LOG_E("avatar: extra-model slot %d refused", slot);
        return;
    }
    if (!modelFile) {
        Model* model = m_modelEx[slot];
        eng::scene::CSceneManager* scene = modelsupport::EngSceneMgr();
        ISceneNode* root = GetRootNode();
        // The farewell is played only for slots 18 to 20 on a visible body that is not culled;
        // otherwise the model is deleted at once.
        if (model && IsVisible() && root && scene && !scene->isCulled(root) && slot >= 18 && slot <= 20 &&
            model->GetRootNode()) {
            model->StartAnim("equip_disappear", false, 0, true);
            ForgetDeletedLeavingModels();
            if (!(model->GetFlags() & MF_DYING))
                m_leavingModels.push_back(SLeavingModel{model, model->GetRootNode()});
            // Cleared before EmptySlotNow, which would otherwise delete the model while it is
            // still playing. That call then resets only the id and the idle flag.
            m_modelEx[slot] = nullptr;
        }
        EmptySlotNow(slot);
        return;
    }
    // The same non-zero id keeps the present model, even if the file, texture or mirroring
    // differs. Id 0 is loaded again on each call.
    if (m_modelExItemId[slot] == itemId && itemId != 0)
        return;
    m_modelExItemId[slot] = itemId;
    m_modelExIdle[slot] = false;
    if (m_modelEx[slot]) {
        m_modelEx[slot]->RemoveModelNode();
        delete m_modelEx[slot];
        m_modelEx[slot] = nullptr;
    }
    Model* model = new Model();
    if (!model->LoadModel(modelFile, false, nullptr)) {
        delete model;
        // With the id back at 0, a later call for the same item tries the load again instead of
        // returning early.
        m_modelExItemId[slot] = 0;
        return;
    }
    // Played once, not looped: UpdateExModel waits for its end to start the idle animation.
    model->StartAnim("equip_appear", false, 0, false);
    m_modelEx[slot] = model;
    SetMaterialTexture(*model, "item", std::string("texture/") + (textureName ? textureName : ""));
    // Mirroring is a negative scale, which is why MoveExModel saves the scale and sets it again.
    model->SetScale(eng::core::vector3d<float>(mirrorX ? -1.f : 1.f, 1.f, mirrorZ ? -1.f : 1.f));
    model->SetRotation(eng::core::quaternion());
    if (GetRootNode()) {
        AttachToDummy(model, slot);
        SetOnAnimate(model->GetRootNode(), true);
    }
    E_TECH_TYPES technique = m_technique;
    // The swap applies to TECH_0 alone; a body under another technique hands it on unchanged.
    if (!TerrainTiled::s_isGles1 && technique == TECH_0 && (GetFlags() & MF_APPLY_TECH))
        technique = TECH_MC;
    model->SwitchTechnique(technique);
    model->SetFadeColor(m_fadeColor);
}

// Up to six effects, each needing both a node uid and a file. The row's index is also the
// attachment index, so a skipped entry leaves a gap instead of moving the later ones up. The
// result is 0 in each case.
int CAvatarModel::AttachEffectToExModel(int slot, const ItemModelData* row)
{
    Model* model = ValidSlot(slot) ? m_modelEx[slot] : nullptr;
    if (!model || !row)
        return 0;
    for (int i = 0; i < 6; ++i) {
        const std::string& uid = row->effectNode(i);
        const std::string& file = row->effectFile(i);
        ISceneNode* node = !uid.empty() && !file.empty() ? NodeByUID(model->GetRootNode(), uid.c_str()) : nullptr;
        if (node)
            model->SetEffectAttached(i, LoadEffectAt(node, file));
    }
    return 0;
}

EffectImpl* CAvatarModel::LoadEffectAt(ISceneNode* node, const std::string& file)
{
    EffectImpl* effect = new EffectImpl();
    if (!effect->LoadEffect(file.c_str())) {
        // It was born a child of the effect library's scene: leave that before going.
        effect->remove();
        effect->drop();
        return nullptr;
    }
    effect->AttachToNode(node);
    return effect;
}

// Hangs a model on another slot's dummy and sets its root so that it is held by the grip node, if
// one is given and found. Unlike AttachToDummy it does nothing when the target dummy is missing.
// With `from` equal to `to` only the placement is redone.
void CAvatarModel::MoveExModel(int from, int to, const char* gripNode)
{
    if (!ValidSlot(from) || !ValidSlot(to) || !m_modelEx[from] || !GetRootNode() ||
        !NodeByUID(GetRootNode(), m_modelExNode[to]))
        return;
    Model* model = m_modelEx[from];
    const eng::core::vector3d<float> scale = model->GetScale();
    if (from != to) {
        // The model already in the target slot is deleted to make room.
        if (m_modelEx[to]) {
            m_modelEx[to]->RemoveModelNode();
            delete m_modelEx[to];
        }
        m_modelEx[to] = model;
        m_modelEx[from] = nullptr;
        AttachToDummy(model, to);
    }
    ISceneNode* root = model->GetRootNode();
    if (root) {
        eng::core::CMatrix4<float> m = root->getRelativeTransformation();
        ISceneNode* grip = gripNode ? NodeByUID(root, gripNode) : nullptr;
        eng::core::vector3d<float> rotation, translation;
        if (grip) {
            const eng::core::CMatrix4<float> g = grip->getRelativeTransformation();
            eng::core::CMatrix4<float> inverse;
            inverse.setRotationRadians(g.getRotationDegrees() * eng::core::DEGTORAD);
            // The grip's rotation is undone by its inverse, so that the grip, not the model's
            // root, lines up with the dummy.
            inverse.getInverse(inverse);
            const eng::core::vector3d<float> p = grip->getPosition();
            // The grip position is scaled before it is negated, so mirroring counts: a grip at (2,
            // 0, 1) under scale (-1, 1, 1) gives the translation (2, 0, -1).
            translation = -eng::core::vector3d<float>(p.X * scale.X, p.Y * scale.Y, p.Z * scale.Z);
            // Writes elements 0-2, 4-6 and 8-10, the rotation part, and leaves 3, 7 and 11 as they
            // were.
            for (int i = 0; i < 12; ++i)
                if (i % 4 != 3)
                    m[i] = inverse[i];
        } else {
            // Without a grip the same nine elements become the identity: i % 5 is 0 at 0, 5 and
            // 10, the diagonal.
            for (int i = 0; i < 12; ++i)
                if (i % 4 != 3)
                    m[i] = i % 5 == 0 ? 1.f : 0.f;
        }
        m.setTranslation(translation);
        root->setRelativeTransformation(m);
    }
    // The rotation part written above carries no scale, so size and mirroring are put back last.
    m_modelEx[to]->SetScale(scale);
}

// Hands the model over without loading it again. Ownership and item id move together, so the
// giver's slot reads as empty and the receiver's next ChangeExModel with that item returns early.
void CAvatarModel::SwitchExModelFromAvatarToAvatar(CAvatarModel* from, CAvatarModel* to, int slot)
{
    if (!from || !to || !ValidSlot(slot) || !from->m_modelEx[slot])
        return;
    Model* model = from->m_modelEx[slot];
    to->AttachToDummy(model, slot);
    if (to->m_modelEx[slot]) {
        to->m_modelEx[slot]->RemoveModelNode();
        delete to->m_modelEx[slot];
    }
    to->m_modelEx[slot] = model;
    to->m_modelExItemId[slot] = from->m_modelExItemId[slot];
    from->m_modelEx[slot] = nullptr;
    from->m_modelExItemId[slot] = 0;
}

void CAvatarModel::UpdateExModel()
{
    ForgetDeletedLeavingModels();
    for (int slot = 0; slot < MODEL_EX_COUNT; ++slot) {
        Model* model = m_modelEx[slot];
        // The idle flag makes this happen once per model; without it the idle animation could be
        // started over on later updates.
        if (model && !m_modelExIdle[slot] && (model->GetFlags() & MF_MAIN_ENDED)) {
            model->StartAnim("equip_idle", true, 0, false);
            m_modelExIdle[slot] = true;
        }
    }
}

void CAvatarModel::LoadModelAndAnimator(const CreatureModelData* row, ANIM_BLEND_FLAG blend, bool flag,
                                        const char* animation)
{
    if (!row) {
        LoadModel("cube", false, nullptr);
        return;
    }
    // Asking for the body already in place does nothing, so its extra models and textures stay.
    if (row->id == m_creatureModelId)
        return;
    DropTextures();
    // The extra models hang on nodes of the body, so they go before the body does.
    DestroyExModels();
    DestoryModel();
    m_creatureModelId = row->id;
    // Bit 16 of the flags decides: 0x30000 shifted right by 16 is 3, and its lowest bit sets the
    // flag.
    SetFlag(MF_KEEP_TECH, (uint32_t(row->flags()) >> 16) & 1u);
    if (LoadModel(row->modelFile().c_str(), flag, nullptr))
        LoadModelAnimator(animation, false, blend);
}

// Overrides.

void CAvatarModel::SetMaterialTexture(Model& model, const char* material, const std::string& path)
{
    // Stays null for an empty path, and the null texture then clears the material.
    boost::intrusive_ptr<eng::video::ITexture> texture;
    if (!path.empty()) {
        eng::video::IVideoDriver* driver = modelsupport::Driver();
        eng::video::CTextureManager* textures = driver ? driver->getTextureManager() : nullptr;
        texture = textures ? textures->getTexture(path.c_str()) : nullptr;
        if (!texture)
            return;
    }
    model.ChangeTexture(material, texture);
}

void CAvatarModel::DropOwnTextures()
{
    for (const char* uid : m_avatarTextureMaterialUID)
        ChangeTexture(uid, boost::intrusive_ptr<eng::video::ITexture>());
}

// The four avatar materials are cleared here, and the base class drops the rest.
void CAvatarModel::DropTextures()
{
    DropOwnTextures();
    Model::DropTextures();
}

// Moves the extra models to the matching nodes of a new scene. The loop compares each parent with
// GetRootNode(), so it must run while that is still the old root. Models that hang nowhere are
// skipped.
void CAvatarModel::SwitchChildrenToNode(ISceneNode* node)
{
    for (int slot = 0; slot < MODEL_EX_COUNT; ++slot) {
        Model* model = m_modelEx[slot];
        ISceneNode* parent = model ? model->GetParentNode() : nullptr;
        if (!parent || !node)
            continue;
        // A model that hung on the old root, or whose node the new scene lacks, is placed as
        // when it was put on (the slot's dummy, else the root): left behind, it would leave the
        // scene with the old root.
        ISceneNode* same = parent == GetRootNode() ? nullptr : NodeByUID(node, parent->getUID());
        if (!same)
            same = NodeByUID(node, m_modelExNode[slot]);
        model->AddToParentNode(same ? same : node);
    }
    Model::SwitchChildrenToNode(node);
}

// Puts the current textures on the new scene's materials of the same names, so a changed look
// outlasts the switch. A material the scene lacks is skipped.
void CAvatarModel::SwitchTextureToNode(ISceneNode* node)
{
    for (const char* uid : m_avatarTextureMaterialUID)
        if (boost::intrusive_ptr<eng::video::CMaterial> material = GetMaterialFromNode(node, uid))
            ChangeMtlTexture(material, GetTexture(uid), modelsupport::Driver());
    Model::SwitchTextureToNode(node);
}

void CAvatarModel::SetAnimCtrlTimeScaleModelEx(float scale, bool flag)
{
    for (Model* model : m_modelEx)
        if (model)
            model->SetAnimCtrlTimeScale(scale, flag);
}

void CAvatarModel::setOnAnimateEnabledForModelEx(bool on)
{
    for (Model* model : m_modelEx)
        if (model)
            SetOnAnimate(model->GetRootNode(), on);
}

// The technique goes to the extra models as given, without the TECH_MC swap that ChangeExModel
// makes.
void CAvatarModel::SwitchChildrenTechnique(E_TECH_TYPES type)
{
    for (Model* model : m_modelEx)
        if (model)
            model->SwitchTechnique(type);
    Model::SwitchChildrenTechnique(type);
}

void CAvatarModel::SetChildrenFadeColor(const eng::video::SColor& colour)
{
    for (Model* model : m_modelEx)
        if (model)
            model->SetFadeColor(colour);
    Model::SetChildrenFadeColor(colour);
}

// Scales the effects on the body itself, then has each extra model scale its own.
void CAvatarModel::SetChildEffectScale(eng::core::vector3d<float> scale)
{
    for (EffectImpl* effect : m_attachedEffects)
        if (effect)
            effect->SetScale(scale);
    for (Model* model : m_modelEx)
        if (model)
            model->SetChildEffectScale(scale);
}

// Call it after the body layers have changed, as it reads them all to name the texture. When no
// texture results, both materials keep what they had; otherwise body and skirt share the one
// picture.
void CAvatarModel::SysBodyTexture()
{
    eng::video::IVideoDriver* driver = modelsupport::Driver();
    eng::io::IFileSystem* files = s_engDevice ? s_engDevice->getFileSystem().get() : nullptr;
    SBodyTexture body = FindOrComposeBodyTexture(driver, files, m_bodyLayer, m_bodyLayerRect);
    if (!body.Texture)
        return;
    ChangeTexture(m_avatarTextureMaterialUID[TEXTURE_PART_BODY], body.Texture);
    ChangeTexture(m_avatarTextureMaterialUID[TEXTURE_PART_SKIRT], body.Texture);
    // Held by the texture manager and here only: no material took it.
    if (body.Composed)
        eng::video::releaseTexture(driver, body.Texture);
}
