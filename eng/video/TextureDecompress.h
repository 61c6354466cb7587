#pragma once

// Software decoders for GPU-compressed texel data, used when a texture has to
// be expanded because the device lacks the compressed format.

// Decodes a width x height PVRTC image (2 bpp when twoBitMode is non-zero, else
// 4 bpp) into width x height RGBA pixels of four bytes, rows without gaps.
// Width and height must be powers of two; the data must hold
// max(2, width / blockWidth) x (height < 8 ? 2 : height / 4) blocks of 8 bytes.
int PVRTCDecompress(const void* data, int twoBitMode, int width, int height, unsigned char* out);

// Decodes ETC1 blocks (row-major, ceil(width / 4) per row) into width x height
// RGB pixels of three bytes, rows of width * 3 bytes. Always true.
bool ETCDecompress(const unsigned char* data, unsigned char** out, unsigned int width, unsigned int height);

// Bytes of PVRTC data a width x height image reads.
unsigned int PVRTCDataSize(int twoBitMode, int width, int height);
