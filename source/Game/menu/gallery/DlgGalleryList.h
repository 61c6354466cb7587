#pragma once
// The gallery's list of fish by race family and of item cards; it also answers how a fish or a
// card is rated and coloured on every screen that shows one.
#include "Game/menu/DlgBase.h"
#include "eng/core/SColor.h"

class BaseMenu;

// Font colours of the card names, by colour index (0 to 4).
extern const eng::video::SColor g_card_font_color[5];

class DlgGalleryList : public DlgBase {
public:
    using DlgBase::DlgBase;

    // The race's star rating in half stars; 0 when the race has no row.
    static int GetFishHalfStarNum(int raceId);
    // The card colour of a rating: 1 below 5 half stars, 2 to 8, 0 to 13, 4 to 17, 3 from 18.
    static int GetColorIdx(int halfStars);
    // The rarity name (a UI string) of a rating, by the same bands.
    static int GetCardNameStrId(int halfStars);
    // The nine stars of "bgstargroup" under the card: halves and full stars by the rating, every
    // frame in its colour; missing star clips are skipped.
    static void ShowStar(BaseMenu* menu, fplayer::character* card, int halfStars);
    // The family that lists the race (the lowest family id wins); -1 when none does.
    static int GetRaceFamilyIdByRaceId(int raceId);
    // The shop tab the item is sold under.
    static int GetAchTabOfStore(int itemId);
};
