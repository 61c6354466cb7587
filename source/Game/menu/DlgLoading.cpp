// The loading screen: mode texts and icon, the tip, and the sides' player lines.
#include "Game/menu/DlgLoading.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/menu/TrophyDisplay.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/WaitingRoomNames.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/StringRows.h"
#include "Game/data/WorldRows.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/Display.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/GameStates/GS_GamePlay.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/LevelGoal.h"
#include "Game/strings/PlayerText.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/thread/System.h"
#include "eng/IDevice.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/IVideoDriver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const int g_infoStringID[DlgLoading::kInfoSlots] = {486, 487, 488, 489, 490, 491, 492, 493};
constexpr int kTextLoading = 18;
constexpr int kTextWaitOthers = 19;
constexpr int kTextPlainTip = 212;
constexpr int kTextBranchLevel = 2071;
constexpr int kTextAllLevelsDone = 1218;
constexpr int kTextNextLevel = 1217;
constexpr int kTextUnlockAchievement = 760;
constexpr int kChapterMode = 32;
// The level row's column holding the id of its description in the level texts.
constexpr int kLevelDescriptionColumn = 16;

// A named text, or nothing when the name is unknown.
bool NamedText(const char* name, std::string& out)
{
    // A lookup that answers "ID ERR!!" counts as unknown; out is then left untouched, so the
    // caller keeps whatever it had.
    const char* text = CStringManager::GetString(name);
    if (!text || std::strcmp(text, "ID ERR!!") == 0)
        return false;
    out = text;
    return true;
}

std::string LevelText(int id)
{
    std::string text;
    CDbStringMgr<String_GameLevel>::GetUtf8String(id, text, DatabaseMgr::m_curLang, false);
    return text;
}

// The chapter's name: the level text of the first level-type row with that id.
std::string ChapterName(int storyType)
{
    auto* types = DatabaseMgr::GetTable<GameLevel_Type>();
    if (!types)
        return "";
    // Compares the id column of the row rather than the table key, and takes the name's text id
    // from c4. No match gives an empty name.
    for (const auto& [id, row] : types->Rows())
        if (int(row.id) == storyType)
            return LevelText(int(row.c4));
    return "";
}

// Two parts of a title: a space between them in the first language only.
std::string JoinTitle(const std::string& first, const std::string& second)
{
    return CStringManager::m_nLanguage == 0 ? first + " " + second : first + second;
}

} // namespace

DlgLoading::DlgLoading(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent) {}

bool DlgLoading::Init()
{
    DlgBase::Init();
    for (int n = 0; n < kInfoSlots; ++n) {
        fplayer::character* slot = FindUnder(NumberedName("modeinfo%02d", n + 1).c_str());
        m_infoCallbacks[n] = FindUnder("displaycallback", slot);
        m_infoTexts[n] = FindUnder("txtinfo", slot);
    }
    m_pIntroduction = FindUnder("txtmodeintroduction01");
    m_pLoadingText = FindUnder("bgduqu.txtLoading");
    m_pTip = FindUnder("bgduqu.txttip");
    m_pBg1v1 = FindUnder("bg1v1");
    m_pBg2v2 = FindUnder("bg2v2");
    m_pBgTeam = FindUnder("bgteam");
    m_pBgPlain = FindUnder("bgloading01");
    // The two texts are pinned to opposite bottom corners.
    RegisterChNewPos(m_pLoadingText, ADJUST_BOTTOM_RIGHT);
    RegisterChNewPos(m_pTip, ADJUST_BOTTOM_LEFT);

    SetClipVisible(m_pBgPlain, false);
    // All three side layouts start hidden, and ShowUserInfo reveals at most one. Their own tip and
    // loading texts stay hidden because the shared clips under bgduqu carry them.
    for (fplayer::character* layout : {m_pBg1v1, m_pBg2v2, m_pBgTeam}) {
        SetClipVisible(layout, false);
        SetClipVisible(FindUnder("txttip", layout), false);
        SetClipVisible(FindUnder("txtLoading", layout), false);
    }
    // Lines: 1v1 blue, red; 2v2 blue 1-2, red 1-2; team blue 1-4, red 1-4.
    int at = 0;
    const struct {
        fplayer::character* layout;
        int perSide;
    } layouts[] = {{m_pBg1v1, 1}, {m_pBg2v2, 2}, {m_pBgTeam, 4}};
    // Fills m_lines in a fixed order: 0-1 for 1v1, 2-5 for 2v2 and 6-13 for team, blue before red
    // in each. ShowUserInfo, HeadUser and the callback ids all count on these offsets, so a change
    // here must be made there too.
    for (const auto& l : layouts)
        for (const char* side : {"bgblueline%02d", "bgredline%02d"})
            for (int i = 1; i <= l.perSide; ++i) {
                _st_user_info& line = m_lines[at++];
                line.line = l.layout ? FindUnder(NumberedName(side, i).c_str(), l.layout) : nullptr;
                PrepareLine(line);
            }

    SetText(m_pTip, "");
    m_blueUsers.clear();
    m_redUsers.clear();
    _InitText();
    char tipName[32];
    // The added 1 makes a draw of 0 name UI_LOADING_TIPS_1.
    std::snprintf(tipName, sizeof tipName, "UI_LOADING_TIPS_%d", int(System::Rand(0, kTips)) + 1);
    std::string tip;
    // The random tip goes into the introduction clip, which _InitText has just written, so it must
    // come after that call. With an unknown name the mode's introduction stays.
    if (NamedText(tipName, tip))
        SetText(m_pIntroduction, tip.c_str());
    ShowUserInfo();
    return true;
}

// Finds the parts of one line and blanks them, so that a line no player fills carries no
// placeholder name, level or head frame.
void DlgLoading::PrepareLine(_st_user_info& line)
{
    line.leader = FindUnder("leader", line.line);
    line.displaycallback = FindUnder("displaycallback", line.line);
    line.txtlv = FindUnder("txtlv", line.line);
    line.txtname = FindUnder("txtname", line.line);
    line.bgheadframe = FindUnder("bgheadframe", line.line);
    SetClipVisible(line.leader, false);
    SetText(line.txtlv, "");
    SetText(line.txtname, "");
    SetClipFrame(line.bgheadframe, 0);
    SetClipVisible(line.bgheadframe, false);
}

void DlgLoading::Show(bool show)
{
    // Recomputed at each opening, since the mode or level may have changed since Init.
    if (show)
        _InitText();
    DlgBase::Show(show);
}

void DlgLoading::Update(int ms)
{
    DlgBase::Update(ms);
    // Written on each update because the flag can change while the screen is up: text 19 while
    // waiting for others, text 18 otherwise.
    SetText(m_pLoadingText, MenuText(g_bWaitOtherPlayerLoading ? kTextWaitOthers : kTextLoading));
}

// ---- mode texts ----

void DlgLoading::_InitText()
{
    for (int n = 0; n < kInfoSlots; ++n)
        SetText(m_infoTexts[n], MenuText(g_infoStringID[n]));
    SetText(m_pLoadingText, MenuText(kTextLoading));
    if (!Game::getInstance())
        return;
    fplayer::character* modeName = FindUnder("txtmodename", m_pBgPlain);
    ModeTexts texts;
    // A current story level takes precedence; the mode's record is consulted only when there is
    // none. If neither yields anything, the strings stay empty and the clips are cleared.
    if (!StoryTexts(texts))
        ModeRecordTexts(texts);
    SetText(modeName, texts.title.c_str());
    SetText(m_pIntroduction, texts.text.c_str());
    for (fplayer::character* layout : {m_pBg1v1, m_pBg2v2, m_pBgTeam})
        SetText(FindUnder("txtmodename", layout), texts.modeName.c_str());
    ChooseModeIcon();
}

// Leaves modeName empty, so the mode name clips of the side layouts are blanked for a story level.
bool DlgLoading::StoryTexts(ModeTexts& out)
{
    GameLevelMgr* levels = Game::getInstance()->GetGameLevelMgr();
    GameLevelRecord* level = levels && levels->IsCurGameLevelStoryMode() ? levels->GetCurGameLevel() : nullptr;
    if (!level)
        return false;
    const std::string chapter = ChapterName(level->StoryType());
    // A level without a parent is numbered within its chapter: index 4 in chapter "Reef" gives
    // "Reef - 05". A branch level has a parent and gets a fixed text in place of the number.
    if (level->Parent() < 0) {
        char title[320];
        std::snprintf(title, sizeof title, "%s - %02d", chapter.c_str(), levels->GetGameLevelIndex(level, -1) + 1);
        out.title = title;
    } else {
        out.title = chapter + " - " + MenuText(kTextBranchLevel);
    }
    out.text = LevelText(level->Col(kLevelDescriptionColumn));
    return true;
}

void DlgLoading::ModeRecordTexts(ModeTexts& out)
{
    Game* game = Game::getInstance();
    const int mode = game->GetGameModeID();
    const _st_game_mode_data* record = nullptr;
    // One mode can have several records differing in player limit, so both the id and the limit
    // must match.
    for (const _st_game_mode_data& r : game->GetGameModeInfo())
        if (int(r.modeId) == mode && r.maxUsers == int(game->GetGameModeUserNumMax())) {
            record = &r;
            break;
        }
    if (!record)
        return;
    const std::string name = CStringManager::GetString(record->nameKey.c_str());
    const std::string intro = CStringManager::GetString(record->shortNameKey.c_str());
    // Set before the level checks, so each early return below still leaves a usable title and
    // introduction.
    out.modeName = name;
    out.title = name;
    out.text = intro;
    const int chapter = game->m_selectedChapter;
    if (!game->GetGameLevelMgr() || !game->HasGameLevel(chapter, mode) || game->m_bMapLoadFlag)
        return;
    // With all levels finished, only the chapter mode's title says so; the introduction stays as
    // it is.
    if (game->IsFinishAllGameLevel(chapter, mode)) {
        if (mode == kChapterMode)
            out.title = JoinTitle(name, MenuText(kTextAllLevelsDone));
        return;
    }
    if (mode != kChapterMode)
        return;
    // Prefers the achievement that unlocks the next level and falls back to the one of the current
    // level. With neither, the record's introduction stays.
    const AchievementRecord* ach = game->GetUnlockGameLevelAchievement(chapter, mode);
    if (!ach) {
        GameLevelMgr* levels = game->GetGameLevelMgr();
        if (GameLevelRecord* cur = levels->GetCurGameLevel())
            ach = levels->GetGameLevelAch(cur->StoryType(), cur->SequenceIdx());
    }
    if (ach)
        out.text = FillText(MenuText(kTextUnlockAchievement), {AchievementTitle(ach)});
    const int next = game->GetUnlockGameLevelIndex(chapter, mode);
    // The level index counts from 0 and the player sees it from 1, so index 2 is shown as 3.
    out.title = JoinTitle(name, FillText(MenuText(kTextNextLevel), {next + 1}));
}

void DlgLoading::ChooseModeIcon()
{
    // The default is set first and stays when no record has this mode. Unlike ModeRecordTexts, the
    // player limit is not compared: the first record of the mode gives the icon.
    m_modeIcon = kDefaultModeIcon;
    Game* game = Game::getInstance();
    const int mode = game->GetGameModeID();
    for (const _st_game_mode_data& r : game->GetGameModeInfo())
        if (int(r.modeId) == mode) {
            m_modeIcon = r.text3.c_str();
            return;
        }
}

// ---- sides ----

void DlgLoading::ShowUserInfo()
{
    m_blueUsers.clear();
    m_redUsers.clear();
    bool twoSided = true;
    CGameSession* session = CGameSession::s_instance.get();
    if (session)
        for (GameRoomUser* listed : session->m_gameRoom.m_users) {
            // Each listed user is looked up again by id, and the result is what the lists keep.
            // They hold plain pointers that HeadUser hands out at drawing time, so the users must
            // stay valid until the lists are rebuilt.
            GameRoomUser* user = listed ? session->m_gameRoom.GetGameRoomUser(listed->m_userId) : nullptr;
            if (!user)
                continue;
            const int team = user->m_accountValue4;
            // Team 0 is blue and team 1 red. A single user with another value means the match is
            // not two-sided, so the search stops and the plain layout is used.
            if (team != 0 && team != 1) {
                twoSided = false;
                break;
            }
            std::vector<GameRoomUser*>& side = team == 1 ? m_redUsers : m_blueUsers;
            // Two entries that resolve to the same user give only one line.
            if (std::find(side.begin(), side.end(), user) == side.end())
                side.push_back(user);
        }
    Game* game = Game::getInstance();
    // The side layouts need a player on both sides and a match being entered. Leaving one, or any
    // missing condition, shows the plain background with a tip.
    if (!game || game->m_bLoadingForLeave || !twoSided || m_blueUsers.empty() || m_redUsers.empty()) {
        SetText(m_pTip, MenuText(kTextPlainTip));
        // The flag is used up here, so it affects only one loading screen.
        if (game)
            game->m_bLoadingForLeave = false;
        SetClipVisible(m_pBgPlain, true);
        m_layout = LAYOUT_PLAIN;
        return;
    }
    // The larger side picks the layout: 3 against 1 gives 3 and so the team layout. More than four
    // a side gives LAYOUT_NONE, for which no lines are filled.
    const size_t n = std::max(m_blueUsers.size(), m_redUsers.size());
    SetText(m_pTip, "");
    m_layout = n == 1 ? LAYOUT_1V1 : n == 2 ? LAYOUT_2V2 : n <= 4 ? LAYOUT_TEAM : LAYOUT_NONE;
    SetClipVisible(LayoutClip(m_layout), true);
    // The offsets 0, 2 and 6 are where Init put the first line of each layout.
    if (m_layout == LAYOUT_1V1)
        FillUserInfo(&m_lines[0], 1);
    else if (m_layout == LAYOUT_2V2)
        FillUserInfo(&m_lines[2], 2);
    else if (m_layout == LAYOUT_TEAM)
        FillUserInfo(&m_lines[6], 4);
}

fplayer::character* DlgLoading::LayoutClip(Layout layout) const
{
    switch (layout) {
    case LAYOUT_PLAIN: return m_pBgPlain;
    case LAYOUT_1V1: return m_pBg1v1;
    case LAYOUT_2V2: return m_pBg2v2;
    case LAYOUT_TEAM: return m_pBgTeam;
    default: return nullptr;
    }
}

// Expects 2 * n lines from the given start, blue in the first n and red in the rest. For 2v2 the
// first red player goes to lines[2], which is m_lines[4]. Lines beyond a side's size are not
// touched.
void DlgLoading::FillUserInfo(_st_user_info* lines, int n)
{
    for (int i = 0; i < n; ++i) {
        if (size_t(i) < m_blueUsers.size())
            FillLine(lines[i], m_blueUsers[size_t(i)]);
        if (size_t(i) < m_redUsers.size())
            FillLine(lines[n + i], m_redUsers[size_t(i)]);
    }
}

void DlgLoading::FillLine(_st_user_info& line, GameRoomUser* user)
{
    SetClipVisible(line.line, true);
    std::string name;
    GetUserNameWithGuild(user->m_userId, name);
    SetText(line.txtname, name.c_str());
    char level[16];
    std::snprintf(level, sizeof level, "%d", user->m_level);
    SetText(line.txtlv, level);
    ShowHeadTrophySign(*user, m_pMenu, line.bgheadframe);
}

// ---- drawing ----

void DlgLoading::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    if (!callback)
        return;
    // The slots take ids 0 to 7, which displayCallback ignores, so nothing is drawn for them here.
    for (int n = 0; n < kInfoSlots; ++n)
        AddDisplayCallback(callback, m_infoCallbacks[n], n);
    RegisterBgMask(callback, 8);
    // The dialog and the three layouts share one icon id, so the same picture is drawn whichever
    // of them is visible.
    for (fplayer::character* parent : {m_pDlgChr, m_pBg1v1, m_pBg2v2, m_pBgTeam})
        AddDisplayCallback(callback, parent ? RoradeVO::Find("displaycallback", parent) : nullptr, kModeIconCallback);
    // The id is the line's index in m_lines plus 10, so ids 10 to 23 cover all fourteen lines.
    // HeadUser reverses this.
    for (int i = 0; i <= kLastHeadCallback - kFirstHeadCallback; ++i)
        AddDisplayCallback(callback, m_lines[i].displaycallback, kFirstHeadCallback + i);
}

GameRoomUser* DlgLoading::HeadUser(int id) const
{
    // Ids by layout: 10-11 the 1v1 lines, 12-15 the 2v2 lines, 16-23 the team lines; in each,
    // the blue side first.
    const int at = id - kFirstHeadCallback;
    // For id 20, at is 10, so first is 6 and perSide 4; i is then 4, past the blue half, and index
    // 0 picks the first red player. For id 13, at is 3, first 2, perSide 2 and i 1, the second
    // blue player.
    const int first = at < 2 ? 0 : at < 6 ? 2 : 6;
    const int perSide = at < 2 ? 1 : at < 6 ? 2 : 4;
    const int i = at - first;
    const std::vector<GameRoomUser*>& side = i < perSide ? m_blueUsers : m_redUsers;
    const int index = i % perSide;
    // A line without a player gives null, and displayCallback then draws no head.
    return size_t(index) < side.size() ? side[size_t(index)] : nullptr;
}

void DlgLoading::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    if (id == kModeIconCallback) {
        IconMgr* icons = IconMgr::s_instance.get();
        RenderIcon* icon = icons ? icons->AddIcon(m_modeIcon.c_str(), false) : nullptr;
        eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
        // The rectangle takes corners, so width and height are added to the position. Without a
        // loaded texture or a driver the icon is skipped for this draw.
        if (icon && icon->texture && driver)
            eng::video::C2DDriver::draw2DImage(driver, icon->texture, eng::core::rect<int>(x, y, x + w, y + h),
                                               icon->srcRect, nullptr, nullptr, true);
        return;
    }
    if (id < kFirstHeadCallback || id > kLastHeadCallback)
        return;
    if (GameRoomUser* user = HeadUser(id)) {
        // The trophy icon is drawn after the head in the same rectangle, so it lies on top.
        ShowUserIcon(user->m_userId, x, y, w, h, nullptr, false, nullptr);
        ShowUserTrophyIcon(user->m_userId, x, y, w, h, nullptr, false);
    }
}
