/*
 * Exercises login records, device identity and the login region against a keychain store made of
 * ordinary files in a temporary directory. The store directory and the identity cache are shared
 * by the whole process, so the fixture points the store at its own directory and drops the cache
 * around each test. Tests write either through the vkrn functions or straight through
 * KeychainStore, which lets them stage private or damaged records. Results are then checked from
 * both sides: the values loaded back and the files on disk.
 */
#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/DeviceIdentity.h"
#include "vkrn_client/KeychainStore.h"
#include "vkrn_client/LobbySession.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <regex>
#include <sys/stat.h>

using vkrn::KeychainStore;
using vkrn::KeychainWrapper;

namespace {

class LoginDataTest : public testing::Test {
protected:
    void SetUp() override
    {
        KeychainStore::SetDirectory(dir.path() + "/user/keychain");
        // A serial once read stays cached, so without this reset a test could see the serial of
        // the test before it.
        vkrn::ResetDeviceIdentityCache();
    }
    void TearDown() override
    {
        // An empty directory name switches the store off, so nothing that runs between tests can
        // reach this test's directory.
        KeychainStore::SetDirectory("");
        vkrn::ResetDeviceIdentityCache();
    }

    // Gives an empty list when the directory cannot be opened, so a store that was never written
    // to counts as having no files. Skipping names that start with a dot drops the "." and ".."
    // entries.
    std::vector<std::string> Files()
    {
        std::vector<std::string> out;
        if (DIR* d = opendir((dir.path() + "/user/keychain").c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.')
                    out.push_back(e->d_name);
            closedir(d);
        }
        return out;
    }

    // Writes a record straight into the store, as another application would.
    void PutRecord(const std::string& id, const std::string& account, const std::string& value,
                   const std::string& comment)
    {
        // The id is the complete identifier, service prefix included. A failed assertion here
        // leaves only this helper, not the calling test.
        KeychainStore::Item item{{KeychainStore::kAccount, account},
                                 {KeychainStore::kValue, value},
                                 {KeychainStore::kComment, comment}};
        ASSERT_TRUE(KeychainStore::Write(id, item));
    }

    testkit::TempDir dir;
};

TEST_F(LoginDataTest, LoginRecordRoundTripInAPrivateFile)
{
    // The secret holds non-ASCII bytes, an equals sign and a line end. The last two have a meaning
    // in the item file, so they survive only if values are encoded.
    vkrn::SaveLoginData("reefdb", "10001", "s3cr\xc3\xa9t=\n", "Player One");
    std::string uid = "x", secret = "y", name = "z";
    ASSERT_TRUE(vkrn::LoadLoginData("reefdb", uid, secret, name));
    EXPECT_EQ(uid, "10001");
    EXPECT_EQ(secret, "s3cr\xc3\xa9t=\n");
    EXPECT_EQ(name, "Player One");

    // A login record is found under the shared service prefix followed by the database name.
    std::string path = KeychainStore::ItemPath(std::string(vkrn::KeychainServicePrefix(true)) + "reefdb");
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Nothing but the item: no temporary file stays behind.
    EXPECT_EQ(Files().size(), 1u);

    KeychainWrapper w(std::string(vkrn::KeychainServicePrefix(true)) + "reefdb", nullptr);
    EXPECT_TRUE(w.found());
    // The test supplies neither label nor description, so both texts come from the code that saves
    // or opens the record.
    EXPECT_STREQ(w.myObjectForKey(KeychainStore::kLabel), "Reefgem Games");
    EXPECT_STREQ(w.myObjectForKey(KeychainStore::kDescription), "Account Info");
}

TEST_F(LoginDataTest, RewriteReplacesTheFileWhole)
{
    vkrn::SaveLoginData("db", "1", "a", "n");
    std::string path = KeychainStore::ItemPath(std::string(vkrn::KeychainServicePrefix(true)) + "db");
    // The inode number tells the two ways of writing apart: a rewrite in place keeps it, while a
    // rename brings in that of the new file. Old and new file exist together until the rename, so
    // their numbers must differ.
    struct stat before{};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    vkrn::SaveLoginData("db", "2", "b", "m");
    struct stat after{};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // A new file renamed over the old one, not the old one rewritten in place.
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(after.st_mode & 0777, 0600u);
    std::string uid, secret, name;
    ASSERT_TRUE(vkrn::LoadLoginData("db", uid, secret, name));
    EXPECT_EQ(uid, "2");
    // An unchanged save writes nothing.
    vkrn::SaveLoginData("db", "2", "b", "m");
    struct stat same{};
    ASSERT_EQ(stat(path.c_str(), &same), 0);
    EXPECT_EQ(same.st_ino, after.st_ino);
}

TEST_F(LoginDataTest, FirstRunFindsNothing)
{
    // A failed login load must leave its three outputs alone, hence the marker values. The serial
    // and region getters below behave differently: they clear what the caller passed in.
    std::string uid = "keep", secret = "keep", name = "keep";
    EXPECT_FALSE(vkrn::LoadLoginData("reefdb", uid, secret, name));
    EXPECT_EQ(uid + secret + name, "keepkeepkeep");
    kqv::string_t<32> sn("old");
    vkrn::GetDeviceSN(sn);
    EXPECT_TRUE(sn.empty());
    kqv::string_t<32> region("old");
    EXPECT_FALSE(vkrn::LoadLoginRegion(region));
    EXPECT_TRUE(region.empty());
    // Looking things up must not create records, even though some getters write to the store when
    // they do find something.
    EXPECT_TRUE(Files().empty());
}

TEST_F(LoginDataTest, CorruptOrForeignItemFilesReadAsAbsent)
{
    const std::string id = std::string(vkrn::KeychainServicePrefix(true)) + "db";
    // A valid file is the header line followed by name=hex lines, each closed by a line end;
    // "acct=31" stands for the value "1". Each entry breaks that format in one way.
    const char* corrupt[] = {
        "",
        "not a keychain file\n",
        "reef-keychain 1\nacct=3\n",        // odd number of digits
        "reef-keychain 1\nacct=zz\n",       // not hex
        "reef-keychain 1\nacct=31",         // no line end
        "reef-keychain 1\nac ct=31\n",      // bad name
        "reef-keychain 1\nacct=31\nacct=32\n", // twice
        "reef-keychain 1\nnoequals\n",
    };
    // Writing a valid record first makes sure the path exists and is the one the store looks up,
    // so the corrupt bytes replace a real item.
    ASSERT_TRUE(KeychainStore::Write(id, {{"acct", "1"}}));
    std::string path = KeychainStore::ItemPath(id);
    for (const char* bytes : corrupt) {
        SCOPED_TRACE(bytes);
        authoring::WriteFileBytes(path, std::string(bytes));
        // The marker entry shows that a failed Find leaves the caller's item untouched: it still
        // has its one entry afterwards.
        KeychainStore::Item item{{"keep", "me"}};
        EXPECT_FALSE(KeychainStore::Find(id, item));
        EXPECT_EQ(item.size(), 1u);
        std::string uid, secret, name;
        EXPECT_FALSE(vkrn::LoadLoginData("db", uid, secret, name));
    }
    // The header line adds 16 bytes to a body of exactly kMaxItemBytes, which puts the file over
    // the limit.
    authoring::WriteFileBytes(path, std::string("reef-keychain 1\n") + std::string(KeychainStore::kMaxItemBytes, 'a'));
    KeychainStore::Item item;
    EXPECT_FALSE(KeychainStore::Find(id, item));
}

TEST_F(LoginDataTest, EncodingRoundTripsAnyBytes)
{
    // Covers all 256 byte values, NUL included. The empty v_Data value checks that an entry
    // without content comes back as present and empty instead of being dropped.
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    KeychainStore::Item item{{"acct", all}, {"v_Data", ""}, {"icmt", "a=b\nc"}};
    KeychainStore::Item back;
    ASSERT_TRUE(KeychainStore::Decode(KeychainStore::Encode(item), back));
    EXPECT_EQ(back, item);
    // Any identifier gives a plain file name; long ones are hashed.
    std::string odd = "../x/\n\xff";
    // The last slash must sit right behind the directory name, which proves that the slashes in
    // the identifier did not reach the file name.
    std::string p = KeychainStore::ItemPath(odd);
    EXPECT_EQ(p.find("/../"), std::string::npos);
    EXPECT_EQ(p.rfind('/'), (dir.path() + "/user/keychain").size());
    std::string longId(500, 'q');
    std::string lp = KeychainStore::ItemPath(longId);
    // The difference counts the slash too, so a 500-character identifier must give a file name of
    // at most 98 characters.
    EXPECT_LT(lp.size() - lp.rfind('/'), 100u);
    ASSERT_TRUE(KeychainStore::Write(longId, item));
    ASSERT_TRUE(KeychainStore::Find(longId, back));
    EXPECT_EQ(back.at("acct"), all);
}

TEST_F(LoginDataTest, NoStoreDirectoryMeansNoRecords)
{
    // Undoes the directory set in SetUp. Saving then has no effect, loading fails, and GetOpenUDID
    // leaves its output as it was.
    KeychainStore::SetDirectory("");
    vkrn::SaveLoginData("db", "1", "s", "n");
    std::string uid, secret, name;
    EXPECT_FALSE(vkrn::LoadLoginData("db", uid, secret, name));
    kqv::string_t<64> udid("unchanged");
    vkrn::GetOpenUDID(udid);
    EXPECT_STREQ(udid.c_str(), "unchanged");
}

TEST_F(LoginDataTest, RecordWithOnlyASecretStillLoadsButAnEmptyOneDoesNot)
{
    const std::string id = std::string(vkrn::KeychainServicePrefix(true)) + "db";
    // Account text "\0..." reads as an empty user id; the secret alone counts.
    PutRecord(id, std::string("\0zz", 3), "sec", "n");
    // The user id starts non-empty so that the empty result proves the load wrote to it.
    std::string uid = "u", secret, name;
    ASSERT_TRUE(vkrn::LoadLoginData("db", uid, secret, name));
    EXPECT_EQ(uid, "");
    EXPECT_EQ(secret, "sec");
    // The explicit length 3 keeps the bytes behind the NUL; without it the string would be empty.
    // With the secret empty as well, the load fails and uid stays unchanged.
    PutRecord(id, std::string("\0zz", 3), "", "n");
    uid = "keep";
    EXPECT_FALSE(vkrn::LoadLoginData("db", uid, secret, name));
    EXPECT_EQ(uid, "keep");
}

TEST_F(LoginDataTest, PrivateRecordsAreReadAndTheSerialIsCopiedToTheSharedRecord)
{
    // The bare prefix, without a database name, identifies the device record, which keeps the
    // serial in its account field. With a database name appended it identifies a login record.
    const std::string priv = vkrn::KeychainServicePrefix(false);
    const std::string shared = vkrn::KeychainServicePrefix(true);
    PutRecord(priv + "db", "555", "psecret", "pname");
    PutRecord(priv, "SN-PRIVATE", "", "us");

    std::string uid, secret, name;
    ASSERT_TRUE(vkrn::LoadLoginData("db", uid, secret, name));
    EXPECT_EQ(uid, "555");
    EXPECT_EQ(secret, "psecret");
    KeychainStore::Item item;
    EXPECT_FALSE(KeychainStore::Find(shared + "db", item)); // login data is left where it is

    kqv::string_t<32> sn;
    // The copy to the shared record is a side effect of this read, so the lookup of the shared
    // item has to come after it.
    vkrn::GetDeviceSN(sn);
    EXPECT_STREQ(sn.c_str(), "SN-PRIVATE");
    ASSERT_TRUE(KeychainStore::Find(shared, item));
    EXPECT_EQ(item.at(KeychainStore::kAccount), "SN-PRIVATE");
    // The region has no fall-back to the private record.
    kqv::string_t<32> region;
    vkrn::GetLoginRegionIphone(region);
    EXPECT_TRUE(region.empty());
}

TEST_F(LoginDataTest, DeviceSerialIsReadOnceAndKept)
{
    vkrn::SaveDeviceSNiPhone("A1");
    kqv::string_t<32> sn;
    vkrn::GetDeviceSN(sn);
    EXPECT_STREQ(sn.c_str(), "A1");
    // Saving goes to the store but does not refresh the cached serial. A1 is therefore still
    // returned, and B2 appears only after the reset forces a new read.
    vkrn::SaveDeviceSNiPhone("B2");
    vkrn::GetDeviceSN(sn);
    EXPECT_STREQ(sn.c_str(), "A1");
    vkrn::ResetDeviceIdentityCache();
    vkrn::GetDeviceSN(sn);
    EXPECT_STREQ(sn.c_str(), "B2");
}

TEST_F(LoginDataTest, LoginRegionFallsBackToOldDatabases)
{
    struct Case {
        const char* database;
        const char* region;
    } cases[] = {{"gold", "cn"}, {"gold_us", "us"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.database);
        // Each case needs its own store: the region kept by the first case would otherwise answer
        // for the second.
        testkit::TempDir fresh;
        KeychainStore::SetDirectory(fresh.path());
        vkrn::SaveLoginData(c.database, "9", "s", "n");
        kqv::string_t<32> region;
        ASSERT_TRUE(vkrn::LoadLoginRegion(region));
        EXPECT_STREQ(region.c_str(), c.region);
        kqv::string_t<32> stored;
        // LoadLoginRegion also stores the region it inferred from the database name, so this
        // direct read now finds it.
        vkrn::GetLoginRegionIphone(stored);
        EXPECT_STREQ(stored.c_str(), c.region);
    }
    vkrn::SaveLoginRegion("jp");
    kqv::string_t<32> region;
    ASSERT_TRUE(vkrn::LoadLoginRegion(region));
    EXPECT_STREQ(region.c_str(), "jp");
}

TEST_F(LoginDataTest, DeletingUsesTheCurrentDatabaseAndClearsTheRegion)
{
    // This static member names the database that DelLoginInfo falls back on when it is given an
    // empty or null name.
    vkrn::LobbySession::m_db_identity = "current";
    vkrn::SaveLoginData("current", "1", "s", "n");
    vkrn::SaveLoginRegion("cn");
    vkrn::DelLoginInfo("");
    std::string uid, secret, name;
    EXPECT_FALSE(vkrn::LoadLoginData("current", uid, secret, name));
    kqv::string_t<32> region;
    EXPECT_FALSE(vkrn::LoadLoginRegion(region));
    // Saving again brings it back.
    vkrn::SaveLoginData("current", "2", "t", "m");
    EXPECT_TRUE(vkrn::LoadLoginData("current", uid, secret, name));
    vkrn::DelLoginInfo(nullptr);
    EXPECT_FALSE(vkrn::LoadLoginData("current", uid, secret, name));
}

TEST_F(LoginDataTest, DeviceIdentifiers)
{
    kqv::string_t<64> idfa;
    vkrn::GetIdfa(idfa);
    EXPECT_STREQ(idfa.c_str(), "not_get_idfa_now");

    kqv::string_t<64> a, b;
    vkrn::GetOpenUDID(a);
    vkrn::GetOpenUDID(b);
    EXPECT_TRUE(std::regex_match(a.c_str(), std::regex("[0-9a-f]{40}")));
    EXPECT_STREQ(a.c_str(), b.c_str());
    // The identity cache is deliberately left alone here: changing the store must be enough to get
    // another identifier.
    testkit::TempDir other;
    KeychainStore::SetDirectory(other.path());
    vkrn::GetOpenUDID(b);
    EXPECT_STRNE(a.c_str(), b.c_str()); // a new store, a new identifier

    kqv::string_t<32> mac;
    vkrn::GetMacAddress(mac);
    // Which result appears depends on the network interfaces of the machine, so both an address
    // and the failure text are accepted.
    EXPECT_TRUE(std::regex_match(mac.c_str(), std::regex("([0-9A-F]{2}:){5}[0-9A-F]{2}")) ||
                std::string(mac.c_str()) == "if_nametoindex failure")
        << mac.c_str();
}

TEST_F(LoginDataTest, MachineNameAndSocialNetwork)
{
    // Machine name and lobby region are process-wide, so both are copied here and put back for
    // later tests.
    std::string saved = vkrn::GetMachineName();
    EXPECT_STREQ(saved.c_str(), "WIN32"); // until the shell sets it
    vkrn::SetMachineName("x86_64-with-a-much-longer-model-name-than-fits");
    // The 46 characters set above are cut to 31.
    EXPECT_EQ(std::string(vkrn::GetMachineName()).size(), 31u);
    vkrn::SetMachineName(saved.c_str());

    std::string region = _app_lobby_region;
    struct Case {
        const char* region;
        bool sina;
    } cases[] = {{"cn", true}, {"cn-north", true}, {"us", false}, {"", false}, {"c", false}};
    // The region only has to begin with "cn": "cn-north" matches, while "c" is too short and the
    // empty region does not match either.
    for (const Case& c : cases) {
        _app_lobby_region = c.region;
        EXPECT_EQ(vkrn::snsUseSinaWeibo(), c.sina) << c.region;
    }
    _app_lobby_region = region;
}

} // namespace
