#pragma once
// The allocator's settings for the client process.

namespace platform {

// Keeps freed heap memory in the process: the GL driver allocates and frees a block of about 64 KB
// for each batch it flushes, dozens a frame, and glibc's default thresholds hand such blocks back to
// the kernel and fault them in again. Call once, before any thread starts.
void KeepHeapResident();

} // namespace platform
