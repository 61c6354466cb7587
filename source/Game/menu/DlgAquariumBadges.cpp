// The home screen's indicators: the count badges the portal and the boards feed, the mail tip,
// the online-reward and rank buttons, the newcomer progress, the notice picture's file name and
// the screen's texts.
#include "Game/menu/DlgAquarium.h"

#include "Game/engine/2d/NoticePictureName.h"
#include "Game/game/Game.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgNoticeBoard.h"
#include "Game/menu/DlgReward.h"
#include "Game/menu/DlgTask.h"
#include "Game/menu/DlgTopTipMsg.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/UnlockFunctionMgr.h"
#include "Game/menu/VisitInfoModel/WebServiceData.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <cstdio>
#include <functional>

namespace {

// The highest number a capped badge shows: 120 is drawn as 99. The guild badge opts out by passing
// capped as false to SetBadge.
constexpr int kAquaBadgeCap = 99;
constexpr int kAquaMailTipText = 937;
constexpr int kAquaTasksLeftText = 865;

// Resolved from the screen's root. UpdateNoticeAndOtherTips and ShowMailGroupBadge both write this
// badge, so they share the path to stay on the same clip.
constexpr const char* kAquaMailGroupBadge = "bgmailgroup.animmail.bgmail.btnmail.bgnews";
// Labels drawn for one language only: they show its frame for it and hide for every other.
constexpr int kAquaLabelLanguage = 8;
// Paths from the screen's root. InitLanguageFrames skips a path the movie does not have, so an
// entry without a clip does no harm.
const char* const kAquaLanguageLabels[] = {"btnfriend.bgfriend", "bgtask.bgtask",     "btnpull.bgmore",
                                           "btnnew.bgnew",       "btnmmhall.bghall",  "btnmail.bgemail",
                                           "btnmmtopup.bgadd",   "btnlvup.bglvup",    "btnmmlotto.bglotto",
                                           "btnmmhelp.bghelp",   "bgshopshop.btnshop.bgshoptet"};

// Function ids passed to IsFunctionTypeUnlocked. The reward and rank buttons and the countdown
// depend on these answers.
constexpr int kAquaOnlineRewardFunction = 5;
constexpr int kAquaRankFunction = 13;

// Takes the result of Find unchecked: a missing clip or menu makes the call do nothing, and a null
// text clears the field instead of reaching SetSWFText.
void AquaWrite(BaseMenu* menu, fplayer::character* clip, const char* text)
{
    if (menu && clip)
        menu->SetSWFText(clip, text ? text : "", eng::video::SColor(0));
}

} // namespace

// Being static, it has no m_pMenu and writes through the LGM instance. Without that instance, or
// without a "txtnews" child, the badge still shows or hides but its number stays as it was.
void DlgAquarium::SetBadge(fplayer::character* badge, int count, bool capped)
{
    if (!badge)
        return;
    badge->m_visible = count >= 1;
    if (count < 1)
        return;
    char number[16];
    std::snprintf(number, sizeof number, "%d", capped && count > kAquaBadgeCap ? kAquaBadgeCap : count);
    if (fplayer::character* text = RoradeVO::Find("txtnews", badge))
        if (LGM* lgm = LGM::s_instance.get())
            lgm->SetSWFText(text, number, eng::video::SColor(0));
}

// Stores the portal's reply and raises flags; the badges themselves are drawn later by
// UpdateNoticeAndOtherTips. With 2 notices and 3 messages the total becomes 5, the notice count 2
// and the mail count 3.
void DlgAquarium::CallBackGetNewsCount(int notices, int messages, void* owner)
{
    LGM* lgm = LGM::s_instance.get();
    auto* home = lgm ? dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM)) : nullptr;
    // The owner pointer is only compared with the screen now in the lobby slot, never
    // dereferenced, so a reply meant for a screen that has since been replaced is dropped. A movie
    // without the news badge drops the whole reply, mail count included.
    if (!home || owner != home || !home->Find("bgicongroup.bgreefgem.bgnews"))
        return;
    home->m_newsChanged = true;
    home->m_newsTotal = notices + messages;
    home->m_pullBadgeChanged = true;
    home->m_noticeCount = notices;
    // An unchanged count must not raise m_mailChanged, or each reply would look like new mail.
    if (messages != home->m_mailCount) {
        home->m_mailChanged = true;
        home->m_hasMail = messages > 0;
        home->m_mailCount = messages;
    }
}

// Applies the same mail rule as CallBackGetNewsCount, but from the portal's cached info and
// without a request: the three mail fields move together, and only when the count differs.
void DlgAquarium::RefreshNewsCount()
{
    MailInfo info;
    if (ReefgemPlusWebService* portal = ReefgemPlusWebService::s_instance.get())
        portal->getMailInfo(info);
    if (info.unread_count != m_mailCount) {
        m_mailChanged = true;
        m_hasMail = info.unread_count > 0;
        m_mailCount = info.unread_count;
    }
}

void DlgAquarium::RefreshGuildNewsCount(int count)
{
    // Kept as well as drawn, because the pull button's badge adds this count to the notices.
    m_guildNewsCount = count;
    SetBadge(Find("bgicongroup.bgguild.bgnews"), count, false);
}

// Only switches the badge on or off; the number in it is written separately by SetMsgBoardTipNum.
void DlgAquarium::SetNewVisitInfoCountSWFText(int count)
{
    SetClipVisible(m_pMessageBadge, count > 0);
}

void DlgAquarium::SetMsgBoardTipNum(const char* text)
{
    AquaWrite(m_pMenu, Find("txtnews", m_pMessageBadge), text);
}

// The news and pull badges are redrawn only after their flag was raised, and each flag is cleared
// as it is used. The gift and mail badges have no flag here and are brought up to date on every
// call.
void DlgAquarium::UpdateNoticeAndOtherTips()
{
    if (m_newsChanged) {
        m_newsChanged = false;
        // The total holds notices plus messages, so taking the mail away leaves the notices: 2
        // notices and 3 messages give 5 - 3 = 2. Mail has a badge of its own.
        SetBadge(Find("bgicongroup.bgreefgem.bgnews"), m_newsTotal - m_mailCount);
    }
    UpdateGiftBadge();
    SetBadge(Find(kAquaMailGroupBadge), m_mailCount);
    if (m_pullBadgeChanged) {
        m_pullBadgeChanged = false;
        // The folded menu sums what its entries hold, and the sum is capped: 60 notices and 50
        // guild news show as 99.
        SetBadge(Find("btnpull.bgnews", m_pFunctionGroup), m_noticeCount + m_guildNewsCount);
    }
}

// Badge, jitter and light follow one pending state. Without the light clip or the rewards centre,
// nothing is touched and the group keeps its last look.
void DlgAquarium::UpdateGiftBadge()
{
    CGM* cgm = CGM::s_instance.get();
    auto* centre = cgm ? dynamic_cast<DlgReward*>(cgm->GetDlg(CGM::DLG_REWARD)) : nullptr;
    if (!m_pGiftLight || !centre)
        return;
    Game* game = Game::getInstance();
    // The VIP box flag alone also counts as pending. The badge then still needs a reward count of
    // at least 1, so the jitter and the light can run with no number beside them.
    const bool pending = centre->CheckRewardStatus() || (game && game->m_bUseVipBox);
    fplayer::character* badge = Find("bggifegroup.animgift.bggift.bgnews");
    fplayer::character* jitter = Find("bggifegroup.animgift.bggift.bggiftjitter");
    if (!pending) {
        SetClipVisible(badge, false);
        StopClipOnFrame(jitter, 0);
        SetClipVisible(m_pGiftLight, false);
        return;
    }
    if (badge) {
        badge->m_visible = centre->m_nRewardCount >= 1;
        // The number is written only when the count changed; the badge keeps the last one.
        if (badge->m_visible && centre->m_bRewardCountChanged)
            SetBadge(badge, centre->m_nRewardCount);
    }
    // Started only when it is not already playing: a rewind on each call would hold the animation
    // at its first frame.
    if (jitter && jitter->get_play_state() != fplayer::character::PLAY) {
        jitter->goto_frame(0);
        jitter->set_play_state(fplayer::character::PLAY);
    }
    SetClipVisible(m_pGiftLight, true);
}

// Unlike the gift jitter, the animation is rewound on every call, so it rests on frame 0 when no
// mail waits and starts over when some does.
void DlgAquarium::ShowMailGroupBadge()
{
    SetBadge(Find(kAquaMailGroupBadge), m_mailCount);
    fplayer::character* anim = Find("btnmail.anim");
    if (!anim)
        return;
    anim->goto_frame(0);
    anim->set_play_state(m_mailCount > 0 ? fplayer::character::PLAY : fplayer::character::STOP);
}

void DlgAquarium::ShowEmailCount()
{
    fplayer::character* badge = Find("bgicongroup.bgmail.bgnews");
    if (badge) {
        badge->m_visible = m_mailCount >= 1;
        if (m_mailCount >= 1) {
            char number[16];
            // This badge has its own limit: 9 shows as "9", while 10 and above show as "...".
            if (m_mailCount < 10)
                std::snprintf(number, sizeof number, "%d", m_mailCount);
            else
                std::snprintf(number, sizeof number, "...");
            AquaWrite(m_pMenu, Find("txtnews", badge), number);
        }
    }
    // The badge above is settled first, so it is hidden at zero mail even though the top tip is
    // skipped.
    if (!m_hasMail)
        return;
    m_mailChanged = false;
    CGM* cgm = CGM::s_instance.get();
    if (auto* tips = cgm ? dynamic_cast<DlgTopTipMsg*>(cgm->GetDlg(CGM::DLG_TOP_TIP)) : nullptr) {
        const std::string line = FillText(MenuText(kAquaMailTipText), {m_mailCount}, 255);
        tips->SetTopTipMsg(line.c_str(), 1);
    }
}

// Each button needs both the group's last asked visibility and its own unlock, so an unlock that
// arrives while the group is hidden shows nothing.
void DlgAquarium::ShowLevelLockedButtons()
{
    SetClipVisible(m_pGiftGroup, m_buttonGroupShown && IsFunctionTypeUnlocked(1));
    SetClipVisible(Find("bgtopup"), m_buttonGroupShown && IsFunctionTypeUnlocked(2));
    SetClipVisible(m_pTopUpBtn, m_buttonGroupShown && IsFunctionTypeUnlocked(3));
    SetClipVisible(m_pNotice, m_buttonGroupShown && IsFunctionTypeUnlocked(0));
}

// The player's level may come after the screen showed (the account record follows the fish
// list): the buttons it unlocks are shown again once the record flags the function display.
void DlgAquarium::RefreshUnlockedButtons()
{
    UnlockFunctionMgr* unlocks = UnlockFunctionMgr::s_instance.get();
    if (!unlocks || !unlocks->m_updateFunctionShow)
        return;
    // Cleared before the redraw, so one raised flag leads to one redraw.
    unlocks->m_updateFunctionShow = false;
    ShowLevelLockedButtons();
    // Repeats the last visibility asked for, so a level change does not bring back buttons that
    // another step had hidden.
    ShowRewardAndRankBtn(m_rewardRankShown);
}

// Chooses the clips by what is unlocked: both functions use reward clip 1 with rank clip 0, reward
// alone uses reward clip 0, and rank alone uses rank clip 0. Rank clip 1 is hidden in every case.
void DlgAquarium::ShowRewardAndRankBtn(bool show)
{
    m_rewardRankShown = show;
    const bool reward = IsFunctionTypeUnlocked(kAquaOnlineRewardFunction);
    const bool rank = IsFunctionTypeUnlocked(kAquaRankFunction);
    fplayer::character* visibleReward = nullptr;
    fplayer::character* visibleRank = nullptr;
    if (show && reward && rank) {
        visibleReward = m_pRewardBtn[1];
        visibleRank = m_pRankBtn[0];
    } else if (show && reward) {
        visibleReward = m_pRewardBtn[0];
    } else if (show && rank) {
        visibleRank = m_pRankBtn[0];
    }
    // The null test matters: with nothing chosen, a missing clip would otherwise equal the null
    // choice and count as visible.
    for (fplayer::character* clip : {m_pRewardBtn[0], m_pRewardBtn[1], m_pRankBtn[0], m_pRankBtn[1]})
        SetClipVisible(clip, clip && (clip == visibleReward || clip == visibleRank));
    // The current pointers change only when a button is chosen. After a hide they keep the last
    // one, which SetOnlineRewardInfo and _InitText go on using.
    if (visibleReward)
        m_pCurRewardBtn = visibleReward;
    if (visibleRank)
        m_pCurRankBtn = visibleRank;
    SetClipFrame(m_pCurRankBtn, 0);
    SetClipFrame(Find("bgbuy", m_pCurRewardBtn), 0);
}

// Shows either the claim mark or the countdown, never both, and hides the button once all rewards
// are taken or while the function is locked.
void DlgAquarium::SetOnlineRewardInfo()
{
    if (m_onlineRewardSuppressed || !m_pCurRewardBtn)
        return;
    const bool counting = m_pOnlineReward && IsFunctionTypeUnlocked(kAquaOnlineRewardFunction) &&
                          !m_pOnlineReward->m_bAllTaken;
    m_pCurRewardBtn->m_visible = counting;
    if (!counting)
        return;
    const bool ready = m_pOnlineReward->IsRewardCanTaken();
    SetClipVisible(Find("btnReceive", m_pCurRewardBtn), ready);
    fplayer::character* time = Find("txttime", m_pCurRewardBtn);
    SetClipVisible(time, !ready);
    if (ready)
        return;
    // A negative remainder is held at zero. 3725 seconds become "1:02:05": 3725 / 3600 = 1 hour,
    // 62 % 60 = 2 minutes and 5 seconds.
    const int seconds = m_pOnlineReward->m_nRemainSeconds > 0 ? m_pOnlineReward->m_nRemainSeconds : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    AquaWrite(m_pMenu, time, text);
}

void DlgAquarium::ShowNewComerTaskProgress(bool show)
{
    if (!m_pProgress)
        return;
    LGM* lgm = LGM::s_instance.get();
    auto* tasks = lgm ? dynamic_cast<DlgTask*>(lgm->GetDlg(kTaskSlot)) : nullptr;
    if (tasks) {
        const int total = tasks->GetNewComerTaskNum();
        const int done = tasks->GetNewComerCompletedNum();
        // Finished tasks hide the progress whatever the caller asked for; a list of no tasks with
        // none done counts as finished too.
        if (total == done) {
            m_pProgress->m_visible = false;
            return;
        }
        const std::string line = FillText(MenuText(kAquaTasksLeftText), {total - done}, 63);
        AquaWrite(m_pMenu, Find("txttotal", m_pProgress), line.c_str());
        // Multiplied before dividing, so integer division keeps the fraction: 3 of 8 tasks on a
        // 100-frame bar go to frame 300 / 8 = 37. The test on total prevents a division by zero.
        if (fplayer::character* bar = Find("bgprogress.bgprogress", m_pProgress); bar && total > 0)
            bar->goto_frame(done * bar->get_frame_count() / total);
    }
    m_pProgress->m_visible = show;
}

void DlgAquarium::ShowFunctionTip(bool show, int id)
{
    if (show)
        m_greenTip.Hide();
    else
        ClearFunctionTip(id);
}

void DlgAquarium::GetNoticeImage_NameFromURL(const std::string& url, std::string& name)
{
    name = NoticePictureName(url);
}

// Needs the clips bound beforehand, since texts for unbound clips are skipped. Besides writing the
// texts it restarts the banner's rotation timer and asks for the notices, the news counts and the
// first top-up state.
void DlgAquarium::_InitText()
{
    // Matched to m_pEntries by index, so the order here must follow the order of the bound
    // entries. If kMoreEntries grows without a new id, the extra entry silently gets text 0.
    static const int kEntryTexts[kMoreEntries] = {1135, 44, 950, 1550, 761, 625, 951, 141, 1016, 41, 1186, 215};
    for (int i = 0; i < kMoreEntries; ++i)
        AquaWrite(m_pMenu, Find("text", m_pEntries[i]), MenuText(kEntryTexts[i]));
    AquaWrite(m_pMenu, Find("txttitle", m_pMoreMenu), MenuText(887));
    AquaWrite(m_pMenu, Find("txtpull", m_pPullBtn), MenuText(42));
    AquaWrite(m_pMenu, Find("text", m_pPullBtn), MenuText(584));
    AquaWrite(m_pMenu, Find("txttotal01", m_pProgress), MenuText(613));
    // Left empty until ShowNewComerTaskProgress writes the number of tasks left.
    AquaWrite(m_pMenu, Find("txttotal", m_pProgress), "");
    AquaWrite(m_pMenu, Find("text", m_pChangeName), MenuText(1399));
    AquaWrite(m_pMenu, Find("text", m_pTopUpBtn), MenuText(1319));
    // Only the reward button that is current at this moment gets its text; the other reward clip
    // is not written.
    AquaWrite(m_pMenu, Find("text", m_pCurRewardBtn), MenuText(264));
    AquaWrite(m_pMenu, Find("text", m_pPackChoice[0]), MenuText(1319));
    AquaWrite(m_pMenu, Find("text", m_pPackChoice[1]), MenuText(141));
    // For language 0 these fields are cleared rather than left alone, so no text already in the
    // movie stays visible.
    const bool firstLanguage = CStringManager::m_nLanguage == 0;
    AquaWrite(m_pMenu, Find("text", m_pFirstTopUp), firstLanguage ? "" : MenuText(2084));
    AquaWrite(m_pMenu, Find("txt", m_pRankBtn[0]), firstLanguage ? "" : MenuText(950));
    AquaWrite(m_pMenu, Find("txt", m_pRankBtn[1]), firstLanguage ? "" : MenuText(950));
    AquaWrite(m_pMenu, Find("text01", m_pGiftBox), firstLanguage ? "" : MenuText(617));
    AquaWrite(m_pMenu, Find("txtnews", m_pMessageBadge), "");
    AquaWrite(m_pMenu, Find("bgcamera.text"), MenuText(54));
    AquaWrite(m_pMenu, Find("btncamera.bginfo.txtdilatation"), MenuText(752));
    for (const char* tip : {"bgtask.anim.bgtipgroup.bgtip.text", "bgtask.anim.bgtipgroup01.bgtip.text"})
        AquaWrite(m_pMenu, Find(tip), MenuText(1270));
    AquaWrite(m_pMenu, Find("btnmmtopup.bgreward.text"), MenuText(1865));
    AquaWrite(m_pMenu, Find("bgreefgem.bgtipgroup.bgtip.text"), MenuText(142));
    AquaWrite(m_pMenu, Find("bggift.anim.bgtipgroup.bgtip.text"), "");
    InitLanguageFrames();
    m_rotationTimer = 0;
    CGM* cgm = CGM::s_instance.get();
    if (auto* notices = cgm ? dynamic_cast<DlgNoticeBoard*>(cgm->GetDlg(CGM::DLG_NOTICE_BOARD)) : nullptr)
        notices->getNoticeAqurium();
    if (ReefgemPlusWebService* portal = ReefgemPlusWebService::s_instance.get()) {
        // Passes this screen as the owner, which CallBackGetNewsCount checks against the lobby
        // slot when the reply comes.
        portal->getNewsCountAsync(&DlgAquarium::CallBackGetNewsCount, this);
        portal->getFirstRechargeInfoAsync(&WebServiceData::CallBackFirstRecharge,
                                          cgm ? cgm->GetDlg(CGM::DLG_RECHARGE_GIFT) : nullptr, nullptr);
    }
}

void DlgAquarium::InitLanguageFrames()
{
    const int language = CStringManager::m_nLanguage;
    SetClipFrame(Find("txture", m_pPullBtn), language);
    SetClipFrame(Find("bgfreegroup", m_pEntries[7]), language);
    for (const char* label : kAquaLanguageLabels)
        if (fplayer::character* clip = Find(label)) {
            clip->goto_frame(kAquaLabelLanguage);
            clip->m_visible = language == kAquaLabelLanguage;
        }
    // Unlike the labels above, this word shows in every language: frame 8 for language 8 and frame
    // 0 for the others.
    if (fplayer::character* word = Find("btnword.bggame")) {
        word->goto_frame(language == kAquaLabelLanguage ? kAquaLabelLanguage : 0);
        word->m_visible = true;
    }
}
