#pragma once
// The newcomer package offer: the first unclaimed package of the game's list is offered once
// the player's level reaches it; its claim button asks the server for it, and the granted goods
// are then shown one by one in the obtained-goods pop-up, each jingle a tenth higher than the
// one before. Game thread only.
#include "Game/data/ShopRows.h"
#include "Game/menu/DlgBase.h"

#include <utility>
#include <vector>

class DlgNewbieReward : public DlgBase {
public:
    // The package slot "bgreward01" and its parts.
    struct st_item {
        BaseMenu* menu = nullptr;
        fplayer::character* slot = nullptr;
        fplayer::character* text = nullptr;
        fplayer::character* money = nullptr;
        fplayer::character* money01 = nullptr;
        fplayer::character* btn = nullptr;
        fplayer::character* frame = nullptr;
        fplayer::character* got = nullptr;
        // 1 while the package can be claimed.
        int state = 0;
        void init(BaseMenu* owner, fplayer::character* slotClip);
    };
    // One item to show: a goods entry of a granted row.
    struct st_reward_info {
        int goodsId = 0;
        int count = 0;
        int kind = 0;
        int extra = 0;
    };

    static constexpr int kClaimReply = 219;
    static constexpr const char* kJingle = "sound/sfxgamenewbiebonus.wav";

    DlgNewbieReward(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);

    bool Init() override;
    void Release() override;
    void RegisterDisplayCallback(SwfDisplayCallback) override {}
    void displayCallback(int, int, int, int, int, eng::video::SColor*) override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return true; }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void Update(int ms) override;
    void Show(bool show) override;
    bool IsShow() override;
    void _InitText() override;

    // Asks for the package list when the game's list is empty and the request is due.
    static void SendGetNewbieRewardInfo();
    // Offers the first unclaimed package when the player's level reaches it; true when offered.
    bool CheckReward();
    // Queues the granted goods row `storeId` of package `index`; an id the package lacks is skipped.
    void AddReward(unsigned int storeId, int index);
    // Shows the next item in the obtained-goods pop-up.
    void CallbackShowReward(void*);

    // Granted rows waiting to become items (copies: a new package list may replace the game's).
    std::vector<std::pair<unsigned int, Store>> m_pending;
    std::vector<st_reward_info> m_rewardsToShow;
    int m_total = 0;
    // The offered package's position in the game's list; -1 for none.
    int m_curPackage = -1;
    int m_packageLevel = 0;
    // The pitch the last jingle was given.
    float m_lastJinglePitch = 0;

private:
    bool Busy() const;
    void UpdateRewardInfo();
    void SetRewardValue();
    fplayer::character* Clip(const char* name) const;

    st_item m_item;
    fplayer::character* m_langTitle = nullptr;
};
