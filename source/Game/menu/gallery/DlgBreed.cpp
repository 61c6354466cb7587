/*
 * Binds the clips of a two-ball panel by name and moves them between layouts chosen by a stage
 * number. Init looks the parts up and leaves the panel hidden; Show(true) and a tap on the first
 * ball only store a stage and raise m_stageChanged. The next Update hands over to UpdateStage,
 * which clears the flag and sets frames and visibility. The press, release and click handlers
 * return false while EffectRunning holds, so a tap during an effect can't change the stage.
 */
#include "Game/menu/gallery/DlgBreed.h"

#include "Game/menu/ClipMember.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kBreedClosedFrame = 19;

// A null parent gives null, so lookups can be chained: if a button is missing, its animSure and
// txt come back null without Find being called on a null parent.
fplayer::character* BreedFind(fplayer::character* parent, const char* name)
{
    return parent ? RoradeVO::Find(name, parent) : nullptr;
}

// Pads the number to two digits, so ("shiwu", 1) gives "shiwu01". Callers use the result as a
// temporary, so its c_str() is valid only within that same full expression.
std::string BreedNumbered(const char* base, int n)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s%02d", base, n);
    return name;
}

} // namespace

void DlgBreed::st_tip::init(DlgBase&, fplayer::character* clip)
{
    m_pClip = clip;
    m_pCallback = BreedFind(clip, "callback");
    m_pText = BreedFind(clip, "txt");
    const char* const buttons[3] = {"btnanniu01", "btnanniu02", "btnquxiao"};
    for (int k = 0; k < 3; ++k) {
        m_pBtn[k] = BreedFind(clip, buttons[k]);
        m_pBtnAnim[k] = BreedFind(m_pBtn[k], "animSure");
        m_pBtnText[k] = BreedFind(m_pBtn[k], "txt");
        StopClipOnFrame(m_pBtnAnim[k], 0);
    }
    SetClipVisible(clip, false);
}

void DlgBreed::st_ball::init(DlgBase&, fplayer::character* clip)
{
    m_pClip = clip;
    m_pLight = BreedFind(clip, "bglight");
    m_pArrow = BreedFind(clip, "bgarrow");
    m_pIntimacy = BreedFind(clip, "qingmidu");
    m_pDC = BreedFind(clip, "displaycallback");
    m_pBall = BreedFind(clip, "qiuqiu");
    setStatus(1);
}

// Records the status and shows the clip before checking the range, so a value outside 0 to 6 still
// does both but leaves the parts alone. Status 2 shows the arrow, 3 the arrow and the light, 5 the
// intimacy clip, 1 and 4 none of them; only 1 puts the inner ball on frame 1.
void DlgBreed::st_ball::setStatus(int status)
{
    SetClipVisible(m_pClip, true);
    m_status = status;
    if (status == 0 || status == 6) {
        // Statuses 1 to 5 don't move this clip, so after 0 it needs a 6 to bring it from frame 19
        // back to frame 0.
        StopClipOnFrame(m_pClip, status == 0 ? kBreedClosedFrame : 0);
        return;
    }
    if (status < 1 || status > 5)
        return;
    SetClipVisible(m_pArrow, status == 2 || status == 3);
    SetClipVisible(m_pLight, status == 3);
    SetClipVisible(m_pIntimacy, status == 5);
    StopClipOnFrame(m_pBall, status == 1 ? 1 : 0);
}

void DlgBreed::st_progress::init(DlgBase&, fplayer::character* clip)
{
    m_pClip = clip;
    m_pText = BreedFind(clip, "txt");
    m_pTimeAnim = BreedFind(clip, "timeqiu.anim");
    m_pBtnAnim = BreedFind(clip, "btnanim");
    m_pBtn = BreedFind(clip, "btnanim.btn");
    m_pBtnText = BreedFind(clip, "btnanim.txtshouyu");
    m_pBtnInnerAnim = BreedFind(clip, "btnanim.anim");
    StopClipOnFrame(clip, kBreedClosedFrame);
    StopClipOnFrame(m_pTimeAnim, 0);
    StopClipOnFrame(m_pBtn, 0);
    SetClipVisible(m_pBtnInnerAnim, false);
}

void DlgBreed::st_feed::init(DlgBase&, fplayer::character* clip)
{
    m_pClip = clip;
    for (int k = 0; k < 3; ++k) {
        st_btn& b = m_btns[k];
        b.m_pFood = BreedFind(clip, BreedNumbered("shiwu", k + 1).c_str());
        b.m_pBag = BreedFind(clip, "shiwudaizi");
        b.m_pBagText = BreedFind(clip, "shiwudaizi.txt");
        b.m_pText = BreedFind(clip, "txt");
        StopClipOnFrame(b.m_pBag, 0);
    }
    StopClipOnFrame(clip, kBreedClosedFrame);
    SetClipVisible(clip, false);
}

void DlgBreed::st_material::init(DlgBase&, fplayer::character* clip)
{
    m_pClip = clip;
    m_pBtn = BreedFind(clip, "btn");
    m_pDC = BreedFind(clip, "displaycallback");
    m_pIntimacy = BreedFind(clip, "qingmidu");
    m_pText = BreedFind(clip, "text");
}

DlgBreed::DlgBreed(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent)
{
    m_initChildName = "btn";
}

bool DlgBreed::Init()
{
    DlgBase::Init();
    m_tip.init(*this, FindUnder("tanchu"));
    for (int k = 0; k < 2; ++k)
        m_balls[k].init(*this, FindUnder(BreedNumbered("btnsyntheticball", k + 1).c_str()));
    m_progress.init(*this, FindUnder("zuocetanchu"));
    m_feed.init(*this, FindUnder("youcetanchu"));
    m_pList = FindUnder("animliebiao");
    StopClipOnFrame(m_pList, 0);
    for (int k = 0; k < kMaterials; ++k)
        m_materials[k].init(*this, FindUnder(BreedNumbered("animliebiao.bgelement", k + 1).c_str()));
    _InitText();
    // Takes the early return in Show, so m_stage stays -1 and UpdateStage has nothing to do until
    // the first Show(true).
    Show(false);
    return true;
}

void DlgBreed::Show(bool show)
{
    DlgBase::Show(show);
    if (!show)
        return;
    _InitText();
    m_stage = 0;
    m_stageChanged = true;
}

bool DlgBreed::onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    return DlgBase::onPressed(path, ch, controller, cursor);
}

bool DlgBreed::onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    return DlgBase::onReleased(path, ch, controller, cursor);
}

bool DlgBreed::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    // The null test matters because the ball's clip is null when it was not found, and two nulls
    // would compare equal.
    if (ch && ch == m_balls[0].m_pClip) {
        m_stage = 3;
        m_stageChanged = true;
    }
    return DlgBase::onClicked(path, ch, controller, cursor);
}

void DlgBreed::Update(int ms)
{
    DlgBase::Update(ms);
    UpdateStage();
}

// With one flag and one number, only the latest requested stage is applied. A stage other than 0
// or 3 clears the flag and changes no clip.
void DlgBreed::UpdateStage()
{
    if (!m_stageChanged)
        return;
    m_stageChanged = false;
    if (m_stage == 0) {
        m_balls[0].setStatus(2);
        m_balls[1].setStatus(1);
        SetClipVisible(m_tip.m_pClip, false);
        StopClipOnFrame(m_progress.m_pClip, 0);
        StopClipOnFrame(m_feed.m_pClip, 0);
        StopClipOnFrame(m_pList, 0);
    } else if (m_stage == 3) {
        m_balls[0].setStatus(4);
        m_balls[1].setStatus(2);
    }
}
