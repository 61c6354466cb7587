#pragma once
// Login records, the device record and the device's identifiers. The records
// live in the keychain stand-in (KeychainStore); the identifiers are those the
// registration and login requests carry.
#include "base/utils/kqvString.h"
#include "base/proto/UserId.h"

#include <string>

namespace vkrn {

// The device serial once read (empty until then).
extern kqv::string_t<32> s_deviceSN;
// The hardware model name; "WIN32" until the shell sets it.
extern kqv::string_t<32> s_machineName;

// ---- platform operations over the keychain stand-in ----
void SaveLoginInfoIphone(const char* identity, const char* account, const char* secret, const char* comment);
bool LoadLoginInfoIphone(const char* identity, std::string& account, std::string& secret, std::string& comment);
void GetDeviceSNiPhone(kqv::string_basic& out);
void SaveDeviceSNiPhone(const char* serial);
void GetLoginRegionIphone(kqv::string_basic& out);
void SaveLoginRegionIphone(const char* region);
// "en0"'s address when it exists, else the first interface with a hardware
// address, as "XX:XX:XX:XX:XX:XX"; an error text when none can be read.
void GetMacAddressIphone(kqv::string_basic& out);
// No advertising identifier on this platform: always "not_get_idfa_now".
void GetIdfaIphone(kqv::string_basic& out);
// The device identifier: generated once and kept in the item store.
void GetOpenUDIDIphone(kqv::string_basic& out);

// ---- portable operations ----
void GetDeviceSN(kqv::string_basic& out);
void GetMacAddress(kqv::string_basic& out);
void GetIdfa(kqv::string_basic& out);
void GetOpenUDID(kqv::string_basic& out);
const char* GetMachineName();
// Called by the shell's device detection with the model name (cut to 31 bytes).
void SetMachineName(const char* name);
// True when the lobby region begins with "cn".
bool snsUseSinaWeibo();

// The facade's operations on the login records (it forwards to these).
void SaveLoginData(const char* identity, const char* account, const char* secret, const char* comment);
// True when a record was read and its user id or secret is not empty; the
// outputs are unchanged otherwise.
bool LoadLoginData(const char* identity, std::string& userId, std::string& secret, std::string& name);
// Null or empty identity: the current database identity. Empties the record
// and the login region.
void DelLoginInfo(const char* identity);
bool LoadLoginRegion(kqv::string_basic& out);
void SaveLoginRegion(const char* region);

// The service prefix of the item identifiers: the shared one (items in the
// maker's access group) or the private one.
const char* KeychainServicePrefix(bool shared);

// Forgets the serial read so far (tests; a new store directory).
void ResetDeviceIdentityCache();

} // namespace vkrn
