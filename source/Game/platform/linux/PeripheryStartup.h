#pragma once
#include <string>

namespace platform {

// UI thread, at launch: reads the platform configuration (userDir + "platform.conf"), sets up
// the user defaults and the local platform store (their files in userDir),
// opens the local-notification store and the stored microblog authorisation in
// documentsDir, and registers for remote notifications (the token comes from the
// configuration). Either directory may be empty: the stores then live in memory only.
void StartPeriphery(const std::string& userDir, const std::string& documentsDir);

// UI thread, once per turn of its loop: runs the due timers of the modal screens' polls and
// delivers the local notifications whose time has come.
void ServePeriphery();

} // namespace platform
