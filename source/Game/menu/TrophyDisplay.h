#pragma once
// Trophies as pictures: a trophy model (or icon) in a display record, a user's honour frame and
// week-trophy star over a portrait, and the picture and text of a leaderboard reward.
#include "base/proto/UserId.h"
#include "base/utils/kqvString.h"
#include "eng/core/rect.h"
#include "eng/core/vector3d.h"

#include <cstdint>
#include <memory>
#include <string>

class Model;
class ModelInfo;
struct Store;
namespace fplayer {
class character;
}

// One trophy to draw: a model it owns, else an icon.
struct _st_model_info {
    // Out of line: only the source knows a whole Model to delete.
    _st_model_info();
    ~_st_model_info();
    _st_model_info(const _st_model_info&) = delete;
    _st_model_info& operator=(const _st_model_info&) = delete;
    // Deletes what it holds; back to scale 1, no icon, index -1.
    void reset();
    // Stores a new model, deleting the one held.
    void setModel(Model* created);

    std::unique_ptr<Model> model;
    float scale = 1.0f;
    int32_t words[6] = {};
    std::string iconName;
    eng::core::vector3d<float> offset{0, 0, 0};
    // A prize's turn about each axis, radians.
    eng::core::vector3d<float> rotation{0, 0, 0};
    bool flag = false;
    std::unique_ptr<Model> second;
    int32_t index = -1;
};

extern const char* const guild_honor_icon[6];
extern const int guild_grophy_str_id[6];
extern const char* const g_strUserHeadBorderAddr[6];
extern const char* const g_userHeardTrophyAddr[5];
extern eng::core::vector3d<float> g_trophy_model_camPos;
extern eng::core::vector3d<float> g_trophy_week_model_camPos;

// The model of trophy prototype id, centred at that scale; animIndex >= 0 holds that pose.
void SetTrophyModel(_st_model_info& record, int id, int animIndex, float scale);
void RenderTrophyModel(_st_model_info& record, const eng::core::rect<int>& rect, float modelScale, float iconFill,
                       eng::core::vector3d<float> camera, const eng::core::rect<int>* clip);
// The user's honour frame over (x, y, w, h), and the week-trophy star when asked.
void ShowUserTrophyIcon(const _UserId& user, int x, int y, int w, int h, fplayer::character* clipTo, bool star);
// The honour icon file of a guild's week trophy (the cached guild's ranks) and its rule index;
// "" and -1 without a rank manager.
std::string GuildTrophyIconOf(uint32_t guildId, int& index);
// The preview and text of a reward: goods (type 3), gold (2) or reefgems (1).
void SetModelForRankReward(const Store* goods, int type, int quantity, ModelInfo& preview, kqv::string_t<512>& text);
