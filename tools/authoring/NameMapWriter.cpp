/*
 * Scrambles a string byte by byte with a running state that starts at the key and advances from
 * each byte just written.
 */
#include "authoring/NameMapWriter.h"

namespace authoring {

std::string ScrambleNameMap(const std::string& plain, uint8_t key)
{
    std::string out(plain.size(), '\0');
    int c = key;
    signed char w[3] = {0, 0, 0};
    for (size_t i = 0; i < plain.size(); ++i) {
        const int slot = (int)(i % 3);
        const unsigned char s = (unsigned char)(((unsigned char)plain[i] + c) & 0xFF);
        out[i] = (char)s;
        int d = (int)(signed char)s - c;
        if (d < 0)
            d += 256;
        w[slot] = (signed char)(unsigned char)(d & 0xFF);
        // A non-empty string needs a non-zero key, because this step takes a remainder by it.
        const int b = ((d / 2) * (d % 2)) % key;
        const int t = (w[0] + w[1] + w[2]) / 3;
        c = (c + b * (slot - 1) + t) % 256;
        if (c < 0)
            c += 256;
    }
    return out;
}

} // namespace authoring
