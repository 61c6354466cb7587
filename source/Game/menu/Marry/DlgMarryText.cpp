// The marriage panel's texts: both pages, the level line, the skill rows and the flirts of the day.
#include "Game/menu/Marry/DlgMarry.h"

#include "Game/Network/CGameSession.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/StringRows.h"
#include "Game/game/Spell/SpellEffectMgr.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/CustomEditSwfBox.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/ui/MarriageConfig.h"
#include "Game/menu/Marry/MarryTexts.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/PlayerText.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "eng/core/SColor.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/User.h"
#include "vkrn_client/vkrn_client.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// Writes the marriage panel's texts and the clip states that go with them. _InitText gathers the
// strings in one vector with a write flag for each, lets the single or the married writer fill in
// its page, and then sends the flagged strings to the clips. The married writer also sets the ring
// model, level line, skill rows and flirt icons. UpdateDlgText handles later changes, comparing
// the names cached by those writers with the client's current ones and rewriting only what
// differs.
constexpr int kMarryButtonTexts[DlgMarry::kButtons] = {1627, 497, 497, 1635, 1643, 0, 1645, 1646, 1647, 1649, 0, 0};
// Each pair is a text clip index followed by its menu text id.
constexpr int kMarryFixedTexts[][2] = {{0, 1624}, {1, 1625}, {3, 1628}, {4, 1629}, {5, 1630}, {11, 1640},
                                  {15, 1660}, {18, 1670}, {19, 1671}, {20, 1635}, {21, 1673}, {22, 1674}};
// Row r here and row r of kMarrySkillProperty describe the same skill row, so both tables must
// keep one order.
constexpr int kMarrySkillLabels[DlgMarry::kSkillRows] = {1495, 1496, 1612, 1484};
// Speed, endurance, anger and health, in row order.
constexpr ATTRIBUTES kMarrySkillProperty[DlgMarry::kSkillRows] = {ATTRIBUTE_SPEED, ATTRIBUTE_ENDURANCE, ATTRIBUTE_ANGER,
                                                             ATTRIBUTE_HEALTH};
constexpr int kMarryCnLanguage = 8;
const eng::video::SColor kMarryGreen(0, 255, 0, 255);

CGameSession* MarryTextSession()
{
    return CGameSession::s_instance.get();
}

// Gives null without a session, for an empty id, or when the client returns no user, so callers
// test the result before using it.
const vkrn::User* MarryKnownUser(const _UserId& id)
{
    CGameSession* session = MarryTextSession();
    return session && !id.empty() ? session->m_client.GetUser(id, true) : nullptr;
}

std::tm MarryLocalTime(int64_t seconds)
{
    // Only the low 32 bits of the seconds are used. The result is in the device's local time zone.
    const time_t t = time_t(uint32_t(seconds));
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

std::string MarrySkillName(const SpellPrototype& skill)
{
    std::string name;
    CDbStringMgr<String_Spell>::GetUtf8String(int(skill.c4_9[1]), name, DatabaseMgr::m_curLang.load(), false);
    return name;
}

} // namespace

// Works out how far goodwill has come between two level thresholds. With thresholds 0, 100 and
// 300, level 1 and goodwill 150 give span 200, progress 50 and percent 25.
DlgMarry::LevelLine DlgMarry::ComputeLevelLine(int level, int goodwill)
{
    LevelLine line;
    const int n = std::min(_iMarriageLevelNum, kMarriageConfigSlots);
    // A step needs two thresholds, so a shorter table or a level outside it returns the line with
    // its default values.
    if (n < 2 || level < 0 || level >= n)
        return line;
    const int cap = _iMarriageLevel[n - 1];
    const int g = std::min(goodwill, cap);
    line.last = level >= n - 1;
    if (!line.last) {
        line.span = _iMarriageLevel[level + 1] - _iMarriageLevel[level];
        line.progress = std::max(0, g - _iMarriageLevel[level]);
        // The percent is used as a frame number counted from 0, so it stops at 99: progress 200 of
        // 200 gives 99, not 100.
        line.percent = line.span > 0 ? std::min(99, 100 * line.progress / line.span) : 0;
        // Thresholds that do not rise leave no step to measure, so progress is set to 0 as well.
        if (line.span <= 0)
            line.progress = 0;
        return line;
    }
    // The last level has no next threshold, so it shows the step that led to it as complete. In
    // the example above, level 2 gives 200 of 200 and frame 99.
    line.span = _iMarriageLevel[n - 1] - _iMarriageLevel[n - 2];
    line.progress = line.span;
    line.percent = line.span > 0 ? 99 : 0;
    return line;
}

void DlgMarry::_InitText()
{
    DlgBase::_InitText();
    // A zero in the table, as at index 5, marks a button whose label is left alone here.
    for (int i = 0; i < kButtons; ++i)
        if (kMarryButtonTexts[i])
            SetButtonText(m_buttons12[i], MenuText(kMarryButtonTexts[i]));
    std::vector<std::string> texts(kTexts);
    // Texts start out empty with writing on, so an entry that no one fills clears its clip and
    // removes what an earlier state left there. Entries from 23 on are excluded; UpdateDlgText
    // writes number 23 for the confirm form.
    std::vector<bool> write(kTexts, true);
    for (int i = 23; i < kTexts; ++i)
        write[i] = false;
    // The fixed texts go in before the page writers run, so a writer can still replace or clear
    // one, as the married page does with number 19.
    for (const auto& fixed : kMarryFixedTexts)
        texts[fixed[0]] = MenuText(fixed[1]);
    CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
    if (marriage && marriage->IsMarried())
        WriteMarriedText(texts, write);
    else
        WriteSingleText(texts, write);
    for (int i = 0; i < kTexts; ++i)
        if (write[i] && m_pMenu && m_textClips[i])
            m_pMenu->SetSWFText(m_textClips[i], texts[i].c_str(), eng::video::SColor(0));
}

void DlgMarry::WriteSingleText(std::vector<std::string>& texts, std::vector<bool>&)
{
    CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
    // The own proposal is read only while the proposing bit is set. Otherwise texts 2 and 6 stay
    // empty, and their clips are cleared.
    const MarriageRequest* own = marriage && (marriage->m_state & CMarriageMgr::kProposing) ? marriage->GetProposeRequest() : nullptr;
    if (own) {
        // The name is kept in a member so that UpdateDlgText can tell when it has changed.
        m_targetName = SanitizePlayerText(marry::DisplayName(own->name2));
        texts[2] = m_targetName;
        const int64_t t = own->values64[1];
        if (t != 0) {
            char date[256] = {};
            CStringManager::FormatDate((unsigned long long)t, date, sizeof date);
            const std::tm local = MarryLocalTime(t);
            // Our own format with a padded minute, which a language text's filler does not pad.
            char stamp[256] = {};
            // This language puts the date before the time; the others put the time first, such as
            // 9:05 and then the date.
            if (CStringManager::m_nLanguage == kMarryCnLanguage)
                std::snprintf(stamp, sizeof stamp, "%s %d:%02d", date, local.tm_hour, local.tm_min);
            else
                std::snprintf(stamp, sizeof stamp, "%d:%02d %s", local.tm_hour, local.tm_min, date);
            texts[6] = stamp;
        }
    }
    texts[7] = FillText("%d", {marriage ? marriage->GetBeProposedNumber() : 0}, 63);
    // These entries belong to the married page. Their write flags stay on, so the empty strings
    // wipe its old texts.
    for (int i : {8, 9, 10, 12, 13, 14, 17})
        texts[i].clear();
}

// Must be called only when the manager exists and reports a marriage, as _InitText checks; the
// manager pointer is not tested again here.
void DlgMarry::WriteMarriedText(std::vector<std::string>& texts, std::vector<bool>& write)
{
    CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
    CGameSession* session = MarryTextSession();
    const _UserId me = session ? session->m_client.GetCurUser().m_userId : _UserId();
    const _UserId partner = PartnerId();
    const bool first = marriage->IsFirstPartner(me);
    if (const vkrn::User* mate = MarryKnownUser(partner)) {
        m_mateName = SanitizePlayerText(mate->m_name.c_str());
        texts[8] = m_mateName;
    }
    if (session)
        texts[9] = SanitizePlayerText(session->m_client.GetCurUser().m_name.c_str());
    const MarriageInfo& info = marriage->m_info;
    // The first partner reads entry 1 and the other partner reads entry 0.
    const int ringType = info.proposalType[first ? 1 : 0];
    // A ring type outside the configured range gives item 0 instead of reading past the table.
    const int ringItem = ringType >= 0 && ringType < std::min(_iProposalTypeNum, kMarriageConfigSlots)
                             ? _iProposalCostItem[ringType]
                             : 0;
    m_ringModel.initFishOrAvatarModel(unsigned(ringItem), 1, false, true, 1.0f, 3.0f);
    const bool woman = session && session->m_client.GetCurUser().m_gender == 1;
    // Head 01 follows the current user's gender and head 02 shows the opposite one, so the four
    // calls leave one clip visible in each pair.
    SetClipVisible(FindUnder("bgplayerhead01.bggender.bgwomen", m_groups[GROUP_MARRIED]), woman);
    SetClipVisible(FindUnder("bgplayerhead02.bggender.bgman", m_groups[GROUP_MARRIED]), woman);
    SetClipVisible(FindUnder("bgplayerhead01.bggender.bgman", m_groups[GROUP_MARRIED]), !woman);
    SetClipVisible(FindUnder("bgplayerhead02.bggender.bgwomen", m_groups[GROUP_MARRIED]), !woman);

    const LevelLine line = ComputeLevelLine(info.groupD[0], info.groupA[0]);
    texts[13] = FillText("%d", {info.groupD[0]}, 63);
    texts[14] = FillText("%d/%d", {line.progress, line.span}, 63);
    StopClipOnFrame(m_pLine, line.percent);
    // This call has to come before text 17, because it loads the m_skillProto whose name is
    // written there.
    WriteSkillRows(info.groupD[0], line.last);
    texts[17] = m_skillProto.id != 0 ? MarrySkillName(m_skillProto) : std::string();
    if (line.last)
        texts[19].clear();
    std::string ring;
    if (marry::ItemName(ringItem, ring))
        texts[16] = ring;
    else
        write[16] = false;
    WriteFlirtHistory(texts);
    // Either divorce bit is enough, whether the divorce is under way or has been asked for. It
    // switches the flirt button to frame 2 and shows the badge on the manage button.
    const bool divorce = (marriage->m_state & (CMarriageMgr::kDivorcing | CMarriageMgr::kDivorceAsked)) != 0;
    StopClipOnFrame(m_buttons12[BTN_FLIRT], divorce ? 2 : 0);
    SetClipVisible(FindUnder("bgnewmsgbox", m_buttons12[BTN_MANAGE]), divorce);
    const std::tm wed = MarryLocalTime(info.values64[2]);
    char date[128] = {};
    // std::tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    CStringManager::FormatDate(wed.tm_year + 1900, wed.tm_mon + 1, wed.tm_mday, date, sizeof date);
    texts[12] = date;
    const vkrn::User* mate = MarryKnownUser(partner);
    SetClipVisible(m_buttons12[BTN_MARRIED_CHAT], mate && mate->IsOnline());
    // Texts 2 and 6 belong to the single page and are wiped, while the proposal count in text 7 is
    // left untouched.
    texts[2].clear();
    texts[6].clear();
    write[7] = false;
}

// Fills the current and next value of each skill row, then writes them. It also leaves the current
// skill in m_skillProto for the caller.
void DlgMarry::WriteSkillRows(int level, bool last)
{
    for (int r = 0; r < kSkillRows; ++r) {
        if (m_pMenu && m_skillRows[r].items[0])
            m_pMenu->SetSWFText(m_skillRows[r].items[0], MenuText(kMarrySkillLabels[r]), eng::video::SColor(0));
        // Values are zeroed first, so a failed lookup leaves zeros and not the numbers of an
        // earlier call.
        m_skillRows[r].now = m_skillRows[r].next = 0;
    }
    CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
    m_skillProto = SpellPrototype{};
    if (!marriage || !CMarriageMgr::GetMarriageSkillProto(marriage->GetMarriageSkillId(), m_skillProto)) {
        // The prototype is reset again because the failed lookup may have written to it;
        // WriteMarriedText reads an id of 0 as no skill.
        m_skillProto = SpellPrototype{};
    } else {
        for (int r = 0; r < kSkillRows; ++r)
            m_skillRows[r].now = SpellEffectMgr::GetSkillProperty(kMarrySkillProperty[r], m_skillProto, nullptr);
        SpellPrototype next{};
        const int nextLevel = level + 1;
        // The next level's skill is looked up only if such a level exists and its index lies
        // inside the configuration table.
        if (!last && nextLevel >= 0 && nextLevel < kMarriageConfigSlots &&
            CMarriageMgr::GetMarriageSkillProto(_iMarriageLevelSkill[nextLevel], next))
            for (int r = 0; r < kSkillRows; ++r)
                m_skillRows[r].next = SpellEffectMgr::GetSkillProperty(kMarrySkillProperty[r], next, nullptr);
    }
    if (!m_pMenu)
        return;
    for (const SkillRow& row : m_skillRows) {
        m_pMenu->SetSWFText(row.items[1], FillText("+%d", {row.now}, 63).c_str(), eng::video::SColor(0));
        // At the last level there is nothing to compare with, so the next value and the arrow are
        // blanked.
        if (last) {
            m_pMenu->SetSWFText(row.items[2], "", eng::video::SColor(0));
            m_pMenu->SetSWFText(row.items[3], "", eng::video::SColor(0));
            continue;
        }
        // Only a real gain gets the arrow and the green colour. A row going from 10 to 15 shows
        // +10, the arrow and a green +15; an unchanged row has no arrow.
        const bool up = row.next > row.now;
        m_pMenu->SetSWFText(row.items[2], FillText("+%d", {row.next}, 63).c_str(), up ? kMarryGreen : eng::video::SColor(0));
        m_pMenu->SetSWFText(row.items[3], up ? "\xE2\x86\x92" : "", up ? kMarryGreen : eng::video::SColor(0));
    }
}

void DlgMarry::WriteFlirtHistory(std::vector<std::string>& texts)
{
    CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
    CGameSession* session = MarryTextSession();
    const bool first = session && marriage->IsFirstPartner(session->m_client.GetCurUser().m_userId);
    // Entry 0 is always the current user's own record and entry 1 the partner's, whichever of them
    // is the first partner.
    const unsigned records[2] = {marriage->m_flirtingBits[first ? 0 : 1], marriage->m_flirtingBits[first ? 1 : 0]};
    const int count = _iFlirtingTimesPerDay;
    int ownMade = -1;
    for (int side = 0; side < 2; ++side) {
        const int made = CMarriageMgr::GetCurFlirtingTime(records[side], count);
        if (side == 0)
            ownMade = made;
        for (int i = 0; i < kFlirtIcons; ++i) {
            fplayer::character* icon = m_flirtIcons[side][i];
            // A count of -1 shows every icon, as when the day's flirts are used up. Otherwise the
            // icons below the count show, so 1 flirt made shows icon 0 alone.
            const bool shown = made == -1 || i < made;
            SetClipVisible(icon, shown);
            if (shown)
                StopClipOnFrame(icon, CMarriageMgr::GetCurFlirtingType(records[side], i, count));
        }
    }
    // With 3 flirts a day and 1 made, 2 are left. A count of -1 leaves 0.
    const int left = ownMade >= 0 ? count - ownMade : 0;
    static const char* const kColours[4] = {"#FF0000", "#00FF00", "#00FF00", "#00FF00"};
    // Red marks that none are left, and a number above 3 uses the last colour. The literal is
    // split after the first escape because the f of font is a hex digit and would otherwise be
    // read as part of it.
    const std::string number =
        FillText("\x12" "font color='%s'\x13 %d \x12/font\x13", {kColours[std::clamp(left, 0, 3)], left}, 63);
    texts[10] = FillText(MenuText(1642), {number}, 255);
}

// Keeps names and chat buttons in step with the client's user data, which can change after
// _InitText has run.
void DlgMarry::UpdateDlgText()
{
    CloseEditorIfDone();
    CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
    if (!marriage)
        return;
    if (marriage->IsMarried()) {
        const vkrn::User* mate = MarryKnownUser(PartnerId());
        if (mate) {
            const std::string name = SanitizePlayerText(mate->m_name.c_str());
            // The text is set only when the name differs from the cached one, so unchanged names
            // cost no clip update.
            if (name != m_mateName) {
                m_mateName = name;
                SetText(m_textClips[8], m_mateName.c_str());
                // The divorce question contains the partner's name, so it is written again too,
                // but only while that form and its confirm part are both on screen.
                if ((marriage->m_state & CMarriageMgr::kDivorceAsked) && m_popups[POPUP_FORM] &&
                    m_popups[POPUP_FORM]->m_visible && m_subs[SUB_CONFIRM] && m_subs[SUB_CONFIRM]->m_visible)
                    SetText(m_textClips[23], FillText(MenuText(1651), {m_mateName}, 1023).c_str());
            }
        }
        SetClipVisible(m_buttons12[BTN_MARRIED_CHAT], mate && mate->IsOnline());
    } else if (marriage->m_state & CMarriageMgr::kProposing) {
        if (const MarriageRequest* own = marriage->GetProposeRequest()) {
            const vkrn::User* target = MarryKnownUser(_UserId(own->name2));
            if (target) {
                const std::string name = SanitizePlayerText(target->m_name.c_str());
                if (name != m_targetName) {
                    m_targetName = name;
                    SetText(m_textClips[2], m_targetName.c_str());
                }
            }
            // The chat button shows only for a target who is known and online; an unknown user
            // hides it.
            SetClipVisible(m_buttons12[BTN_SINGLE_CHAT], target && target->IsOnline());
        }
    }
    // Proposal slots are updated only while their group is visible.
    if (m_pPlayerGroup && m_pPlayerGroup->m_visible)
        for (PlayerItemSlot& slot : m_proposalSlots)
            slot.update();
}
