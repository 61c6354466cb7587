#pragma once
// The enhancement screen's roll window over one attribute slot of one fish: its stars and
// progress, current value, possible outcomes, the cost of a roll and the roll counter. It sends
// a roll, reveals the result with a timed fade, stars and effects, and keeps the result once the
// server accepts it. The attribute text builders serve the screen's list and the session too.
// Game thread only.
#include "Game/menu/AttributeText.h"
#include "base/utils/kqvString.h"

#include <cstdint>

class BaseMenu;
class DlgBase;
struct st_strengthen_info;
struct st_strengthen_attri;
namespace fplayer {
class character;
}

// Asks for every fish's enhancement record and waits for the reply.
void SendEnhanceQuery();

// The stars a slot shows: its star level + 1 when detailed, else 0; a level past what five stars
// can show shows them all, never wrapping round to fewer.
int StrengthenShownStars(const st_strengthen_attri& slot);

enum StarState {
    STAR_EMPTY = 0,
    STAR_START = 1,
    STAR_FILLING = 2,
    STAR_PARTIAL = 3,
    STAR_PARTIAL_FILLED = 4,
    STAR_COMPLETING = 5,
    STAR_FULL = 6,
};

struct st_strengthen_star {
    void init(BaseMenu* menu, fplayer::character* clip);
    void setState(StarState state, int target);
    // One step of the filling or completion; true while it still moves.
    bool advance();
    int animLastFrame() const;

    BaseMenu* m_pMenu = nullptr;
    fplayer::character* m_clip = nullptr;
    fplayer::character* m_bg = nullptr;
    fplayer::character* m_anim = nullptr;
    fplayer::character* m_bigStar = nullptr;
    StarState m_state = STAR_EMPTY;
    int32_t m_target = 0;
};

struct st_strengthen_window {
    enum State {
        STATE_IDLE = 0,
        STATE_ROLL_SENT = 1,
        STATE_WAITING = 2,
        STATE_HIGHLIGHT = 3,
        STATE_END = 4,
        STATE_REVEALING = 5,
        STATE_FAILED = 6,
    };
    static constexpr int kStars = 5;
    static constexpr int kRevealInfoMs = 100;
    static constexpr int kRevealKeepMs = 1000;
    static constexpr int kRevealEndMs = 3200;

    st_strengthen_window() = default;
    ~st_strengthen_window();
    st_strengthen_window(const st_strengthen_window&) = delete;
    st_strengthen_window& operator=(const st_strengthen_window&) = delete;

    // owner: the screen the money checks return to; root: the window's clip.
    void init(DlgBase* owner, BaseMenu* menu, fplayer::character* root);
    void initText();
    void show(bool visible, int fish, int slot);
    bool isVisible() const;
    void update(int ms);
    // True when the clip was one of the window's buttons.
    bool onPressed(const fplayer::character* ch);
    bool onReleased(const fplayer::character* ch);
    bool onClicked(const fplayer::character* ch);
    void refreshAttri(uint32_t fishId, uint32_t slotId);
    void setInfo(int fish, int slot);
    void setStar(int full, int upto, uint32_t progress, uint32_t needed, bool animate);
    void SetTxtAlpha(int alpha);
    void showEffect(bool idle);
    void destroyEffects();
    void showBall(bool visible);
    // The effect the screen draws into the ball: the idle one first.
    int shownEffect() const { return m_idleEffect ? m_idleEffect : m_rollEffect; }
    fplayer::character* root() const { return m_root; }
    fplayer::character* ballCallbackClip() const { return m_ballCallback; }

    // The outcome texts of a slot: even entries left, odd right.
    static void getAttriText(const st_strengthen_attri& slot, kqv::string_t<512u>& left, kqv::string_t<512u>& right);

    DlgBase* m_owner = nullptr;
    BaseMenu* m_pMenu = nullptr;
    fplayer::character* m_root = nullptr;
    fplayer::character* m_btnClose = nullptr;
    fplayer::character* m_txtTime = nullptr;
    fplayer::character* m_txtTitle = nullptr;
    fplayer::character* m_txtMaxTitle = nullptr;
    fplayer::character* m_txtOutcomeLeft = nullptr;
    fplayer::character* m_txtOutcomeRight = nullptr;
    fplayer::character* m_txtQuality = nullptr;
    fplayer::character* m_txtRolled = nullptr;
    fplayer::character* m_txtCurrentTitle = nullptr;
    fplayer::character* m_txtCurrent = nullptr;
    fplayer::character* m_txtExplain = nullptr;
    fplayer::character* m_progress = nullptr;
    fplayer::character* m_btnRoll = nullptr;
    fplayer::character* m_btnRollText = nullptr;
    fplayer::character* m_btnKeep = nullptr;
    fplayer::character* m_btnKeepText = nullptr;
    fplayer::character* m_ball = nullptr;
    fplayer::character* m_ballHighlight = nullptr;
    fplayer::character* m_ballCallback = nullptr;
    fplayer::character* m_light = nullptr;
    fplayer::character* m_txtResult = nullptr;
    fplayer::character* m_txtAttri = nullptr;
    fplayer::character* m_txtTip = nullptr;
    fplayer::character* m_txtCost[2] = {};

    // The shown fish by its id: a reply may replace or reorder the game's records while the window
    // is open, so no reference into that list is kept.
    bool m_hasRecord = false;
    uint32_t m_fishId = 0;
    int m_fish = -1;
    int m_slot = -1;
    int m_state = STATE_IDLE;
    int m_elapsed = 0;
    bool m_noticePending = false;
    bool m_refreshRequested = false;
    bool m_highlight = false;
    bool m_sameKind = false;
    uint32_t m_rolledKind = 0;
    uint32_t m_rolledValue = 0;
    uint32_t m_rolledQuality = 0;
    int m_idleEffect = 0;
    int m_rollEffect = 0;
    st_strengthen_star m_stars[kStars];
    int m_starsShownBefore = 0;
    bool m_starsAnimating = false;
    uint32_t m_needed[2] = {};

private:
    fplayer::character* find(const char* path) const;
    void text(fplayer::character* clip, const char* value);
    void uiText(fplayer::character* clip, int id);
    void resetToIdle();
    bool rolling() const { return m_state != STATE_IDLE; }
    st_strengthen_info* shownRecord();
    st_strengthen_attri* shownSlot();
    // setInfo again on the shown fish wherever it stands now; nothing when it left the list.
    void refreshInfo();
    void clickRoll();
    void clickKeep();
    bool costsAffordable(const st_strengthen_attri& slot);
    void reveal(int ms);
    void advanceStars();
    static void buttonFrame(fplayer::character* button, int frame);
};
