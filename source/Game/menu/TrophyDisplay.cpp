/*
 * Draws trophies and reward pictures for the menus. A display record is filled first, by
 * SetTrophyModel or GetGuildTrophyIcon, and RenderTrophyModel then draws its model or, without
 * one, its icon. A guild's icon is chosen by testing its week rank and score against the reward
 * rules; the index found also picks the file name. The portrait frame and star skip the record and
 * go straight to the icon drawing. Missing managers, rows or textures lead to nothing drawn or to
 * a fallback.
 */
#include "Game/menu/TrophyDisplay.h"

#include "Game/Network/CGameSession.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/Honours.h"
#include "Game/game/MoneyChecks.h"
#include "Game/game/PreviewModels.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/CRankMgr.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/ModelInfo.h"
#include "eng/IDevice.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/IVideoDriver.h"
#include "vkrn_client/GuildCache.h"
#include "vkrn_client/GuildRecords.h"
#include "vkrn_client/User.h"
#include "vkrn_client/vkrn_client.h"

#include <utility>

// Indexed by the position of the matching rule in the guild week reward. guild_grophy_str_id runs
// in parallel and gives the name for the same position, so the two must be reordered together.
const char* const guild_honor_icon[6] = {
    "ui/icons/guild/Diamondfamily.png", "ui/icons/guild/Platinumfamily.png", "ui/icons/guild/Goldfamily.png",
    "ui/icons/guild/Silverfamily.png",  "ui/icons/guild/Thecopperfamily.png", "ui/icons/guild/Coralfamily.png",
};
const int guild_grophy_str_id[6] = {2173, 2172, 2171, 2170, 2169, 2175};
// Indexed by honour group, 0 to 5; ShowUserTrophyIcon checks that range before it reads.
const char* const g_strUserHeadBorderAddr[6] = {
    "ui/icons/portrait/head01.png", "ui/icons/portrait/head02.png", "ui/icons/portrait/head03.png",
    "ui/icons/portrait/head04.png", "ui/icons/portrait/head05.png", "ui/icons/portrait/head06.png",
};
const char* const g_userHeardTrophyAddr[5] = {
    "ui/icons/portrait/star01.png", "ui/icons/portrait/star02.png", "ui/icons/portrait/star03.png",
    "ui/icons/portrait/star04.png", "ui/icons/portrait/star05.png",
};
eng::core::vector3d<float> g_trophy_model_camPos(0.0f, 2.4f, 4.0f);
eng::core::vector3d<float> g_trophy_week_model_camPos(0.0f, 0.0f, 4.0f);

namespace {

constexpr uint32_t kHonourLevelAttr = 34;
constexpr int kPoseMsPerIndex = 34;
// These two are values of a store's goodsKind. The money text takes other codes for the same
// currencies: 2 for gold, 3 for reefgems.
constexpr int kGoldItem = 3;
constexpr int kReefgemItem = 5;

// Draws an icon file into dest, clipped when a clip is given; false without the icon.
bool DrawTrophyIcon(const char* name, const eng::core::rect<int>& dest, const eng::core::rect<int>* clip)
{
    IconMgr* icons = IconMgr::s_instance.get();
    RenderIcon* icon = icons && name && *name ? icons->AddIcon(name, false) : nullptr;
    // False tells the caller to try another path. A found texture answers true even when there is
    // no driver to draw it.
    if (!icon || !icon->texture)
        return false;
    if (eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr)
        eng::video::C2DDriver::draw2DImage(driver, icon->texture, dest, icon->srcRect, clip, nullptr, true);
    return true;
}

} // namespace

_st_model_info::_st_model_info() = default;
_st_model_info::~_st_model_info() = default;

void _st_model_info::reset()
{
    model.reset();
    second.reset();
    scale = 1.0f;
    for (int32_t& w : words)
        w = 0;
    iconName.clear();
    offset = eng::core::vector3d<float>(0, 0, 0);
    rotation = eng::core::vector3d<float>(0, 0, 0);
    flag = false;
    index = -1;
}

// A null argument is allowed and leaves the record without a model.
void _st_model_info::setModel(Model* created)
{
    model.reset(created);
}

// The new model goes into the record before the null check, so a failed creation still drops the
// old one. Only the model and the offset change; an icon name already in the record stays.
void SetTrophyModel(_st_model_info& record, int id, int animIndex, float scale)
{
    Model* model = CreateModelByProtoId(int(GetAppearanceIdByProtoId(id)), int(GetDisplayInfoIdByProtoId(id)), true);
    record.setModel(model);
    if (!model)
        return;
    model->ForceUpdateBoundingBox();
    const eng::core::aabbox3d<float> box = model->GetBoundingBox();
    // The negated centre of the box, scaled, brings the model's middle to the origin. A box from y
    // 0 to 4 at scale 0.25 gives an offset of -0.5.
    record.offset = (box.MinEdge + box.MaxEdge) * (-0.5f * scale);
    model->SetScale(1.0f);
    if (animIndex >= 0) {
        model->SetAnimLoop(false);
        // Time scale 0 freezes the animation at the time set here: index 2 stops it at 34 * 2 + 1
        // = 69.
        model->SetLoopAnimCtrlTime(kPoseMsPerIndex * animIndex + 1);
        model->SetLoopAnimCtrlTimeScale(0.0f);
    }
}

void RenderTrophyModel(_st_model_info& record, const eng::core::rect<int>& rect, float modelScale, float iconFill,
                       eng::core::vector3d<float> camera, const eng::core::rect<int>* clip)
{
    // A model wins over an icon, so a record holding both shows the icon only if the model could
    // not be made. The clip applies to icons alone.
    if (record.model) {
        record.model->SetPosition(record.offset);
        record.model->SetScale(modelScale);
        BaseMenu::Render3dModelIn2d(record.model.get(), rect, camera, eng::core::vector3d<float>(0, 0, 0));
        return;
    }
    if (record.iconName.empty())
        return;
    // The icon keeps the iconFill share of the rectangle, centred: a width of 100 at 0.5 leaves 25
    // on either side.
    const int insetX = int(float(rect.getWidth()) * (1.0f - iconFill) / 2.0f);
    const int insetY = int(float(rect.getHeight()) * (1.0f - iconFill) / 2.0f);
    const eng::core::rect<int> dest(rect.UpperLeftCorner.X + insetX, rect.UpperLeftCorner.Y + insetY,
                                    rect.LowerRightCorner.X - insetX, rect.LowerRightCorner.Y - insetY);
    // The name is tried as a full path first, then as a bare file name in the item icon folder.
    if (!DrawTrophyIcon(record.iconName.c_str(), dest, clip))
        DrawTrophyIcon(("ui/icons/item/" + record.iconName).c_str(), dest, clip);
}

void ShowUserTrophyIcon(const _UserId& user, int x, int y, int w, int h, fplayer::character* clipTo, bool star)
{
    eng::core::rect<int> clipRect;
    if (clipTo)
        clipRect = DlgBase::ClipScreenRect(clipTo);
    const eng::core::rect<int>* clip = clipTo ? &clipRect : nullptr;
    const eng::core::rect<int> dest(x, y, x + w, y + h);
    CGameSession* session = CGameSession::s_instance.get();
    vkrn::User* cached = session ? session->m_client.GetUser(user, true) : nullptr;
    // Group 0 is the fallback, so a user who is not cached or has no honour attribute gets the
    // first frame.
    int group = 0;
    if (cached) {
        const auto it = cached->m_attrs.find(kHonourLevelAttr);
        if (it != cached->m_attrs.end())
            group = GetHonorGroup(SessionAttrInt(it->second));
    }
    if (group >= 0 && group <= 5)
        DrawTrophyIcon(g_strUserHeadBorderAddr[group], dest, clip);
    if (!star)
        return;
    const CRankMgr* ranks = CRankMgr::s_instance.get();
    // Without a rank manager the index is -1, which fails the range check below and draws no star.
    const int index = ranks ? ranks->GetWeekTrophyIdx(user, false) : -1;
    if (index >= 0 && index <= 4)
        DrawTrophyIcon(g_userHeardTrophyAddr[index], dest, clip);
}

// The old preview is cleared before the type is looked at. An unknown type, or type 3 without
// goods, therefore leaves an empty preview and the text as it was.
void SetModelForRankReward(const Store* goods, int type, int quantity, ModelInfo& preview, kqv::string_t<512>& text)
{
    preview.m_render.Reset();
    preview.m_couponRender.Reset();
    preview.m_picture.clear();
    preview.m_couponPicture.clear();
    preview.m_isCoupon = false;
    preview.m_couponGoodsId = 0;
    if (type == 3 && goods) {
        const uint32_t count = goods->goodsCount > 10 ? 10 : goods->goodsCount;
        int itemId = 0;
        // Only a bundle of two or more goods is searched, and its first non-zero id stands for the
        // whole. A single entry leaves itemId 0 and is shown through the store model instead.
        for (uint32_t i = 0; i < count && count > 1 && !itemId; ++i)
            itemId = goods->goodsId[i];
        if (itemId)
            DlgChestShop::SetBagGoodsModel(itemId, preview, 1);
        else
            DlgChestShop::SetStoreModel(goods, preview, nullptr, false);
        text = "";
        // Reefgems are looked for through the whole list before gold, so a bundle with both shows
        // the reefgem amount. With neither, the text stays empty.
        for (int wanted : {kReefgemItem, kGoldItem}) {
            for (uint32_t i = 0; i < count; ++i) {
                if (goods->goodsKind[i] != wanted)
                    continue;
                text = GetMoneyTextOrAvatarName(wanted == kReefgemItem ? 3 : 2, goods->goodsAmount[i]).c_str();
                return;
            }
        }
        return;
    }
    if (type == 2) {
        preview.m_picture = "ui/icons/money/gold.png";
        text = GetMoneyTextOrAvatarName(2, quantity).c_str();
    } else if (type == 1) {
        preview.m_picture = "ui/icons/money/reefgem.png";
        text = GetMoneyTextOrAvatarName(3, quantity).c_str();
    }
}

// Runs the full choice on a temporary record and keeps just the icon name; a model loaded on the
// way is deleted with the record. Guild id 0 gives an empty name and -1, as that branch sets a
// model but no icon or index.
std::string GuildTrophyIconOf(uint32_t guildId, int& index)
{
    index = -1;
    const CRankMgr* ranks = CRankMgr::s_instance.get();
    if (!ranks)
        return "";
    GUILD_BRIEF_INFO brief;
    brief.id = guildId;
    CGameSession* session = CGameSession::s_instance.get();
    if (vkrn::CachedGuild* cached = session && guildId ? session->m_client.GetGuild(guildId) : nullptr)
        brief = *cached;
    _st_model_info trophy;
    ranks->GetGuildTrophyIcon(brief, trophy, index, false);
    return trophy.iconName;
}

// lastWeek switches the reward and the guild's rank and score together. index is written only once
// a reward is found, so the caller must set it beforehand.
void CRankMgr::GetGuildTrophyIcon(const GUILD_BRIEF_INFO& guild, _st_model_info& record, int& index,
                                  bool lastWeek) const
{
    record.reset();
    if (guild.id == 0) {
        SetTrophyModel(record, default_week_trophy_npc_id, -1, 0.25f);
        return;
    }
    const LBReward* reward = FindReward(int(rank_board_guild_week_trophy), lastWeek);
    if (!reward)
        return;
    const int32_t rank = lastWeek ? guild.trophy_rank_a : guild.trophy_rank_b;
    const uint32_t score = uint32_t(lastWeek ? guild.trophy_score_a : guild.trophy_score_b);
    int found = default_guild_honor_icon_idx;
    // The first matching rule wins, so the rules must run from best to worst. With rank limits 1,
    // 3 and 10, rank 5 fails the first two and gets index 2. A rank below 1 matches no rank rule.
    for (size_t i = 0; i < reward->rules.size(); ++i) {
        const RewardRule& rule = reward->rules[i];
        const bool byScore = rule.type == 2 && rule.value >= 0 && score >= uint32_t(rule.value);
        const bool byRank = rank >= 1 && rule.type == 1 && rank <= rule.value;
        if (byScore || byRank) {
            found = int(i);
            break;
        }
    }
    // Rules beyond the default index share its icon, which keeps a long rule list from reading
    // past the icon table.
    if (found > default_guild_honor_icon_idx)
        found = default_guild_honor_icon_idx;
    index = found;
    // The default trophy has a model as well as an icon name, so the icon is what remains if the
    // model cannot be created.
    if (found == default_guild_honor_icon_idx)
        SetTrophyModel(record, default_week_trophy_npc_id, -1, 0.25f);
    record.iconName = guild_honor_icon[found];
}
