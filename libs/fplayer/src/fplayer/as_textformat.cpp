/*
 * Builds a text format object by storing the constructor's arguments as members, matched to names
 * by position.
 */
#include "fplayer/src/fplayer/as_textformat.h"

#include "fplayer/src/fplayer/as_native.h"

namespace fplayer {

namespace {

// The order is the script-visible argument order: a call with two arguments sets "font" and "size"
// and leaves the rest unset, so reordering changes what existing calls mean.
const char* const as_global_textformat_ctor_paramnames[] = {
    "font", "size", "color", "bold", "italic", "underline", "url", "target", "align", "leftMargin",
    "rightMargin", "indent", "leading"};
constexpr int PARAM_COUNT = sizeof(as_global_textformat_ctor_paramnames) / sizeof(const char*);

} // namespace

as_textformat::~as_textformat() {}

void as_global_textformat_ctor(const fn_call& fn)
{
    as_textformat* tf = new as_textformat(player_of(fn));
    // Arguments past the known names have no member to land in.
    for (int i = 0; i < fn.nargs && i < PARAM_COUNT; i++)
        tf->set_member(ut_stringi(as_global_textformat_ctor_paramnames[i]), fn.arg(i));
    set_object_result(fn, tf);
}

} // namespace fplayer
