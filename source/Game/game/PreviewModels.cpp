#include "Game/game/PreviewModels.h"

#include "Game/data/CreatureRows.h"
#include "Game/engine/3d/AvatarModel.h"
#include "Game/engine/3d/Model.h"
#include "base/data/ftable/DatabaseMgr.h"

namespace {

template <class T>
const T* PreviewRow(unsigned id)
{
    CTableCache<T>* table = DatabaseMgr::GetTable<T>(true, false, false);
    return table ? table->GetEntry(static_cast<int>(id)) : nullptr;
}

constexpr float kCreaturePreviewScale = 1.5f;

} // namespace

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
    const CreatureDisplayInfo* found = PreviewRow<CreatureDisplayInfo>(unsigned(displayId));
    const CreatureDisplayInfo display = found ? *found : CreatureDisplayInfo();
    const CreatureModelData* modelRow = PreviewRow<CreatureModelData>(display.modelId());
    const std::string file = modelRow ? modelRow->modelFile() : std::string();
    auto* model = new CAvatarModel(AVATAR_MODEL_DEFAULT);
    if (!model->LoadModel(file.c_str(), false, nullptr)) {
        delete model;
        return nullptr;
    }
    if (playIdle)
        model->StartAnim("idle", true, 150, false);
    model->SetScale(eng::core::vector3d<float>(kCreaturePreviewScale, kCreaturePreviewScale, kCreaturePreviewScale));
    model->ChangeSkinAndExpressionTexture(display);
    return model;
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
