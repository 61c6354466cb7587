// The list bases: what a row that overrides nothing does with the touches and records it gets,
// and what an override of its release does to a release outside.
#include "Game/menu/FriendItemData.h"
#include "Game/menu/ListSlotBase.h"

#include <gtest/gtest.h>

namespace list_slot_base_test {

// Checks the defaults a list row inherits from its base, and the record a friend list hands to its
// rows. One test calls the handlers of a plain base object directly, then those of a subclass that
// counts clears and notes the releasing controller, which shows where the base calls its own
// overridable methods. The other test copies a friend record and reads the copy back.
class CountingSlot : public ListSlotBase {
public:
    using ListSlotBase::ListSlotBase;
    void Clear() override { ++clears; }
    bool onReleased(int controller, const RoradeVO::Cursor&) override
    {
        releasedBy = controller;
        return true;
    }
    int clears = 0;
    int releasedBy = -1;
};

TEST(ListSlotBaseTest, TheBaseTakesNoTouchAndItsInitClears)
{
    ListSlotBase plain(nullptr, nullptr, nullptr);
    const RoradeVO::Cursor cursor;
    FriendItemData row;
    plain.Init();
    plain.Fill(&row);
    // The base must accept a null record as well as a real one; getting past both calls is the
    // check.
    plain.Fill(nullptr);
    EXPECT_FALSE(plain.onPressed(0, cursor));
    EXPECT_FALSE(plain.onReleased(0, cursor));
    EXPECT_FALSE(plain.onDragged(0, cursor));
    EXPECT_FALSE(plain.onClicked(0, cursor));
    EXPECT_FALSE(plain.onButtonReleasedOutside(0, cursor));
    EXPECT_FALSE(plain.OnSelected());

    CountingSlot slot(nullptr, nullptr, nullptr);
    slot.Init();
    EXPECT_EQ(1, slot.clears) << "the base's Init clears the row through its override";
    EXPECT_TRUE(slot.onButtonReleasedOutside(3, cursor)) << "a release outside is a release";
    // The controller number 3 is passed on unchanged; the initial -1 would show that onReleased
    // was never reached.
    EXPECT_EQ(3, slot.releasedBy);
}

TEST(ListSlotBaseTest, AFriendRowCopiesItsTextsAndFlags)
{
    FriendItemData row;
    row.m_id = "openid-1";
    row.m_name = "coral";
    row.m_nick = "Coral";
    row.m_head = "http://pictures/coral-with-a-long-address.png";
    row.m_groupKey = "school";
    row.m_flags = FriendItemData::kGroupHeader | 4;
    FriendItemData copy = row;
    // Changed after the copy was taken, so the copy must hold its own text.
    row.m_nick = "changed";
    EXPECT_EQ("Coral", copy.m_nick.str());
    EXPECT_EQ("http://pictures/coral-with-a-long-address.png", copy.m_head.str());
    EXPECT_EQ("school", copy.m_groupKey.str());
    EXPECT_EQ(FriendItemData::kGroupHeader | 4, copy.m_flags);
    const ListDataBase* data = &copy;
    EXPECT_EQ(&copy, dynamic_cast<const FriendItemData*>(data)) << "rows reach a slot as the list's base record";
}

} // namespace list_slot_base_test
