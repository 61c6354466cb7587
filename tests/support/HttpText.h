#pragma once
#include "base/http/HttpUtils.h"

#include <string>

namespace testkit {

// An HTTP string as a std::string, for comparisons and messages.
inline std::string S(const HttpStr& s)
{
    return httpstr::ToStd(s);
}

} // namespace testkit
