#pragma once

// Coding of one direction of a connection's stream.
enum CONNECTION_COMPRESS_TYPE {
    CONNECTION_COMPRESS_NONE = 0, // plain frames
    CONNECTION_COMPRESS_RLE = 1,  // run-length coded
    CONNECTION_COMPRESS_ZIP = 2,  // run-length coded, then cut into zip blocks
};

inline bool IsValidCompressType(int t) { return t >= 0 && t <= 2; }
