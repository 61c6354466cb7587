#pragma once
// One notice of the portal's list: texts as the portal gives them and a kind from 0 to 4.
#include <cstdint>
#include <string>

struct NoticeInfo {
    std::string id;
    std::string time;
    std::string title;
    std::string content;
    std::string image;
    std::string banner;
    std::string link;
    int32_t type = 0;

    bool operator==(const NoticeInfo& o) const
    {
        return id == o.id && time == o.time && title == o.title && content == o.content && type == o.type &&
               image == o.image && banner == o.banner && link == o.link;
    }
    bool operator!=(const NoticeInfo& o) const { return !(*this == o); }
};
