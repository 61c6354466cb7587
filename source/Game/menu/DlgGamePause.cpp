// The pause panel between rounds: title, stars, enemies and the resume request.
#include "Game/menu/DlgGamePause.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/Game.h"
#include "Game/game/PreviewModels.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/ClipMember.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ModelOperation.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"

#include <cstdio>

namespace {

constexpr int kTextStart = 285;
constexpr int kTextComingRound = 1085;
constexpr int kTextFinishedRound = 1086;
// The star texts by star count 0 to 3.
constexpr int kStarTexts[DlgGamePause::kStars + 1] = {1090, 1089, 1088, 1087};
// The sounds of the first, second and third star.
constexpr int kStarSounds[DlgGamePause::kStars] = {75, 76, 77};
constexpr float kEnemyScale = 2.5f;
// The play button's frames.
constexpr int kPlayNormal = 0, kPlayPressed = 1, kPlayObserver = 3;

// The slots the models go to by the number of kinds: one in the middle of the three, two in the
// middle of the four, three in all of the three, four in all of the four.
const std::vector<int>& SlotsFor(size_t kinds)
{
    static const std::vector<int> kNone, kOne = {5}, kTwo = {1, 2}, kThree = {4, 5, 6}, kFour = {0, 1, 2, 3};
    switch (kinds) {
    case 1: return kOne;
    case 2: return kTwo;
    case 3: return kThree;
    case 4: return kFour;
    // No kinds, or more than four, get no slots, and SetEnemyFishModelList then deletes whatever
    // it built.
    default: return kNone;
    }
}

PlayGround* PausePlayGround()
{
    ObjectServer* server = ObjectServer::s_instance.get();
    return server ? server->GetPlayGround() : nullptr;
}

} // namespace

DlgGamePause::DlgGamePause(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent) {}

// The dialog owns the enemy models, so those still in the slots go with it.
DlgGamePause::~DlgGamePause()
{
    ReleaseModels();
}

bool DlgGamePause::Init()
{
    DlgBase::Init();
    ScaleSwfAndSetPos(FindUnder("btn"), true, true);
    m_pTitle = FindUnder("txttitle");
    m_pStartText = FindUnder("bgstart.txtstart");
    m_pFinish = FindUnder("bgfinish");
    m_pStop = FindUnder("btnstop");
    m_pPlay = FindUnder("btnplay");
    m_pEnemy = FindUnder("bgenemy");
    for (int i = 0; i < kStars; ++i) {
        m_pStarGroups[i] = FindUnder(NumberedName("bgstaredge%02d.bgstargroup", i + 1).c_str());
    }
    m_pFinishText = FindUnder("text", m_pFinish);
    m_pFinishText01 = FindUnder("text01", m_pFinish);
    SetClipVisible(m_pFinish, false);
    SetClipFrame(m_pStop, 0);
    SetClipVisible(m_pStop, false);
    SetClipVisible(m_pEnemy, false);
    for (fplayer::character* group : m_pStarGroups) {
        SetClipFrame(group, 0);
        SetClipVisible(group, false);
        SetClipFrame(FindUnder("animstar", group), 0);
    }
    SetClipFrame(m_pPlay, kPlayNormal);
    SetClipVisible(m_pPlay, true);
    m_pGroup3 = FindUnder("bggroup02");
    m_pGroup4 = FindUnder("bggroup01");
    for (int i = 0; i < kSlots; ++i) {
        _st_enemy_fish& fish = m_fish[i];
        // Indexes 0 to 3 are bgfish01 to 04 of bggroup01; indexes from 4 on restart at bgfish01 in
        // bggroup02, so index 6 is bgfish03. SlotsFor relies on this numbering.
        fish.slot = FindUnder(i < 4 ? NumberedName("bggroup01.bgfish%02d", i + 1).c_str()
                                    : NumberedName("bggroup02.bgfish%02d", i - 3).c_str());
        fish.displaycallback = FindUnder("displaycallback", fish.slot);
        fish.text = FindUnder("text", fish.slot);
    }
    _InitText();
    // The clip is hidden directly, because Show(false) would also mark the panel as closing and
    // release models.
    SetClipVisible(m_pDlgChr, false);
    return true;
}

// Also empties the enemy counts, which SetEnemyFishModelList uses to drop the old numbers before
// filling in new ones.
void DlgGamePause::_InitText()
{
    setTxtTitle();
    SetText(m_pStartText, MenuText(kTextStart));
    for (_st_enemy_fish& fish : m_fish)
        SetText(fish.text, "");
}

void DlgGamePause::setTxtTitle()
{
    if (!m_pEnemy)
        return;
    // The visible enemy panel means a round is about to start, so the title counts one up: with
    // m_round at 2 it reads 3, and on the result panel 2. Callers must switch the panels before
    // calling this.
    const bool coming = m_pEnemy->m_visible;
    const int id = coming ? kTextComingRound : kTextFinishedRound;
    SetText(m_pTitle, FillText(MenuText(id), {coming ? m_round + 1 : m_round}).c_str());
}

void DlgGamePause::setNumRound(int round)
{
    m_round = round;
    // Before the first round there is no result to show, so the enemies appear at once.
    if (round == 0) {
        SetClipVisible(m_pFinish, false);
        SetClipVisible(m_pEnemy, true);
    }
}

void DlgGamePause::setStarResult(int stars)
{
    SetClipVisible(m_pFinish, true);
    SetClipVisible(m_pEnemy, false);
    m_stars = stars;
    // Drops any waiting enemy list, so SetEnemyFishModelList has to be called after this for the
    // enemies to follow the stars.
    m_enemiesPending = false;
}

void DlgGamePause::ReleaseModels()
{
    for (_st_enemy_fish& fish : m_fish) {
        delete fish.model;
        // Cleared so that a second release does nothing and displayCallback skips the slot.
        fish.model = nullptr;
    }
}

// Builds the models first and places them afterwards, because the layout depends on how many kinds
// could be built.
void DlgGamePause::SetEnemyFishModelList(std::map<int, int>& enemies)
{
    _InitText();
    m_enemiesPending = true;
    // A new list replaces the models of the last one.
    ReleaseModels();
    struct Built {
        Model* model;
        int count;
    };
    std::vector<Built> built;
    for (const auto& [proto, count] : enemies) {
        Model* model = CreateModelByProtoId(int(GetAppearanceIdByProtoId(proto)), int(GetDisplayInfoIdByProtoId(proto)),
                                            true);
        // A kind without a model is left out and does not count towards the layout.
        if (!model)
            continue;
        model->SetScale(eng::core::vector3d<float>(kEnemyScale, kEnemyScale, kEnemyScale));
        model->SetPosition(eng::core::vector3d<float>(0, 0, 0));
        model->SetRotation(m_fish[0].startRotation);
        // Kept hidden until displayCallback draws the model into its slot.
        model->SetVisible(false);
        built.push_back({model, count});
    }
    // Two or four kinds use the group of four slots, one or three the group of three. An empty
    // list counts as even and shows the group of four with nothing in it.
    const bool even = built.size() % 2 == 0;
    SetClipVisible(m_pGroup4, even);
    SetClipVisible(m_pGroup3, !even);
    const std::vector<int>& slots = SlotsFor(built.size());
    for (size_t i = 0; i < built.size(); ++i) {
        // A model that gets no slot has no other owner, so it is deleted here.
        if (i >= slots.size()) {
            delete built[i].model;
            continue;
        }
        _st_enemy_fish& fish = m_fish[slots[i]];
        // From here the slot owns the model, and ReleaseModels frees it.
        fish.model = built[i].model;
        SetText(fish.text, FillText("x %d", {built[i].count}).c_str());
    }
}

bool DlgGamePause::Observer() const
{
    return g_bObserverMode;
}

bool DlgGamePause::ResultShown() const
{
    return m_pFinish && m_pFinish->m_visible;
}

void DlgGamePause::Show(bool show)
{
    if (show) {
        // Read once per showing; the touch handlers use this copy to ignore an observer's touches.
        m_observer = Observer();
        m_resultTimer = 0;
        m_closing = false;
        if (m_observer)
            SetClipFrame(m_pPlay, kPlayObserver);
        DisplayGamePause();
    } else {
        // Marks the panel closed so Update does not close it again. The models go on every hide,
        // so a later showing needs a new enemy list.
        m_closing = true;
        ReleaseModels();
    }
    DlgBase::Show(show);
}

void DlgGamePause::DisplayGamePause()
{
    // Restarts the star reveal from the first star.
    m_revealStep = 0;
    if (m_pStarGroups[0] && m_pStarGroups[1] && m_pStarGroups[2])
        for (fplayer::character* group : m_pStarGroups)
            SetClipVisible(group, false);
    setTxtTitle();
    // The array holds one text for each star count from 0 to 3; another value leaves the old text
    // in place.
    if (m_stars >= 0 && m_stars <= kStars) {
        const std::string text = MenuText(kStarTexts[m_stars]);
        SetText(m_pFinishText, text.c_str());
        SetText(m_pFinishText01, text.c_str());
    }
}

void DlgGamePause::Close()
{
    m_closing = true;
    Show(false);
}

void DlgGamePause::Update(int ms)
{
    DlgBase::Update(ms);
    // With no result on screen the panel follows the match and closes as soon as the PlayGround is
    // no longer paused.
    if (!ResultShown()) {
        PlayGround* ground = PausePlayGround();
        if (ground && !m_closing && !ground->m_paused)
            Close();
    } else {
        m_resultTimer += ms;
        if (m_resultTimer > kResultMs) {
            // After its time the result gives way to the waiting enemies, or the panel closes if
            // there are none. Hiding m_pFinish makes ResultShown false, so later updates take the
            // branch above.
            if (m_enemiesPending) {
                SetClipVisible(m_pFinish, false);
                SetClipVisible(m_pEnemy, true);
                // Comes after the panels are switched, since the title depends on which one is
                // visible.
                setTxtTitle();
            } else if (!m_closing) {
                Close();
                return;
            }
        }
    }
    // An even step means the star at half that step may start, an odd one that it is playing. With
    // two stars m_revealStep goes 0, 1, 2, 3, 4 and stays at 4, since the third star was not
    // earned.
    for (int star = 0; star < kStars; ++star)
        if (m_stars > star && m_revealStep == 2 * star && m_pStarGroups[star]) {
            SetClipVisible(m_pStarGroups[star], true);
            m_pStarGroups[star]->goto_frame(0);
            m_pStarGroups[star]->set_play_state(fplayer::character::PLAY);
            m_revealStep = 2 * star + 1;
        }
    UpdateEndAnim();
}

void DlgGamePause::UpdateEndAnim()
{
    // Nothing is playing on an even step.
    if (m_revealStep % 2 == 0 || m_revealStep > kRevealDone)
        return;
    // Integer division finds the playing star: step 3 gives index 1, the second star.
    const int star = m_revealStep / 2;
    fplayer::character* group = m_pStarGroups[star];
    if (!group)
        return;
    const int frames = group->get_frame_count();
    // With 20 frames the end is caught from frame 18 on, then the clip is set to frame 19 and
    // stopped there.
    if (group->get_current_frame() < frames - 2)
        return;
    group->goto_frame(frames - 1);
    group->set_play_state(fplayer::character::STOP);
    SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(kStarSounds[star]), nullptr, 0);
    // The step turns even, which lets the next update start the following star.
    ++m_revealStep;
}

// ---- touches ----

bool DlgGamePause::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    // An observer cannot resume the match, so the button keeps its observer frame.
    if (EffectRunning() || !ch || ch != m_pPlay || m_observer)
        return false;
    SetClipFrame(m_pPlay, kPlayPressed);
    return true;
}

bool DlgGamePause::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (EffectRunning() || !ch || ch != m_pPlay || m_observer)
        return false;
    SetClipFrame(m_pPlay, kPlayNormal);
    return true;
}

bool DlgGamePause::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (EffectRunning() || !ch || ch != m_pPlay || m_observer)
        return false;
    // Only asks the server to resume. The panel stays open until Update sees that the PlayGround
    // is no longer paused.
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendPauseGame(0);
    return true;
}

// ---- drawing ----

void DlgGamePause::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    if (!callback)
        return;
    for (int i = 0; i < kSlots; ++i) {
        if (!m_fish[i].displaycallback)
            continue;
        // The slot index becomes the callback id, by which displayCallback finds the enemy to
        // draw.
        auto* params = new DisplayCallbackParams(i, m_pMenu);
        m_displayCallbacks.push_back(params);
        RoradeVO::RegisterDisplayCallback(m_fish[i].displaycallback, callback, params);
    }
    // The background mask takes the first id after the slots, which displayCallback ignores.
    RegisterBgMask(callback, kSlots);
}

void DlgGamePause::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    // Covers slots that got no model as well as ids outside the slots.
    if (id < 0 || id >= kSlots || !m_fish[id].model)
        return;
    _st_enemy_fish& fish = m_fish[id];
    fish.model->SetVisible(true);
    // The callback delivers a position and a size while the rectangle takes two corners, hence the
    // sums.
    ModelOperation::TurnAndRender(fish.model, fish.pivot, Game::m_frameTime, eng::core::rect<int>(x, y, x + w, y + h),
                                  eng::core::vector3d<float>(-7, 7, 7), eng::core::vector3d<float>(0, 0, 0));
}
