#pragma once
// World name to entity-replace file name, filled from the server's game-mode data.
#include "base/utils/kqvString.h"

#include <map>

typedef std::map<kqv::string_t<32>, kqv::string_t<32>> EntityReplaceNames;
extern EntityReplaceNames _mapReplace;
