/*
 * Looks up menu texts with an empty string in place of null, and builds numbered names.
 */
#include "Game/strings/MenuText.h"

#include "Game/strings/StringManager.h"

#include <cstdio>

const char* MenuText(int id)
{
    const char* text = CStringManager::GetString(id);
    return text ? text : "";
}

const char* MenuText(const char* key)
{
    const char* text = CStringManager::GetString(key);
    return text ? text : "";
}

std::string NumberedName(const char* format, int n)
{
    if (!format)
        return {};
    char name[64];
    const int length = std::snprintf(name, sizeof name, format, n);
    if (length < 0)
        return {};
    // snprintf returns the full length even when it cuts the output, so a longer name is formatted
    // again into a string of exactly that size.
    if (size_t(length) < sizeof name)
        return std::string(name, size_t(length));
    std::string longer(size_t(length), '\0');
    std::snprintf(longer.data(), longer.size() + 1, format, n);
    return longer;
}
