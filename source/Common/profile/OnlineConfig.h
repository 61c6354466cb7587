#pragma once
#include "base/thread/Singleton.h"
#include "base/utils/kqvString.h"

#include <map>

// Key/value texts kept for the whole run; nothing in the client fills or reads them yet.
class OnlineConfig : public Singleton<OnlineConfig> {
public:
    OnlineConfig() = default;
    ~OnlineConfig() override = default;

    std::map<kqv::string_t<32>, kqv::string_t<32>> m_values;
    kqv::string_t<32> m_text;
};
