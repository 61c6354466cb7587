#include "Game/menu/DlgLottery.h"

#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/LottoPrizeList.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>
#include <cstdio>

DlgLottery::DlgLottery(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent) {}

DlgLottery::~DlgLottery() = default;

bool DlgLottery::Init()
{
    DlgBase::Init();
    m_pPrizeList = new LottoPrizeList(m_pMenu, "bglottoinfo", this);
    m_pPrizeList->Init();
    InitCardPages();
    if (fplayer::character* bar = FindUnder("bghallbar")) {
        m_pMenuBar = std::make_unique<MenuBar>(this, bar, m_pMenu, nullptr, 2);
        m_pMenuBar->Init();
        m_pMenuBar->InitText();
    }
    BindChooseItems();
    InitLottoTypeBook();
    char path[64];
    for (int k = 0; k < kGoodsSlots; ++k) {
        std::snprintf(path, sizeof path, "bggoodsgroup.bggoodsname%02d.displaycallback", k + 1);
        m_goodsDraw[k] = FindUnder(path);
    }
    for (int k = 0; k < kUltimateSlots; ++k) {
        std::snprintf(path, sizeof path, "bgnewbox.bggoodsgroup%02d", k + 1);
        m_ultimateSlots[k] = FindUnder(path);
    }
    if (m_pDlgChr)
        m_pDlgChr->m_visible = false;
    return true;
}

void DlgLottery::InitChests()
{
    const int count = std::clamp(m_chestCount, 0, kChestClips);
    for (int k = 0; k < count; ++k) {
        m_chests[k].Reset();
        m_chests[k].InitChestModel(m_chestEntry, LotteryChest::IDLE, true);
    }
}

void DlgLottery::UpdateLottoChests(int ms)
{
    if (m_ultimateKind) {
        m_ultimateChest.Update(ms);
        return;
    }
    for (LotteryChest& chest : m_chests)
        chest.Update(ms);
}
