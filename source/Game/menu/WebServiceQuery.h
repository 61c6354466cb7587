#pragma once
#include "base/http/ParamList.h"

#include <initializer_list>
#include <string>
#include <utility>

// A portal query from key/value pairs, each value percent-encoded.
inline std::string PortalQuery(std::initializer_list<std::pair<const char*, std::string>> pairs)
{
    ParamList params;
    for (const auto& [key, value] : pairs)
        params.set(key, value.c_str(), true);
    return params.toQueryString(true).c_str();
}
