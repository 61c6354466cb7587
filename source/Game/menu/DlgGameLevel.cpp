// The story level card: filled from the level at each show, it enters the level or explains its lock.
#include "Game/menu/DlgGameLevel.h"

#include "Game/Network/CGameSession.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/StringRows.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/ModelSupport.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/data/MultiLang.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Runs the card of one story level, with its goals, star scores, rewards and picture, and the
// buttons to enter or close it. Show(true) refills the card from m_pLevel, so the level has to be
// set beforehand. The rewards gathered there feed the slot texts, the preview model that Update
// builds once its store row can be had, and the drawing callbacks, where id 0 is the picture and
// the ids from 1 are the reward slots. Entering passes the lock test and then the power test
// before the game starts the level. Close instead clears the selected chapter and story position.
enum { kCardPictureCallback = 0 };
// Red markup around a value.
constexpr const char* kCardRedText = "\x12" "font color='#ff0000'" "\x13" "%s" "\x12" "/font" "\x13";
// The bytes 12 and 13 hex take the place of the angle brackets around a tag. The literal is split
// after the first escape because the f of font is itself a hex digit and would be read as part of
// the number.
constexpr const char* kCardRedNumber = "\x12" "font color='#ff0000'" "\x13" "%d" "\x12" "/font" "\x13";
constexpr const char* kCardRedLevel = "\x12" "font color='#ff0000'" "\x13" "%d  %s" "\x12" "/font" "\x13";
constexpr const char* kCardStarImage = "%s" "\x12" "img src='texture/2d/symbol/star01.png'/" "\x13";
constexpr size_t kCardLockBytes = 512;
// The Chinese caption stands in for language 9 (traditional Chinese) when it has none of its own.
constexpr int kCardTraditionalChinese = 9;

// Null when there is no game or it has no level manager; each caller tests for it.
GameLevelMgr* CardLevels()
{
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    return game ? game->GetGameLevelMgr() : nullptr;
}

// The record's name column holds a string id, not the text, so the name is looked up in the
// current language.
std::string CardLevelName(const GameLevelRecord& level)
{
    std::string name;
    CDbStringMgr<String_GameLevel>::GetUtf8String(int(level.Col(GameLevelRecord::COL_NAME)), name, DatabaseMgr::m_curLang,
                                                  false);
    return name;
}

// Gives 0 when the guid belongs to no unit or to one that is not a Player.
int CardFishRace(uint64_t guid)
{
    auto* player = dynamic_cast<Player*>(ObjectMgr::FindUnit(guid));
    return player ? int(player->m_race) : 0;
}

// Without a session the id is empty, and the settings key built from it then starts with the
// underscore.
std::string CardUserId()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? std::string(session->m_client.GetCurUser().m_userId.c_str()) : std::string();
}

} // namespace

DlgGameLevel::DlgGameLevel(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent) {}

bool DlgGameLevel::Init()
{
    DlgBase::Init();
    ScaleSwfAndSetPos(FindUnder("btn"), true, true);
    fplayer::character* background = FindUnder("background");
    ScaleSwfAndSetPos(background, true, true);
    if (background)
        RegisterChNewPos(background, ADJUST_CENTER);
    m_pTitle = FindUnder("txttitle01");
    m_pNumber = FindUnder("txtcheckpoint");
    m_pModeName = FindUnder("txtmodename");
    m_pWinInfo = FindUnder("txtwininfo");
    m_pInfo = FindUnder("text01");
    m_pPicture = FindUnder("displaycallback");
    m_pEnter = FindUnder("btnenter");
    m_pClose = FindUnder("btnWindowClose");
    SetClipVisible(FindUnder("bgwindow"), false);
    SetClipFrame(m_pEnter, kEnterOpen);
    SetClipFrame(m_pClose, 0);
    for (int i = 0; i < kRewardSlots; ++i) {
        _st_game_level_reward_res& slot = m_slots[i];
        slot.root = FindUnder(NumberedName("bgrewardgroup.bgreward%02d", i + 1).c_str());
        // The picture clip of the card has this same name, so the search has to start at the
        // slot's own root and is skipped when that root is missing.
        slot.displaycallback = slot.root ? FindUnder("displaycallback", slot.root) : nullptr;
        slot.text = slot.root ? FindUnder("text", slot.root) : nullptr;
        SetClipVisible(slot.root, false);
    }
    for (int i = 0; i < kStars; ++i) {
        m_pStars[i] = FindUnder(NumberedName("bgstargroup.bgstar%02d", i + 1).c_str());
        SetClipFrame(m_pStars[i], 0);
    }
    // Called after the look-ups because it writes through m_pInfo.
    _InitText();
    Show(false);
    return true;
}

void DlgGameLevel::_InitText()
{
    SetText(FindUnder("txtwincondition"), MenuText(1983));
    SetText(FindUnder("txtrewardtitle"), MenuText(1984));
    SetText(FindUnder("btnenter.text"), MenuText(1226));
    // SetGameLevelInfo writes this line only for a level that has a chapter mark. Emptying it here
    // keeps the former level's note from staying on the card.
    SetText(m_pInfo, "");
}

bool DlgGameLevel::IsShow()
{
    return m_pDlgChr && m_pDlgChr->m_visible;
}

void DlgGameLevel::Show(bool show)
{
    if (show) {
        // The fixed captions go first, since SetGameLevelInfo replaces the one in txtwincondition
        // with the level's own goals.
        _InitText();
        SetGameLevelInfo();
    } else {
        // Init also comes through here when it hides the card at the end.
        FreeTexture();
    }
    DlgBase::Show(show);
}

void DlgGameLevel::SetGameLevelInfo()
{
    // Emptied before the level is tested, so a card without a level leaves no old rewards for
    // Update or displayCallback to find.
    m_rewards.clear();
    if (!m_pLevel)
        return;
    GameLevelRecord& level = *m_pLevel;
    SetStarStandard();
    SetClipFrame(m_pEnter, VoDereLevelUnlocked(m_pLevel) ? kEnterOpen : kEnterLocked);
    std::string modeName;
    // Takes the first mode whose id equals the level's; the name stays blank if none fits.
    if (Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr)
        for (const _st_game_mode_data& mode : game->GetGameModeInfo())
            if (int(mode.modeId) == level.Col(GameLevelRecord::COL_GAME_MODE)) {
                modeName = MenuText(mode.nameKey.c_str());
                break;
            }
    SetText(m_pModeName, modeName.c_str());
    GameLevelMgr* levels = CardLevels();
    if (levels) {
        const auto& marks = levels->GetChapterMarks();
        // Story type and index share one key: type 3 with index 12 gives 3012. The index has to
        // stay below 1000, or it would run into the keys of the next type.
        const auto mark = marks.find(level.StoryType() * 1000 + level.SequenceIdx());
        if (mark != marks.end()) {
            // A mark whose flag is not set counts as 0, whatever its value holds.
            const int figure = mark->second.flag ? mark->second.value : 0;
            const std::string red = FillText(kCardRedText, {GetNumTxtWest(figure)});
            SetText(m_pInfo, FillText(MenuText(2061), {red}).c_str());
        }
    }
    // The position counts from 0 and the label from 1, so position 4 is shown as 5. A side stage
    // has a fixed label without a number.
    const int position = levels ? levels->GetGameLevelIndex(m_pLevel, -1) : -1;
    const std::string label = m_bSideStage ? MenuText(2071) : FillText(MenuText(1217), {position + 1});
    SetText(m_pTitle, FillText("%s --- %s", {label, CardLevelName(level)}).c_str());
    std::string goals;
    GetGameLevelSuccConStr(m_pLevel, goals);
    SetText(FindUnder("txtwincondition"), goals.c_str());
    GetGameLevelRewardData(m_pLevel, m_rewards, true);
    // Obtained stars fill from the left: with 2 obtained, the first two clips show frame 1 and the
    // others frame 0.
    for (int i = 0; i < kStars; ++i)
        SetClipFrame(m_pStars[i], uint32_t(i) < level.starsObtained ? 1 : 0);
    // Slots beyond the last reward are hidden, and rewards beyond the last slot are not shown.
    for (int i = 0; i < kRewardSlots; ++i) {
        const bool shown = size_t(i) < m_rewards.size();
        if (shown) {
            _st_game_level_reward_data& reward = m_rewards[size_t(i)];
            SetText(m_slots[i].text, ("x " + GetNumTxtWest(reward.amount)).c_str());
            SetGameLevelRewardInfo(reward, reward.kind, true);
        }
        SetClipVisible(m_slots[i].root, shown);
    }
    // Rewards of this kind need a model that Update builds later. Clearing the ready flag below
    // makes it build one for this level even if the former level's was finished.
    m_bPreviewWanted = std::any_of(m_rewards.begin(), m_rewards.end(), [](const _st_game_level_reward_data& r) {
        return r.kind == GL_LEVEL_REWARD_TYPE_6;
    });
    m_bPreviewReady = false;
}

void DlgGameLevel::SetStarStandard()
{
    if (!m_pLevel)
        return;
    // The score is put in as ready formatted text, so the number placeholder of the translated
    // sentence is turned into one for a string.
    const std::string format = GetReplacedStr(MenuText(1211), "%d", "%s");
    for (int i = 0; i < kStars; ++i) {
        fplayer::character* line = FindUnder(NumberedName("bgCondition.txtCondition%02d", i + 1).c_str());
        // The first star is for winning and has no score. The second star therefore reads the
        // column one after COL_STAR_SCORE, the third the column after that.
        if (i == 0) {
            SetText(line, "WIN");
            continue;
        }
        const int score = m_pLevel->Col(GameLevelRecord::COL_STAR_SCORE + i);
        SetText(line, FillText(format.c_str(), {GetNumTxtWest(score)}).c_str());
    }
}

void DlgGameLevel::Update(int ms)
{
    DlgBase::Update(ms);
    // Does the work below only while a preview is wanted and not yet built; afterwards each update
    // ends here.
    if (!m_bPreviewWanted || m_bPreviewReady)
        return;
    auto first = std::find_if(m_rewards.begin(), m_rewards.end(),
                              [](const _st_game_level_reward_data& r) { return r.kind == GL_LEVEL_REWARD_TYPE_6; });
    CGameSession* session = CGameSession::s_instance.get();
    Store* row = first != m_rewards.end() && session ? session->GetStoreInMap(first->storeId) : nullptr;
    // The ready flag is still false here, so the search is repeated at the next update until the
    // session has the store row.
    if (!row)
        return;
    Hero* hero = ObjectMgr::FindHero();
    // In a game the race comes from the hero's unit, otherwise from the character the session
    // names. It is 0 if that unit is not found.
    const int race =
        session->IsCurUserInGame() && hero ? CardFishRace(hero->GetGUID()) : CardFishRace(session->m_characterGuid);
    // A failed build leaves the flag false and is tried again at the next update. The view is set
    // only once the model exists.
    m_bPreviewReady = first->model.m_render.InitModelByStore(row, race);
    if (m_bPreviewReady)
        first->model.m_render.InitRenderInfo(eng::core::vector3d<float>(0, -1.3089969f, 0), true, 1.5f,
                                             eng::core::vector3d<float>(0, 2.4f, 4.0f),
                                             eng::core::vector3d<float>(0, 0, 0), eng::video::SColor(0xFFFFFFFFu));
}

// ---- entering and closing ----

void DlgGameLevel::OnClickedEnter()
{
    Game* game = Game::getInstance();
    if (!m_pLevel || !game)
        return;
    GameLevelRecord& level = *m_pLevel;
    // The lock is tested before the power. Either refusal explains itself and leaves the card open
    // with nothing changed. With _b_use_lock off, a locked level goes on to the power test.
    if (_b_use_lock && !VoDereLevelUnlocked(m_pLevel)) {
        ShowLockMessage();
        return;
    }
    if (!game->CheckHasEnoughPower(0, false, m_pLevel)) {
        game->TipPowerShortage();
        return;
    }
    // The tutorial flag, the story position and the selected chapter are all set before
    // StartGameLevel, so they are in place when the level starts.
    game->m_bTutorialLevel = level.HasTuition();
    if (GameLevelMgr* levels = CardLevels())
        levels->SetGameLevelStoryTypeAndIdx(level.StoryType(), level.SequenceIdx());
    char key[96];
    // The user id in the key keeps the last chapter apart for each account on the device: user
    // 1001 gets 1001_last_story_type. snprintf cuts a longer key to the 95 characters that fit.
    std::snprintf(key, sizeof key, "%s_last_story_type", CardUserId().c_str());
    LGM::SetLocalConfig(key, std::to_string(level.StoryType()).c_str());
    LGM::_SaveLocalConfig();
    game->m_selectedChapter = level.StoryType();
    game->StartGameLevel(m_pLevel);
    // Hides the card with Show and not with Close, because Close would reset the chapter and story
    // position just set.
    Show(false);
    LGM* lgm = LGM::s_instance.get();
    if (DlgBase* modes = lgm ? lgm->GetDlg(LGM::DLG_NEW_GAME_MODE) : nullptr; modes && modes->IsShow())
        modes->Show(false);
}

// Collects a line for each unmet condition: the user's level, the total of stars and the preceding
// main level. It reads m_pLevel without a test, so the caller has to make sure a level is set.
void DlgGameLevel::ShowLockMessage()
{
    GameLevelMgr* levels = CardLevels();
    if (!levels)
        return;
    GameLevelRecord& level = *m_pLevel;
    std::string lines;
    const auto& limits = levels->GetChapterLimits();
    // A chapter without an entry here has no level or star demand, and only the preceding level
    // can add a line.
    const auto limit = limits.find(level.StoryType());
    Game* game = Game::getInstance();
    const GameRoomUser* user = game ? game->GetCurUser() : nullptr;
    // value0 is the lowest user level allowed: with 10 demanded, a user at 7 gets the line and one
    // at 10 does not.
    if (limit != limits.end() && user && user->m_level < limit->second.value0)
        lines += FillText(MenuText(2063), {FillText(kCardRedNumber, {limit->second.value0})});
    if (limit != limits.end() && levels->GetGameLevelTotalObtainedStar() < limit->second.value1) {
        const std::string red = FillText(kCardRedNumber, {limit->second.value1});
        // Built from the inside out: the number is coloured, the star picture is put after it, and
        // the result goes into the translated sentence.
        lines += "\n" + FillText(MenuText(2064), {FillText(kCardStarImage, {red})});
    }
    GameLevelRecord* previous = levels->GetLastMainlineGameLevel(m_pLevel);
    // There is no line when no main level comes before this one or when that level is completed.
    if (previous && !previous->IsCompleted()) {
        const int position = levels->GetGameLevelIndex(previous, -1);
        lines += "\n" + FillText(MenuText(2065),
                                 {FillText(kCardRedLevel, {position + 1, CardLevelName(*previous)})});
    }
    if (lines.size() > kCardLockBytes - 1)
        lines.resize(kCardLockBytes - 1);
    CGM* cgm = CGM::s_instance.get();
    auto* box = cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr;
    if (!box)
        return;
    DlgMsgBox::tag_MsgItem item;
    item.text = MenuText(20);
    item.buttons = 10;
    item.textAlign = 2;
    item.style = 10;
    item.showInfo = 1;
    item.infoTitle = MenuText(2062);
    item.infoText = lines;
    item.locked = 1;
    box->ShowMsg(item, false);
}

void DlgGameLevel::Close()
{
    Show(false);
    // -1 stands for no selection, both for the chapter and for the story position below.
    if (Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr)
        game->m_selectedChapter = -1;
    if (GameLevelMgr* levels = CardLevels())
        levels->SetGameLevelStoryTypeAndIdx(-1, -1);
}

// ---- touches ----

// A touched clip of more than one frame shows that frame unless it shows another (the locked
// enter button); false while the open or close effect runs.
bool DlgGameLevel::TouchFrame(const fplayer::character* ch, int frame)
{
    if (EffectRunning())
        return false;
    // The handlers receive a const clip, while changing its frame needs a writable one.
    auto* clip = const_cast<fplayer::character*>(ch);
    if (clip && clip->get_frame_count() > 1 && clip->get_current_frame() <= 1)
        SetClipFrame(clip, frame);
    return true;
}

bool DlgGameLevel::onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    // While an effect runs TouchFrame returns false, so the base class does not get the touch
    // either.
    return TouchFrame(ch, 1) && DlgBase::onPressed(path, ch, controller, cursor);
}

bool DlgGameLevel::onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    // Puts back frame 0, the counterpart of the frame 1 set by the press.
    return TouchFrame(ch, 0) && DlgBase::onReleased(path, ch, controller, cursor);
}

bool DlgGameLevel::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    if (ch && ch == m_pEnter)
        OnClickedEnter();
    else if (ch && ch == m_pClose)
        Close();
    // The base class gets the click in any case, also after the card was entered or closed above.
    return DlgBase::onClicked(path, ch, controller, cursor);
}

// ---- drawing ----

std::string DlgGameLevel::CaptionFile(const std::string& picture, int language)
{
    // A language number outside the table is treated as English. Picture a01 with code fr gives
    // ui/icons/story/a01_fr.png.
    const char* code = language >= 0 && language < MULTILANG_COUNT ? s_LangISO6391Str[language] : "en";
    std::string file = "ui/icons/story/" + picture + "_" + code + ".png";
    if (modelsupport::FileExists(file))
        return file;
    // This file is not looked for here; if it is missing too, DrawPicture leaves the caption out.
    return "ui/icons/story/" + picture + (language == kCardTraditionalChinese ? "_zh.png" : "_en.png");
}

void DlgGameLevel::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    if (!callback)
        return;
    AddDisplayCallback(callback, m_pPicture, kCardPictureCallback);
    // Reward ids start at 1 because 0 belongs to the picture.
    for (int i = 0; i < kRewardSlots; ++i)
        AddDisplayCallback(callback, m_slots[i].displaycallback, i + 1);
}

void DlgGameLevel::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    if (id == kCardPictureCallback) {
        DrawPicture(x, y, w, h, colour);
        return;
    }
    // All slots are registered, even those without a reward, so the id is also checked against the
    // list. With 2 rewards, id 3 draws nothing.
    if (id < 1 || id > kRewardSlots || size_t(id) > m_rewards.size())
        return;
    DlgChestShop::RenderModel(m_rewards[size_t(id - 1)].model, x, y, w, h, colour, m_slots[id - 1].displaycallback, 1.0f,
                              1.0f, nullptr, false, 1.0f, true);
}

void DlgGameLevel::DrawPicture(int x, int y, int w, int h, eng::video::SColor* colour)
{
    IconMgr* icons = IconMgr::s_instance.get();
    eng::video::IVideoDriver* driver = modelsupport::Driver();
    if (!Game::IsHaveInstance() || !m_pLevel || !icons || !driver)
        return;
    const std::string& name = m_pLevel->Text(GameLevelRecord::COL_PICTURE);
    // Without a colour the picture is drawn in opaque white, which leaves its own colours as they
    // are.
    const eng::video::SColor c = colour ? *colour : eng::video::SColor(255, 255, 255, 255);
    const eng::video::SColor colours[4] = {c, c, c, c};
    // The sizes start at 1 and are kept at 1 or more, since the caption's margins are divided by
    // them even when the picture could not be loaded.
    float w1 = 1, h1 = 1;
    RenderIcon* picture = icons->AddIcon(("ui/icons/story/" + name + ".png").c_str(), false);
    if (picture && picture->texture) {
        w1 = float(std::max(1, picture->srcRect.getWidth()));
        h1 = float(std::max(1, picture->srcRect.getHeight()));
        eng::video::C2DDriver::draw2DImage(driver, picture->texture, eng::core::rect<int>(x, y, x + w, y + h),
                                           picture->srcRect, nullptr, colours, true);
    }
    RenderIcon* caption = icons->AddIcon(CaptionFile(name, CStringManager::m_nLanguage).c_str(), false);
    if (!caption || !caption->texture)
        return;
    const float w2 = float(caption->srcRect.getWidth());
    const float h2 = float(caption->srcRect.getHeight());
    // The margin on each side as a share of the picture's width. A caption 200 wide on a picture
    // 400 wide gives 0.25 and covers the middle half. A caption wider than the picture gives 0 and
    // is fitted to the full width.
    const float tx = std::max(0.0f, (w1 - w2) / 2 / w1);
    const float ty = std::max(0.0f, (h1 - h2) / 2 / h1);
    // Lifts the caption by 7 percent of the picture's own height: 200 gives 14. It is taken from
    // the top and bottom edge alike, so the caption moves without being stretched.
    const float raise = 0.07f * h1;
    const eng::core::rect<int> dest(int(x + w * tx), int(y + h * ty - raise), int(x + w * (1 - tx)),
                                    int(y + h * (1 - ty) - raise));
    // Drawn after the picture so that the caption lies on top of it.
    eng::video::C2DDriver::draw2DImage(driver, caption->texture, dest, caption->srcRect, nullptr, colours, true);
}
