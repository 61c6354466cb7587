// The submenu's categories: the entries each one lists and what a tap on an entry opens.
#include "Game/menu/DlgSubmenu.h"
#include "Game/menu/DlgGuildHomepage.h"
#include "Game/menu/DlgGuildList.h"
#include "Game/menu/DlgGuildCreat.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/app/GameThread.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/GameModeRules.h"
#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/DlgAbout.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgCharacterStrengthen.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgFirstConsume.h"
#include "Game/menu/DlgFriendList.h"
#include "Game/menu/DlgHall.h"
#include "Game/menu/DlgMyMsgBoard.h"
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/DlgRankHonor.h"
#include "Game/menu/DlgRankList.h"
#include "Game/menu/DlgReefgemGuide.h"
#include "Game/menu/DlgSetting.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/gallery/DlgGallery.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/ClientSettings.h"

#include <string>
#include <vector>

namespace {

// Indexed by the submenu type, so the order must follow the cases of the switch in SetButtonData.
// Type 0 takes text 214 and type 9 takes 2055.
constexpr int kSubmenuTitleText[DlgSubmenu::kTypes] = {214, 2056, 2006, 2057, 44, 318, 950, 1135, 617, 2055};
// These ids start at 1, unlike the other categories. onClickedMsg compares against the literals 1,
// 2 and 3, so a change here has to be made there too.
constexpr int kSubmenuMsgIds[] = {1, 2, 3};
// The third value is a placeholder: entry 2 takes its text from guild membership in SetButtonData
// and never reads this slot.
constexpr int kSubmenuFriendTexts[] = {494, 1623, -1, 920};
constexpr int kSubmenuHelpLog = 111;
constexpr int kSubmenuRewardsFunction = 2;
constexpr int kSubmenuBossFloor = 10;
constexpr int kSubmenuGameButton = 1;
constexpr int kSubmenuLotterySlot = 46;
constexpr int kSubmenuFishGallerySlot = 48;
constexpr int kSubmenuFishCardsEntry = 6;
constexpr int kSubmenuFishCardsText = 1829;
constexpr int kSubmenuMailSlot = 71;
constexpr int kSubmenuRankListSlot = 66;
constexpr int kSubmenuShopTab = 1;
constexpr int kSubmenuPearlTab = 3;
constexpr int kSubmenuUnfinishedHall = 2;
constexpr const char* const kSubmenuRankIcons[] = {"asingle.png", "manypeople.png", "rank.png", "rank.png",
                                                    "rank.png"};

// Gives null when the menu manager does not exist, when the slot is empty or when its dialog is
// not a D. Callers test the result or hand it to OpenOver, which accepts null.
template <class D>
D* EntryLgmDlg(unsigned slot)
{
    LGM* lgm = LGM::s_instance.get();
    return lgm ? dynamic_cast<D*>(lgm->GetDlg(slot)) : nullptr;
}

// The same lookup for dialogs held by CGM. A slot number belongs to one manager, so an LGM slot
// must not be passed here.
template <class D>
D* EntryCgmDlg(unsigned slot)
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<D*>(cgm->GetDlg(slot)) : nullptr;
}

// The guild stone's store record has arrived.
bool GuildStoneKnown()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session && session->GetStoreInMap(g_guildStoneId) != nullptr;
}

// A guild record with id 0 counts as no guild, as does a missing session.
bool InGuild()
{
    CGameSession* session = CGameSession::s_instance.get();
    const GUILD* guild = session ? session->m_client.GetCurUserGuild() : nullptr;
    return guild && guild->id != 0;
}

} // namespace

// The unlock level is stored with the entry and not tested here, so a locked entry is still
// listed.
void DlgSubmenu::PushEntry(int id, const char* icon, int textId, float scale, int level)
{
    st_submenu_data entry;
    entry.id = id;
    entry.icon = icon;
    entry.textId = textId;
    entry.scale = scale;
    entry.unlockLevel = level;
    m_entries.push_back(entry);
}

// Builds one entry per leaderboard class, with the class's position as id. The label comes from
// the class itself, which is why the text id is 0. With seven classes, entries 0 to 4 take their
// own icon and entries 5 and 6 reuse icon 4.
void DlgSubmenu::PushRankEntries()
{
    Game* game = Game::getInstance();
    if (!game)
        return;
    const std::vector<LEADERBOARD_CLASS>& classes = game->m_vecLeaderboardClasses;
    constexpr size_t kIcons = sizeof kSubmenuRankIcons / sizeof kSubmenuRankIcons[0];
    for (size_t i = 0; i < classes.size(); ++i) {
        // Classes past the icon table show the last icon.
        PushEntry(int(i), kSubmenuRankIcons[i < kIcons ? i : kIcons - 1], 0);
        m_entries.back().name = classes[i].text1;
    }
}

// Rebuilds the list from nothing, so entries of the previous category cannot linger. A type
// outside 0 to kTypes - 1 adds no entries and keeps the old title; the empty list then closes the
// submenu at the end.
void DlgSubmenu::SetButtonData(int type)
{
    m_entries.clear();
    m_bTwLayout = false;
    if (type >= 0 && type < kTypes) {
        m_titleString = MenuText(kSubmenuTitleText[type]);
        const int l = GetUnlockedLevel(kSubmenuGameButton);
        switch (type) {
        case 0:
            PushEntry(0, "lotto.png", 661);
            PushEntry(1, "Prepaidphone.png", 1319);
            PushEntry(2, "shop.png", 1186);
            PushEntry(3, "freereefgem.png", 141);
            break;
        case 1:
            PushEntry(kSubmenuMsgIds[0], "visitors.png", 1981);
            PushEntry(kSubmenuMsgIds[1], "email.png", 1016);
            PushEntry(kSubmenuMsgIds[2], "help.png", 41);
            break;
        case 2: {
            // The boss entry never unlocks below level 10: a configured level of 7 becomes 10,
            // while 15 stays 15.
            const int boss = GetBossModeUnlockedLevel() > kSubmenuBossFloor ? GetBossModeUnlockedLevel()
                                                                             : kSubmenuBossFloor;
            PushEntry(0, "asingle.png", 347, 1.0f, l);
            PushEntry(1, "manypeople03.png", 1994, 0.8f, boss);
            PushEntry(2, "manypeople02.png", 352, 0.8f, l);
            PushEntry(3, "hall.png", 626, 1.0f, l);
            PushEntry(4, "manypeople01.png", 349, 0.8f, l);
            PushEntry(5, "game.png", 1334, 1.0f, l);
            break;
        }
        case 3: {
            // Membership is read when the list is built, so icon and text keep that state until
            // the next rebuild. onClickedFriend asks again at the tap, and the page that opens
            // therefore follows the current membership.
            const bool guild = InGuild();
            PushEntry(0, "friend.png", kSubmenuFriendTexts[0]);
            PushEntry(1, "goodwell.png", kSubmenuFriendTexts[1]);
            PushEntry(2, guild ? "family.png" : "addfamily.png", guild ? 919 : 510);
            PushEntry(3, "familylist.png", kSubmenuFriendTexts[3]);
            break;
        }
        case 4:
            PushEntry(0, "Operating.png", 1075);
            PushEntry(1, "Music.png", 1076);
            PushEntry(2, "tip.png", 1077);
            PushEntry(3, "language.png", 2015);
            break;
        case 5:
            PushEntry(0, "asingle.png", 347);
            PushEntry(1, "manypeople01.png", 349, 0.8f);
            PushEntry(2, "manypeople02.png", 352, 0.8f);
            PushEntry(3, "manypeople03.png", 1994, 0.8f);
            break;
        case kRankType:
            PushRankEntries();
            break;
        case 7:
            PushEntry(0, "gallery.png", 615);
            PushEntry(1, "gallery.png", 1130);
            PushEntry(2, "gallery.png", 216);
            break;
        case 8:
            PushEntry(0, "lvupreward.png", 1237);
            PushEntry(1, "reward.png", 1235);
            PushEntry(2, "addreefgemreward.png", 1408);
            PushEntry(3, "Registrationreward.png", 1822);
            PushEntry(4, "freereefgem.png", 141);
            break;
        case kTechType: {
            const int enhance = FunctionTypeUnlockLevel(12);
            const int pearl = FunctionTypeUnlockLevel(11);
            const int exchange = FunctionTypeUnlockLevel(10);
            // The values are positional and must follow the field order of st_submenu_data: id,
            // scale, icon, text id, name, unlock level. Each id equals its index in this array,
            // which the region layout below relies on.
            const st_submenu_data tech[] = {{0, 1.0f, "strengthen01.png", 1614, "", enhance},
                                            {1, 1.0f, "shouji.png", 1135, "", enhance},
                                            {2, 1.0f, "changePearl.png", 1835, "", pearl},
                                            {3, 1.0f, "gallery.png", 1130, "", enhance},
                                            {4, 1.0f, "duihuan.png", 615, "", exchange},
                                            {5, 1.0f, "Dressup.png", 216, "", enhance},
                                            // The fish card gallery, where fish are made from recipes.
                                            {kSubmenuFishCardsEntry, 1.0f, "gallery.png", kSubmenuFishCardsText, "",
                                             enhance}};
            // This region lists five of the seven entries in its own order. The entries keep their
            // ids, so the second one shown still has id 3 and opens what id 3 opens in
            // onClickedTech.
            if (_app_release_region == "tw") {
                m_bTwLayout = true;
                for (int i : {0, 3, 2, 5, 4})
                    m_entries.push_back(tech[i]);
            } else {
                m_entries.assign(std::begin(tech), std::end(tech));
            }
            break;
        }
        default:
            break;
        }
    }
    m_count = int(m_entries.size());
    SetText(m_pTitleText, m_titleString.c_str());
    // An empty category has nothing to tap, for example when no leaderboard classes are loaded.
    // The submenu hides itself and brings back the dialog it was opened from, if there is one.
    if (m_count == 0) {
        Show(false);
        if (DlgBase* back = GetLastDlg())
            back->Show(true);
    }
}

// ---- what a tap opens ----

void DlgSubmenu::OpenOver(DlgBase* dlg)
{
    // Accepting null lets callers pass a lookup result straight in; a dialog that is not there
    // makes the tap do nothing. The back link is set before showing, so the dialog already knows
    // where to return.
    if (!dlg)
        return;
    dlg->SetLastDlg(this);
    dlg->Show(true);
}

void DlgSubmenu::onClickedShop(int id, bool&)
{
    switch (id) {
    case 0: OpenOver(EntryLgmDlg<DlgLottery>(kSubmenuLotterySlot)); break;
    case 1:
        if (Game* game = Game::getInstance())
            game->GoToRecharge(this);
        break;
    case 2:
        if (auto* shop = EntryLgmDlg<DlgChestShop>(LGM::DLG_SHOP)) {
            shop->SetLastDlg(this);
            // The tab is located before the shop is displayed, and DisplayShop gets the same tab
            // number. No separate Show call is made on this path.
            shop->SetLocateInfo(true, 0, kSubmenuShopTab, true, 0);
            shop->DisplayShop(kSubmenuShopTab);
        }
        break;
    case 3: OpenOver(EntryLgmDlg<DlgReefgemGuide>(LGM::DLG_REEFGEM_GUIDE)); break;
    default: break;
    }
}

// The help entry is the one that clears closeAfter. The other two open a dialog and leave the flag
// as the caller set it.
void DlgSubmenu::onClickedMsg(int id, bool& closeAfter)
{
    if (id == 1) {
        OpenOver(EntryLgmDlg<DlgMyMsgBoard>(LGM::DLG_MY_MSG_BOARD));
    } else if (id == 2) {
        if (auto* mail = EntryLgmDlg<DlgMail>(kSubmenuMailSlot)) {
            mail->SetLastDlg(this);
            // The mail dialog is put into its starting state before it is shown, which is why this
            // branch does not go through OpenOver.
            mail->EnterMailState(0, nullptr);
            mail->Show(true);
        }
    } else if (id == 3) {
        closeAfter = false;
        if (CGameSession* session = CGameSession::s_instance.get())
            session->SendActionLog(kSubmenuHelpLog);
        // No dialog is opened here. The request is left in two globals: the flag asks for the page
        // and the string names which one.
        g_showReefGemPlus = true;
        g_strReefGemPage = "help";
    }
}

void DlgSubmenu::onClickedGame(int id, bool&)
{
    auto* home = EntryLgmDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
    switch (id) {
    case 0:
    case 1:
    case 2:
    case 4: {
        // Maps the entry id to a page of the aquarium dialog: 0 to 1, 1 to 4, 2 to 3 and 4 to 2.
        // Index 3 only fills the gap, because that id has its own case below.
        constexpr int kPages[] = {1, 4, 3, 0, 2};
        if (home)
            home->EnterGameModePage(this, true, false, kPages[id]);
        break;
    }
    case 3: {
        Game* game = Game::getInstance();
        CGameSession* session = CGameSession::s_instance.get();
        // An unfinished game takes priority over the hall. Its state is queried and the lobby page
        // to go to is noted in Game, and the hall is not opened by this tap.
        if (game && game->m_bHasUnfinishedGame) {
            if (session)
                session->m_client.QueryUnfinishedGame();
            game->m_pendingLobbyPage = kSubmenuUnfinishedHall;
        } else if (auto* hall = EntryLgmDlg<DlgHall>(LGM::DLG_HALL); hall && !hall->IsShow()) {
            // Match information is requested as the hall opens. A hall that is already on screen
            // skips this whole branch, so its back link stays as it was.
            if (session)
                session->SendAccountGetMatchInfo();
            hall->SetLastDlg(this);
            hall->Show(true);
        }
        break;
    }
    case 5: DlgHall::ShowContestList(this, nullptr); break;
    default: break;
    }
}

// Ids 0 and 1 share the friend list, id 2 depends on guild membership and id 3 is the guild list.
// Without a CGM none of these dialogs can exist, so the submenu is kept open instead.
void DlgSubmenu::onClickedFriend(int id, bool& closeAfter)
{
    if (!CGM::s_instance) {
        closeAfter = false;
        return;
    }
    if (id == 0 || id == 1) {
        if (auto* friends = EntryCgmDlg<DlgFriendList>(CGM::DLG_FRIEND_LIST)) {
            friends->SetLastDlg(this);
            // Entry and tab numbers differ: entry 0 opens tab 2 and entry 1 opens tab 1. The tab
            // is chosen before the list is shown.
            friends->SetTargetTabType(id == 0 ? 2 : 1);
            friends->Show(true);
        }
        return;
    }
    Game* game = Game::getInstance();
    CGameSession* session = CGameSession::s_instance.get();
    // Requested while the stored activity is still empty; once it has been filled, further taps
    // send nothing.
    if (game && game->m_guildUpgradeActivity.empty() && session)
        session->SendGetGuildUpgradeActivity();
    if (id == 2 && InGuild()) {
        auto* page = EntryCgmDlg<DlgGuildHomepage>(CGM::DLG_GUILD_HOMEPAGE);
        if (page && !page->IsShow()) {
            page->SetLastDlg(this);
            page->ShowMyGuildHomepage();
        }
    } else if (id == 2 || id == 3) {
        // Creating a guild and listing guilds both need the guild stone's store record. If it is
        // already here the page opens at once; otherwise a wait flag records which page was
        // wanted, the record is requested, and UpdateGuildPageShow finishes the job.
        if (GuildStoneKnown()) {
            if (id == 2)
                OpenGuildCreate();
            else
                DlgGuildList::ShowGuildList(this);
            return;
        }
        closeAfter = false;
        (id == 2 ? m_bWaitGuildCreate : m_bWaitGuildList) = true;
        if (session)
            session->SendGetSpecificStore(unsigned(g_guildStoneId));
    }
}

void DlgSubmenu::OpenGuildCreate()
{
    if (auto* create = EntryCgmDlg<DlgGuildCreat>(CGM::DLG_GUILD_CREAT)) {
        create->SetLastDlg(this);
        create->SetShow(true);
        create->Show(true);
    }
}

// Completes a guild tap that had to wait for the store record. Until the record is there the flags
// stay set and nothing opens. Each flag is cleared before its page opens, so repeated calls do not
// open it again.
void DlgSubmenu::UpdateGuildPageShow()
{
    if (m_bWaitGuildList && GuildStoneKnown()) {
        m_bWaitGuildList = false;
        DlgGuildList::ShowGuildList(this);
    }
    if (m_bWaitGuildCreate && GuildStoneKnown()) {
        m_bWaitGuildCreate = false;
        // The tap that set this flag asked for the submenu to stay open, so it is hidden here
        // before the create dialog appears.
        Show(false);
        OpenGuildCreate();
    }
}

// Entry 3 has a dialog of its own; ids 0 to 2 are used directly as page numbers of the settings
// dialog, so reordering those entries means reordering the pages.
void DlgSubmenu::OpenSettings(int id)
{
    if (id == 3) {
        OpenOver(EntryLgmDlg<DlgAbout>(20));
        return;
    }
    if (auto* settings = EntryLgmDlg<DlgSetting>(23)) {
        settings->SetPage(id);
        OpenOver(settings);
    }
}

void DlgSubmenu::onClickedCreate(int id, bool&)
{
    g_bChooseGameMode = true;
    g_bPlayWithFriend = false;
    g_bChooseFish = true;
    if (!LGM::s_instance)
        return;
    // A fish is selected before the mode page comes up, since g_bChooseFish has just been set.
    if (Aquarium* tank = Aquarium::s_instance.get())
        tank->AutoSelectFish();
    auto* modes = EntryLgmDlg<DlgNewGameMode>(LGM::DLG_NEW_GAME_MODE);
    if (!modes)
        return;
    // If the mode dialog is already open, its back link and the create flag are left alone and
    // just the page changes.
    if (!modes->IsShow()) {
        modes->SetLastDlg(this);
        g_isCreateMap = true;
    }
    // Pages count from 1 and entries from 0, so entry 0 shows page 1 and entry 3 shows page 4.
    modes->ShowThisPage(id + 1);
}

// Id 3 has its own dialog. Ids 1 and 2 pass through as the list to show, and any other id, such as
// 0 or 4, falls back to list 0.
void DlgSubmenu::OpenRank(int id)
{
    if (id == 3) {
        OpenOver(EntryLgmDlg<DlgRankHonor>(LGM::DLG_RANK_HONOR));
        return;
    }
    if (auto* list = EntryLgmDlg<DlgRankList>(kSubmenuRankListSlot)) {
        list->SetLastDlg(this);
        list->ShowTarRankList(id == 1 || id == 2 ? id : 0);
    }
}

void DlgSubmenu::OpenGallery(int tab)
{
    if (auto* gallery = EntryLgmDlg<DlgGallery>(LGM::DLG_GALLERY)) {
        gallery->SetLastDlg(this);
        gallery->SetShowTabIdx(tab);
        gallery->Show(true);
    }
}

// The entries of this category are listed in tab order, so the id serves as the tab number without
// a mapping.
void DlgSubmenu::onClickedGallery(int id, bool&)
{
    OpenGallery(id);
}

// Opens the reward dialog on the given tab, or does nothing if the dialog is missing, the function
// is still locked or an unlock tip is on screen. The submenu is hidden after all checks have
// passed, so a refused tap leaves it where it was.
void DlgSubmenu::OpenRewards(int tab)
{
    auto* rewards = EntryCgmDlg<DlgReward>(CGM::DLG_REWARD);
    UnlockFunctionMgr* unlocks = UnlockFunctionMgr::s_instance.get();
    if (!rewards || !IsFunctionUnlocked(kSubmenuRewardsFunction) || (unlocks && unlocks->IsShowFuncTip()))
        return;
    fplayer::character* window = rewards->GetDlgCharacter()
                                     ? RoradeVO::Find("bgwindow", rewards->GetDlgCharacter())
                                     : nullptr;
    // A visible window means the rewards are already open; going on would replace their tab and
    // back link.
    if (window && window->m_visible)
        return;
    Show(false);
    rewards->SetLastDlg(this);
    rewards->m_curRewardType = tab;
    rewards->Show(true);
}

// Entry ids map to reward tabs as 0 to 3, 1 to 1 and 3 to 0. closeAfter is cleared for these
// because OpenRewards hides the submenu itself when it succeeds.
void DlgSubmenu::onClickedGift(int id, bool& closeAfter)
{
    switch (id) {
    case 0: closeAfter = false; OpenRewards(3); break;
    case 1: closeAfter = false; OpenRewards(1); break;
    case 2:
        closeAfter = false;
        OpenOver(EntryCgmDlg<DlgFirstConsume>(CGM::DLG_FIRST_CONSUME));
        break;
    case 3: closeAfter = false; OpenRewards(0); break;
    case 4:
        if (auto* guide = EntryLgmDlg<DlgReefgemGuide>(LGM::DLG_REEFGEM_GUIDE)) {
            // When the submenu was itself opened from the guide, linking the guide back to it
            // would make the two return to each other forever. The submenu's own link is dropped
            // instead and the guide keeps the one it had.
            if (GetLastDlg() == guide)
                SetLastDlg(nullptr);
            else
                guide->SetLastDlg(this);
            guide->Show(true);
        }
        break;
    default: break;
    }
}

// Four entries lead into the gallery, and their tabs do not follow the ids: 1 opens tab 0, 3 opens
// tab 1, 4 opens tab 3 and 5 opens tab 2.
void DlgSubmenu::onClickedTech(int id, bool&)
{
    switch (id) {
    case 0: OpenOver(EntryLgmDlg<DlgCharacterStrengthen>(LGM::DLG_CHARACTER_STRENGTHEN)); break;
    case 1: OpenGallery(0); break;
    case 2:
        if (auto* shop = EntryLgmDlg<DlgChestShop>(LGM::DLG_SHOP)) {
            shop->SetLastDlg(this);
            shop->DisplayChest(kSubmenuPearlTab);
        }
        break;
    case 3: OpenGallery(1); break;
    case 4: OpenGallery(3); break;
    case 5: OpenGallery(2); break;
    case kSubmenuFishCardsEntry: OpenOver(EntryLgmDlg<DlgFishGallery>(kSubmenuFishGallerySlot)); break;
    default: break;
    }
}
