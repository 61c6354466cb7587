#pragma once
// A run that crashes prints what it can before it goes: the client's log so far (it reaches the
// test's output only after the client returns) and the crashing thread's stack.
#include <string>

namespace testkit {

// Installs the report once per process; `clientLog` is the file the running client logs to.
void ReportCrashesWith(const std::string& clientLog);

} // namespace testkit
