// How fish and cards are rated on every screen: the nine stars of a card, the rarity names by
// band, and the completion date in the language's order.
#include "Game/menu/gallery/DlgGallery.h"
#include "Game/menu/gallery/DlgGalleryList.h"

#include "Game/strings/StringManager.h"
#include "fplayer/src/fplayer/character.h"
#include "support/ClipTreeMovie.h"
#include "support/EnvGuard.h"
#include "support/LobbyScreenFixture.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>

namespace gallery_rarity_test {

const std::string kCard = "modelcollection.card";

std::string Star(int k, const char* part)
{
    char path[96];
    std::snprintf(path, sizeof path, "%s.bgstargroup.bgstar%02d.%s", kCard.c_str(), k, part);
    return path;
}

std::string CardMovie()
{
    testkit::ClipTreeMovie m("LGM");
    m.Box("moduleaquarium", 0, 0, 960, 640);
    m.Box("modelcollection", 0, 0, 960, 640).Box(kCard, 0, 0, 200, 300);
    for (int k = 1; k <= 9; ++k)
        m.Box(Star(k, "bgstar"), 20 * k, 10, 20 * k + 18, 28, 5)
            .Box(Star(k, "bgstar01"), 20 * k, 10, 20 * k + 9, 28)
            .Box(Star(k, "bgstar02"), 20 * k + 9, 10, 20 * k + 18, 28);
    return m.Bytes();
}

class GalleryRarityTest : public testkit::LobbyScreenFixture {
protected:
    void SetUp() override
    {
        strings = std::make_unique<testkit::UiStrings>(700, std::map<int, std::string>{{622, "%d/%d/%d"}});
        SetUpLobby(CardMovie());
    }
    void TearDown() override
    {
        LobbyScreenFixture::TearDown();
        strings.reset();
    }
    // The stars as the card shows them: "F" a full star, "H" a half, "-" none; then the frames.
    std::string Stars()
    {
        std::string shown, frames;
        for (int k = 1; k <= 9; ++k) {
            const bool half = Visible(Star(k, "bgstar01")), full = Visible(Star(k, "bgstar02"));
            shown += full && half ? 'F' : half ? 'H' : full ? '?' : '-';
            frames += char('0' + Clip(Star(k, "bgstar"))->get_current_frame());
        }
        return shown + " " + frames;
    }
    std::unique_ptr<testkit::UiStrings> strings;
};

TEST_F(GalleryRarityTest, AStarRatingShowsHalfAndFullStarsInItsColour)
{
    const std::map<int, std::string> cases = {
        {0, "--------- 111111111"},  {7, "FFFH----- 222222222"},  {18, "FFFFFFFFF 333333333"},
        {19, "FFFFFFFFF 333333333"}, {-1, "--------- 111111111"}, {9, "FFFFH---- 000000000"},
    };
    for (const auto& [halves, expected] : cases) {
        DlgGalleryList::ShowStar(lgm, Clip(kCard), halves);
        EXPECT_EQ(expected, Stars()) << halves;
    }
    DlgGalleryList::ShowStar(lgm, nullptr, 5);  // no card: nothing to do
}

TEST_F(GalleryRarityTest, TheRarityNameFollowsTheColourBand)
{
    const std::map<int, int> names = {{-3, 1888}, {4, 1888}, {5, 1889},  {8, 1889},  {9, 1890},
                                      {13, 1890}, {14, 1891}, {17, 1891}, {18, 1892}, {30, 1892}};
    for (const auto& [halves, id] : names)
        EXPECT_EQ(id, DlgGalleryList::GetCardNameStrId(halves)) << halves;
}

// 2024-03-05 in UTC, written month first except in simplified Chinese; bits above the low 32
// of the stored time are not part of it.
TEST_F(GalleryRarityTest, ACompletionDateIsWrittenInTheLanguagesOrder)
{
    {
        testkit::EnvGuard tz("TZ");
        setenv("TZ", "UTC", 1);
        tzset();
        const uint64_t march5 = 1709640000;  // 2024-03-05 12:00 UTC
        const int language = CStringManager::m_nLanguage;
        EXPECT_EQ("3/5/2024", DlgGallery::GetCompletedTime(march5, 622));
        EXPECT_EQ("3/5/2024", DlgGallery::GetCompletedTime(march5 | (uint64_t(7) << 32), 622));
        CStringManager::m_nLanguage = 8;
        EXPECT_EQ("2024/3/5", DlgGallery::GetCompletedTime(march5, 622));
        CStringManager::m_nLanguage = language;
    }
    tzset();
}

} // namespace gallery_rarity_test
