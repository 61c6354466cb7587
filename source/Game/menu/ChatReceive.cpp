// The chat bar's side of an incoming line: a world line without sender and receiver becomes a
// system line, other players' texts lose bad words and line breaks, characters the font cannot
// draw become a box, and the panel composes what is left.
#include "Game/engine/TTFMgr.h"
#include "Game/menu/DlgChatControl.h"
#include "Game/menu/DlgChatText.h"
#include "Game/menu/MenuCGM.h"
#include "Game/strings/DirtyWordMgr.h"
#include "base/utils/StringUtils.h"

#include <vector>

namespace {

constexpr int kChatMaxWide = 1024;
constexpr wchar_t kChatNoGlyph = 0x25A1;

bool ChatKeepsCharacter(wchar_t c, TTFMgr* font)
{
    if (c == 0x20 || c == 0x3000 || c < 0x21 || c == 0xA0)
        return true;
    return !font || font->checkTTFChar(c);
}

} // namespace

std::string DlgChatText::CleanReceivedText(const std::string& text)
{
    std::vector<char> filtered(kMaxText + 1, 0);
    if (CDirtyWordMgr* words = CDirtyWordMgr::Get()) {
        words->FilterBadWord(text.c_str(), filtered.data(), (int)kMaxText, false, true);
    } else {
        // No word list: line breaks still go, and the text is cut at a character boundary.
        std::string cut = text;
        std::erase(cut, '\r');
        std::erase(cut, '\n');
        cut.resize(Utf8FitLength(cut.c_str(), kMaxText - 1));
        std::copy(cut.begin(), cut.end(), filtered.begin());
    }
    std::string out = filtered.data();
    // The wide copy always ends in a terminator (the decoder writes at most count - 2).
    std::vector<wchar_t> wide(kChatMaxWide + 2, 0);
    utf82unicode(out.c_str(), wide.data(), (int)wide.size());
    TTFMgr* font = TTFMgr::s_instance.get();
    bool replaced = false;
    for (size_t i = 0; i < wide.size() && wide[i]; ++i) {
        if (wide[i] == 0x2006) {
            wide[i] = 0x20;
            replaced = true;
        } else if (!ChatKeepsCharacter(wide[i], font)) {
            wide[i] = kChatNoGlyph;
            replaced = true;
        }
    }
    if (replaced) {
        std::vector<char> encoded(kMaxText + 2, 0);
        unicode2utf8(wide.data(), encoded.data(), (int)encoded.size());
        out = encoded.data();
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

void DlgChatText::ReceiveMsg(MsgInfo& msg)
{
    if (!msg.text.empty() && msg.type == CHAT_TYPE_CHAT && msg.channel == CHAT_CHANNEL_WORLD && msg.sender.empty() &&
        msg.receiver.empty()) {
        msg.type = CHAT_TYPE_WORLD_SYSTEM;
        msg.channel = CHAT_CHANNEL_SYSTEM;
    }
    std::string cleaned = msg.channel == CHAT_CHANNEL_SYSTEM ? msg.text : CleanReceivedText(msg.text);
    while (!cleaned.empty() && cleaned.back() == '\n')
        cleaned.pop_back();
    std::swap(cleaned, msg.text);
    CGM* cgm = CGM::s_instance.get();
    if (auto* panel = cgm ? dynamic_cast<DlgChatControl*>(cgm->GetDlg(CGM::DLG_CHAT_CONTROL)) : nullptr)
        panel->OnMessageHandler(msg);
    std::swap(cleaned, msg.text);
}
