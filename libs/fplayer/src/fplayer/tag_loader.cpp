#include "fplayer/src/fplayer/tag_loader.h"

#include "fplayer/src/base/container.h"

namespace fplayer {

namespace {
hash<int, loader_function>& loaders()
{
    static hash<int, loader_function> s_tag_loaders;
    return s_tag_loaders;
}
} // namespace

void register_tag_loader(int type, loader_function lf)
{
    loaders().set(type, lf);
}

bool get_tag_loader(int type, loader_function* out)
{
    loader_function lf = nullptr;
    if (!loaders().get(type, &lf))
        return false;
    if (out)
        *out = lf;
    return true;
}

void clears_tag_loaders()
{
    loaders().clear();
}

} // namespace fplayer
