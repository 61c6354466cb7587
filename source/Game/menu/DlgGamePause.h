#pragma once
// The panel between the rounds of a round match while the server holds it paused: the round's
// title, the finished round's stars revealed one by one, or the coming round's enemies as turning
// models with their counts, and the play button that asks the server to resume.
#include "Game/menu/DlgBase.h"
#include "eng/core/quaternion.h"
#include "eng/core/vector3d.h"

#include <map>

class Model;

class DlgGamePause : public DlgBase {
public:
    // One enemy slot; the slot owns its model.
    struct _st_enemy_fish {
        fplayer::character* slot = nullptr;
        fplayer::character* displaycallback = nullptr;
        fplayer::character* text = nullptr;
        Model* model = nullptr;
        eng::core::quaternion startRotation;
        eng::core::vector3d<float> pivot{0, 0, 0};
    };
    static constexpr int kSlots = 7;
    static constexpr int kStars = 3;
    // The round's result shows this long before the next enemies or the close.
    static constexpr int kResultMs = 3000;
    // Star reveal: 0 before, then for each star n (1-3) 2n - 1 while it plays and 2n once done.
    static constexpr int kRevealDone = 6;

    DlgGamePause(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    ~DlgGamePause() override;

    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override
    {
        return onPressed(path, ch, controller, cursor);
    }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void PlayClickSfx(fplayer::character*, int, const RoradeVO::Cursor*) override {}
    void Update(int ms) override;
    void Show(bool show) override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override;

    void setTxtTitle();
    void UpdateEndAnim();
    void DisplayGamePause();
    void setStarResult(int stars);
    // Creature prototype id to count; five kinds or more show none.
    void SetEnemyFishModelList(std::map<int, int>& enemies);
    void setNumRound(int round);

    int GetStars() const { return m_stars; }
    int GetRound() const { return m_round; }
    int GetRevealStep() const { return m_revealStep; }
    bool IsClosing() const { return m_closing; }
    Model* GetSlotModel(int slot) const { return slot >= 0 && slot < kSlots ? m_fish[slot].model : nullptr; }

private:
    void ReleaseModels();
    bool Observer() const;
    bool ResultShown() const;
    void Close();

    fplayer::character* m_pTitle = nullptr;
    fplayer::character* m_pStartText = nullptr;
    fplayer::character* m_pFinish = nullptr;
    fplayer::character* m_pStop = nullptr;
    fplayer::character* m_pPlay = nullptr;
    fplayer::character* m_pEnemy = nullptr;
    fplayer::character* m_pStarGroups[kStars] = {};
    fplayer::character* m_pFinishText = nullptr;
    fplayer::character* m_pFinishText01 = nullptr;
    int m_stars = 0;
    int m_round = 0;
    bool m_observer = false;
    int m_resultTimer = 0;
    bool m_closing = false;
    int m_revealStep = 0;
    bool m_enemiesPending = false;
    fplayer::character* m_pGroup3 = nullptr;
    fplayer::character* m_pGroup4 = nullptr;
    _st_enemy_fish m_fish[kSlots];
};
