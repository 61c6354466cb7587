/*
 * Runs the story chapter tab: a sliding list of chapters drawn on two reused pages, with their
 * stages, stars and position dots. InitStoryPages must come first, since it finds the clips the
 * rest draws into. BuildChapterList then collects the story types and sets up the list, whose
 * callback SetGameLevelItem fills a page through SetPerGameLevelInfo, SetStoryData and
 * DrawStoryStage. List items are indexes into m_storyTypes, and the type saved on a page is what
 * OnClickedLevelList later uses to find the tapped level.
 */
#include "Game/menu/DlgNewGameMode.h"

#include "Game/Network/CGameSession.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/StringRows.h"
#include "Game/data/WorldRows.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgGameLevel.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgStoryModeResult.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/StringManager.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A stage's root is placed with its registration point this far from the table's position.
constexpr int kStoryStageOffsetX = 52;
constexpr int kStoryStageOffsetY = 130;
// Stage frames: done, playable, not reachable, and the boss look.
constexpr int kStoryStageDone = 0;
constexpr int kStoryStagePlayable = 1;
constexpr int kStoryStageClosed = 2;
constexpr int kStoryStageBoss = 3;
constexpr int kStoryStars = 3;
// Dot strips: 24 dots for an even chapter count, 23 for an odd one.
constexpr int kStoryDotsEven = 24;
constexpr int kStoryDotsOdd = 23;
constexpr int kStoryFailText = 2080;
constexpr const char* kStoryFailTipSuffix = "_story_fail_tip";
// Chapter pages farther than this from the middle all count as this far.
constexpr float kStoryPageFar = 1000.0f;

// Non-empty pieces between separators, in order; pieces of any length.
std::vector<std::string> ChapterTabSplit(const std::string& text, char separator)
{
    // Skipping empty pieces means an index into the result is not a field number when the text has
    // gaps: "a,,b" gives "a" and "b".
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        // For the last piece end equals the text size, so start moves past it and the loop stops.
        start = end + 1;
    }
    return pieces;
}

// Prefixes the per-user config keys. Without a session it is empty, and those keys consist of
// their suffix alone.
std::string ChapterTabUserId()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? std::string(session->m_client.GetCurUser().m_userId.c_str()) : std::string();
}

// Asks whether a game exists before fetching it; callers treat null as nothing to show.
GameLevelMgr* ChapterTabLevels()
{
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    return game ? game->GetGameLevelMgr() : nullptr;
}

} // namespace

// A clip under a parent; none without the parent (the base would search the whole screen).
fplayer::character* DlgNewGameMode::StoryChild(const char* name, fplayer::character* parent)
{
    return parent ? FindUnder(name, parent) : nullptr;
}

// Group 0 holds the main stages and group 1 the branch. With "1,100,200,300;2,50,60", sequence 0
// gives (100,200) and (300,200), and sequence 1 gives (50,60). A blank group is dropped by the
// split and does not keep its place. A missing group gives an empty list.
std::vector<std::pair<int, int>> DlgNewGameMode::StagePositions(const std::string& text, int sequence)
{
    std::vector<std::pair<int, int>> positions;
    const std::vector<std::string> groups = ChapterTabSplit(text, ';');
    if (sequence < 0 || sequence > 1 || size_t(sequence) >= groups.size())
        return positions;
    const std::vector<std::string> tokens = ChapterTabSplit(groups[size_t(sequence)], ',');
    // The first token is not a position; a last x alone keeps the y before it.
    for (size_t i = 1; i < tokens.size(); i += 2) {
        const int x = std::atoi(tokens[i].c_str());
        const int y = i + 1 < tokens.size() ? std::atoi(tokens[i + 1].c_str())
                                            : (positions.empty() ? 0 : positions.back().second);
        positions.emplace_back(x, y);
    }
    return positions;
}

// Returns 1 when the chapter's row exists and 0 otherwise. The row is an optional output, written
// only on success, so callers must check the result before reading it.
int DlgNewGameMode::GetGameLevelType(int storyType, GameLevel_Type* row)
{
    CTableCache<GameLevel_Type>* table = DatabaseMgr::GetTable<GameLevel_Type>(true, false, false);
    const GameLevel_Type* found = table && storyType >= 0 ? table->GetEntry(storyType) : nullptr;
    if (!found)
        return 0;
    if (row)
        *row = *found;
    return 1;
}

// Column c4 is the text's id in the level string table, read in the current language. An unknown
// chapter gives an empty name.
kqv::string_t<256> DlgNewGameMode::GetStoryChapterName(int storyType)
{
    GameLevel_Type row;
    if (!GetGameLevelType(storyType, &row))
        return kqv::string_t<256>();
    std::string text;
    CDbStringMgr<String_GameLevel>::GetUtf8String(int(row.c4), text, DatabaseMgr::m_curLang, false);
    return kqv::string_t<256>(text.c_str());
}

// Looks up the clips once so that drawing can reuse the pointers. Stages are named from 01 with
// separate prefixes for main and branch, and start hidden on frame 0 until SetStoryData shows
// them.
void DlgNewGameMode::InitStoryPages()
{
    m_pSingleTouch = FindUnder("bgsinglemode.btnscroll");
    for (int page = 0; page < 2; ++page) {
        _st_story_page& p = m_storyPages[page];
        // Resetting the record first means a page whose root is not found keeps no clips from an
        // earlier call.
        p = _st_story_page();
        p.root = StoryChild(NumberedName("bg%02d", page + 1).c_str(), m_pSingleMode);
        if (!p.root)
            continue;
        p.title = StoryChild("txttitle", p.root);
        p.picture = StoryChild("displaycallback", p.root);
        p.closed = StoryChild("bgopengroup", p.root);
        p.closedText = StoryChild("bgopengroup.bgopen", p.root);
        for (int branch = 0; branch < 2; ++branch) {
            const int count = branch ? _st_story_page::kBranchStages : _st_story_page::kMainStages;
            for (int i = 0; i < count; ++i) {
                _st_gamelevel_res& stage = branch ? p.branch[i] : p.main[i];
                stage.root = StoryChild(NumberedName(branch ? "bgphasezhi%02d" : "bgphase%02d", i + 1).c_str(), p.root);
                stage.btn = StoryChild("btn", stage.root);
                stage.text = StoryChild("text", stage.root);
                SetClipVisible(stage.root, false);
                SetClipFrame(stage.root, 0);
            }
        }
    }
}

// Rebuilds the chapter list and opens it at the chapter remembered for this user. Other tabs
// return before anything is changed.
void DlgNewGameMode::BuildChapterList()
{
    char key[96];
    std::snprintf(key, sizeof key, "%s_last_story_type", ChapterTabUserId().c_str());
    char value[32] = {};
    const int lastType = LGM::GetLocalConfig(key, value) ? std::atoi(value) : 0;
    if (m_curTab != 0)
        return;
    m_storyTypes.clear();
    GameLevelMgr* levels = ChapterTabLevels();
    // The chapter records the account sync filled, in ascending story type.
    if (levels)
        for (const auto& chapter : levels->GetChapterLimits())
            if (GameLevelMgr::IsStoryMode(chapter.first))
                m_storyTypes.push_back(chapter.first);
    // The stored value is a story type, not a position, so it is looked up again. With types 2, 5,
    // 7 and a stored 5, the list opens at index 1; a type no longer listed, or a stored 0, opens
    // it at index 0.
    int first = 0;
    if (lastType != 0) {
        const auto it = std::find(m_storyTypes.begin(), m_storyTypes.end(), lastType);
        if (it != m_storyTypes.end())
            first = int(it - m_storyTypes.begin());
    }
    if (levels && m_energy.starText) {
        char stars[32];
        std::snprintf(stars, sizeof stars, "%d/%d", levels->GetGameLevelTotalObtainedStar(),
                      levels->GetGameLevelTotalStar());
        SetText(m_energy.starText, stars);
    }
    InitGameLevelListBook(first);
}

void DlgNewGameMode::InitGameLevelListBook(int first)
{
    // The list is set up on every show: it starts again from where it first stood.
    const bool placed = m_chapterBook.m_bPositioned != 0;
    // This and the flag above are read before ResetBook, so they hold the values from the previous
    // show whatever the reset does to them.
    const float home = m_chapterBook.m_originPos;
    m_chapterBook.ResetBook();
    m_chapterBook.SetCommonInfo(m_pMenu, this, &DlgNewGameMode::SetGameLevelItem, &DlgNewGameMode::ClearGameLevelList,
                                true);
    m_chapterBook.m_itemCount = int(m_storyTypes.size());
    m_chapterBook.m_bEnabled = 1;
    m_chapterBook.m_pListClip = StoryChild("group", m_pSingleMode);
    m_chapterBook.m_pSlotClip0 = m_storyPages[0].root;
    m_chapterBook.m_pSlotClip1 = m_storyPages[1].root;
    m_chapterBook.SetAxis(1);
    m_chapterBook.m_perRow = 1;
    // One chapter is visible at a time, but there are two slots so that the neighbouring chapter
    // has a page of its own during a slide.
    m_chapterBook.m_visibleRows = 1;
    m_chapterBook.m_slotRows = 2;
    m_chapterBook.m_slotCount = 2;
    fplayer::character* list = m_chapterBook.m_pListClip;
    if (!list || !m_storyPages[0].root || !m_storyPages[1].root)
        return;
    // Puts the list back before the start and widths are taken below, so a position left by
    // earlier sliding does not carry into them.
    if (placed)
        SetClipMember(list, "_x", home);
    m_chapterBook.UpdateAnimstartAndItemwidth();
    m_chapterBook.InitAnimStart();
    m_chapterBook.InitFirstItemIdx();
    m_chapterBook.SetFirstItemIdx(first, false);
    m_chapterBook.UpdateMoveScope();
    // Binding fills the pages through SetGameLevelItem; a range whose first item lies past its
    // last has nothing to bind.
    if (m_chapterBook.m_bNeedsRebind && m_chapterBook.m_firstItemIdx <= m_chapterBook.m_lastItemIdx)
        m_chapterBook.Rebind();
    list->goto_frame(0);
    list->m_visible = true;
    SetPagePoint(m_chapterBook.m_firstItemIdx, int(m_storyTypes.size()));
}

// List callback that fills one page. It returns the following item even for an invalid slot or
// item. With 3 chapters, item 3 is past the end, so its page is hidden and 4 is returned.
int DlgNewGameMode::SetGameLevelItem(int slot, int item, int)
{
    if (slot < 0 || slot > 1)
        return item + 1;
    const bool listed = item >= 0 && item < int(m_storyTypes.size());
    if (listed)
        SetPerGameLevelInfo(item, slot);
    SetClipVisible(m_storyPages[slot].root, listed);
    return item + 1;
}

void DlgNewGameMode::ClearGameLevelList()
{
    for (_st_story_page& page : m_storyPages)
        SetClipVisible(page.root, false);
}

void DlgNewGameMode::SetPerGameLevelInfo(int item, int page)
{
    if (page < 0 || page > 1 || item < 0 || item >= int(m_storyTypes.size()))
        return;
    _st_story_page& p = m_storyPages[page];
    // The type must be stored before SetStoryData runs, because that reads the chapter from the
    // page and not from an argument.
    p.storyType = m_storyTypes[size_t(item)];
    SetText(p.title, GetStoryChapterName(p.storyType).c_str());
    SetStoryData(page);
}

// Pages are reused for different chapters, so stages of the previous one would otherwise stay
// visible or keep their frame.
void DlgNewGameMode::ResetStoryRes(int page)
{
    if (page < 0 || page > 1)
        return;
    for (_st_gamelevel_res& stage : m_storyPages[page].main) {
        SetClipVisible(stage.root, false);
        SetClipFrame(stage.root, 0);
    }
    for (_st_gamelevel_res& stage : m_storyPages[page].branch) {
        SetClipVisible(stage.root, false);
        SetClipFrame(stage.root, 0);
    }
}

void DlgNewGameMode::SetStoryData(int page)
{
    // Done before the checks below, so a page without game data shows no stages rather than old
    // ones.
    ResetStoryRes(page);
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    GameLevelMgr* levels = ChapterTabLevels();
    if (page < 0 || page > 1 || !game || !levels)
        return;
    _st_story_page& p = m_storyPages[page];
    const int type = p.storyType;
    const int mainCount = game->GetGameLevelTotalNum(type, -1, false);
    // The call with true counts main and branch stages together: 13 in total with 10 main ones
    // leaves 3 for the branch.
    const int branchCount = game->GetGameLevelTotalNum(type, -1, true) - mainCount;
    const int next = game->GetUnlockGameLevelIndex(type, -1);
    const bool done = game->IsFinishAllGameLevel(type, -1);
    const auto& limits = levels->GetChapterLimits();
    const auto limit = limits.find(type);
    // The closed cover appears only for a chapter that has a limit record with a non-zero lock;
    // one without a record is drawn open.
    SetClipVisible(p.closed, limit != limits.end() && limit->second.lock != 0);
    SetClipFrame(p.closedText, CStringManager::m_nLanguage);
    std::vector<std::pair<int, int>> positions[2];
    GameLevel_Type row;
    // Without a table row both position lists stay empty, and DrawStoryStage leaves the stage
    // clips where they are.
    if (GetGameLevelType(type, &row)) {
        p.pictureName = row.c1_2[1];
        positions[0] = StagePositions(row.c5, 0);
        positions[1] = StagePositions(row.c5, 1);
    }
    for (int branch = 0; branch < 2; ++branch) {
        const int count = branch ? branchCount : mainCount;
        // The loop runs over the clips a page has, not over the chapter's stages: clips beyond the
        // count are hidden, and stages beyond the clips are not drawn.
        const int entries = branch ? _st_story_page::kBranchStages : _st_story_page::kMainStages;
        for (int i = 0; i < entries; ++i) {
            _st_gamelevel_res& stage = branch ? p.branch[i] : p.main[i];
            if (!stage.root)
                continue;
            if (i < count)
                DrawStoryStage(stage, levels->GetGameLevelBySequenceIdx(type, i, branch != 0), branch != 0, i, next,
                               done, positions[branch]);
            SetClipVisible(stage.root, i < count);
        }
    }
}

// Draws one stage from its level record, which may be null. Here next is the index of the
// chapter's unlocked main stage, and done says that the whole chapter is finished.
void DlgNewGameMode::DrawStoryStage(_st_gamelevel_res& stage, const GameLevelRecord* level, bool branch, int index,
                                    int next, bool done, const std::vector<std::pair<int, int>>& positions)
{
    // A stage without a table position keeps its present place. A table position of (152, 230)
    // puts the root at (100, 100).
    if (size_t(index) < positions.size()) {
        SetClipMember(stage.root, "_x", float(positions[size_t(index)].first - kStoryStageOffsetX));
        SetClipMember(stage.root, "_y", float(positions[size_t(index)].second - kStoryStageOffsetY));
    }
    char number[16];
    std::snprintf(number, sizeof number, "%d", index + 1);
    SetText(stage.text, number);
    fplayer::character* target = stage.root;
    if (!branch && level && level->IsBossLevel()) {
        SetClipFrame(stage.root, kStoryStageBoss);
        // For a boss stage the light, state frame and stars below belong to this child. The root
        // has to stay on the boss frame, so the state must not be set on it.
        target = StoryChild("bgboss", stage.root);
    } else {
        SetClipVisible(StoryChild("bgOctopus", stage.root), branch);
    }
    SetClipVisible(StoryChild("bglight", target), !branch && index == next);
    // With next at 4, main stage 4 is playable and stage 6 closed, unless completed. A branch
    // stage opens once its parent index is below next, so parent 3 is playable and parent 4 is
    // not, unless the chapter is done. A branch stage without a record keeps -1, and its frame is
    // left alone.
    int frame = -1;
    if (level && level->IsCompleted())
        frame = kStoryStageDone;
    else if (!branch)
        frame = index == next ? kStoryStagePlayable : kStoryStageClosed;
    else if (level)
        frame = done || level->Parent() < next ? kStoryStagePlayable : kStoryStageClosed;
    if (frame >= 0)
        SetClipFrame(target, frame);
    // Two stars obtained light the first two clips and leave the third unlit; the stars are
    // visible only on a completed stage.
    for (int i = 0; i < kStoryStars; ++i) {
        fplayer::character* star = StoryChild(NumberedName("bgstargroup.bgstar%02d", i + 1).c_str(), target);
        SetClipFrame(star, level && uint32_t(i) < level->starsObtained ? 1 : 0);
        SetClipVisible(star, level && level->IsCompleted());
    }
}

// Lights the dot for a chapter and shows its name as the title. The page is remembered first, as
// UpdateMarkedChapter compares against it to avoid needless redraws.
void DlgNewGameMode::SetPagePoint(int page, int count)
{
    m_markedChapter = page;
    fplayer::character* strip = StoryChild(count % 2 ? "bgtab02" : "bgtab01", m_pSingleMode);
    SetClipVisible(StoryChild("bgtab02", m_pSingleMode), count % 2 != 0);
    SetClipVisible(StoryChild("bgtab01", m_pSingleMode), count % 2 == 0);
    // Dots are numbered from the middle outwards, left and right in turn.
    int lit = 0;
    // The result counts from 0, while the clips are named from tab01. For 5 chapters, pages 0 to 4
    // light 3, 1, 0, 2, 4; for 4 chapters, pages 0 to 3 light 2, 0, 1, 3. Even and odd counts use
    // separate strips.
    if (page < count)
        lit = page < count / 2 ? count - 2 - 2 * page : 2 * page + 1 - count;
    const int dots = count % 2 ? kStoryDotsOdd : kStoryDotsEven;
    for (int i = 1; strip && i <= dots; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "tab%02u", unsigned(i));
        fplayer::character* dot = StoryChild(name, strip);
        SetClipVisible(dot, i - 1 < count);
        SetClipFrame(dot, i - 1 == lit ? 1 : 0);
    }
    // An index outside the list, as with no chapters at all, leaves the previous title standing.
    if (page >= 0 && page < int(m_storyTypes.size())) {
        m_title = GetStoryChapterName(m_storyTypes[size_t(page)]).c_str();
        SetText(m_pTitleText, m_title.c_str());
    }
}

// The chapter page nearer the middle of the layout is the one the dots mark.
void DlgNewGameMode::UpdateMarkedChapter()
{
    if (!m_pSingleMode || !m_pSingleMode->m_visible || !m_storyPages[0].root || !m_storyPages[1].root)
        return;
    float distance[2];
    for (int page = 0; page < 2; ++page) {
        const float centre = GetChrCenterSwfX(m_storyPages[page].root);
        distance[page] = std::min(std::fabs(centre - kLayoutWidth / 2), kStoryPageFar);
    }
    // Page 0 is taken to show the list's first item and page 1 the one after it. With first item 2
    // and distances 700 and 300, chapter 3 is marked. On a tie, including both pages being at the
    // far limit, the first item is kept.
    const int marked = m_chapterBook.m_firstItemIdx + (distance[1] < distance[0] ? 1 : 0);
    if (marked != m_markedChapter)
        SetPagePoint(marked, int(m_storyTypes.size()));
}

// Both pages are searched, since during a slide both can be on screen. Hidden stages are skipped,
// which keeps clips unused by the current chapter from being tapped.
void DlgNewGameMode::OnClickedLevelList(int cursorIndex, const RoradeVO::Cursor& cursor)
{
    GameLevelMgr* levels = ChapterTabLevels();
    if (!levels)
        return;
    for (_st_story_page& page : m_storyPages)
        for (int branch = 0; branch < 2; ++branch) {
            const int entries = branch ? _st_story_page::kBranchStages : _st_story_page::kMainStages;
            for (int i = 0; i < entries; ++i) {
                _st_gamelevel_res& stage = branch ? page.branch[i] : page.main[i];
                if (!stage.root || !stage.root->m_visible || !stage.btn ||
                    !IsCursorOnChr(stage.btn, cursorIndex, cursor))
                    continue;
                // Uses the same type, index and branch flag that SetStoryData drew the stage with,
                // so the card shows the level under the cursor.
                GameLevelRecord* level = levels->GetGameLevelBySequenceIdx(page.storyType, i, branch != 0);
                LGM* lgm = LGM::s_instance.get();
                if (auto* card = lgm ? dynamic_cast<DlgGameLevel*>(lgm->GetDlg(LGM::DLG_GAME_LEVEL)) : nullptr) {
                    card->SetLastDlg(this);
                    card->SetGameLevel(level, branch != 0);
                    card->Show(true);
                }
                // The first hit ends the search even when the level card could not be found, so
                // one tap opens at most one card.
                return;
            }
        }
}

// Shows the failure tip at most once per user id, remembered in the local config. The failed flag
// itself is not cleared here.
void DlgNewGameMode::ShowStoryModeFailTip()
{
    if (!b_story_mode_failed)
        return;
    const std::string key = ChapterTabUserId() + kStoryFailTipSuffix;
    char value[16] = {};
    if (LGM::GetLocalConfig(key.c_str(), value) && std::atoi(value) != 0)
        return;
    CGM* cgm = CGM::s_instance.get();
    if (auto* box = cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr; box && !box->IsShow()) {
        box->ShowMsg(MenuText(kStoryFailText), nullptr, 10, 2, 1, false, false, true, false, false, "", "", false, false);
    }
    // Stored whether or not the box could be shown: a tip skipped because the box was already open
    // is not offered again later.
    LGM::SetLocalConfig(key.c_str(), "1");
    LGM::_SaveLocalConfig();
}
