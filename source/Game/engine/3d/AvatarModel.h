#pragma once
// A fish assembled from parts: a body from a creature model file, four body
// materials whose textures the appearance changes, one body texture composed
// from up to twelve layer images, and up to 24 extra item models hung on dummy
// nodes of the body, each playing "equip_appear" once and then "equip_idle".
#include "Game/engine/3d/AvatarBodyTexture.h"
#include "Game/engine/3d/Model.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <string>
#include <vector>

class EffectImpl;
struct CreatureModelData;
struct ItemDisplayInfo;
struct ItemModelData;
struct ItemPrototype;

enum _AvatarModelType { AVATAR_MODEL_DEFAULT = 0 };

enum _TEXTURE_PART { TEXTURE_PART_BODY = 0, TEXTURE_PART_HAIR_B, TEXTURE_PART_CAPE, TEXTURE_PART_SKIRT, TEXTURE_PART_COUNT };

// Body layers of the composed texture.
enum _BODY_PART { BODY_PART_COUNT = BODY_LAYER_COUNT };

enum _MODEL_EX_INDEX { MODEL_EX_COUNT = 24 };

// The words of a player's looks: body choices and the item ids worn.
struct AvatarPlayerFeature {
    int32_t bodyIndex, faceIndex, hairIndex, hairColorIndex;
    uint32_t headItem, shoulderItem, bodyItem, lowerArmItem, lowerLegItem, legOuterItem, armOuterItem, capeItem;
    uint32_t mainHandItem, offHandItem, reservedItem, twoHandItem;
    uint32_t offHandType, offHandSubType;
    uint32_t eyeItem, sideLeftItem, sideRightItem, noseItem, neckItem, tailItem, mouthItem, centerItem, center2Item,
        mouth2Item, stomachItem, backItem;
};
static_assert(sizeof(AvatarPlayerFeature) == 30 * 4, "thirty words");

class CAvatarModel : public Model {
public:
    static const char* const m_avatarTextureMaterialUID[TEXTURE_PART_COUNT];
    static const char* const m_modelExNode[MODEL_EX_COUNT];
    static const int LogicalBindingItemTypes[4];
    static const SBodyLayerRect (&m_bodyLayerRect)[BODY_LAYER_COUNT];

    explicit CAvatarModel(_AvatarModelType type = AVATAR_MODEL_DEFAULT);
    ~CAvatarModel() override;

    // Extra models.
    void LoadModelAndAnimator(const CreatureModelData* row, ANIM_BLEND_FLAG blend, bool flag, const char* animation);
    // A null model file empties the slot. Slots outside 0-23 are refused.
    void ChangeExModel(int slot, unsigned itemId, const char* modelFile, const char* textureName, bool mirrorX,
                       bool mirrorZ);
    int AttachEffectToExModel(int slot, const ItemModelData* row);
    void MoveExModel(int from, int to, const char* gripNode);
    static void SwitchExModelFromAvatarToAvatar(CAvatarModel* from, CAvatarModel* to, int slot);
    // -1 for a type without a slot.
    static int GetExModelIndex(int inventoryType, bool second);
    void DestroyExModels();
    void RemoveLogicalBindingExModels();

    Model* GetExModel(int slot) const { return ValidSlot(slot) ? m_modelEx[slot] : nullptr; }
    unsigned GetExModelItemId(int slot) const { return ValidSlot(slot) ? m_modelExItemId[slot] : 0; }
    bool IsExModelIdle(int slot) const { return ValidSlot(slot) && m_modelExIdle[slot]; }
    const std::string& GetBodyLayer(int layer) const { return m_bodyLayer[layer]; }
    uint32_t GetCreatureModelId() const { return m_creatureModelId; }

    // Appearance.
    int GenerateApperance(AvatarPlayerFeature& feature, int creatureModelId, int partMask, ANIM_BLEND_FLAG blend,
                          bool loadFlag, const char* animation);
    int GenerateApperance(unsigned displayId, unsigned offHandType, unsigned offHandSubType, int weaponMode,
                          int partMask, bool loadFlag, const char* animation, ANIM_BLEND_FLAG blend);
    void ChangeEqInBody(unsigned itemId, unsigned inventoryType, _TEXTURE_PART texturePart, int bodyPart,
                        const char* nodePrefix, int firstVariant);
    void ChangeWeapon(unsigned itemId, int slot, float = 0);
    static int GetEqCapType(unsigned itemId);
    static bool IsEqUseSkirt(unsigned itemId, bool& longSkirt);
    // The node variant walk: "prefix_NN" shown only for `shown`.
    void ShowVariant(const char* prefix, int first, int shown);
    void SysBodyTexture();
    // The texture file (none for an empty path) on the named material only; a file that
    // cannot be found leaves the material alone.
    static void SetMaterialTexture(Model& model, const char* material, const std::string& path);

    // Overrides of the model's.
    void DropTextures() override;
    void SwitchChildrenToNode(eng::scene::ISceneNode* node) override;
    void SwitchTextureToNode(eng::scene::ISceneNode* node) override;
    void SetAnimCtrlTimeScaleModelEx(float scale, bool flag) override;
    void setOnAnimateEnabledForModelEx(bool on) override;
    void SwitchChildrenTechnique(E_TECH_TYPES type) override;
    void SetChildrenFadeColor(const eng::video::SColor& colour) override;
    void UpdateExModel() override;
    void SetChildEffectScale(eng::core::vector3d<float> scale) override;

    // An effect file loaded and hung on `node`; null when it does not load.
    static EffectImpl* LoadEffectAt(eng::scene::ISceneNode* node, const std::string& file);

private:
    static bool ValidSlot(int slot) { return slot >= 0 && slot < MODEL_EX_COUNT; }
    void BuildBody(const AvatarPlayerFeature& f, const std::string& base);
    // True when a skirt replaces the legs.
    bool BuildLimbs(const AvatarPlayerFeature& f);
    void BuildWeapons(const AvatarPlayerFeature& f);
    void AttachCreatureEffects(const CreatureModelData& model);
    void DropOwnTextures();
    void EmptySlotNow(int slot);
    void ClearLayer(int layer);
    void AttachToDummy(Model* model, int slot);
    void PlaceBodyItem(const ItemDisplayInfo& row, _TEXTURE_PART texturePart, int bodyPart,
                       const char* nodePrefix, int firstVariant);
    void PlaceModelItem(unsigned itemId, const ItemDisplayInfo& row, unsigned inventoryType);
    void ForgetDeletedLeavingModels();
    void DeleteLeavingModels();

    // Only stored: every avatar is built with kind 0.
    [[maybe_unused]] _AvatarModelType m_modelType;
    std::string m_bodyLayer[BODY_LAYER_COUNT];
    Model* m_modelEx[MODEL_EX_COUNT] = {};
    uint32_t m_creatureModelId = 0;
    uint32_t m_modelExItemId[MODEL_EX_COUNT] = {};
    bool m_modelExIdle[MODEL_EX_COUNT] = {};
    // Models playing "equip_disappear" on this body until the scene manager deletes them. Their
    // root is held so as to tell: a deleted model has taken its root off our dummy.
    struct SLeavingModel {
        Model* model;
        boost::intrusive_ptr<eng::scene::ISceneNode> root;
    };
    std::vector<SLeavingModel> m_leavingModels;
};
