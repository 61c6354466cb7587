/*
 * Maps a count of half stars to a rarity band, and uses that band to pick a card's colour frame,
 * name text and star clips. GetColorIdx is the shared step behind GetCardNameStrId and ShowStar;
 * its result is an index into per-band tables, not a rank. Two further lookups turn a race into
 * its family and an item into its shop tab.
 */
#include "Game/menu/gallery/DlgGalleryList.h"

#include "Game/data/ItemRows.h"
#include "Game/data/RaceFamilies.h"
#include "Game/data/WorldRows.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgChestShop.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <cstdint>
#include <cstdio>

const eng::video::SColor g_card_font_color[5] = {
    eng::video::SColor(0, 45, 96, 255),  eng::video::SColor(42, 42, 42, 255), eng::video::SColor(0, 66, 0, 255),
    eng::video::SColor(61, 42, 0, 255),  eng::video::SColor(67, 1, 111, 255),
};

int DlgGalleryList::GetFishHalfStarNum(int raceId)
{
    return RaceGradeHalves(raceId);
}

// The indexes do not rise with rarity: from the lowest band up they are 1, 2, 0, 4, 3. So 4 half
// stars give 1, 8 give 2, 13 give 0, 17 give 4 and 18 give 3.
int DlgGalleryList::GetColorIdx(int halfStars)
{
    if (halfStars < 5)
        return 1;
    if (halfStars <= 8)
        return 2;
    if (halfStars <= 13)
        return 0;
    if (halfStars <= 17)
        return 4;
    return 3;
}

int DlgGalleryList::GetCardNameStrId(int halfStars)
{
    // Rarity names 1888 to 1892 run from the lowest band up.
    static const int kNameByColour[5] = {1890, 1888, 1889, 1892, 1891};
    return kNameByColour[GetColorIdx(halfStars)];
}

void DlgGalleryList::ShowStar(BaseMenu*, fplayer::character* card, int halfStars)
{
    if (!card)
        return;
    const int colour = GetColorIdx(halfStars);
    for (int k = 1; k <= 9; ++k) {
        // Star k stands for half stars 2k - 1 and 2k. With 5 half stars, stars 1 and 2 show both
        // clips, star 3 shows bgstar01 alone, and the rest show neither.
        const int t = 2 * k - 1;
        char path[64];
        std::snprintf(path, sizeof path, "bgstargroup.bgstar%02d.bgstar01", k);
        if (fplayer::character* half = RoradeVO::Find(path, card))
            SetClipVisible(half, halfStars >= t);
        std::snprintf(path, sizeof path, "bgstargroup.bgstar%02d.bgstar02", k);
        if (fplayer::character* full = RoradeVO::Find(path, card))
            SetClipVisible(full, halfStars > t);
        std::snprintf(path, sizeof path, "bgstargroup.bgstar%02d.bgstar", k);
        if (fplayer::character* frame = RoradeVO::Find(path, card))
            RoradeVO::GotoFrame(frame, colour, false, -1);
    }
}

int DlgGalleryList::GetRaceFamilyIdByRaceId(int raceId)
{
    // A negative id has to be caught before the cast, which would turn it into a huge unsigned
    // one.
    return raceId < 0 ? -1 : RaceFamilyOfRace(uint32_t(raceId));
}

int DlgGalleryList::GetAchTabOfStore(int itemId)
{
    ItemPrototype row;
    if (CTableCache<ItemPrototype>* items = DatabaseMgr::GetTable<ItemPrototype>())
        items->GetEntry(itemId, &row);
    return DlgChestShop::GetStoreTabByItemProtoType(&row);
}
