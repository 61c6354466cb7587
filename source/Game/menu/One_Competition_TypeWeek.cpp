// A contest panel's reward section: the week board's title, the own rank and one row per rank
// band with its rewards' picture and names.
#include "Game/menu/DlgNewCompetition.h"

#include "Game/game/Game.h"
#include "Game/menu/CRankMgr.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/strings/MenuText.h"
#include "Game/game/ModelPool.h"
#include "Game/menu/TrophyDisplay.h"
#include "Game/strings/TextFiller.h"
#include "fplayer/src/fplayer/character.h"

#include <string>

namespace {

enum { kWeekTextGuildTitle = 2149, kWeekTextPersonalTitle = 2150, kWeekTextOwnRank = 2155, kWeekTextNoRank = 2174 };
constexpr int kWeekStoreGoods = 3;

// A band of a single rank prints as one number: 4 to 4 gives "4", while 4 to 10 gives "4-10".
std::string RewardBandText(int from, int to)
{
    return from == to ? std::to_string(from) : std::to_string(from) + "-" + std::to_string(to);
}

} // namespace

// Rebuilds m_rewards and the clip rows together from the rank manager's player or guild list.
// Entry k of m_rewards and row k of m_rewardRows describe the same band, which DrawReward relies
// on when it is handed a row number.
void One_Competition_Type::SetCMPWeekData()
{
    m_rewards.clear();
    CRankMgr* ranks = CRankMgr::s_instance.get();
    const std::vector<st_rank_reward>* lines = nullptr;
    if (ranks)
        lines = IsPersonal() ? &ranks->GetPlayerReward() : &ranks->GetGuildReward();
    SetText(m_pTitle, MenuText(IsPersonal() ? kWeekTextPersonalTitle : kWeekTextGuildTitle));
    const uint32_t board = IsPersonal() ? rank_board_week_trophy : rank_board_guild_week_trophy;
    Game* game = Game::getInstance();
    const int rank = game ? game->GetMyRank(board, 0) : 0;
    // Ranks count from 1, so 0, which is also the value without a Game, gives the no-rank text.
    SetText(m_pOwnRank, rank >= 1 ? FillText(MenuText(kWeekTextOwnRank), {rank}, 511).c_str() : MenuText(kWeekTextNoRank));
    if (!lines)
        return;
    // Lines of one band (the list is ordered by rank limit) share a row: the rows cover the first
    // five bands whatever the number of lines.
    int filled = 0;
    int from = 1;
    // The header does not advance i; the inner loop does. That loop takes at least the line that
    // first refers to, so each pass moves on by one whole band.
    for (size_t i = 0; i < lines->size() && filled < kRewardRows;) {
        const st_rank_reward& first = (*lines)[i];
        newRewardInfo entry;
        entry.type = first.type;
        entry.quantity = first.quantity;
        std::string names;
        for (; i < lines->size() && (*lines)[i].rankLimit == first.rankLimit; ++i) {
            const st_rank_reward& line = (*lines)[i];
            ModelInfo model;
            kqv::string_t<512> name;
            const Store* goods = line.type == kWeekStoreGoods && line.goods.id != 0 ? &line.goods : nullptr;
            SetModelForRankReward(goods, line.type, line.quantity, model, name);
            // A band has one picture, that of its first line, while the names are joined as "A,
            // B". A leading line with an empty name leaves names empty, so the next line's model
            // replaces it.
            if (names.empty())
                entry.model = model;
            else
                names += ", ";
            names += name.c_str();
        }
        entry.name = names;
        RewardRow& row = m_rewardRows[filled];
        SetText(row.name, entry.name.c_str());
        SetText(row.band, RewardBandText(from, first.rankLimit).c_str());
        SetClipVisible(row.row, true);
        m_rewards.push_back(std::move(entry));
        // A line holds just the last rank of its band, so the start comes from the band before:
        // limits 1, 3 and 10 print as "1", "2-3" and "4-10".
        from = first.rankLimit + 1;
        ++filled;
    }
    m_filledRewardRows = filled;
    for (int k = filled; k < kRewardRows; ++k)
        SetClipVisible(m_rewardRows[k].row, false);
}

void One_Competition_Type::DrawReward(int x, int y, int w, int h, int row, eng::video::SColor* colour)
{
    // The second test covers a SetCMPWeekData call that emptied m_rewards and returned early for
    // want of a list, with m_filledRewardRows still at its former value.
    if (row >= m_filledRewardRows || row >= int(m_rewards.size()))
        return;
    newRewardInfo& entry = m_rewards[size_t(row)];
    if (entry.type == kWeekStoreGoods) {
        ModelPool* pool = ModelPool::s_instance.get();
        if (pool && pool->GetModel(entry.model.m_render.m_key)) {
            entry.model.m_render.m_rotation = eng::core::vector3d<float>(0, 0, 0);
            eng::core::rect<int> rect(x, y, x + w, y + h);
            entry.model.m_render.Render(rect, nullptr);
        } else {
            DlgChestShop::RenderModel(entry.model, x, y, w, h, colour, nullptr, 1.0f, 0.75f, nullptr, false, 1.0f,
                                      true);
        }
        return;
    }
    // Currencies carry their own picture file.
    DrawImage(entry.model.m_picture.c_str(), x, y, w, h, nullptr);
}
