/*
 * Stores login records, the device serial and the login region as keychain items, and collects the
 * identifiers of the device. The portable functions forward to the Iphone ones, which open a
 * KeychainWrapper on a service name and read or write its attributes. Login records use the
 * service prefix plus an identity. The serial and the region share the item under the bare prefix,
 * the serial as its account and the region as its comment. With sharing on, login records and the
 * serial are also looked for under the private prefix when the shared item is missing.
 */
#include "vkrn_client/DeviceIdentity.h"

#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/KeychainStore.h"
#include "vkrn_client/LobbySession.h"

#include <cstdio>
#include <cstring>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <random>
#include <sys/socket.h>

namespace vkrn {

kqv::string_t<32> s_deviceSN;
kqv::string_t<32> s_machineName("WIN32");

namespace {

// Items are shared between the maker's applications when the switch is on.
bool s_enableKeychainShareGroup = true;
const char kSharedService[] = "com.reefgem.keychain.shared";
const char kPrivateService[] = "com.reefgem.keychain";
const char kAccessGroup[] = "REEFGEM.com.reefgem.shared";
const char kOpenUdidItem[] = "com.reefgem.keychain.openudid";

std::string ServicePrefix() { return s_enableKeychainShareGroup ? kSharedService : kPrivateService; }
const char* AccessGroup() { return s_enableKeychainShareGroup ? kAccessGroup : nullptr; }

std::string Attr(const KeychainWrapper& w, const char* key)
{
    // Whole bytes: an attribute may hold a zero byte.
    auto it = w.keychainData().find(key);
    return it == w.keychainData().end() ? std::string() : it->second;
}

} // namespace

void SaveLoginInfoIphone(const char* identity, const char* account, const char* secret, const char* comment)
{
    // The identity is joined to the prefix without a separator, so "gold" is kept under
    // "com.reefgem.keychain.sharedgold" while sharing is on.
    KeychainWrapper w(ServicePrefix() + (identity ? identity : ""), AccessGroup());
    w.mySetObject(account, KeychainStore::kAccount);
    w.mySetObject(secret, KeychainStore::kValue);
    w.mySetObject(comment, KeychainStore::kComment);
    w.updateKeyChain();
}

bool LoadLoginInfoIphone(const char* identity, std::string& account, std::string& secret, std::string& comment)
{
    const std::string id = identity ? identity : "";
    KeychainWrapper shared(ServicePrefix() + id, AccessGroup());
    const KeychainWrapper* use = &shared;
    // Records written before sharing was switched on stay where they are.
    KeychainWrapper priv(s_enableKeychainShareGroup && !shared.found() ? std::string(kPrivateService) + id
                                                                       : std::string(),
                         nullptr);
    if (s_enableKeychainShareGroup && !shared.found())
        use = &priv;
    // An empty account means no record. A shared item that exists with an empty account ends the
    // search here, because the private item is tried only when the shared one was not found.
    std::string acct = Attr(*use, KeychainStore::kAccount);
    if (acct.empty())
        return false;
    account = acct;
    secret = Attr(*use, KeychainStore::kValue);
    comment = Attr(*use, KeychainStore::kComment);
    return true;
}

void GetDeviceSNiPhone(kqv::string_basic& out)
{
    KeychainWrapper shared(ServicePrefix(), AccessGroup());
    bool fromPrivate = s_enableKeychainShareGroup && !shared.found();
    KeychainWrapper priv(fromPrivate ? std::string(kPrivateService) : std::string(), nullptr);
    const KeychainWrapper& use = fromPrivate ? priv : shared;
    std::string serial = Attr(use, KeychainStore::kAccount);
    if (serial.empty()) {
        out.assign("");
        return;
    }
    out.assign(serial.c_str(), static_cast<int>(serial.size()));
    // Copies a serial found in the private item to the shared one, so that later reads find it
    // there first.
    if (fromPrivate)
        SaveDeviceSNiPhone(serial.c_str());
}

void SaveDeviceSNiPhone(const char* serial)
{
    KeychainWrapper w(ServicePrefix(), AccessGroup());
    // Sets the account only, since the comment of this same item holds the login region.
    w.mySetObject(serial, KeychainStore::kAccount);
    w.updateKeyChain();
}

void GetLoginRegionIphone(kqv::string_basic& out)
{
    // The region has no private fallback: without a shared item the result is empty, and
    // LoadLoginRegion then works it out from the login records.
    KeychainWrapper w(ServicePrefix(), AccessGroup());
    std::string region = Attr(w, KeychainStore::kComment);
    out.assign(region.c_str(), static_cast<int>(region.size()));
}

void SaveLoginRegionIphone(const char* region)
{
    KeychainWrapper w(ServicePrefix(), AccessGroup());
    w.mySetObject(region, KeychainStore::kComment);
    w.updateKeyChain();
}

void GetMacAddressIphone(kqv::string_basic& out)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        out.assign("if_nametoindex failure");
        return;
    }
    const sockaddr_ll* chosen = nullptr;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // On Linux the hardware address comes as an AF_PACKET entry, and an interface may have no
        // address at all, so null is tested first.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET || (a->ifa_flags & IFF_LOOPBACK))
            continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
        if (ll->sll_halen != 6)
            continue;
        static const unsigned char zero[6] = {};
        if (std::memcmp(ll->sll_addr, zero, 6) == 0)
            continue;
        // "en0" ends the search even if another interface was noted earlier; otherwise the first
        // match stays.
        if (a->ifa_name && std::strcmp(a->ifa_name, "en0") == 0) {
            chosen = ll;
            break;
        }
        if (!chosen)
            chosen = ll;
    }
    if (chosen) {
        // Six pairs of digits, five colons and the terminator make 18 bytes.
        char text[18];
        const unsigned char* m = chosen->sll_addr;
        std::snprintf(text, sizeof(text), "%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
        out.assign(text);
    } else {
        out.assign("if_nametoindex failure");
    }
    // The chosen address points into this list, so the list is freed only after the text is made.
    freeifaddrs(list);
}

void GetIdfaIphone(kqv::string_basic& out) { out.assign("not_get_idfa_now"); }

void GetOpenUDIDIphone(kqv::string_basic& out)
{
    // This item has its own name and no access group, whatever the sharing switch says.
    KeychainWrapper w(kOpenUdidItem, nullptr);
    std::string id = Attr(w, KeychainStore::kAccount);
    if (id.empty()) {
        std::random_device rd;
        static const char digits[] = "0123456789abcdef";
        // Each random value gives one hex digit through its low four bits, 40 digits in all.
        for (int i = 0; i < 40; ++i)
            id += digits[rd() & 15];
        w.mySetObject(id.c_str(), KeychainStore::kAccount);
        // An identifier that cannot be kept would change on every call: give none.
        if (!w.updateKeyChain())
            return;
    }
    out.assign(id.c_str(), static_cast<int>(id.size()));
}

void GetDeviceSN(kqv::string_basic& out)
{
    // An empty serial does not count as read, so the keychain is asked again on the next call.
    // Once one is held, a newly saved serial shows only after ResetDeviceIdentityCache.
    if (!s_deviceSN.empty()) {
        out.assign(s_deviceSN.c_str(), s_deviceSN.length());
        return;
    }
    GetDeviceSNiPhone(out);
    s_deviceSN.assign(out.c_str(), out.length());
}

void GetMacAddress(kqv::string_basic& out) { GetMacAddressIphone(out); }
void GetIdfa(kqv::string_basic& out) { GetIdfaIphone(out); }
void GetOpenUDID(kqv::string_basic& out) { GetOpenUDIDIphone(out); }

// The pointer leads into s_machineName, so it must not be kept across a SetMachineName call.
const char* GetMachineName() { return s_machineName.c_str(); }

void SetMachineName(const char* name)
{
    std::string n = name ? name : "";
    if (n.size() > 31)
        n.resize(31);
    s_machineName.assign(n.c_str(), static_cast<int>(n.size()));
}

// A region shorter than two characters compares as different, and an empty one is no error.
bool snsUseSinaWeibo() { return _app_lobby_region.compare(0, 2, "cn") == 0; }

void SaveLoginData(const char* identity, const char* account, const char* secret, const char* comment)
{
    SaveLoginInfoIphone(identity, account, secret, comment);
}

bool LoadLoginData(const char* identity, std::string& userId, std::string& secret, std::string& name)
{
    std::string account, value, comment;
    if (!LoadLoginInfoIphone(identity, account, value, comment))
        return false;
    // The id ends at the first zero byte of the account, so it can be empty even though the
    // account was not; the record then counts only if it has a secret.
    std::string id(account.c_str());
    if (id.empty() && value.empty())
        return false;
    userId = id;
    secret = value;
    name = comment;
    return true;
}

void DelLoginInfo(const char* identity)
{
    std::string id = (identity && *identity) ? identity : LobbySession::m_db_identity;
    // Emptying the account is what makes later loads of this record return false.
    SaveLoginInfoIphone(id.c_str(), "", "", "");
    SaveLoginRegionIphone("");
}

bool LoadLoginRegion(kqv::string_basic& out)
{
    GetLoginRegionIphone(out);
    if (!out.empty())
        return true;
    std::string u, s, n;
    // Without a stored region, the login records decide: "gold" gives "cn" and is tried first, so
    // it wins when both exist. The answer is saved, and the next call finds it directly.
    if (LoadLoginData("gold", u, s, n)) {
        out.assign("cn");
        SaveLoginRegionIphone("cn");
        return true;
    }
    if (LoadLoginData("gold_us", u, s, n)) {
        out.assign("us");
        SaveLoginRegionIphone("us");
        return true;
    }
    out.assign("");
    return false;
}

void SaveLoginRegion(const char* region) { SaveLoginRegionIphone(region); }

const char* KeychainServicePrefix(bool shared) { return shared ? kSharedService : kPrivateService; }

void ResetDeviceIdentityCache() { s_deviceSN.assign(""); }

} // namespace vkrn
