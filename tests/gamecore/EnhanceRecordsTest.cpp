// The fish's enhancement reply read past the lists a record keeps, and the enhancement, lock and
// resolve requests' bodies; the waits the replies end seen through a recording of the common
// screens' interface.
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "support/EnhancePacketsFixture.h"
#include "support/PacketRecordWriter.h"
#include "support/RecordingCommonScreens.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace enhancepackets {

using testkit::BodyWriter;

class EnhancePacketsTest : public testkit::EnhancePacketsFixture {
protected:
    void Wait(int key) { waits.Wait(key); }

    // Registered before the fixture's set-up, reset after its tear-down.
    testkit::RecordingCommonScreens waits;
};

// Lists longer than a record keeps are read past: the record's values, the limit flag and the
// three values after the records are still read in step.
TEST_F(EnhancePacketsTest, ListsPastTheCapLeaveTheRestOfTheReplyInStep)
{
    Attr costly = MakeAttr(2, 0, {1, 2, 3, 4, 5, 6, 7});
    costly.costs.assign(1025, {8, 9});
    const std::vector<Attr> manyAttributes(1025, MakeAttr(1, 0));
    const struct {
        const char* what;
        std::vector<Attr> attrs;
        size_t kept;
    } rows[] = {
        {"cost pairs", {costly}, 1},
        {"attributes", manyAttributes, 1024},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        BodyWriter w;
        w.u8(1).u8(1).u32(1).raw(RecordBody(7, false, row.attrs, 0, 1, 1));
        w.u32(100).u32(200).u32(300).u32(0);
        Wait(197);
        Receive(197, w.str());
        ASSERT_EQ(1u, game->m_vecStrengthenInfo.size());
        const auto& record = game->m_vecStrengthenInfo[0];
        EXPECT_EQ(row.kept, record.attributes.size());
        EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 4}), record.values);
        EXPECT_EQ(1, record.limitBroken);
        EXPECT_EQ(100u, game->m_strengthenValue1);
        EXPECT_EQ(300u, game->m_strengthenValue3);
        EXPECT_TRUE(waits.Ended(197));
    }
}

// The requests: both forms of 239, and a resolve that sends only the pairs both lists hold.
TEST_F(EnhancePacketsTest, TheRequestsCarryTheirFields)
{
    session->SendChangeCharacterState({4, 5, 6}, true);
    session->SendQueryCharacterState();
    session->SendGetCharacterResolveResult({4, 5});
    session->SendGetCharacterDoResolve({4, 5, 6}, {40, 50});
    session->SendSaveEnhanceCharacterAttr(7, 2);
    session->SendBreakEnhanceCharacterAttrLimit(7, 3);
    const std::vector<std::pair<uint16_t, std::string>> expected = {
        {239, BodyWriter().u8(0).u8(1).u32(3).u32(4).u32(5).u32(6).str()},
        {239, BodyWriter().u8(1).str()},
        {227, BodyWriter().u32(2).u32(4).u32(5).str()},
        {229, BodyWriter().u32(2).u32(4).u32(40).u32(5).u32(50).str()},
        {223, BodyWriter().u32(7).u32(2).str()},
        {225, BodyWriter().u32(7).u32(3).str()},
    };
    EXPECT_EQ(expected, sent);
}

} // namespace enhancepackets
