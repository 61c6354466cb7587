#pragma once
// Stand-ins for the social networks' login components, not built yet: they keep their
// callers' contract with the least behaviour; their own code replaces them.
#include <string>

struct SnsLoginData;
// A social network's login component reports here: success, network, its data (owned by the
// component), an error text, and the caller's user data.
typedef void (*SnsLoginCallback)(bool ok, int network, SnsLoginData* data, const std::string* error, void* user);
// Starts a social network's own login; no network offers one here, so it never starts (false)
// and the caller falls back to the portal's page.
bool TryToLoginSns(int network, SnsLoginCallback callback, void* user);
// The portrait address a social network's login data holds; none is known here.
inline std::string SnsPortraitAddress(int, const SnsLoginData*) { return std::string(); }
// Logs in to the portal with a social network's credentials: nothing to do without one.
void LoginGameWithSns(int network, SnsLoginData* data);
