// The rewards centre's packets: the daily-login reward, the sign-in sheet, the newcomer packages,
// the seasonal reward and the gallery list.
#include "Game/Network/CGameSession.h"
#include "Game/Network/HeldCount.h"
#include "Game/Network/GameSessionSend.h"
#include "Game/Network/GameSessionUi.h"
#include "Game/game/Gallery/GalleryManager.h"
#include "Game/data/AchievementRecord.h"
#include "Game/data/RewardRecords.h"
#include "Game/game/AccountChecks.h"
#include "Game/game/Game.h"
#include "Game/ui/IAccountScreens.h"
#include "Game/ui/Screens.h"
#include "base/thread/Logger.h"
#include "vkrn_client/ClientSettings.h"
#include "Game/strings/MenuText.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

namespace {

// More login days or newcomer packages than the screens list. Entries past it are read and
// dropped where more of the reply follows them.
constexpr uint32_t kRewardListCap = 64;
constexpr uint32_t kGalleryProgressionCap = 4096;
constexpr int kSheet = ui::kSignInSheet;
// The newcomer package's refusals that are told in the message box.
constexpr uint32_t kNewbieAlreadyTaken = 61443;
constexpr uint32_t kNewbieUnavailable = 61444;

// A sheet size held to the sheet; the cells past it are read and dropped.
uint32_t SheetSize(uint32_t count, const char* what)
{
    if (count > uint32_t(kSheet))
        LOG_W("CGameSession: sign-in sheet of %u %s, the ones past %d are skipped", count, what, kSheet);
    return count;
}

// A flag `hasGoods` followed, when set, by a shop row.
bool ReadOptionalStore(INetPacket& p, Store& store)
{
    uint32_t hasGoods = 0;
    p >> hasGoods;
    if (hasGoods == 0)
        return false;
    store.Load(p);
    return true;
}

struct SignInSheet {
    bool flags1[kSheet][kSheet] = {};
    bool flags2[kSheet][kSheet] = {};
    int cost1[kSheet] = {}, cost2[kSheet] = {}, cost3[kSheet] = {};
    int signedCount[kSheet] = {};
};

// The cells, row by row: two flag bytes, then with rewards the cell's value and goods.
void ReadSheetCells(INetPacket& p, bool withRewards, uint32_t rows, uint32_t columns, SignInSheet& sheet)
{
    // Rows without columns hold no cells: a huge row count must not be walked for nothing.
    for (uint32_t i = 0; i < rows && columns > 0 && p.Remaining() > 0; ++i)
        for (uint32_t j = 0; j < columns && p.Remaining() > 0; ++j) {
            uint8_t f1 = 0, f2 = 0;
            p >> f1 >> f2;
            const bool inSheet = i < uint32_t(kSheet) && j < uint32_t(kSheet);
            if (inSheet) {
                sheet.flags1[i][j] = f1 != 0;
                sheet.flags2[i][j] = f2 != 0;
            }
            if (!withRewards)
                continue;
            uint32_t value = 0;
            p >> value;
            Store store;
            ReadOptionalStore(p, store);
            if (inSheet)
                ui::Account().SignInRewardRead(int(i), int(j), value, store);
        }
}

uint32_t OptionalU32(INetPacket& p)
{
    uint32_t v = 0;
    p >> v;
    return v;
}

// One collected newcomer package: its rewards, each a flag and a value; false when none came.
bool ReadNewbieRewards(INetPacket& p, int index)
{
    const uint32_t count = ReadHeldCount(p, kRewardListCap, 5, "newcomer rewards");
    bool added = false;
    for (uint32_t k = 0; k < count; ++k) {
        uint8_t has = 0;
        p >> has;
        uint32_t value = 0;
        p >> value;
        if (!has)
            continue;
        ui::Account().NewbieRewardAdded(value, index);
        added = true;
    }
    return added;
}

void FailNewbieReward()
{
    ui::Account().CloseNewbieReward();
    ShowOperateFailedTip();
}

} // namespace

void CGameSession::SendTakeLoginReward()
{
    Send(159);
}

void CGameSession::SendCheckIn(int a, int b)
{
    Send(235, int32_t(a), int32_t(b));
}

void CGameSession::SendTakeCheckInReward(int a, int b)
{
    Send(237, int32_t(a), int32_t(b));
}

void CGameSession::SendTakeRewardSummerEdition()
{
    Send(125, _app_sale_channel);
}

void CGameSession::HandleAccountLoginReward(INetPacket& p)
{
    uint32_t ignored = 0, today = 0;
    p >> ignored >> today;
    // The extra flag follows the days: days past the cap are read and dropped.
    const uint32_t count = ReadCountPastCap(p, kRewardListCap, 24, "login reward days");
    std::vector<LoginRewardDay> days;
    std::vector<Store> goods;
    for (uint32_t k = 0; k < count; ++k) {
        LoginRewardDay day;
        for (uint32_t& v : day.values)
            p >> v;
        Store store;
        const bool hasGoods = ReadOptionalStore(p, store);
        if (k >= kRewardListCap)
            continue;
        days.push_back(day);
        if (hasGoods)
            goods.push_back(std::move(store));
    }
    uint8_t extra = 0;
    p >> extra;
    ui::Account().LoginRewardArrived(days, int(today), goods, extra != 0);
}

void CGameSession::HandleAccountCheckIn(INetPacket& p)
{
    sessionui::EndWait(235);
    uint8_t ok = 0;
    p >> ok;
    if (ok) {
        OptionalU32(p);
        return;
    }
    ui::Account().CheckInFailed();
}

void CGameSession::HandleAccountTakeCheckInReward(INetPacket& p)
{
    sessionui::EndWait(237);
    uint8_t ok = 0;
    p >> ok;
    if (ok) {
        OptionalU32(p);
        OptionalU32(p);
    }
    ui::Account().CheckInRewardTaken(ok != 0);
}

void CGameSession::HandleAccountCheckInInfo(INetPacket& p)
{
    IAccountScreens& screens = ui::Account();
    std::map<int, CheckInData> periods;
    p >> periods;
    uint8_t withRewards = 0;
    uint32_t rows = 0, columns = 0;
    p >> withRewards >> rows >> columns;
    rows = SheetSize(rows, "rows");
    columns = SheetSize(columns, "columns");
    auto sheet = std::make_unique<SignInSheet>();
    ReadSheetCells(p, withRewards != 0, rows, columns, *sheet);
    screens.SignInSheetRead(sheet->flags1, sheet->flags2);
    const uint32_t infoA = OptionalU32(p), infoB = OptionalU32(p);
    const uint32_t listed = std::min(rows, uint32_t(kSheet));
    if (withRewards) {
        // Each row is read whole words at a time: a tail shorter than a word is never consumed.
        for (uint32_t i = 0; i < rows && p.Remaining() >= 4; ++i) {
            const int a = int(OptionalU32(p)), b = int(OptionalU32(p)), c = int(OptionalU32(p));
            if (i < listed) {
                sheet->cost1[i] = a;
                sheet->cost2[i] = b;
                sheet->cost3[i] = c;
            }
        }
        screens.SignInCostsRead(sheet->cost1, sheet->cost2, sheet->cost3);
    }
    for (uint32_t i = 0; i < rows && p.Remaining() >= 4; ++i) {
        const int count = int(OptionalU32(p));
        if (i < listed)
            sheet->signedCount[i] = count;
    }
    screens.SignInCountsRead(sheet->signedCount);
    uint32_t info[4] = {};
    if (withRewards)
        for (uint32_t& v : info)
            v = OptionalU32(p);
    screens.SignInInfoRead(periods, int(infoA), int(infoB), int(info[0]), int(info[1]), int(info[2]), int(info[3]));
}

void CGameSession::HandleAccountNewbieRewardPackage(INetPacket& p)
{
    int32_t index = -1;
    p >> index;
    Game* game = Game::getInstance();
    if (index == -1) {
        if (!game)
            return;
        // A package is at least its five words.
        const uint32_t count = ReadHeldCount(p, kRewardListCap, 20, "newcomer packages");
        game->m_vecNewbieReward.clear();
        for (uint32_t k = 0; k < count; ++k) {
            Game::st_newbie_reward package;
            uint32_t goods = 0;
            p >> package.packageId >> package.requiredLevel >> package.packageValue >> package.taken >> goods;
            // The next package follows the goods: goods past the cap are read and dropped.
            goods = std::min(goods, p.Remaining() / 4);
            if (goods > kRewardListCap)
                LOG_E("CGameSession: newcomer package %u has %u goods, the first %u kept", package.packageId, goods,
                      kRewardListCap);
            for (uint32_t g = 0; g < goods; ++g) {
                Store store;
                if (ReadOptionalStore(p, store) && g < kRewardListCap)
                    package.rewards.push_back(std::move(store));
            }
            game->m_vecNewbieReward.push_back(std::move(package));
        }
        ui::Account().NewbiePackagesArrived();
        return;
    }
    Game::st_newbie_reward* package = nullptr;
    if (game && index >= 0 && size_t(index) < game->m_vecNewbieReward.size())
        package = &game->m_vecNewbieReward[size_t(index)];
    uint8_t ok = 0;
    p >> ok;
    if (ok) {
        if (package)
            package->taken = 1;
        if (!ReadNewbieRewards(p, index))
            FailNewbieReward();
    } else if (p.Remaining() < 4) {
        if (package)
            package->taken = 1;
        FailNewbieReward();
    } else {
        uint32_t code = 0;
        p >> code;
        if (code == kNewbieAlreadyTaken || code == kNewbieUnavailable) {
            ui::Account().CloseNewbieReward();
            sessionui::ShowBoxForm(10, MenuText(code == kNewbieAlreadyTaken ? 1903 : 1902));
            if (code == kNewbieAlreadyTaken && package)
                package->taken = 1;
        } else {
            FailNewbieReward();
        }
    }
    sessionui::EndWait(219);
}

void CGameSession::HandleTakeRewardSummerEdition(INetPacket& p)
{
    uint32_t id = 0;
    p >> id;
    if (id == 0)
        return;
    AchievementRecord reward;
    reward.id = id;
    std::vector<Store> rows;
    UnpackAchievementRewardInfo(reward, rows, p);
    std::string text;
    p >> text;
    Game* game = Game::getInstance();
    if (!game)
        return;
    game->m_summerRewardText = text;
    game->m_bSummerRewardPending = true;
    game->m_vecSummerReward = std::move(rows);
    game->m_summerReward = reward;
    game->m_summerRewardId = id;
}

void CGameSession::HandleGetGalleryList(INetPacket& p)
{
    uint8_t full = 0;
    p >> full;
    GalleryManager* gallery = GalleryManager::s_instance.get();
    if (!gallery) {
        LOG_W("CGameSession: gallery reply without a gallery store, read past");
        if (full)
            sessionui::EndWait(117);
        return;
    }
    // A refused record leaves the collection to be asked for again (by the next opening, not
    // at once); the screen lets go of the galleries the reading freed.
    if (full && !gallery->InitGalleryListFromPacket(p)) {
        LOG_E("CGameSession: gallery list malformed");
        ui::Account().GalleryRefused();
        sessionui::EndWait(117);
        return;
    }
    // The item sources follow: progressions past the cap are passed over.
    const uint32_t count = ReadCountPastCap(p, kGalleryProgressionCap, 12, "gallery progressions");
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t id = 0;
        uint64_t time = 0;
        p >> id >> time;
        if (k < kGalleryProgressionCap)
            gallery->UpdateGalleryProgression(id, time);
    }
    if (!full)
        return;
    gallery->InitGallerySourcesFromPacket(p);
    gallery->SetNeedGetGallery(false);
    ui::Account().GalleryArrived();
    sessionui::EndWait(117);
}
