#include "Game/app/DialogStandins.h"

#include "Game/data/WorldRows.h"
#include "Game/game/Game.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "Game/game/GameModes.h"

#include "Game/game/Aquarium/Aquarium.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/CallbackFunc.h"
#include "fplayer/src/rezove/RoradeVO.h"

void DlgAfterSelectFish::SetCapacityNumber(BaseMenu* menu, fplayer::character* clip)
{
    fplayer::character* field = clip ? RoradeVO::Find("bgnumber.txtnumber", clip) : nullptr;
    Aquarium* tank = Aquarium::s_instance.get();
    Game* game = Game::getInstance();
    if (!menu || !field || !tank || !game)
        return;
    const int count = tank->GetFishNum(false);
    const int capacity = game->m_aquariumCapacity;
    std::string shown = DlgBase::GetNumTxtWest(count);
    if (count >= capacity)
        shown = "\x12" "font color='#ff0000'" "\x13" + shown + "\x12" "/font" "\x13";
    const std::string text = shown + "/" + DlgBase::GetNumTxtWest(capacity);
    menu->SetSWFText(field, text.c_str(), eng::video::SColor(0));
}

void DlgAfterSelectFish::ExtendCapacity(CallbackFuncBase* onConfirm)
{
    ++s_capacityRequests;
    delete onConfirm;
}

int DlgGalleryList::GetFishHalfStarNum(int raceId)
{
    CharacterRace row;
    if (CTableCache<CharacterRace>* races = DatabaseMgr::GetTable<CharacterRace>())
        races->GetEntry(raceId, &row);
    return int(row.c1_7[6]);
}
