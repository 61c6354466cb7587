/*
 * Feeds byte bodies to the loaders of achievements, player items, account data, marriages and
 * movement, and checks the fields filled, the bytes left over and what a short or overstated body
 * leaves untouched. Bodies are spelled out value by value with BodyWriter or produced by the
 * testkit writers, and several tests compare the two in hex so that reader and writer stay on one
 * layout. The loader moves the packet's read position, so Remaining() tells whether it took
 * exactly its record. Many records get a marker value before loading, because an untouched field
 * would otherwise look like one that was read.
 */
#include "Game/data/AccountInfo.h"
#include "Game/data/AchievementRecord.h"
#include "Game/data/MarriageInfo.h"
#include "Game/data/MoveInfo.h"
#include "Game/data/PlayerItems.h"
#include "base/network/NetPacket.h"
#include "support/PacketRecordWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using testkit::BodyWriter;

// A packet holding `bytes`, read from its start.
struct Body {
    explicit Body(const std::string& bytes) { p.Append(bytes.data(), bytes.size()); }
    // The 256 does not cap the body: the long-text test appends more than 300 bytes and reads them
    // all back.
    CNetPacket<256> p;
};

std::string Hex(const std::string& s)
{
    static const char* d = "0123456789abcdef";
    std::string out;
    // The unsigned type matters: with a signed char, a byte of 0x80 or more would shift to a
    // negative index into the digits. The byte 0x3f gives 3 and then f.
    for (unsigned char c : s) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

// ---- achievements ----

TEST(AchievementRecordTest, DefaultsKindAndCompletion)
{
    // Columns are addressed by number through Col, which returns a reference, so the same call
    // reads and writes. A fresh record announces one condition in column 6, which bodies without
    // conditions have to set to 0.
    AchievementRecord a;
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(a.Col(c), -1) << c;
    EXPECT_EQ(a.Col(6), 1);
    for (int c = 27; c <= 36; ++c) EXPECT_EQ(a.Col(c), 1) << c;
    EXPECT_EQ(a.Col(48), 10);
    EXPECT_EQ(a.Col(26), 0);
    EXPECT_FALSE(a.Completed());
    a.status[0] = 1;
    EXPECT_TRUE(a.Completed());

    // Kinds 2 to 4 count as tasks; 1 and 5 test both edges of that range, and 0 an unset kind.
    struct {
        int kind;
        bool task;
    } kinds[] = {{1, false}, {2, true}, {3, true}, {4, true}, {5, false}, {0, false}};
    for (auto k : kinds) {
        a.Col(62) = k.kind;
        EXPECT_EQ(a.IsTask(), k.task) << k.kind;
    }
}

TEST(AchievementRecordTest, LoadFromAchievementCopiesOnlyTheSameId)
{
    AchievementRecord from, to;
    // The target still has id 0, so the first load meets a different id and must copy nothing.
    from.id = 9;
    // Each column holds 100 plus its own number, so a value copied into the wrong column is
    // noticed.
    for (int c = 1; c <= 62; ++c)
        if (c != 60) from.Col(c) = 100 + c;
    to.LoadFromAchievement(&from);  // other id: nothing
    EXPECT_EQ(to.Col(47), 0);
    to.id = 9;
    // Were the reward columns copied too, this 5 would turn into 150.
    to.Col(50) = 5;
    to.LoadFromAchievement(&from);
    for (int c : {1, 6, 7, 26, 46, 47, 48, 49, 61, 62}) EXPECT_EQ(to.Col(c), 100 + c) << c;
    EXPECT_EQ(to.Col(50), 5);  // reward columns are not copied
    EXPECT_EQ(to.Col(59), 0);
}

TEST(AchievementRecordTest, BodyStartingWithZeroOrNothingChangesNothing)
{
    for (std::string bytes : {std::string(1, '\0'), std::string()}) {
        bytes += std::string(40, '\x7f');
        // Only the case that started empty is 40 bytes long here, and it is made empty again. The
        // other has 41: a zero followed by filler that would show up in the record if it were
        // read.
        if (bytes.size() == 40) bytes.clear();
        Body b(bytes);
        AchievementRecord a;
        // Two entries are put in beforehand to show that the list is not even cleared. A body with
        // nothing to read counts as success, and the nested list may be null.
        std::vector<Store> rewards(2);
        EXPECT_TRUE(UnpackWholeAchievementInfo(a, rewards, b.p, nullptr));
        EXPECT_EQ(a.id, 0u);
        EXPECT_EQ(a.Col(1), -1);
        EXPECT_EQ(rewards.size(), 2u);
    }
}

TEST(AchievementRecordTest, FixtureWithNestedAchievementAndRewards)
{
    BodyWriter w;
    w.u8(1).u32(500).i32(1).i32(2).i32(3).i32(4).i32(5).u32(2);
    // The four values of condition k go to columns 7 + k, 17 + k, 27 + k and 37 + k, so the last
    // value of condition 1 lands in column 38.
    w.i32(13).i32(17).i32(27).i32(37);  // condition 0: kind 13
    w.i32(6).i32(18).i32(28).i32(38);   // condition 1
    w.i32(470).i32(480).u32(3).i32(610);  // columns 47, 48, 62, 61
    w.i32(1);                             // condition 0's value: a nested body follows
    w.u8(1).u32(501).i32(0).i32(0).i32(0).i32(0).i32(0).u32(0).i32(0).i32(0).u32(0).i32(0);
    // The nested body is read to its end, its own three reward slots included, before the outer
    // one goes on with the value of condition 1.
    w.i32(0).u32(11).u32(12).u32(13).i32(0).u32(0).u32(0).u32(0).i32(0).u32(0).u32(0).u32(0);  // nested rewards
    w.i32(1);                             // condition 1's value: kind 6, nothing nested
    w.i32(0).u32(21).u32(22).u32(23);     // slot 0
    w.i32(7);                             // slot 1: a shop row
    // The 1 after the id 900 announces one goods entry, made of 70, 170 and 270; the goods id is
    // the middle value.
    w.i32(1).u32(900).u32(1).i32(47).i32(70).i32(170).i32(270).u32(48).text("gift");
    // The 1 after 50 announces one price, made of 540, 550 and 560: the money type comes first and
    // the price value last.
    w.u32(50).u32(1).u32(52).u32(53).u32(540).u32(550).u32(560);
    w.i32(0).u32(31).u32(32).u32(33);     // slot 2
    Body b(w.str());

    AchievementRecord a;
    std::vector<Store> rewards;
    std::vector<AchievementRecord> nested;
    ASSERT_TRUE(UnpackWholeAchievementInfo(a, rewards, b.p, &nested));
    EXPECT_EQ(b.p.Remaining(), 0u);
    EXPECT_EQ(a.id, 500u);
    EXPECT_EQ(a.Col(5), 5);
    EXPECT_EQ(a.Col(6), 2);
    EXPECT_EQ(a.Col(7), 13);
    EXPECT_EQ(a.Col(8), 6);
    EXPECT_EQ(a.Col(38), 38);
    EXPECT_EQ(a.Col(47), 470);
    EXPECT_EQ(a.Col(48), 480);
    EXPECT_EQ(a.Col(61), 610);
    EXPECT_EQ(a.Col(62), 3);
    EXPECT_TRUE(a.IsTask());
    // Slots: columns 50 + r, 53 + r, 56 + r.
    EXPECT_EQ(a.Col(50), 21);
    EXPECT_EQ(a.Col(53), 22);
    EXPECT_EQ(a.Col(56), 23);
    // A non-zero leading number marks a shop row. The slot then holds 1 and that number, here 7,
    // with its third column at 0, and the row itself goes to the rewards list.
    EXPECT_EQ(a.Col(51), 1);
    EXPECT_EQ(a.Col(54), 7);
    EXPECT_EQ(a.Col(57), 0);
    EXPECT_EQ(a.Col(52), 31);
    EXPECT_EQ(a.Col(58), 33);
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0].id, 900u);
    EXPECT_EQ(rewards[0].goodsId[0], 170);
    EXPECT_EQ(rewards[0].picture, "gift");
    EXPECT_EQ(rewards[0].moneyType1, 540);
    EXPECT_EQ(rewards[0].priceValue1, 560u);
    // The nested record goes to the caller's separate list and leaves the outer record's columns
    // alone: its 11 sits in its own column 50, where the outer one has 21.
    ASSERT_EQ(nested.size(), 1u);
    EXPECT_EQ(nested[0].id, 501u);
    EXPECT_EQ(nested[0].Col(6), 0);
    EXPECT_EQ(nested[0].Col(50), 11);
}

TEST(AchievementRecordTest, WrittenBodyReadsBack)
{
    testkit::AchievementBody body;
    body.ach.id = 42;
    body.ach.Col(6) = 3;
    // Every cell gets its own value: condition 1 in the second list is column 7 + 10 + 1 = 18 and
    // holds 1000 + 1 + 1 = 1002.
    for (int k = 0; k < 3; ++k)
        for (int list = 0; list < 4; ++list) body.ach.Col(7 + 10 * list + k) = 1000 * list + k + 1;
    // Conditions 0 and 2 become kind 13, and both have 1 as their extra value, so two nested
    // bodies are due. Condition 1 keeps kind 2 with a 5, which brings none.
    body.ach.Col(7) = 13;
    body.ach.Col(9) = 13;
    body.extra = {1, 5, 1};
    testkit::AchievementBody inner1, inner2;
    inner1.ach.id = 43;
    // Column 6 starts at 1 in a fresh record, so it is set to 0 to give the inner bodies no
    // conditions.
    inner1.ach.Col(6) = 0;
    inner2.ach.id = 44;
    inner2.ach.Col(6) = 0;
    body.nested = {inner1, inner2};
    // The non-zero number turns slot 2 into a shop row, which comes back as 1 in column 52 and 3
    // in column 55.
    body.slots[2].f = 3;
    body.slots[2].row.id = 77;
    // Five is the most prices a row holds, so the value read back comes from the last place.
    body.slots[2].row.priceCount = 5;
    body.slots[2].row.priceValue5 = 6868;
    body.ach.Col(50) = 8;
    Body b(testkit::WriteAchievementBody(body));

    AchievementRecord a;
    std::vector<Store> rewards;
    std::vector<AchievementRecord> nested;
    ASSERT_TRUE(UnpackWholeAchievementInfo(a, rewards, b.p, &nested));
    EXPECT_EQ(b.p.Remaining(), 0u);
    for (int c = 0; c <= 49; ++c) EXPECT_EQ(a.Col(c), body.ach.Col(c)) << c;
    EXPECT_EQ(a.Col(50), 8);
    EXPECT_EQ(a.Col(52), 1);
    EXPECT_EQ(a.Col(55), 3);
    ASSERT_EQ(nested.size(), 2u);
    EXPECT_EQ(nested[1].id, 44u);
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0].priceValue5, 6868u);
}

TEST(AchievementRecordTest, HostileCountsAreRefused)
{
    {
        // Eleven conditions, one more than a record keeps: refused whole, the record and the
        // lists untouched. Ten are read in full.
        const auto body = [](uint32_t count) {
            BodyWriter w;
            w.u8(1).u32(1).i32(0).i32(0).i32(0).i32(0).i32(0).u32(count);
            // The kinds run from 0 to 10 and so never reach 13, which keeps nested bodies out of
            // this case.
            for (uint32_t k = 0; k < count; ++k) w.i32(int(k)).i32(100 + int(k)).i32(200 + int(k)).i32(300 + int(k));
            w.i32(47).i32(48).i32(3).i32(61);
            for (uint32_t k = 0; k < count; ++k) w.i32(0);
            w.i32(0).u32(2).u32(5).u32(6);
            w.i32(0).u32(0).u32(0).u32(0);
            w.i32(0).u32(0).u32(0).u32(0);
            return w.str();
        };
        Body eleven(body(11));
        AchievementRecord a;
        // Marks a column that an eleventh condition would hit: 37 + 10 = 47.
        a.Col(47) = -5;
        std::vector<Store> rewards(1);
        std::vector<AchievementRecord> nested;
        EXPECT_FALSE(UnpackWholeAchievementInfo(a, rewards, eleven.p, &nested));
        EXPECT_EQ(a.id, 0u);
        EXPECT_EQ(a.Col(47), -5);
        EXPECT_EQ(rewards.size(), 1u);
        EXPECT_TRUE(nested.empty());
        // The same record is used again, which shows that the refusal left it fit for a later
        // load.
        Body ten(body(10));
        ASSERT_TRUE(UnpackWholeAchievementInfo(a, rewards, ten.p, &nested));
        EXPECT_EQ(ten.p.Remaining(), 0u);
        EXPECT_EQ(a.Col(6), 10);
        // Condition 9 is the last that fits: its fourth value belongs in column 37 + 9 = 46, just
        // before column 47.
        EXPECT_EQ(a.Col(46), 309);
        EXPECT_EQ(a.Col(47), 47);
        EXPECT_EQ(a.Col(50), 2);
    }
    {
        // A shop row announcing more goods or prices than it holds keeps what it holds.
        for (int which = 0; which < 2; ++which) {
            BodyWriter w;
            w.i32(1).u32(5).u32(which == 0 ? 11 : 0).i32(0);
            if (which == 1) w.u32(0).text("").u32(0).u32(6).u32(0).u32(0);
            // These 400 bytes are enough for every entry announced, so the limit has to come from
            // the row's own capacity and not from the body running out.
            for (int i = 0; i < 100; ++i) w.i32(-1);
            Body b(w.str());
            Store row;
            row.Load(b.p);
            EXPECT_LE(row.goodsCount, 10u);
            EXPECT_LE(row.priceCount, 5u);
        }
    }
    {
        // Achievements nested inside each other without end.
        BodyWriter w;
        // Each round opens a condition of kind 13 with value 1, so the next body begins before the
        // current one has ended, and 5000 records are left unfinished inside each other.
        for (int depth = 0; depth < 5000; ++depth) {
            w.u8(1).u32(depth).i32(0).i32(0).i32(0).i32(0).i32(0).u32(1);
            w.i32(13).i32(0).i32(0).i32(0).i32(0).i32(0).u32(0).i32(0);
            w.i32(1);
        }
        CNetPacket<256> p;
        p.Append(w.str().data(), w.str().size());
        AchievementRecord a;
        std::vector<Store> rewards;
        std::vector<AchievementRecord> nested;
        // The refusal covers the whole tree: none of the nested records met on the way is handed
        // to the caller.
        EXPECT_FALSE(UnpackWholeAchievementInfo(a, rewards, p, &nested));
        EXPECT_TRUE(nested.empty());
    }
}

// ---- items ----

PlayerItems SampleItem()
{
    // These are the same values as in the hand-written version 2 fixture of the next test, which
    // compares the writer's output with it byte for byte.
    PlayerItems item;
    strcpy(item.name, "pearl");
    for (int i = 0; i < 9; ++i) item.values[i] = 10 * (i + 1);
    item.text = "blue";
    item.extra[0] = 111;
    item.extra[1] = 222;
    return item;
}

TEST(PlayerItemsTest, FixturesOfBothVersions)
{
    // The part both versions share; version 2 adds one more number behind it.
    BodyWriter common;
    common.text("pearl");
    for (int i = 1; i <= 9; ++i) common.i32(10 * i);
    common.text("blue").i32(111);
    std::string v1 = BodyWriter().i32(1).raw(common.str()).str();
    std::string v2 = BodyWriter().i32(2).raw(common.str()).i32(222).str();
    // Version 4 bytes, name 2 + 5, nine numbers 36, text 2 + 4, one extra number 4: 57 in all.
    // Each text is preceded by a two-byte length.
    ASSERT_EQ(v1.size(), 4u + 7 + 36 + 6 + 4);

    PlayerItems a;
    a.extra[1] = -5;
    Body b1(v1);
    EXPECT_EQ(a.Load(b1.p), 1);
    EXPECT_STREQ(a.name, "pearl");
    // The guid is the second of the nine numbers, hence 20.
    EXPECT_EQ(a.Guid(), 20);
    EXPECT_EQ(a.values[8], 90);
    EXPECT_EQ(a.text, "blue");
    EXPECT_EQ(a.extra[0], 111);
    EXPECT_EQ(a.extra[1], -5);  // not in a version 1 body
    EXPECT_EQ(a.count, 1);
    EXPECT_FALSE(a.flag);

    PlayerItems c;
    Body b2(v2);
    EXPECT_EQ(c.Load(b2.p), 2);
    EXPECT_EQ(c.extra[1], 222);
    EXPECT_EQ(b2.p.Remaining(), 0u);

    // The writer agrees with the fixture.
    EXPECT_EQ(Hex(testkit::WritePlayerItemsBody(SampleItem(), 2)), Hex(v2));
}

TEST(PlayerItemsTest, ShortOrVersionZeroBodiesFail)
{
    // The numbers take bytes 11 to 46, so a cut at 44 falls inside the ninth. The first one is
    // complete, yet it is expected to stay 0: a short body is refused before any field is stored.
    std::string good = testkit::WritePlayerItemsBody(SampleItem(), 1);
    struct {
        const char* what;
        std::string bytes;
        int result;
    } cases[] = {
        {"44 bytes", good.substr(0, 44), 0},
        {"version 0", BodyWriter().i32(0).raw(good.substr(4)).str(), 0},
        {"negative version", BodyWriter().i32(-3).raw(good.substr(4)).str(), -3},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerItems item;
        // The failure message names the guid the record already has, not one from the body, so
        // this preset is what the log must show.
        item.values[1] = 1234;
        Body b(c.bytes);
        testing::internal::CaptureStdout();
        // Load returns the version it read, so a negative one comes back as it is, with nothing
        // stored.
        EXPECT_EQ(item.Load(b.p), c.result);
        std::string log = testing::internal::GetCapturedStdout();
        if (c.result == 0) {
            EXPECT_NE(log.find("PlayerItems::Load: FAILED, guid = 1234"), std::string::npos) << log;
        }
        EXPECT_EQ(item.values[0], 0);
        EXPECT_EQ(item.name[0], '\0');
    }
}

TEST(PlayerItemsTest, LongNameIsSkippedWholeAndLongTextKept)
{
    PlayerItems sample = SampleItem();
    BodyWriter w;
    // The name is exactly 12 bytes long, which is too long to be stored. Its bytes must still be
    // passed over, or the nine numbers would be read from the middle of the name.
    w.i32(2).text("twelve_bytes");
    for (int i = 1; i <= 9; ++i) w.i32(i);
    std::string longText(300, 't');
    w.text(longText).i32(7).i32(8);
    PlayerItems item;
    strcpy(item.name, "old");
    Body b(w.str());
    EXPECT_EQ(item.Load(b.p), 2);
    EXPECT_STREQ(item.name, "old");
    EXPECT_EQ(item.values[0], 1);
    EXPECT_EQ(item.values[8], 9);
    EXPECT_EQ(item.text.str(), longText);
    EXPECT_EQ(item.extra[0], 7);
    EXPECT_EQ(item.extra[1], 8);

    // A text length past the end of the body leaves the text and what follows.
    BodyWriter cut;
    cut.i32(2).text("ab");
    for (int i = 1; i <= 9; ++i) cut.i32(i);
    // The length promises 500 bytes where three follow.
    cut.u16(500).raw("xyz");
    PlayerItems other;
    Body b2(cut.str());
    // The version is returned although the text and the extras were missing, so a positive result
    // does not prove that every field arrived.
    EXPECT_EQ(other.Load(b2.p), 2);
    EXPECT_STREQ(other.name, "ab");
    EXPECT_EQ(other.text, "");
    EXPECT_EQ(other.extra[0], 0);
}

// ---- account ----

TEST(AccountRecordsTest, AccountInfoFixtureKeepsValueEight)
{
    BodyWriter w;
    // Eleven numbers serve twelve values: place 8 is not in the body, so 108, the ninth number,
    // goes to place 9 and 110 to place 11.
    for (int i = 0; i < 11; ++i) w.i32(100 + i);
    w.text("nemo");
    AccountInfo info;
    info.values[8] = -8;
    Body b(w.str());
    info.Load(b.p);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(info.values[i], 100 + i);
    EXPECT_EQ(info.values[8], -8);
    EXPECT_EQ(info.values[9], 108);
    EXPECT_EQ(info.values[11], 110);
    EXPECT_STREQ(info.name, "nemo");
    EXPECT_EQ(Hex(testkit::WriteAccountInfoBody(info)), Hex(w.str()));

    // A short body keeps what lies past its end.
    AccountInfo part;
    part.values[11] = 77;
    // Forty bytes hold ten numbers, the last of which fills place 10. Place 11 keeps its 77 and
    // the name stays empty.
    Body shortBody(w.str().substr(0, 40));
    part.Load(shortBody.p);
    EXPECT_EQ(part.values[9], 108);
    EXPECT_EQ(part.values[11], 77);
    EXPECT_EQ(part.name[0], '\0');
}

TEST(AccountRecordsTest, ProfilePairsAreBoundedByTheLists)
{
    AccountProfile sample;
    sample.values[0] = 5;
    sample.values[2] = 7;
    for (uint32_t i = 0; i < AccountProfile::kMaxPairs; ++i) {
        sample.first[i] = int32_t(i);
        sample.second[i] = -int32_t(i);
    }
    {
        Body b(testkit::WriteAccountProfileBody(sample, 3));
        AccountProfile p;
        EXPECT_TRUE(p.Load(b.p));
        EXPECT_EQ(p.values[2], 7);
        EXPECT_EQ(p.first[2], 2);
        EXPECT_EQ(p.second[2], -2);
        // The sample has 3 in this place, so the 0 shows that reading stopped at the three pairs
        // announced.
        EXPECT_EQ(p.first[3], 0);
    }
    {
        Body b(testkit::WriteAccountProfileBody(sample, 42));
        AccountProfile p;
        EXPECT_TRUE(p.Load(b.p));
        // A list filled exactly to its capacity keeps its last pair.
        EXPECT_EQ(p.second[41], -41);
    }
    {
        // 1000 pairs announced: 42 are taken and the rest read past, nothing written past the lists.
        Body b(testkit::WriteAccountProfileBody(sample, 1000));
        AccountProfile p;
        EXPECT_TRUE(p.Load(b.p));
        EXPECT_EQ(p.first[41], 41);
        EXPECT_EQ(p.second[41], -41);
        EXPECT_EQ(0u, b.p.Remaining());
    }
    {
        // A flag of 0 reads nothing more.
        Body b(BodyWriter().i32(0).i32(9).i32(9).str());
        AccountProfile p;
        EXPECT_TRUE(p.Load(b.p));
        EXPECT_EQ(p.values[0], 0);
        // Of the 12 bytes the flag takes 4, and the two nines stay unread.
        EXPECT_EQ(b.p.Remaining(), 8u);
    }
}

// ---- marriage ----

TEST(MarriageRecordsTest, InfoFixtureAndLongName)
{
    BodyWriter tail;
    // The first 64-bit value does not fit in 32 bits, so a reader that took too few bytes would be
    // caught.
    tail.i32(1).i32(2).i32(3).i32(4).i64(5000000000LL).i64(-6).i64(7).i32(81).i32(82).i32(91).i32(92);
    std::string fixture = BodyWriter().u32(33).text("ann").text("bob").raw(tail.str()).str();
    MarriageInfo m;
    // This field is no part of the body: loading leaves the 55 alone, and the writer's output
    // below still equals the fixture without it.
    m.local[1] = 55;
    Body b(fixture);
    m.Load(b.p);
    EXPECT_EQ(m.id, 33u);
    EXPECT_STREQ(m.name1, "ann");
    EXPECT_STREQ(m.name2, "bob");
    EXPECT_EQ(m.groupA[3], 4);
    EXPECT_EQ(m.values64[0], 5000000000LL);
    EXPECT_EQ(m.groupD[0], 81);
    EXPECT_EQ(m.proposalType[1], 92);
    // The first number of group A is kept a second time here.
    EXPECT_EQ(m.firstOfA, 1);
    EXPECT_EQ(m.local[1], 55);
    EXPECT_EQ(Hex(testkit::WriteMarriageInfoBody(m)), Hex(fixture));

    // A first name of 12 bytes is skipped (the id keeps its preset "0"), and the rest still lands in
    // place.
    MarriageInfo longName;
    Body b2(BodyWriter().u32(34).text("abcdefghijkl").text("bob").raw(tail.str()).str());
    longName.Load(b2.p);
    EXPECT_STREQ(longName.name1, "0");
    EXPECT_STREQ(longName.name2, "bob");
    EXPECT_EQ(longName.groupA[0], 1);
    EXPECT_EQ(longName.proposalType[1], 92);
}

TEST(MarriageRecordsTest, RequestStoresSixValuesInFiveFields)
{
    std::string fixture = BodyWriter()
                              .u32(8).text("ann").text("bob").i32(3).text("will you?").i64(-1).i64(2)
                              .i32(601).i32(602).i32(603).i32(604).i32(605).i32(606).str();
    MarriageRequest r;
    Body b(fixture);
    r.Load(b.p);
    EXPECT_EQ(r.text, "will you?");
    EXPECT_EQ(r.values64[0], -1);
    // The trailing numbers are not stored in the order they are sent: 602 goes to place 1, 603 to
    // 3, 604 to 0, 605 to 4 and 606 to 2, while 601 is kept apart from the five.
    EXPECT_EQ(r.fields[0], 604);
    EXPECT_EQ(r.fields[1], 602);
    EXPECT_EQ(r.fields[2], 606);
    EXPECT_EQ(r.fields[3], 603);
    EXPECT_EQ(r.fields[4], 605);
    EXPECT_EQ(r.firstTrailing, 601);
    // The writer is handed the first trailing number as an argument of its own.
    EXPECT_EQ(Hex(testkit::WriteMarriageRequestBody(r, 601)), Hex(fixture));
}

TEST(MarriageRecordsTest, RequestListsHoldTheirCountToTheBody)
{
    MarriageRequest one;
    one.id = 4;
    const std::string record = testkit::WriteMarriageRequestBody(one, 0);
    struct Case {
        std::string body;
        bool ok;
        size_t read;
    };
    const Case cases[] = {
        {BodyWriter().u32(2).raw(record).raw(record).str(), true, 2},
        // A count far past the body reads the records that are there.
        {BodyWriter().u32(0xFFFFFFFF).raw(record).str(), true, 1},
        // A record cut in its middle is dropped and the list reported bad.
        {BodyWriter().u32(2).raw(record).raw(record.substr(0, record.size() - 3)).str(), false, 1},
        {BodyWriter().u32(1).raw(record.substr(0, 20)).str(), true, 0},
        {"", true, 0},
    };
    // The lone 20-byte piece is reported good with nothing read, while the second record that
    // lacks just 3 bytes is reported bad. A true result therefore does not mean that the announced
    // number of records was delivered.
    for (const Case& c : cases) {
        std::vector<MarriageRequest> read;
        Body b(c.body);
        EXPECT_EQ(c.ok, ReadMarriageRequests(b.p, read)) << Hex(c.body);
        EXPECT_EQ(c.read, read.size()) << Hex(c.body);
    }
}

// ---- movement ----

TEST(MoveInfoTest, StandingAndMovingBodies)
{
    MoveInfo m;
    m.unitId = 0x0102030405060708ULL;
    m.x = 1.0f;
    m.y = 2.0f;
    m.z = -1.0f;
    m.yaw = 0.5f;
    m.pitch = 0.0f;
    m.heroDirection = 3.0f;
    // Not zero, but small enough to count as standing still: the flag is written as 0, and the
    // speed and the direction are left out.
    m.speed = 0.0000005f;
    m.dirX = 1.0f;

    CNetPacket<64> still;
    m.write(still);
    // Unit id 8, five floats 20 and the flag 1 make 29 bytes; moving adds four floats, which makes
    // 45.
    ASSERT_EQ(still.Size(), 29u);
    std::string stillBytes(reinterpret_cast<const char*>(still.Data()), still.Size());
    EXPECT_EQ(Hex(stillBytes),
              "0807060504030201"
              "0000803f" "00000040" "000080bf" "0000003f" "00000000"
              "00");

    m.speed = 1.0f;
    m.dirY = -1.0f;
    CNetPacket<64> moving;
    m.write(moving);
    ASSERT_EQ(moving.Size(), 45u);
    std::string movingBytes(reinterpret_cast<const char*>(moving.Data()), moving.Size());
    // Byte 28 is the flag, followed by the speed and then the direction's x, y and z.
    EXPECT_EQ(Hex(movingBytes.substr(28)), "01" "0000803f" "0000803f" "000080bf" "00000000");

    MoveInfo back;
    // The hero direction is not sent, so this marker has to survive the load.
    back.heroDirection = -1000.0f;
    EXPECT_EQ(back.init(moving), 1);
    EXPECT_EQ(back.unitId, m.unitId);
    EXPECT_EQ(back.z, -1.0f);
    EXPECT_EQ(back.speed, 1.0f);
    EXPECT_EQ(back.dirY, -1.0f);
    EXPECT_EQ(back.heroDirection, -1000.0f);  // not in the body

    MoveInfo fromStill;
    // Presets that must be set to zero: a unit that has stopped would otherwise keep the speed and
    // direction of its last move.
    fromStill.speed = 9.0f;
    fromStill.dirX = 9.0f;
    fromStill.init(still);
    EXPECT_EQ(fromStill.speed, 0.0f);
    EXPECT_EQ(fromStill.dirX, 0.0f);
    EXPECT_EQ(fromStill.yaw, 0.5f);

    // Any non-zero flag carries the four values.
    std::string flagTwo = movingBytes;
    flagTwo[28] = 2;
    CNetPacket<64> two;
    two.Append(flagTwo.data(), flagTwo.size());
    MoveInfo fromTwo;
    fromTwo.init(two);
    EXPECT_EQ(fromTwo.speed, 1.0f);
    EXPECT_EQ(fromTwo.dirY, -1.0f);

    // Without the flag byte, speed and direction are zero too.
    CNetPacket<64> cut;
    // Just the id and the five floats: the position is still taken, and the absent flag is treated
    // like 0.
    cut.Append(stillBytes.data(), 28);
    MoveInfo fromCut;
    fromCut.speed = 4.0f;
    fromCut.init(cut);
    EXPECT_EQ(fromCut.speed, 0.0f);
    EXPECT_EQ(fromCut.x, 1.0f);
}

}  // namespace
