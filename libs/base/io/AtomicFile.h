#pragma once
#include <string>

namespace fileio {

// Writes data to path through a temporary file beside it and a rename, so a reader sees the
// old file or the new one, never a part. On failure nothing is left behind and errno says why.
// ownerOnly makes the file exactly 0600 (else 0666 less the umask); sync flushes it to disk
// before the rename.
bool WriteFileAtomically(const std::string& path, const std::string& data, bool ownerOnly, bool sync);

} // namespace fileio
