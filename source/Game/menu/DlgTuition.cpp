/*
 * Drives the tutorial page laid over the game: it binds the clips of one Flash movie and shows,
 * places and fills arrows, animated hints, speech bubbles, text and buttons as its callers ask.
 * Init finds the clips once and records their resting sizes and positions, and the later placement
 * and reset code measures from those values. Opening the page hides most of its clips, so the
 * methods that open it on demand do so before they make their own clip visible. Button clicks go
 * to TuitionMgr, which holds the current step, while Update runs the timed parts. Clips missing
 * from the movie stay null, and the small helpers below skip them.
 */
#include "Game/menu/DlgTuition.h"

#include "Game/Network/GameRoom.h"
#include "Game/game/Game.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/TuitionMgr.h"
#include "Game/strings/StringManager.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Upper limit for the counter in ThrowItemSuccessAndSaveConfig: the saved value climbs to 2 and
// then stays there.
int tar_throw_item_count = 2;

namespace {

// Width and height of the coordinate space used for the edge tests below; clip positions are
// compared with these and not with the device's pixels.
constexpr float kResWidth = 960.0f;
constexpr float kResHeight = 640.0f;
constexpr int kTotalToNextTuition = 5;

// The position in this table is the animation id that callers pass, so entries can't be reordered:
// _InitText relies on 6, 7, 16, 17 and 22, ShowTuitionAnim on 2 and on 10 to 12. Ids 2 and 3 name
// the same clip, but only id 2 gets the screen edge test.
const char* const kAnimClips[DlgTuition::kAnims] = {
    "animhand01",  "animtraction", "animhand02",     "animhand02",     "animup",           "animdown",
    "animtip",     "animDrag",     "animeatfish",    "animtraction01", "otherres.bgfishlevel",
    "otherres.bgfish01", "otherres.bgfish02", "animtraction02", "animtraction03", "animgravity", "animspeedup",
    "animstop",    "animclick",    "animlvup",       "animavoid",      "animsmaller",      "animlv5",
    "animeat",     "animfingerclick02", "animfingerclick01", "animsamelevelfish", "bgcaozuo"};
// Shifts from the requested point to the clip's own origin, for ids 0 to 9 only. Id 2 asked for at
// (480, 320) is placed at (435, 165); ids from 10 up get no shift.
const float kAnimOffsetX[10] = {-100, 0, -45, -45, 0, 0, 0, 0, 0, -45};
const float kAnimOffsetY[10] = {-60, 0, -155, -155, 0, 0, 0, 0, 0, -155};

void Visible(fplayer::character* clip, bool visible)
{
    if (clip)
        clip->m_visible = visible;
}

bool IsVisible(fplayer::character* clip) { return clip && clip->m_visible; }

void Stop(fplayer::character* clip, int frame)
{
    if (clip)
        RoradeVO::GotoFrame(clip, frame, false, -1);
}

// Names the last frame as the end of the run, so a clip of 30 frames gets 29; ShowPlaying passes
// -1 instead and leaves the stopping to Update.
void PlayToEnd(fplayer::character* clip)
{
    if (clip)
        RoradeVO::GotoFrame(clip, 0, true, clip->get_frame_count() - 1);
}

// Puts a clip into its final pose, which the bubbles need before they are measured. The max keeps
// the frame at 0 when the clip reports no frames.
void StopOnLast(fplayer::character* clip)
{
    if (clip)
        RoradeVO::GotoFrame(clip, std::max(0, clip->get_frame_count() - 1), false, -1);
}

void SetClipText(BaseMenu* menu, fplayer::character* clip, const std::string& text)
{
    if (menu && clip)
        menu->SetSWFText(clip, text.c_str(), eng::video::SColor(0));
}

// A null name means a silent step; without a sound manager the call does nothing.
void PlaySound(const char* sound)
{
    if (!sound)
        return;
    if (VurSoundManager* sounds = VurSoundManager::s_instance.get())
        sounds->Play2D(sound, 0, false, 2, 0, false);
}

// Puts the current user's id before the suffix, so that players sharing a device keep separate
// settings. Both the game and the user may be null here.
std::string UserKey(const char* suffix)
{
    Game* game = Game::s_instance.get();
    const GameRoomUser* user = game ? game->GetCurUser() : nullptr;
    return std::string(user ? user->m_userId.c_str() : "") + suffix;
}

// Shows or hides the root; a root that becomes visible plays from frame 0.
void ShowPlaying(fplayer::character* root, bool visible)
{
    // Leaving early when nothing changes keeps a repeated call from restarting an animation that
    // is already running.
    if (!root || root->m_visible == visible)
        return;
    root->m_visible = visible;
    if (visible)
        RoradeVO::GotoFrame(root, 0, true, -1);
}

} // namespace

// ---- bubble records ----

void _st_bubble::init(BaseMenu* owner)
{
    menu = owner;
    if (!root)
        return;
    top = RoradeVO::Find("chat_top", root);
    mid = RoradeVO::Find("chat_mid", root);
    bot = RoradeVO::Find("chat_bot", root);
    // These two resting values are the baseline for setBubbleSize. They have to be read before the
    // first resize, since a second init on a stretched bubble would take the stretched size as its
    // baseline.
    midBaseHeight = mid ? GetClipMember(mid, "_height") : 0.0f;
    botBaseY = bot ? GetClipMember(bot, "_y") : 0.0f;
}

// Stretches the middle piece to the text, then shifts the text and the bottom piece to match. With
// a text height of 60, a line of 20 and 2 lines, h is 20; at scale 1 and a resting height of 10,
// the middle becomes 20 high, the text moves down 5 and the bottom piece 9.9. The results come
// from the resting values, so repeated calls don't add up.
void _st_bubble::setBubbleSize(fplayer::character* text, float line, float baseY, int lines)
{
    if (!root || !text || !top || !mid || !bot)
        return;
    float h = GetClipMember(text, "textHeight") - float(lines) * line;
    // Text no taller than the allowed lines would give zero or a negative height, so the middle
    // piece keeps at least 1.
    if (h < 1.0f)
        h = 1.0f;
    // The length of the first matrix row is the clip's scale on screen, and a negative determinant
    // means it is mirrored, hence the sign change. Dividing by it turns h into the clip's own
    // units: h of 20 at scale 0.5 becomes 40. A scale close to zero skips the division.
    const fplayer::matrix& m = mid->get_world_matrix();
    float s = std::sqrt(m.m_[0][0] * m.m_[0][0] + m.m_[0][1] * m.m_[0][1]);
    if (m.m_[0][0] * m.m_[1][1] - m.m_[0][1] * m.m_[1][0] < 0)
        s = -s;
    const float hm = (s > -0.000001f && s < 0.000001f) ? h : h / s;
    SetClipMember(mid, "_height", hm);
    SetClipMember(text, "_y", baseY + (h - midBaseHeight) * 0.5f);
    SetClipMember(bot, "_y", botBaseY + (hm - midBaseHeight) - 0.1f);
}

void _st_tip_bubble::init(BaseMenu* owner)
{
    menu = owner;
    if (!root)
        return;
    text = RoradeVO::Find("text", root);
    // The order is the direction code used by the placement methods: 0 bgright, 1 bgup, 2 bgdown,
    // 3 bgleft. Changing it would show the wrong background for a computed direction.
    const char* const backgrounds[4] = {"bggroup.bgright", "bggroup.bgup", "bggroup.bgdown", "bggroup.bgleft"};
    for (int i = 0; i < 4; ++i) {
        bubbles[i].root = RoradeVO::Find(backgrounds[i], root);
        bubbles[i].init(owner);
    }
    // The pose must be the final one before the text is measured below.
    StopOnLast(root);
    if (text) {
        // A short sample gives the height of a single line, which setBubbleSize later multiplies
        // by the line count. The text's resting _y is read here too, before any resize moves it.
        SetClipText(menu, text, "abc");
        lineHeight = GetClipMember(text, "textHeight");
        textBaseY = GetClipMember(text, "_y");
        SetClipText(menu, text, "");
    }
    root->m_visible = false;
}

void _st_tip_bubble::show(bool visible) { ShowPlaying(root, visible); }

// Picks the corner of the point p where the bubble goes, keeping o away from it; a request from 0
// to 3 forces the direction, other values choose by free space. For a 200 by 100 bubble, p (100,
// 300) and o (20, 10), the right side fits (320 < 955) and there is room above (190 >= 5), so
// direction 2 at (120, 190). With p.X at 900 the right side fails (1120), giving direction 0 at
// (680, 190).
void _st_tip_bubble::GetPosAndDirBasedOnPos(eng::core::vector2d<float>& pos, int& direction,
                                            eng::core::vector2d<float> p, eng::core::vector2d<float> o,
                                            int requested) const
{
    const float w = root ? GetClipMember(root, "_width") : 0.0f;
    const float h = root ? GetClipMember(root, "_height") : 0.0f;
    const bool automatic = requested < 0 || requested > 3;
    const bool fitsRight = p.X + o.X + w < kResWidth - 5.0f;
    const bool roomAbove = p.Y - o.Y - h >= 5.0f;
    // A forced 2 or 3 is taken without the fit tests; a forced 0 or 1 falls through to the
    // left-hand placement below.
    if (requested == 3 || requested == 2 || (automatic && fitsRight)) {
        direction = requested == 3 ? 3 : requested == 2 ? 2 : (roomAbove ? 2 : 3);
        pos = direction == 2 ? eng::core::vector2d<float>(p.X + o.X, p.Y - o.Y - h)
                             : eng::core::vector2d<float>(p.X + o.X, p.Y + o.Y);
        return;
    }
    // A bubble on the left never starts closer than 5 to the screen's left edge, even if it then
    // covers the point.
    const float x = std::max(5.0f, p.X - o.X - w);
    direction = requested == 1 ? 1 : ((roomAbove || requested == 0) ? 0 : 1);
    pos = direction == 0 ? eng::core::vector2d<float>(x, p.Y - o.Y - h) : eng::core::vector2d<float>(x, p.Y - o.Y);
}

// Turns a button into a centre point and an offset of half its size times factor: 1 starts the
// bubble at the button's edge, 0 at its centre. A button 80 wide with factor 0.5 gives an offset
// of 20. A null button yields (0, 0) with direction 3.
void _st_tip_bubble::GetPosAndDirBasedOnButton(eng::core::vector2d<float>& pos, int& direction,
                                               fplayer::character* button, eng::core::vector2d<float> factor) const
{
    if (!button) {
        pos = {0, 0};
        direction = 3;
        return;
    }
    const eng::core::vector2d<float> centre(DlgBase::GetChrCenterSwfX(button), DlgBase::GetChrCenterSwfY(button));
    const eng::core::vector2d<float> offset(GetClipMember(button, "_width") * 0.5f * factor.X,
                                            GetClipMember(button, "_height") * 0.5f * factor.Y);
    GetPosAndDirBasedOnPos(pos, direction, centre, offset, -1);
}

// Expects a direction from 0 to 3; another value would hide all four backgrounds. It also makes
// the root visible, which the two callers below undo before they call show.
void _st_tip_bubble::SetPosAndDir(eng::core::vector2d<float> pos, int direction)
{
    if (!root)
        return;
    SetClipMember(root, "_x", pos.X);
    SetClipMember(root, "_y", pos.Y);
    dir = direction;
    for (int i = 0; i < 4; ++i)
        Visible(bubbles[i].root, i == direction);
    root->m_visible = true;
}

void _st_tip_bubble::ShowBasedOnButton(bool visible, const std::string& shown, fplayer::character* button,
                                       eng::core::vector2d<float> factor, int lines)
{
    // Remembered because SetPosAndDir turns the root on. Without restoring it, show would find the
    // root already visible and never start the opening animation.
    const bool wasVisible = IsVisible(root);
    if (visible && root) {
        SetClipText(menu, text, shown);
        StopOnLast(root);
        eng::core::vector2d<float> pos;
        int direction = 3;
        GetPosAndDirBasedOnButton(pos, direction, button, factor);
        // Each direction has its own three pieces, so the direction has to be known before the
        // right one can be resized.
        bubbles[direction].setBubbleSize(text, lineHeight, textBaseY, lines);
        SetPosAndDir(pos, direction);
        root->m_visible = wasVisible;
    }
    show(visible);
}

void _st_tip_bubble::ShowBasedOnPos(bool visible, const std::string& shown, eng::core::vector2d<float> pos,
                                    eng::core::vector2d<float> offset, bool animate, int lines, int direction)
{
    const bool wasVisible = IsVisible(root);
    if (visible && root) {
        SetClipText(menu, text, shown);
        StopOnLast(root);
        eng::core::vector2d<float> at;
        int chosen = 3;
        GetPosAndDirBasedOnPos(at, chosen, pos, offset, direction);
        bubbles[chosen].setBubbleSize(text, lineHeight, textBaseY, lines);
        SetPosAndDir(at, chosen);
        root->m_visible = wasVisible;
    }
    show(visible);
    // show may just have started the animation from frame 0; a caller that wants no animation gets
    // the final pose at once.
    if (!animate)
        StopOnLast(root);
}

void _st_tip_hand::init(BaseMenu* owner)
{
    menu = owner;
    if (!root)
        return;
    // The index doesn't follow the numbers in the clip names: fingers[1] is animfingerclick03 and
    // fingers[2] is animfingerclick02.
    const char* const names[4] = {"animfingerclick01", "animfingerclick03", "animfingerclick02", "animfingerclick04"};
    for (int i = 0; i < 4; ++i) {
        fingers[i] = RoradeVO::Find(names[i], root);
        Visible(fingers[i], false);
    }
}

// Switches the root alone; init has hidden the four fingers, and each stays hidden until it is
// turned on itself.
void _st_tip_hand::show(bool visible) { Visible(root, visible); }

void DlgTuition::_st_mermaid_bubble::init(BaseMenu* owner, bool)
{
    menu = owner;
    if (!root)
        return;
    const char* const names[2] = {"zuobian", "youbian"};
    for (int i = 0; i < 2; ++i) {
        Side& side = sides[i];
        side.root = RoradeVO::Find(names[i], root);
        if (!side.root)
            continue;
        side.name = RoradeVO::Find("text01", side.root);
        side.text = RoradeVO::Find("text02", side.root);
        side.portrait = RoradeVO::Find("bgfish", side.root);
        side.marker = RoradeVO::Find("anim", side.root);
        Stop(side.portrait, 0);
        Visible(side.marker, false);
    }
    setInfo("", 0, true, 0);
    StopOnLast(root);
    // Starting hidden matters: ShowFishBubble plays the opening animation only when the visibility
    // changes.
    root->m_visible = false;
}

// Fills one side and hides the other. The marker appears at once for a delay of 0; a positive
// delay leaves it to Update, and a negative one keeps it hidden. Each call restarts the wait.
void DlgTuition::_st_mermaid_bubble::setInfo(const std::string& text, int speaker, bool left, int delayMs)
{
    Visible(sides[0].root, left);
    Visible(sides[1].root, !left);
    Side& side = sides[left ? 0 : 1];
    // Speakers 0 and 1 have their own names, and any other number takes the third.
    const int nameId = speaker == 0 ? 2025 : speaker == 1 ? 2131 : 2132;
    SetClipText(menu, side.name, CStringManager::GetString(nameId));
    SetClipText(menu, side.text, text);
    if (side.portrait) {
        // The speaker number picks the portrait frame and wraps round: speaker 5 with 3 frames
        // shows frame 2. The test on frames avoids a modulo by zero.
        const int frames = side.portrait->get_frame_count();
        Stop(side.portrait, frames > 0 ? speaker % frames : 0);
    }
    delay = delayMs;
    elapsed = 0;
    Visible(side.marker, delayMs == 0);
}

void DlgTuition::_teach_begin_sure::init(BaseMenu* owner)
{
    menu = owner;
    if (!root)
        return;
    title = RoradeVO::Find("txttitle", root);
    text = RoradeVO::Find("bgnewteach.text", root);
    btn1 = RoradeVO::Find("buttongroup.btn01", root);
    btn1Anim = RoradeVO::Find("buttongroup.btn01.anim", root);
    btn1Txt = RoradeVO::Find("buttongroup.btn01.txt", root);
    btn2 = RoradeVO::Find("buttongroup.btn02", root);
    btn2Anim = RoradeVO::Find("buttongroup.btn02.anim", root);
    btn2Txt = RoradeVO::Find("buttongroup.btn02.txt", root);
    Stop(btn1Anim, 0);
    Stop(btn2Anim, 0);
    root->m_visible = false;
}

// Puts title and body back to their starting text and sets the button labels. It runs on each
// opening, so the wording of an earlier question doesn't carry over.
void DlgTuition::_teach_begin_sure::initText()
{
    SetClipText(menu, title, "");
    SetClipText(menu, text, "");
    SetClipText(menu, btn1Txt, CStringManager::GetString(135));
    SetClipText(menu, btn2Txt, CStringManager::GetString(136));
}

// ---- the dialog ----

fplayer::character* DlgTuition::Sub(const char* path, fplayer::character* parent)
{
    // A null parent means the whole dialog is searched. Callers therefore test their parent clip
    // first; otherwise a missing group could bind a clip of the same name elsewhere in the dialog.
    fplayer::character* from = parent ? parent : m_pDlgChr;
    return from ? RoradeVO::Find(path, from) : nullptr;
}

// Binds the clips, records the resting values and leaves the page closed. It returns true even
// when clips are missing, so later code has to allow for null members.
bool DlgTuition::Init()
{
    DlgBase::Init();
    m_displayCallback = Sub("displaycallback");
    m_arrowGroup = Sub("bgarrowgroup");
    m_infoGroup = Sub("bginfogroup");
    m_buttonGroup = Sub("buttongroup");
    m_desText = Sub("text");
    m_otherRes = Sub("otherres");
    m_background = Sub("background");
    m_teachGroup = Sub("bgteachgroup");
    m_btn = Sub("btn");
    const char* const arrows[4] = {"animleft", "animright", "animup", "animbottom"};
    for (int i = 0; i < 4; ++i)
        m_arrows[i] = m_arrowGroup ? Sub(arrows[i], m_arrowGroup) : nullptr;
    m_btnNext = m_buttonGroup ? Sub("btn01", m_buttonGroup) : nullptr;
    m_btnSkip = m_buttonGroup ? Sub("btn02", m_buttonGroup) : nullptr;
    for (fplayer::character* button : {m_btnNext, m_btnSkip})
        if (button)
            Stop(Sub("anim", button), 0);
    // The root has to be set before init, which stops early without one; the same goes for the tip
    // and mermaid bubbles below.
    m_teachBeginSure.root = Sub("bgnewteach");
    m_teachBeginSure.init(m_pMenu);
    m_tipBox = Sub("bgprocess");
    m_tipBoxMenu = m_pMenu;
    const char* const boxTexts[3] = {"text01", "text02", "text03"};
    for (int i = 0; i < 3; ++i)
        m_tipBoxTexts[i] = m_tipBox ? Sub(boxTexts[i], m_tipBox) : nullptr;
    Visible(m_tipBox, false);
    m_tipBubble.root = Sub("bgtipgroup");
    m_tipBubble.init(m_pMenu);
    m_mermaidBubble.root = Sub("bgheadtip01");
    m_mermaidBubble.init(m_pMenu, true);
    m_smallBubbleGroup = Sub("bgpopwaitchatgroup");
    Visible(m_smallBubbleGroup, false);
    m_instructionBox = Sub("bg");
    m_instructionText = m_instructionBox ? Sub("txtinstructions", m_instructionBox) : nullptr;
    m_btnOk = m_instructionBox ? Sub("btnok", m_instructionBox) : nullptr;
    Stop(m_btnOk, 0);
    m_btnOkText = m_btnOk ? Sub("text", m_btnOk) : nullptr;
    m_light = Sub("bglight");
    // Taken while both buttons still stand where the movie put them. Show calls ResetBtnPosX, so
    // these must be set before the Show(false) at the end of Init.
    m_btnNextHomeX = m_btnNext ? GetClipMember(m_btnNext, "_x") : 0.0f;
    m_btnSkipHomeX = m_btnSkip ? GetClipMember(m_btnSkip, "_x") : 0.0f;
    for (int i = 0; i < kAnims; ++i) {
        m_anims[i] = Sub(kAnimClips[i]);
        Stop(m_anims[i], 0);
        Visible(m_anims[i], false);
    }
    if (m_mermaidBubble.root)
        RegisterChNewPos(m_mermaidBubble.root, ADJUST_BOTTOM_LEFT);
    if (m_buttonGroup)
        RegisterChNewPos(m_buttonGroup, ADJUST_BOTTOM_RIGHT);
    if (m_background)
        RegisterChNewPos(m_background, ADJUST_BOTTOM);
    if (m_infoGroup)
        RegisterChNewPos(m_infoGroup, ADJUST_BOTTOM);
    ScaleSwfAndSetPos(m_background, true, false);
    ScaleSwfAndSetPos(m_teachGroup, true, true);
    ScaleSwfAndSetPos(m_btn, true, true);
    if (m_tipBox) {
        ScaleSwfAndSetPos(Sub("bgteachgroup", m_tipBox), true, true);
        ScaleSwfAndSetPos(Sub("btn", m_tipBox), true, true);
    }
    Show(false);
    if (TuitionMgr* manager = TuitionMgr::s_instance.get()) {
        // The list is a local that is passed by address, so that address is valid only until the
        // call returns.
        std::vector<fplayer::character*> list{m_btn};
        manager->InitResponseCh(kTotalToNextTuition, 6, this, m_btn, &list, {0, 0}, false, false, false, {0, 0},
                                true, false, {0, 0});
    }
    return true;
}

// The marked fish is kept in the aquarium, not here, so hiding the arrow or closing the page has
// to reset it or the mark would outlast the hint.
void DlgTuition::ClearPointedFish()
{
    if (Aquarium* tank = Aquarium::s_instance.get())
        tank->m_tutorialTargetFish = 0;
}

// Opening gives a blank page: texts are filled, then the clips are hidden, and callers turn on
// what they need afterwards. Either way the buttons return home and a pending hide from
// SetTuitionPageVisible is forgotten, which is why that method calls DlgBase::Show directly.
void DlgTuition::Show(bool show)
{
    if (show) {
        _InitText();
        SetAllChVisible(false);
    } else {
        ClearPointedFish();
    }
    ResetBtnPosX();
    m_pageVisibleMemory = false;
    m_pageHidden = false;
    DlgBase::Show(show);
}

void DlgTuition::_InitText()
{
    m_teachBeginSure.initText();
    SetClipText(m_pMenu, m_anims[6] ? Sub("txtinfo", m_anims[6]) : nullptr, CStringManager::GetString(1338));
    SetClipText(m_pMenu, m_anims[7] ? Sub("txtinfo", m_anims[7]) : nullptr, CStringManager::GetString(1337));
    SetClipText(m_pMenu, m_btnOkText, CStringManager::GetString(20));
    // Pairs of animation id and string id. The null test in the loop matters because the dialog
    // has a \"text\" clip of its own, m_desText, which Sub would find if it were given a null
    // parent.
    const std::pair<int, int> texts[] = {{16, 1610}, {22, 1612}, {17, 1613}};
    for (const auto& [anim, id] : texts)
        SetClipText(m_pMenu, m_anims[anim] ? Sub("text", m_anims[anim]) : nullptr, CStringManager::GetString(id));
}

void DlgTuition::SetAllChVisible(bool visible)
{
    Visible(m_arrowGroup, visible);
    if (!visible)
        ClearPointedFish();
    for (fplayer::character* clip : {m_infoGroup, m_buttonGroup, m_desText, m_otherRes, m_background, m_teachGroup, m_btn})
        Visible(clip, visible);
    if (visible)
        m_teachBeginSure.initText();
    Visible(m_teachBeginSure.root, visible);
    for (fplayer::character* anim : m_anims)
        Visible(anim, visible);
    // Cleared on showing as well as hiding, so an extra advance button has to be set again after
    // the page opens.
    m_btnTotalToNext = nullptr;
    // The bubbles are switched only on a real change, so showing them again doesn't restart their
    // animation.
    ShowPlaying(m_tipBubble.root, visible);
    if (m_mermaidBubble.root && m_mermaidBubble.root->m_visible != visible) {
        m_mermaidBubble.root->m_visible = visible;
        if (visible)
            PlayToEnd(m_mermaidBubble.root);
    }
    if (m_smallBubbleGroup && m_smallBubbleGroup->m_visible != visible)
        m_smallBubbleGroup->m_visible = visible;
    Visible(m_instructionBox, visible);
    Visible(m_light, visible);
}

// Keeps the focus mask clip in step with the manager, parks the tip bubble once its animation
// ends, and runs the mermaid bubble's delay.
void DlgTuition::Update(int ms)
{
    if (TuitionMgr* manager = TuitionMgr::s_instance.get())
        if (m_displayCallback && m_displayCallback->m_visible != manager->IsNeedDrawFocus())
            m_displayCallback->m_visible = manager->IsNeedDrawFocus();
    // ShowPlaying starts the bubble without an end frame, so the finished animation is held on its
    // last frame here.
    fplayer::character* bubble = m_tipBubble.root;
    if (IsVisible(bubble) && bubble->get_play_state() == fplayer::character::PLAY && RoradeVO::IsAnimOver(bubble))
        StopOnLast(bubble);
    _st_mermaid_bubble& speaker = m_mermaidBubble;
    // Time counts only while the bubble is visible. With a delay of 500 and updates of 200 ms the
    // marker appears on the third, at 600; after that elapsed has reached delay and this block is
    // skipped.
    if (speaker.delay >= 0 && speaker.elapsed < speaker.delay && IsVisible(speaker.root)) {
        _st_mermaid_bubble::Side* side = IsVisible(speaker.sides[0].root)   ? &speaker.sides[0]
                                         : IsVisible(speaker.sides[1].root) ? &speaker.sides[1]
                                                                            : nullptr;
        // This leaves Update altogether, so a step added after this block would be missed whenever
        // neither side is visible.
        if (!side)
            return;
        speaker.elapsed += ms;
        if (speaker.elapsed >= speaker.delay)
            Visible(side->marker, true);
    }
}

void DlgTuition::RegisterDisplayCallback(SwfDisplayCallback callback) { AddDisplayCallback(callback, m_displayCallback, 0); }

// The rectangle and colour are ignored because the manager draws the mask from its own state;
// Update decides whether the clip carrying this callback is visible.
void DlgTuition::displayCallback(int, int, int, int, int, eng::video::SColor*)
{
    if (TuitionMgr* manager = TuitionMgr::s_instance.get())
        manager->DrawFocusMask();
}

// Shows the pressed frame only; the action waits for onClicked. While the question panel is
// visible, its two buttons are the only ones that react.
bool DlgTuition::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (IsVisible(m_teachBeginSure.root)) {
        if (ch == m_teachBeginSure.btn1)
            setAnimFrame(m_teachBeginSure.btn1Anim, 1);
        else if (ch == m_teachBeginSure.btn2)
            setAnimFrame(m_teachBeginSure.btn2Anim, 1);
        return true;
    }
    // The Next and Skip buttons hold their frames in a child named anim, while the OK button is
    // itself the animated clip. Testing ch first stops a null touch from matching a button that
    // was not found.
    if (ch && (ch == m_btnNext || ch == m_btnSkip))
        setAnimFrame(Sub("anim", const_cast<fplayer::character*>(ch)), 1);
    else if (ch && ch == m_btnOk)
        setAnimFrame(m_btnOk, 1);
    return true;
}

bool DlgTuition::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (IsVisible(m_teachBeginSure.root)) {
        if (ch == m_teachBeginSure.btn1)
            setAnimFrame(m_teachBeginSure.btn1Anim, 0);
        else if (ch == m_teachBeginSure.btn2)
            setAnimFrame(m_teachBeginSure.btn2Anim, 0);
        return true;
    }
    if (ch && (ch == m_btnNext || ch == m_btnSkip))
        setAnimFrame(Sub("anim", const_cast<fplayer::character*>(ch)), 0);
    else if (ch && ch == m_btnOk)
        setAnimFrame(m_btnOk, 0);
    return true;
}

// Next, the panel's first button and the optional extra button all advance the tutorial by the
// same path. The early return for null also keeps unbound buttons from matching.
bool DlgTuition::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    TuitionMgr* manager = TuitionMgr::s_instance.get();
    if (!ch)
        return true;
    if (ch == m_btnNext || ch == m_teachBeginSure.btn1 || (m_btnTotalToNext && ch == m_btnTotalToNext)) {
        if (manager)
            manager->Next();
        ResetBtnPosX();
    } else if (ch == m_teachBeginSure.btn2) {
        // Adds 2 to the current step: from step 3 the tutorial goes to 5.
        if (manager)
            manager->SetStep(manager->GetCurTuitionStep() + 2);
    } else if (ch == m_btnSkip) {
        if (manager)
            manager->Finish(true);
        Show(false);
        ResetBtnPosX();
    } else if (ch == m_btnOk) {
        // Closes the instruction box alone; the tutorial step does not change.
        Visible(m_instructionBox, false);
    }
    return true;
}

// dir is 0 left, 1 right, 2 up, 3 bottom, and another value shows no arrow. The page opens first
// because Show(true) hides the arrow group again.
void DlgTuition::ShowArrow(int dir, const eng::core::vector2d<float>& pos, const eng::core::vector2d<float>& offset)
{
    if (!IsShow())
        Show(true);
    if (!m_arrowGroup)
        return;
    SetClipMember(m_arrowGroup, "_x", pos.X + offset.X);
    SetClipMember(m_arrowGroup, "_y", pos.Y + offset.Y);
    for (int i = 0; i < 4; ++i)
        Visible(m_arrows[i], i == dir);
    m_arrowGroup->m_visible = true;
}

// Finds the middle of the clip's edge where an arrow of that direction belongs; a left arrow sits
// at the right edge. For a clip 100 by 40 centred at (400, 300), dir 0 gives (450, 300) and dir 3
// gives (400, 280). Another dir leaves the centre.
void DlgTuition::GetArrowPos(fplayer::character* clip, int dir, eng::core::vector2d<float>& pos) const
{
    if (!clip) {
        pos = {0, 0};
        return;
    }
    pos = {DlgBase::GetChrCenterSwfX(clip), DlgBase::GetChrCenterSwfY(clip)};
    const float w = GetClipMember(clip, "_width") * 0.5f, h = GetClipMember(clip, "_height") * 0.5f;
    if (dir == 0)
        pos.X += w;
    else if (dir == 1)
        pos.X -= w;
    else if (dir == 2)
        pos.Y += h;
    else if (dir == 3)
        pos.Y -= h;
}

// Chooses an arrow that stays on screen for a target near an edge. Top and bottom are tested
// before the sides, so the corner (10, 10) gives an up arrow at (10, 50). Target (950, 300) gives
// a right arrow at (910, 300); in the open middle, (480, 320) gives a bottom arrow at (480, 280).
void DlgTuition::GetArrowDirectAndPos(int& dir, eng::core::vector2d<float>& pos, eng::core::vector2d<float> t) const
{
    constexpr float kMargin = 40.0f;
    pos = t;
    if (t.Y <= kMargin) {
        dir = 2;
        pos.Y = t.Y + kMargin;
    } else if (t.Y > kResHeight - kMargin) {
        dir = 3;
        pos.Y = kResHeight - kMargin;
    } else if (t.X <= kMargin) {
        dir = 0;
        pos.X = t.X + kMargin;
    } else if (t.X >= kResWidth - kMargin) {
        dir = 1;
        pos.X = t.X - kMargin;
    } else {
        dir = 3;
        pos.Y = t.Y - kMargin;
    }
}

void DlgTuition::SetArrowGroupVisible(bool visible)
{
    Visible(m_arrowGroup, visible);
    if (!visible)
        ClearPointedFish();
}

fplayer::character* DlgTuition::GetTuitionAnimCh(int id) const { return id >= 0 && id < kAnims ? m_anims[id] : nullptr; }

// Shows or hides one animation by id. Page and animation share the flag: hiding an animation while
// the page is open closes the page as well, and showing one opens it.
void DlgTuition::ShowTuitionAnim(bool show, int id, const eng::core::vector2d<float>& pos)
{
    if (IsShow() != show)
        Show(show);
    fplayer::character* clip = GetTuitionAnimCh(id);
    if (!clip)
        return;
    bool place = true;
    // Clips with several frames are rewound on hiding and started on showing only if they aren't
    // playing, so repeated calls move the clip without restarting it.
    if (clip->get_frame_count() >= 2) {
        if (!show) {
            Stop(clip, 0);
            place = false;
        } else if (clip->get_play_state() != fplayer::character::PLAY) {
            RoradeVO::GotoFrame(clip, 0, true, -1);
        }
    } else if (!show) {
        place = false;
    }
    if (place) {
        const float ox = id < 10 ? kAnimOffsetX[id] : 0.0f, oy = id < 10 ? kAnimOffsetY[id] : 0.0f;
        const float px = pos.X + ox, py = pos.Y + oy;
        SetClipMember(clip, "_x", px);
        SetClipMember(clip, "_y", py);
        bool arrowInstead = false;
        // The hand is checked for hanging too far off screen. If it is 100 wide, a target at x 960
        // puts it at 915, past the limit of 890, so an arrow is shown; it is placed from the
        // unshifted target, here a right arrow at x 920.
        if (id == 2) {
            const float w = GetClipMember(clip, "_width"), h = GetClipMember(clip, "_height");
            arrowInstead = px < -0.3f * w || px > kResWidth - 0.7f * w || py < -0.3f * h || py > kResHeight - 0.7f * h;
        }
        if (arrowInstead) {
            int dir = 3;
            eng::core::vector2d<float> at;
            GetArrowDirectAndPos(dir, at, pos);
            ShowArrow(dir, at, {0, 0});
        } else {
            SetArrowGroupVisible(false);
        }
    }
    clip->m_visible = show;
    // Ids 10 to 12 lie inside otherres, so they can't be seen unless that parent is visible too.
    if (id >= 10 && id <= 12)
        Visible(m_otherRes, show);
}

// A false flag leaves its clip as it was; this method hides nothing.
void DlgTuition::ShowOtherRes(bool a, bool b, bool c)
{
    const bool flags[3] = {a, b, c};
    for (int i = 0; i < 3; ++i)
        if (flags[i])
            ShowTuitionAnim(true, 10 + i, {0, 0});
}

void DlgTuition::ShowTipBubbleBasedOnButton(bool show, const std::string& text, fplayer::character* clip,
                                            eng::core::vector2d<float> factor)
{
    m_tipBubble.ShowBasedOnButton(show, text, clip, factor, 2);
}

void DlgTuition::ShowTipBubbleBasedOnPos(bool show, const std::string& text, eng::core::vector2d<float> pos,
                                         eng::core::vector2d<float> offset, bool animate)
{
    m_tipBubble.ShowBasedOnPos(show, text, pos, offset, animate, 2, -1);
}

// dir has its own code here and says which corner of the bubble touches (x, y): 0 top left, 1
// bottom right, 2 top right, others bottom left. A 100 by 60 bubble at (300, 200) with dir 1 lands
// at (200, 140). If the bubble clip is missing, no sound is played and the page isn't opened.
void DlgTuition::ShowChatBubble(bool show, const std::string& text, bool catchButton, const char* sound, int dir,
                                float x, float y)
{
    _st_tip_bubble& bubble = m_tipBubble;
    if (show && bubble.root) {
        SetClipText(m_pMenu, bubble.text, text);
        const int b = dir == 0 ? 3 : dir == 1 ? 0 : dir == 2 ? 1 : 2;
        const bool wasVisible = bubble.root->m_visible;
        StopOnLast(bubble.root);
        // Resized before the width and height are read, because those two place the bubble against
        // its point.
        bubble.bubbles[b].setBubbleSize(bubble.text, bubble.lineHeight, bubble.textBaseY, 1);
        const float w = GetClipMember(bubble.root, "_width"), h = GetClipMember(bubble.root, "_height");
        eng::core::vector2d<float> at(x, y - h);
        int shown = 2; // "bggroup.bgdown"
        if (dir == 0) {
            at = {x, y};
            shown = 3;
        } else if (dir == 1) {
            at = {x - w, y - h};
            shown = 0;
        } else if (dir == 2) {
            at = {x - w, y};
            shown = 1;
        }
        SetClipMember(bubble.root, "_x", at.X);
        SetClipMember(bubble.root, "_y", at.Y);
        for (int i = 0; i < 4; ++i)
            Visible(bubble.bubbles[i].root, i == shown);
        bubble.root->m_visible = wasVisible;
        // Opening the page hides the bubble and m_btn, so it must come before both are turned on.
        if (!IsShow())
            Show(true);
        PlaySound(sound);
        Visible(m_btn, catchButton);
    } else if (!show) {
        Visible(m_btn, false);
    }
    ShowPlaying(bubble.root, show);
}

// Side 0 is the left speaker and any other value the right one. If the bubble is already open, the
// text changes in place: the sound plays again but the opening animation doesn't.
void DlgTuition::ShowFishBubble(bool show, const std::string& text, bool catchButton, const char* sound, int side,
                                int speaker, int delay)
{
    if (show) {
        m_mermaidBubble.setInfo(text, speaker, side == 0, delay);
        if (!IsShow())
            Show(true);
        PlaySound(sound);
        Visible(m_btn, catchButton);
    } else {
        Visible(m_btn, false);
    }
    fplayer::character* root = m_mermaidBubble.root;
    if (root && root->m_visible != show) {
        root->m_visible = show;
        if (show)
            PlayToEnd(root);
    }
}

// Doesn't open the page itself, so call it after Show(true), which would hide the group again.
void DlgTuition::ShowMermaidTip(bool portrait, bool showText, const std::string& text)
{
    if (!m_infoGroup)
        return;
    Visible(Sub("bgfish", m_infoGroup), portrait);
    fplayer::character* shown = Sub("text", m_infoGroup);
    Visible(shown, showText);
    if (showText)
        SetClipText(m_pMenu, shown, text);
    m_infoGroup->m_visible = true;
}

void DlgTuition::ShowTipBox(bool show, const std::string& t1, const std::string& t2, const std::string& t3)
{
    if (show) {
        const std::string* texts[3] = {&t1, &t2, &t3};
        for (int i = 0; i < 3; ++i)
            SetClipText(m_tipBoxMenu, m_tipBoxTexts[i], *texts[i]);
        if (!IsShow())
            Show(true);
    }
    Visible(m_tipBox, show);
}

// Places the text by its left edge, right edge or centre; it is set first because the widths
// depend on it. Right: a field of 300 with 200 of text gives v 250, so x 600 becomes 350, which
// allows for text centred in its field. Centre: a field of 300 at x 900 would reach 1050, so it is
// moved back to 655. Both of these also centre it vertically.
void DlgTuition::ShowDesTxt(const std::string& text, float x, float y, int mode)
{
    if (!m_desText)
        return;
    SetClipText(m_pMenu, m_desText, text);
    const float w = GetClipMember(m_desText, "_width"), h = GetClipMember(m_desText, "_height");
    float X = x, Y = y;
    if (mode == ALIGN_LEFT) {
        X = x < 0 ? 5.0f : x;
    } else if (mode == ALIGN_RIGHT) {
        const float t = GetClipMember(m_desText, "textWidth");
        const float v = w > t ? (w + t) / 2.0f : t;
        X = x > kResWidth ? kResWidth - v - 5.0f : x - v;
        Y = y - h / 2.0f;
    } else if (mode == ALIGN_CENTRE) {
        X = x - w / 2.0f;
        if (X < 0)
            X = 5.0f;
        else if (X + w > kResWidth)
            X = kResWidth - w - 5.0f;
        Y = y - h / 2.0f;
    }
    SetClipMember(m_desText, "_x", X);
    SetClipMember(m_desText, "_y", Y);
    m_desText->m_visible = true;
}

// A lone left button moves to the right button's place. It stays there until ResetBtnPosX runs,
// which happens on Show and after a click that advances.
void DlgTuition::ShowButtonGroup(int pos, const std::string& t1, const std::string& t2)
{
    SetClipText(m_pMenu, m_btnNext ? Sub("txt", m_btnNext) : nullptr, t1);
    SetClipText(m_pMenu, m_btnSkip ? Sub("txt", m_btnSkip) : nullptr, t2);
    if (pos == BUTTON_LEFT_ONLY)
        AdjustLeftBtnToRight();
    Visible(m_btnNext, pos == BUTTON_LEFT_ONLY || pos == BUTTON_BOTH);
    Visible(m_btnSkip, pos == BUTTON_RIGHT_ONLY || pos == BUTTON_BOTH);
    Visible(m_buttonGroup, true);
}

// Works from the recorded home position and not the current one, so repeated calls give the same
// result; AdjustSkipBtnPosX does the reverse for the other button.
void DlgTuition::AdjustLeftBtnToRight()
{
    if (m_btnNext)
        SetClipMember(m_btnNext, "_x", m_btnSkipHomeX);
}

void DlgTuition::AdjustSkipBtnPosX()
{
    if (m_btnSkip)
        SetClipMember(m_btnSkip, "_x", m_btnNextHomeX);
}

void DlgTuition::ResetBtnPosX()
{
    if (m_btnNext)
        SetClipMember(m_btnNext, "_x", m_btnNextHomeX);
    if (m_btnSkip)
        SetClipMember(m_btnSkip, "_x", m_btnSkipHomeX);
}

void DlgTuition::ShowTeachBeginSure(bool show, const char* title, const char* text)
{
    if (show) {
        // Runs first because it overwrites title and body; a null argument then keeps that
        // starting text.
        m_teachBeginSure.initText();
        if (title)
            SetClipText(m_pMenu, m_teachBeginSure.title, title);
        if (text)
            SetClipText(m_pMenu, m_teachBeginSure.text, text);
    }
    Visible(m_teachBeginSure.root, show);
}

void DlgTuition::ShowAnimTipBox(const std::string& text, bool show)
{
    SetClipText(m_pMenu, m_instructionText, text);
    Visible(m_instructionBox, show);
}

void DlgTuition::ShowRotatingLightCircle(bool show, float x, float y, float scale)
{
    Visible(m_light, show);
    if (show && m_light) {
        SetChrSwfPos(m_light, {x, y});
        SetChrScale(m_light, {scale, scale});
    }
}

// The two backdrops exclude each other: turning one on turns the other off.
void DlgTuition::ShowBgMask(bool visible)
{
    Visible(m_background, visible);
    Visible(m_teachGroup, !visible);
}

void DlgTuition::ShowEmptyBtn(bool visible) { Visible(m_btn, visible); }

void DlgTuition::SetTuitionPageVisible(bool visible)
{
    // Outside tutorial mode the page is closed whatever was asked for, and the remembered state is
    // left alone.
    if (!IsTuitionMode()) {
        DlgBase::Show(false);
        return;
    }
    // Screens close without having opened (the HUD shows itself at every step) and open over one
    // another: only the first hide remembers, and only a pending hide gives the page back.
    if (visible) {
        if (m_pageHidden)
            DlgBase::Show(m_pageVisibleMemory);
        m_pageVisibleMemory = false;
        m_pageHidden = false;
    } else {
        if (!m_pageHidden)
            m_pageVisibleMemory = IsShow();
        m_pageHidden = true;
        DlgBase::Show(false);
    }
}

// Starts tutorial id over the task dialog and returns true only if it was started; the dialog must
// be open, id must not be negative and the manager must exist. The page is closed before
// StartTuition, since closing it afterwards would hide what the new tutorial shows.
bool DlgTuition::ShowNewTuitionOnDlgTask(int id)
{
    LGM* lgm = LGM::s_instance.get();
    DlgBase* task = lgm ? lgm->GetDlg(LGM::DLG_TASK) : nullptr;
    TuitionMgr* manager = TuitionMgr::s_instance.get();
    if (!task || !task->IsShow() || id < 0 || !manager)
        return false;
    Show(false);
    manager->StartTuition(id, false);
    return true;
}

// Counts successful throws for the current user up to tar_throw_item_count. With no entry it saves
// 1, then 2; the next call computes 3, which is above the limit, and leaves the stored 2
// untouched. Text that isn't a number reads as 0 and so starts again at 1.
void DlgTuition::ThrowItemSuccessAndSaveConfig()
{
    const std::string key = UserKey("_throw_up_anim_tip");
    char text[32] = {};
    const int n = LGM::GetLocalConfig(key.c_str(), text) ? std::atoi(text) + 1 : 1;
    if (n > tar_throw_item_count)
        return;
    std::snprintf(text, sizeof(text), "%d", n);
    LGM::SetLocalConfig(key.c_str(), text);
    LGM::_SaveLocalConfig();
}
