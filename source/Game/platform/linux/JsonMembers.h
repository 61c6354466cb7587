#pragma once
// Looking up a JSON object's member without making it: a missing name gives null.
#include <json/json.h>

#include <cstring>

inline const Json::Value* FindJsonMember(const Json::Value& object, const char* name)
{
    return object.isObject() ? object.find(name, name + std::strlen(name)) : nullptr;
}
