// How table rows become a fish's looks: the body model, node variants, material
// textures, the body layers and the extra models.
#include "Game/engine/3d/AvatarModel.h"

#include "Game/data/CreatureRows.h"
#include "Game/data/ItemRows.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "eng/scene/ISceneNode.h"

#include <cstdio>

namespace {

// Bits of partMask; GenerateApperance leaves out the parts whose bit is clear.
enum { PART_WEAPONS = 1, PART_BODY = 2, PART_SHOULDERS = 4 };

// A row of the table; false when there is none.
template <class T>
bool Row(unsigned id, T& out)
{
    // A missing table counts as a missing row, so callers have one result to test.
    CTableCache<T>* table = DatabaseMgr::GetTable<T>(true, false, false);
    return table && table->GetEntry(int(id), &out);
}

// The text followed by the number printed with `format`.
std::string WithNumber(const std::string& text, const char* format, int n)
{
    // Longer text would be cut here; the longest format in use, "_hair_b_%02d.tga", fits with any
    // int.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, n);
    return text + buffer;
}

// "%s_%02d".
std::string Variant(const char* prefix, int n) { return WithNumber(prefix, "_%02d", n); }

} // namespace

// A second model number of 98 or 99 marks a skirt instead of naming a model, as real model ids
// start at 100. longSkirt is written only when the result is true.
bool CAvatarModel::IsEqUseSkirt(unsigned itemId, bool& longSkirt)
{
    ItemDisplayInfo row;
    if (!itemId || !Row(itemId, row) || (row.secondModel() != 98 && row.secondModel() != 99))
        return false;
    longSkirt = row.secondModel() == 99;
    return true;
}

// BuildBody reads the result: 0 hides all hair, 1 shows the chosen hair and 2 shows hair_00
// instead. An item without a model of its own gives 1, one whose model row is missing gives 0.
int CAvatarModel::GetEqCapType(unsigned itemId)
{
    ItemDisplayInfo display;
    if (!itemId || !Row(itemId, display) || display.model() < 100)
        return 1;
    ItemModelData model;
    if (!Row(display.model(), model))
        return 0;
    if (model.flags() & 1)
        return 1;
    return (model.flags() & 2) ? 2 : 0;
}

// Shows one variant and hides the others; -1 as `shown` hides them all. SetNodeVisible returning
// false is taken as a missing node.
void CAvatarModel::ShowVariant(const char* prefix, int first, int shown)
{
    for (int n = first; n <= 99;) {
        if (SetNodeVisible(Variant(prefix, n).c_str(), n == shown)) {
            ++n;
            continue;
        }
        if (n > 19)
            return;
        // Variants come in two runs, the second from 20. With nodes 01, 02, 20 and 21, the miss at
        // 03 jumps to 20 and the miss at 22 ends the loop. A miss at 00 or 01 only moves on by
        // one.
        n = n >= 2 ? 20 : n + 1;
    }
}

void CAvatarModel::ClearLayer(int layer)
{
    if (layer >= 0 && layer < BODY_LAYER_COUNT)
        m_bodyLayer[layer].clear();
}

// The model number decides the way: from 100 up it is a separate model hung on the avatar, below
// that it is a node variant with a texture on the body itself.
void CAvatarModel::ChangeEqInBody(unsigned itemId, unsigned inventoryType, _TEXTURE_PART texturePart, int bodyPart,
                                  const char* nodePrefix, int firstVariant)
{
    const auto clearOwnLayer = [&]() {
        if (texturePart != TEXTURE_PART_BODY)
            return;
        ClearLayer(bodyPart);
        // PlaceBodyItem puts part 5 in layer 5 or 11 depending on the variant, so both are
        // emptied.
        if (bodyPart == 5)
            ClearLayer(11);
    };
    ItemDisplayInfo row;
    // An extra model left from an earlier item is not removed here; the callers empty its slot
    // themselves when the item is 0.
    if (!itemId || !Row(itemId, row)) {
        clearOwnLayer();
        return;
    }
    if (row.model() >= 100) {
        PlaceModelItem(itemId, row, inventoryType);
        // The item is now shown by its own model, so a texture left in the body layer by its
        // predecessor has to go.
        clearOwnLayer();
        return;
    }
    PlaceBodyItem(row, texturePart, bodyPart, nodePrefix, firstVariant);
}

void CAvatarModel::PlaceModelItem(unsigned itemId, const ItemDisplayInfo& row, unsigned inventoryType)
{
    ItemModelData model;
    const int slot = GetExModelIndex(int(inventoryType), false);
    if (!Row(row.model(), model) || slot < 0)
        return;
    // A slot that already holds this item is left alone, which saves reloading its model and
    // effects on each rebuild.
    if (m_modelExItemId[slot] != itemId) {
        ChangeExModel(slot, itemId, model.modelFile().c_str(), row.texture().c_str(), false, false);
        AttachEffectToExModel(slot, &model);
    }
    // Paired items use the following slot as well. Type 3 without a second model repeats the first
    // one there, as with shoulders in slots 4 and 5; other types fill it only when the row names a
    // second model.
    const int next = slot + 1;
    if (next >= MODEL_EX_COUNT || m_modelExItemId[next] == itemId)
        return;
    ItemModelData second;
    if (inventoryType == 3 && row.secondModel() < 100) {
        ChangeExModel(next, itemId, model.modelFile().c_str(), row.texture().c_str(), true, false);
        AttachEffectToExModel(next, &model);
    } else if (row.secondModel() >= 100 && Row(row.secondModel(), second)) {
        ChangeExModel(next, itemId, second.modelFile().c_str(), row.secondTexture().c_str(), false, false);
        AttachEffectToExModel(next, &second);
    }
}

void CAvatarModel::PlaceBodyItem(const ItemDisplayInfo& row, _TEXTURE_PART texturePart, int bodyPart,
                                 const char* nodePrefix, int firstVariant)
{
    const int variant = int(row.model());
    if (nodePrefix)
        ShowVariant(nodePrefix, firstVariant, variant);
    if (texturePart != TEXTURE_PART_BODY) {
        // An item without a texture passes an empty path on to the material.
        const std::string path = row.texture().empty() ? std::string() : "texture/avatar/" + row.texture();
        SetMaterialTexture(*this, m_avatarTextureMaterialUID[texturePart], path);
        return;
    }
    int layer = bodyPart;
    if (bodyPart == 5) {
        // Variant 21 goes to layer 11 and empties 5, variant 3 does the reverse, so the two never
        // hold textures of different items.
        layer = variant >= 20 ? 11 : 5;
        ClearLayer(variant >= 20 ? 5 : 11);
    }
    if (layer >= 0 && layer < BODY_LAYER_COUNT)
        m_bodyLayer[layer] = row.texture();
}

void CAvatarModel::ChangeWeapon(unsigned itemId, int slot, float)
{
    if (!ValidSlot(slot))
        return;
    // The slot is emptied before the lookups, so an item that lacks any of its rows leaves the
    // hand empty instead of showing the previous weapon.
    ChangeExModel(slot, 0, nullptr, nullptr, false, false);
    ItemPrototype item;
    ItemDisplayInfo display;
    ItemModelData model;
    if (!itemId || !Row(itemId, item) || item.id == 0 || !Row(itemId, display) || display.model() == 0 ||
        !Row(display.model(), model))
        return;
    const bool mirrored = slot == 1 && item.subKind == 2 && item.kind == 4;
    ChangeExModel(slot, itemId, model.modelFile().c_str(), display.texture().c_str(), false, mirrored);
    AttachEffectToExModel(slot, &model);
}

int CAvatarModel::GenerateApperance(unsigned displayId, unsigned offHandType, unsigned offHandSubType, int weaponMode,
                                    int partMask, bool loadFlag, const char* animation, ANIM_BLEND_FLAG blend)
{
    CreatureDisplayInfo display;
    CreatureModelData model;
    if (!Row(displayId, display) || !Row(display.modelId(), model))
        return 0;
    SetFlag(MF_KEEP_TECH, (uint32_t(model.flags()) >> 16) & 1u);
    // Bit 0 marks a model that is not built from parts: it gets its one texture on the "item"
    // material and no features or weapons.
    if (model.flags() & 1) {
        LoadModelAndAnimator(&model, ANIM_BLEND_NONE, false, "idle");
        if (!GetRootNode())
            return 0;
        if (!display.texture().empty())
            SetMaterialTexture(*this, "item", "texture/" + display.texture());
        return 1;
    }
    CreatureDisplayInfoExtra extra;
    if (!Row(display.extraId(), extra))
        return 0;
    // Features without a column below, such as mouthItem and backItem, stay 0, and BuildBody
    // empties their slots.
    AvatarPlayerFeature f = {};
    // Column 1 packs two bytes: 0x0302 gives body 2 and face 3.
    f.bodyIndex = extra.column(1) & 0xFF;
    f.faceIndex = (extra.column(1) >> 8) & 0xFF;
    f.hairIndex = extra.column(2) & 0xFF;
    f.hairColorIndex = extra.column(3) & 0xFF;
    f.headItem = extra.column(4);
    f.shoulderItem = extra.column(5);
    f.bodyItem = extra.column(6);
    f.lowerArmItem = extra.column(7);
    f.lowerLegItem = extra.column(11);
    f.legOuterItem = extra.column(8);
    f.armOuterItem = extra.column(9);
    f.capeItem = extra.column(10);
    f.reservedItem = extra.column(12);
    f.offHandType = offHandType;
    f.offHandSubType = offHandSubType;
    f.eyeItem = extra.column(17);
    f.sideLeftItem = extra.column(18);
    f.sideRightItem = extra.column(21);
    f.noseItem = extra.column(16);
    f.neckItem = extra.column(19);
    f.tailItem = extra.column(20);
    // Either the two-hand item or the pair is filled in; BuildWeapons looks at twoHandItem first
    // and ignores the others when it is set.
    if (weaponMode == 1) {
        f.twoHandItem = extra.column(13);
    } else {
        f.mainHandItem = extra.column(14);
        f.offHandItem = extra.column(15);
    }
    if (GenerateApperance(f, int(display.modelId()), partMask, blend, loadFlag, animation) != 1)
        return 0;
    ChangeSkinAndExpressionTexture(display);
    return 1;
}

int CAvatarModel::GenerateApperance(AvatarPlayerFeature& f, int creatureModelId, int partMask, ANIM_BLEND_FLAG blend,
                                    bool loadFlag, const char* animation)
{
    CreatureModelData model;
    // -1 rebuilds the avatar on the model it already has.
    if (!Row(creatureModelId == -1 ? m_creatureModelId : unsigned(creatureModelId), model))
        return 0;
    LoadModelAndAnimator(&model, blend, loadFlag, animation);
    if (!GetRootNode())
        return 0;
    // Bit 1 marks a model with exchangeable parts. Without it the loaded model is the whole
    // result, and the call still succeeds.
    if (model.flags() & 2) {
        const std::string& file = model.modelFile();
        const size_t slash = file.rfind('/');
        const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos && dot >= 2) {
            // The two characters before the extension are dropped: a file "elf_m01" plus extension
            // gives "elf_m", the stem of the texture names. The test for dot >= 2 keeps the length
            // from wrapping below zero.
            const std::string base = name.substr(0, dot - 2);
            if (partMask & PART_BODY)
                BuildBody(f, base);
            if (partMask & PART_SHOULDERS) {
                if (!f.shoulderItem) {
                    ChangeExModel(4, 0, nullptr, nullptr, false, false);
                    ChangeExModel(5, 0, nullptr, nullptr, false, false);
                }
                ChangeEqInBody(f.shoulderItem, 3, TEXTURE_PART_CAPE, 0, nullptr, 0);
            }
            if (partMask & PART_WEAPONS)
                BuildWeapons(f);
            AttachCreatureEffects(model);
        }
    }
    // Absolute positions are worked out again now that nodes may have been attached.
    if (GetRootNode())
        GetRootNode()->updateAbsolutePosition(true);
    return 1;
}

void CAvatarModel::BuildBody(const AvatarPlayerFeature& f, const std::string& base)
{
    const char letter = base.empty() ? 0 : base.back();
    // Hair colours count from 1, so 0 is drawn as 1.
    const int hairColor = f.hairColorIndex < 1 ? 1 : f.hairColorIndex;
    m_bodyLayer[0] = WithNumber(base, "_body_%02d.tga", f.bodyIndex);
    char face[48];
    std::snprintf(face, sizeof face, "_body_%02d_face_%02d.tga", f.bodyIndex, f.faceIndex);
    m_bodyLayer[1] = base + face;
    // Hair 1 has no "_hair_a" layer on bases that do not end in 'f', with "elf_m" as the
    // exception.
    if (letter != 'f' && f.hairIndex == 1 && base != "elf_m")
        m_bodyLayer[2].clear();
    else
        m_bodyLayer[2] = WithNumber(base, "_hair_a_%02d.tga", hairColor);
    SetMaterialTexture(*this, m_avatarTextureMaterialUID[TEXTURE_PART_HAIR_B],
                       WithNumber("texture/avatar/" + base, "_hair_b_%02d.tga", hairColor));

    const int cap = GetEqCapType(f.headItem);
    const int hair = cap == 2 ? 0 : f.hairIndex;
    // Goes through the hair nodes from 00 up to the first missing one, so their numbers must have
    // no gaps.
    for (int n = 0; n <= 99; ++n)
        if (!SetNodeVisible(Variant("hair", n).c_str(), n == hair && cap != 0))
            break;

    ChangeEqInBody(f.bodyItem, 6, TEXTURE_PART_BODY, 3, nullptr, 0);
    // Must run before the two outer items: it resets the arm and leg nodes, those from 20 up
    // included, and the outer items then show theirs.
    const bool skirtForm = BuildLimbs(f);
    ChangeEqInBody(f.armOuterItem, 8, TEXTURE_PART_BODY, 5, "lowerarm", 20);
    // The skirt form has hidden the lower legs, and a null prefix keeps this item from showing one
    // again.
    ChangeEqInBody(f.legOuterItem, 7, TEXTURE_PART_BODY, 7, skirtForm ? nullptr : "lowerleg", 20);
    if (!f.tailItem)
        ChangeExModel(12, 0, nullptr, nullptr, false, false);
    ChangeEqInBody(f.tailItem, 28, TEXTURE_PART_BODY, 7, nullptr, 0);
    // cape_01 is the default; a cape item with a variant of its own replaces it below.
    for (int n = 1; n <= 99; ++n)
        if (!SetNodeVisible(Variant("cape", n).c_str(), n == 1))
            break;
    if (!f.capeItem)
        ChangeExModel(13, 0, nullptr, nullptr, false, false);
    ChangeEqInBody(f.capeItem, 14, TEXTURE_PART_CAPE, 0, "cape", 0);

    // An absent item empties `slot`, while PlaceModelItem finds its slot from `type`, so the two
    // columns of a row have to agree.
    const struct {
        uint32_t item;
        unsigned type;
        int slot;
        int bodyPart;
    } accessories[] = {{f.headItem, 1, 3, 10},    {f.eyeItem, 24, 14, 10},    {f.mouthItem, 23, 18, 10},
                       {f.sideLeftItem, 25, 8, 6}, {f.sideRightItem, 33, 9, 6}, {f.neckItem, 2, 17, 10},
                       {f.noseItem, 26, 16, 10},   {f.centerItem, 27, 19, 6},  {f.center2Item, 29, 20, 6},
                       {f.backItem, 32, 23, 6},    {f.mouth2Item, 30, 21, 10}, {f.stomachItem, 31, 22, 6}};
    for (const auto& a : accessories) {
        if (!a.item)
            ChangeExModel(a.slot, 0, nullptr, nullptr, false, false);
        ChangeEqInBody(a.item, a.type, TEXTURE_PART_BODY, a.bodyPart, nullptr, 0);
    }
    // Up to here the layers are only file names, so this call has to stay behind the last change
    // to them.
    SysBodyTexture();
}

// Lower legs and lower arms, which a skirt item replaces.
bool CAvatarModel::BuildLimbs(const AvatarPlayerFeature& f)
{
    bool legLong = true, armLong = true;
    const bool legSkirt = IsEqUseSkirt(f.lowerLegItem, legLong);
    const bool armSkirt = IsEqUseSkirt(f.lowerArmItem, armLong);
    const bool anySkirt = legSkirt || armSkirt;
    // Long when either skirt is long: a short leg skirt with a long arm skirt gives true, a short
    // leg skirt alone gives false. Without a skirt the value is true but has no effect.
    const bool longForm = !anySkirt ? true : (legSkirt && legLong) ? true : armSkirt ? armLong : false;
    // The result also tells whether the model has the node. A short skirt on a model without it
    // falls back to ordinary legs.
    const bool hasSpecial = SetNodeVisible("special_01", anySkirt && !longForm);
    const bool skirtForm = anySkirt && (hasSpecial || longForm);
    ShowVariant("lowerleg", 1, skirtForm ? -1 : 1);
    SetNodeVisible("skirt_01", anySkirt && longForm);
    SetNodeVisible("upperleg_01", !skirtForm);
    if (skirtForm) {
        // The skirt's texture belongs in layer 8 and the trouser texture in layer 4; whichever
        // form is not worn has its layer emptied.
        ClearLayer(4);
        if (legSkirt)
            ChangeEqInBody(f.lowerLegItem, 6, TEXTURE_PART_BODY, 8, nullptr, 0);
    } else {
        // Runs after the default lowerleg_01 was shown, so the item's own variant replaces it.
        ChangeEqInBody(f.lowerLegItem, 6, TEXTURE_PART_BODY, 4, "lowerleg", 0);
    }
    if (armSkirt) {
        // Arm items use layer 9 as a skirt and layer 6 otherwise, and the unused one is emptied in
        // the same way.
        ClearLayer(6);
        ChangeEqInBody(f.lowerArmItem, 5, TEXTURE_PART_BODY, 9, "lowerarm", 0);
    } else {
        ClearLayer(9);
        if (!f.lowerArmItem)
            ChangeExModel(11, 0, nullptr, nullptr, false, false);
        ChangeEqInBody(f.lowerArmItem, 5, TEXTURE_PART_BODY, 6, nullptr, 0);
    }
    if (!skirtForm)
        ClearLayer(8);
    // Puts the arms back to lowerarm_01, whatever variant the skirt item chose above.
    ShowVariant("lowerarm", 1, 1);
    return skirtForm;
}

void CAvatarModel::BuildWeapons(const AvatarPlayerFeature& f)
{
    if (f.twoHandItem) {
        ChangeWeapon(f.twoHandItem, 0);
        // Both off-hand slots are emptied, since a two-hand item leaves no room for a weapon or a
        // shield.
        ChangeExModel(1, 0, nullptr, nullptr, false, false);
        ChangeExModel(6, 0, nullptr, nullptr, false, false);
        return;
    }
    ChangeWeapon(f.mainHandItem, 0);
    const bool shield = f.offHandType == 4 && f.offHandSubType == 5;
    ChangeWeapon(f.offHandItem, shield ? 6 : 1);
    // The off-hand item sits in slot 6 or slot 1. Emptying the other keeps the previous item from
    // staying visible after a change between the two kinds.
    ChangeExModel(shield ? 1 : 6, 0, nullptr, nullptr, false, false);
}

void CAvatarModel::AttachCreatureEffects(const CreatureModelData& model)
{
    for (int i = 0; i < 6; ++i) {
        const std::string& uid = model.effectNode(i);
        const std::string& file = model.effectFile(i);
        // An effect needs a node name, a file and a matching node in this model; if one is
        // missing, index i is passed over without notice.
        eng::scene::ISceneNode* node =
            !uid.empty() && !file.empty() && GetRootNode() ? GetRootNode()->getSceneNodeFromUID(uid.c_str()) : nullptr;
        if (node)
            SetEffectAttached(i, LoadEffectAt(node, file));
    }
}
