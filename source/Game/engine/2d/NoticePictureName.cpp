#include "Game/engine/2d/NoticePictureName.h"

#include "base/md5/MD5.h"
#include "vkrn_client/vkrn_client.h"

namespace {

// A name that stays inside its folder: not empty, no parent or current folder, no separator,
// query, fragment or drive mark.
bool NoticePlainName(const std::string& name)
{
    return !name.empty() && name != "." && name.find("..") == std::string::npos &&
           name.find_first_of("/\\?#:") == std::string::npos;
}

} // namespace

std::string NoticePictureFolder()
{
    const char* identity = vkrn::vkrn_client::GetDbIdentity();
    const std::string folder = identity ? identity : "";
    return (NoticePlainName(folder) ? folder : MD5::GetHex(folder.c_str())) + "/notice/";
}

std::string NoticePictureName(const std::string& url)
{
    const std::string path = url.substr(0, url.find_first_of("?#"));
    const size_t slash = path.rfind('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    return NoticePictureFolder() + (NoticePlainName(last) ? last : MD5::GetHex(url.c_str()));
}
