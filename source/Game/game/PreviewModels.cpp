#include "Game/game/PreviewModels.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/data/CreatureRows.h"
#include "Game/data/ShopRows.h"
#include "Game/data/WorldRows.h"
#include "Game/engine/3d/AvatarModel.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/ModelRowEffects.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/ModelPool.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "eng/IDevice.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"

#include <algorithm>

namespace {

template <class T>
const T* PreviewRow(unsigned id)
{
    CTableCache<T>* table = DatabaseMgr::GetTable<T>(true, false, false);
    return table ? table->GetEntry(static_cast<int>(id)) : nullptr;
}

constexpr float kCreaturePreviewScale = 1.5f;
constexpr float kMaxItemScale = 5.0f;
constexpr int kRaceUpdateValue = 5;
constexpr const char* kFocusMaskTexture = "texture/focus_mask.tga";

// The creature display a race's fish is drawn with (column 3 of the race row).
unsigned RaceDisplayId(unsigned raceId)
{
    const CharacterRace* race = PreviewRow<CharacterRace>(raceId);
    return race ? race->displayId : 0;
}

// The creature previews' common end: 1.5 times as large, the display's skin and expression, the
// model row's effects.
Model* FinishCreature(Model* model, const CreatureDisplayInfo& display, const CreatureModelData& modelRow)
{
    model->SetScale(eng::core::vector3d<float>(kCreaturePreviewScale, kCreaturePreviewScale, kCreaturePreviewScale));
    model->ChangeSkinAndExpressionTexture(display);
    AttachRowEffects(*model, modelRow);
    return model;
}

} // namespace

Model* GetViewModel(Store* entry, GameUnit* unit, float size)
{
    if (!entry)
        return nullptr;
    if (entry->goodsKind[0] == 0) {
        if (entry->goodsCount >= 2)
            return unit ? CreateFishModelByGood(unit, entry, size) : nullptr;
        return CreateModelByItemId(entry->goodsId[0], size);
    }
    if (entry->goodsKind[0] == 1)
        return CreateCharacterModel(entry->goodsId[0]);
    return nullptr;
}

Model* CreateFishModelByGood(GameUnit* unit, const Store* entry, float)
{
    if (!unit)
        return nullptr;
    const CreatureDisplayInfo* display =
        PreviewRow<CreatureDisplayInfo>(RaceDisplayId(unit->GetUInt32Value(kRaceUpdateValue)));
    const CreatureModelData* modelRow = display ? PreviewRow<CreatureModelData>(display->modelId()) : nullptr;
    if (!modelRow)
        return nullptr;
    auto* fish = new CAvatarModel(AVATAR_MODEL_DEFAULT);
    AvatarPlayerFeature feature = ModelPoolKey::GetSuitModelAPF(entry);
    if (fish->GenerateApperance(feature, int(display->modelId()), -1, ANIM_BLEND_NONE, false, "idle") != 1 ||
        !fish->GetRootNode()) {
        delete fish;
        return nullptr;
    }
    fish->StartAnim("idle", true, 150, false);
    return FinishCreature(fish, *display, *modelRow);
}

Model* CreateModelByItemId(int itemDisplayId, float size)
{
    ModelPoolKey key;
    key.identity = itemDisplayId;
    Model* item = ModelPool::CreateAvatarModel(key);
    if (!item)
        return nullptr;
    item->SetScale(1.0f);
    ReferredModel extent;
    extent.model = item;
    extent.InitBBoxCenterAndRadius();
    item->SetScale(std::min(size / extent.radius, kMaxItemScale));
    return item;
}

Model* CreateUnitFishModel(GameUnit* unit)
{
    if (!unit)
        return nullptr;
    Model* model = CreateCharacterModel(int(unit->GetUInt32Value(kRaceUpdateValue)));
    if (auto* player = dynamic_cast<Player*>(unit); player && model)
        player->ReloadPlayerModel(model, -1, false);
    return model;
}

Model* CreateCharacterModel(int raceId)
{
    return CreateModelBuyDisplayInfoId(int(RaceDisplayId(unsigned(raceId))), true);
}

unsigned GetAppearanceIdByProtoId(int protoId)
{
    const NPCPrototype* proto = PreviewRow<NPCPrototype>(unsigned(protoId));
    return proto ? proto->appearanceId : 0;
}

unsigned GetDisplayInfoIdByProtoId(int protoId)
{
    const unsigned appearance = GetAppearanceIdByProtoId(protoId);
    const NPCAppearance* row = appearance ? PreviewRow<NPCAppearance>(appearance) : nullptr;
    return row ? row->displayId : 0;
}

Model* CreateModelBuyDisplayInfoId(int displayId, bool playIdle)
{
    // A missing row is no empty file name to load: nothing is made.
    const CreatureDisplayInfo* display = PreviewRow<CreatureDisplayInfo>(unsigned(displayId));
    const CreatureModelData* modelRow = display ? PreviewRow<CreatureModelData>(display->modelId()) : nullptr;
    if (!modelRow)
        return nullptr;
    auto* model = new CAvatarModel(AVATAR_MODEL_DEFAULT);
    if (!model->LoadModel(modelRow->modelFile().c_str(), false, nullptr)) {
        delete model;
        return nullptr;
    }
    if (playIdle)
        model->StartAnim("idle", true, 150, false);
    return FinishCreature(model, *display, *modelRow);
}

Model* CreateModelByProtoId(int appearanceId, int displayId, bool playIdle)
{
    if (appearanceId == 0 || displayId == 0)
        return nullptr;
    const CreatureDisplayInfo* display = PreviewRow<CreatureDisplayInfo>(unsigned(displayId));
    const CreatureModelData* modelRow = display ? PreviewRow<CreatureModelData>(display->modelId()) : nullptr;
    if (!modelRow)
        return nullptr;
    if (modelRow->flags() & 1)
        return CreateModelBuyDisplayInfoId(displayId, playIdle);
    auto* model = new CAvatarModel(AVATAR_MODEL_DEFAULT);
    if (!model->GenerateApperance(unsigned(displayId), 0, 0, 0, -1, true, playIdle ? "idle" : "", ANIM_BLEND_NONE)) {
        delete model;
        return nullptr;
    }
    return model;
}

void DrawCircleFocuseMask(boost::intrusive_ptr<eng::video::ITexture>& mask, float x, float y, float scale)
{
    eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
    if (!driver)
        return;
    if (!mask && driver->getTextureManager()) {
        mask = driver->getTextureManager()->getTexture(kFocusMaskTexture, nullptr);
        if (mask) {
            mask->setWrapU(eng::video::ETWM_CLAMP_TO_EDGE);
            mask->setWrapV(eng::video::ETWM_CLAMP_TO_EDGE);
        }
    }
    if (!mask || SCREEN_WIDTH <= 0 || SCREEN_HEIGHT <= 0)
        return;
    const float w = float(SCREEN_WIDTH), h = float(SCREEN_HEIGHT);
    const float tw = float(mask->getSize().Width), th = float(mask->getSize().Height);
    // The mask keeps the menu layout's proportions; the texture's centre lands on (x, y).
    const float k = w * scale * 640.0f / (h * 960.0f);
    const int left = int(tw * (0.5f - 0.5f * x * k / w) + 0.5f);
    const int top = int(th * (0.5f - 0.5f * y * scale / h) + 0.5f);
    const int right = int(float(left) + tw * k * 0.5f);
    const int bottom = int(float(top) + th * scale * 0.5f);
    const eng::video::SColor black(0, 0, 0, 255);
    const eng::video::SColor corners[4] = {black, black, black, black};
    driver->beginScene2D();
    eng::video::C2DDriver::draw2DImage(driver, mask, eng::core::rect<int>(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT),
                                       eng::core::rect<int>(left, top, right, bottom), nullptr, corners, false);
    driver->endScene2D();
}
