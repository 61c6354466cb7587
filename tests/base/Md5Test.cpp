/*
 * Checks the MD5 class against known digests and against the system's md5sum. Digest feeds one
 * text in pieces of a chosen size, so the same expected value tests both the hash and its carrying
 * of partial blocks between feeds. The last test needs a shell command and skips itself without
 * one.
 */
#include "base/md5/MD5.h"
#include "authoring/PackWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

struct Vector {
    const char* text;
    const char* digest;
};

const Vector kRfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

std::string Digest(const std::string& data, size_t piece)
{
    MD5 m;
    // Empty data never enters the loop, so hex() is then asked with nothing fed.
    for (size_t at = 0; at < data.size(); at += piece)
        m.feed(data.data() + at, static_cast<int>(std::min(piece, data.size() - at)));
    return m.hex();
}

} // namespace

TEST(Md5, Rfc1321SuiteWholeAndInPieces)
{
    for (const Vector& v : kRfc1321) {
        const std::string text = v.text;
        SCOPED_TRACE(text);
        EXPECT_EQ(Digest(text, text.size() ? text.size() : 1), v.digest);
        // Sizes around MD5's 64-byte block: the 80-byte text goes in as 63 + 17, 64 + 16 or 65 +
        // 15.
        for (size_t piece : {1, 63, 64, 65})
            EXPECT_EQ(Digest(text, piece), v.digest) << piece;
        EXPECT_EQ(MD5::GetHex(v.text), v.digest) << "a text's digest at once";
    }
    EXPECT_EQ(MD5::GetHex(nullptr), kRfc1321[0].digest);
}

TEST(Md5, HexTwiceAndNegativeFeed)
{
    MD5 m;
    m.feed("abc", 3);
    // Zero and negative lengths must leave the digest that of "abc".
    m.feed("zzz", -1);
    m.feed("zzz", 0);
    const std::string first = m.hex();
    EXPECT_EQ(first, "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(m.hex(), first);
}

TEST(Md5, AgreesWithMd5sum)
{
    testkit::TempDir dir;
    const std::string data = authoring::TestBytes(3 * 1000 * 1000 + 17, 5);
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("big"), data));
    FILE* p = popen(("md5sum " + dir.file("big") + " 2>/dev/null").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char out[64] = {};
    const size_t n = std::fread(out, 1, 32, p);
    const int status = pclose(p);
    if (n != 32 || status != 0)
        GTEST_SKIP() << "md5sum not available";
    // 4093 is not a multiple of 64, so pieces keep ending inside a block.
    EXPECT_EQ(Digest(data, 4093), std::string(out, 32));
    EXPECT_EQ(Digest(data, 1 << 20), std::string(out, 32));
}
