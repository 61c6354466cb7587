/*
 * Describes the chat screens as data: the helpers write clip paths, boxes, offsets and flags into
 * one ScreenMovieSpec, and nothing is drawn here. AddChatClips is the way in; it sets the panel's
 * own box and then runs the helpers one after another on the same spec. They share only the spec
 * and the three root paths below, and a clip's dotted path names its parent. Boxes inside a clip
 * made by AddPlaced count from that clip's corner; inside the other clips they keep the origin the
 * parent's own box uses. AddChatPictures stands apart and appends icon files to a DataFiles list.
 */
#include "KitChat.h"

#include "authoring/PngWriter.h"

#include <cstdio>
#include <string>

namespace kit {

namespace {

// The roots of the three clip trees. Each child path is built by appending to one of these, so a
// changed root moves its whole tree to a new name.
const std::string kPanel = "DlgChatControl";
const std::string kBar = "DlgChatText";
const std::string kIcon = "DlgChatIcon";

// A clip the panel moves or stretches: placed at the box's corner, drawn from there.
void AddPlaced(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box, bool clear)
{
    // AddClip goes first because the next two lines then replace the box stored for this path. The
    // box {0, 90, 560, 580} ends as {0, 0, 560, 490} with the offset {0, 90}: same place, but
    // measured from its own corner.
    AddClip(spec, path, box);
    spec.boxes[path] = {0, 0, box.x1 - box.x0, box.y1 - box.y0};
    spec.offsets[path] = {box.x0, box.y0};
    if (clear)
        spec.clears.insert(path);
}

void AddChatButton(ScreenMovieSpec& overlay)
{
    // Everything here is measured from kChatIconBox, so the label and the spot follow when that
    // box moves. The label starts 2 below the icon and is 6 wider than it, 2 on the left and 4 on
    // the right.
    const std::string& i = kIcon;
    AddButton(overlay, i + ".btnChatIcon", {kChatIconBox.x0, kChatIconBox.y0, kChatIconBox.x1, kChatIconBox.y1});
    AddFittedText(overlay, i + ".text", {kChatIconBox.x0 - 2, kChatIconBox.y1 + 2, kChatIconBox.x1 + 4, kChatIconBox.y1 + 20}, "Chat");
    AddSpot(overlay, i + ".icon_hide", {kChatIconBox.x0, kChatIconBox.y0 - 10, kChatIconBox.x1, kChatIconBox.y0 - 2});
}

void AddChatBar(ScreenMovieSpec& overlay)
{
    const std::string& b = kBar;
    // The bar's root only holds its pieces: a closed bar draws nothing of its own.
    overlay.boxes[b] = {120, 440, 600, 520};
    overlay.clears.insert(b);
    // The group's box is a mere 2 by 2, since the visible pieces sit under groupLine and not in
    // it.
    AddClearClip(overlay, b + ".group", {120, 440, 122, 442});
    AddClearClip(overlay, b + ".groupLine", {120, 480, 600, 520});
    AddText(overlay, b + ".groupLine.textChatLine", {130, 485, 590, 515});
    AddClearClip(overlay, b + ".groupLine.bghorn", {120, 480, 600, 520});
    AddText(overlay, b + ".groupLine.bghorn.txthornname", {130, 485, 230, 515});
    AddText(overlay, b + ".groupLine.bghorn.txthorn", {230, 485, 590, 515});
    // Two spots named mask_horn share one box, one inside bghorn and one directly under groupLine.
    // Both start at x 230, where the name text ends, so the name stays outside them.
    AddSpot(overlay, b + ".groupLine.bghorn.mask_horn", {230, 480, 590, 520});
    AddSpot(overlay, b + ".groupLine.mask_horn", {230, 480, 590, 520});
    // The eight pieces share one 36 by 32 place at the bar's right end. The list puts .btnarrow
    // before its child .btnarrow.close, and an added piece needs only its name here.
    for (const char* piece : {".btnarrow", ".btnarrow.close", ".btnchat", ".btnChatIcon", ".single", ".multi",
                              ".empty", ".arrow_hide"})
        AddSpot(overlay, b + piece, {560, 444, 596, 476});
}

void AddChatTabs(ScreenMovieSpec& overlay)
{
    const std::string g = kPanel + ".bgtabgroup";
    AddClearClip(overlay, g, {200, 45, 490, 85});
    for (int n = 1; n <= 3; ++n) {
        const std::string tab = Numbered(g + ".btntab", n);
        // Tabs are 92 wide at a pitch of 97, which leaves gaps of 5: they start at 200, 297 and
        // 394, and the last ends at 486, inside the group's edge at 490.
        const int x = 200 + (n - 1) * 97;
        AddTimeline(overlay, tab, {x, 45, x + 92, 85}, 3);
        // Each tab's label, whose longest word must stay on one line.
        static const char* const kLabels[3] = {"All", "Private", "guild"};
        // The label box is 80 wide, the tab less 6 on either side. kLabels is read at n - 1, so a
        // fourth tab needs a fourth label or the read runs past the array.
        AddFittedText(overlay, tab + ".bgtab.text", {x + 6, 52, x + 86, 78}, kLabels[n - 1]);
        for (const char* icon : {".bghorn", ".bgguild", ".bgworld"})
            AddSpot(overlay, tab + icon, {x + 2, 47, x + 6, 51});
    }
}

void AddChatList(ScreenMovieSpec& overlay)
{
    const std::string p = kPanel + ".panelCh";
    // A clear holder that keeps panel coordinates: its children start again at y 90 instead of 0.
    AddClearClip(overlay, p, {0, 90, 560, 580});
    AddPlaced(overlay, p + ".background", {0, 90, 560, 580}, false);
    AddPlaced(overlay, p + ".mask", {10, 95, 550, 535}, true);
    AddPlaced(overlay, p + ".btnScroll", {10, 95, 550, 535}, true);
    // The texts on the left, the time column beside them at the right edge: a time a message,
    // on the message's first line.
    AddText(overlay, p + ".txtchat", {0, 0, 420, 440});
    // The text's box starts at zero and this offset puts it in place: it covers x 10 to 430 and y
    // 95 to 535, the same height as the mask. The offset must change together with the mask's
    // corner.
    overlay.offsets[p + ".txtchat"] = {10, 95};
    overlay.multilineTexts.insert(p + ".txtchat");
    // The holder is only 4 by 4 because it just positions the time column. Its text is 114 wide
    // from x 436, so it ends at 550, the mask's right edge, and leaves 6 free beside the messages.
    // Both texts are 440 high and start at y 95, which keeps a time level with its message.
    AddPlaced(overlay, p + ".bgchat", {436, 95, 440, 99}, true);
    AddText(overlay, p + ".bgchat.txtchat01", {0, 0, 114, 440});
    overlay.multilineTexts.insert(p + ".bgchat.txtchat01");
    AddSpot(overlay, p + ".speakBG", {0, 90, 4, 94});
    const std::string t = p + ".panelToolBar";
    AddClearClip(overlay, t, {10, 540, 550, 576});
    AddSpot(overlay, t + ".mask", {10, 540, 550, 576});
    AddClearClip(overlay, t + ".group", {10, 540, 600, 576});
    for (int n = 1; n <= 3; ++n) {
        const std::string item = Numbered(t + ".group.item", n);
        // Items are 175 wide at a pitch of 180: they start at 10, 190 and 370, and the last ends
        // at 545, before the tool bar's edge at 550.
        const int x = 10 + (n - 1) * 180;
        AddClearClip(overlay, item, {x, 540, x + 175, 576});
        AddTimeline(overlay, item + ".btnMain", {x, 540, x + 175, 576}, 3);
        AddText(overlay, item + ".text", {x + 10, 544, x + 165, 572});
    }
}

void AddChatInput(ScreenMovieSpec& overlay)
{
    const std::string in = kPanel + ".bginputlist";
    // Placed, so all boxes below it count from the line's corner at {0, 580}: a child at y 10
    // shows at y 590 of the panel.
    AddPlaced(overlay, in, {0, 580, 560, 640}, false);
    AddButton(overlay, in + ".btnchatto", {5, 10, 105, 50});
    AddText(overlay, in + ".btnchatto.txtchatto", {10, 15, 100, 45});
    AddSpot(overlay, in + ".btnchatto.bgarrow", {92, 12, 100, 20});
    AddSpot(overlay, in + ".btnchatto.bgarrow01", {92, 12, 100, 20});
    // The field's holder, its callback spot, the mask and btninput cover the same area. The text
    // alone is set 5 inside it, so a change of the field's size has to be made in each of them.
    AddClearClip(overlay, in + ".input_text", {110, 10, 380, 50});
    AddSpot(overlay, in + ".input_text.input_callback", {110, 10, 380, 50});
    AddText(overlay, in + ".txtinput", {115, 15, 375, 45});
    AddSpot(overlay, in + ".mask", {110, 10, 380, 50});
    AddSpot(overlay, in + ".btninput", {110, 10, 380, 50});
    AddSpot(overlay, in + ".btnswitching", {380, 10, 384, 14});
    AddButton(overlay, in + ".btnSend", {385, 10, 465, 50});
    AddText(overlay, in + ".btnSend.textChat", {390, 15, 460, 45});
    AddButton(overlay, in + ".btnmyfriend", {470, 10, 555, 50});
    AddFittedText(overlay, in + ".btnmyfriend.txtmyfriend", {475, 15, 550, 45}, "Friends");
    AddSpot(overlay, in + ".btnhorn", {0, 0, 4, 4});
    AddText(overlay, in + ".btnhorn.txthorn", {0, 0, 4, 4});
    // This one hangs on the panel and not on the input line, so its box is in panel coordinates,
    // at the line's top left corner.
    AddPlaced(overlay, kPanel + ".bgwater", {0, 580, 4, 584}, true);
}

void AddChatChannelList(ScreenMovieSpec& overlay)
{
    const std::string c = kPanel + ".channel";
    // The list opens upwards from the input line: its bottom edge, 580, is the line's top, and its
    // height of 180 holds exactly six rows of 30. It starts hidden.
    AddPlaced(overlay, c, {5, 400, 205, 580}, true);
    overlay.hiddenAtStart.insert(c);
    for (int n = 1; n <= 6; ++n) {
        const std::string row = Numbered(c + ".bgchannel", n);
        const int y = (n - 1) * 30;
        AddTimeline(overlay, row, {0, y, 200, y + 30}, 3);
        // Two touch areas split the row without overlapping: btnchat takes x 0 to 160 and
        // btnshielding 160 to 200. The bgon and bgoff marks share one place inside the second.
        AddSpot(overlay, row + ".btnchat", {0, y, 160, y + 30});
        AddSpot(overlay, row + ".btnshielding", {160, y, 200, y + 30});
        AddText(overlay, row + ".txtchatto", {30, y + 4, 150, y + 26});
        AddText(overlay, row + ".txticon", {2, y + 4, 28, y + 26});
        AddSpot(overlay, row + ".bgon", {170, y + 8, 190, y + 22});
        AddSpot(overlay, row + ".bgoff", {170, y + 8, 190, y + 22});
    }
}

void AddChatPhrases(ScreenMovieSpec& overlay)
{
    const std::string q = kPanel + ".bgquickmsggroup";
    // A timeline and not a placed clip, so the slots below use panel coordinates. It starts hidden
    // and lies over the right part of the message list.
    AddTimeline(overlay, q, {360, 90, 556, 330}, 17);
    overlay.hiddenAtStart.insert(q);
    AddSpot(overlay, q + ".btnfast", {360, 90, 556, 114});
    AddText(overlay, q + ".btnfast.text", {364, 92, 552, 112});
    for (int n = 1; n <= 8; ++n) {
        const std::string slot = Numbered(q + ".bgfast", n);
        // Slots are 24 high at a pitch of 26, starting 2 below the heading. The eighth runs from
        // 298 to 322, inside the group's bottom at 330; a ninth would not fit.
        const int y = 116 + (n - 1) * 26;
        AddTimeline(overlay, slot, {360, y, 556, y + 24}, 2);
        AddSpot(overlay, slot + ".btn", {360, y, 556, y + 24});
        AddText(overlay, slot + ".text", {364, y + 2, 552, y + 22});
    }
}

void AddChatHornBanner(ScreenMovieSpec& overlay)
{
    const std::string& p = kPanel;
    AddClip(overlay, p + ".bghorn", {0, 0, 560, 40});
    AddSpot(overlay, p + ".bghorn.btnhorn", {0, 0, 560, 40});
    AddSpot(overlay, p + ".bghorn.bg", {0, 0, 560, 40});
    // The strip's horn mark at its right end, as the art draws it: the banner reads as the
    // horn's while no horn message has come. The horn text rolls left of it.
    AddClip(overlay, p + ".bghorn.bghornmark", {530, 6, 556, 34});
    overlay.stars.insert(p + ".bghorn.bghornmark");
    overlay.colours[p + ".bghorn.bghornmark"] = 0xF0B030FF;
    AddText(overlay, p + ".txthornname", {10, 6, 150, 34});
    AddText(overlay, p + ".textAD", {0, 0, 400, 28});
    // The rolling text starts where the name ends, at x 150. Its box reaches 550, but mask_horn
    // below stops at 526, which is 4 short of the horn mark at 530.
    overlay.offsets[p + ".textAD"] = {150, 6};
    AddPlaced(overlay, p + ".mask_horn", {150, 0, 526, 40}, true);
}

// The emoticon palette where the keyboard would be: two tabs, nine columns of three icons
// with their prices, delete and done.
void AddChatPalette(ScreenMovieSpec& overlay)
{
    const std::string e = kPanel + ".bg_expression";
    // Takes the full panel width directly above the input line, over the ground the channel list
    // uses too. Both start hidden.
    AddPlaced(overlay, e, {0, 400, 560, 580}, false);
    overlay.hiddenAtStart.insert(e);
    for (int t = 1; t <= 2; ++t) {
        const std::string tab = Numbered(e + ".bgexpression", t);
        const int x = 5 + (t - 1) * 110;
        AddTimeline(overlay, tab, {x, 4, x + 105, 34}, 2);
        AddSpot(overlay, tab + ".btn", {x, 4, x + 105, 34});
        AddText(overlay, tab + ".text", {x + 5, 8, x + 100, 30});
    }
    AddButton(overlay, e + ".btndelete", {400, 4, 475, 34});
    AddButton(overlay, e + ".btndone", {480, 4, 555, 34});
    AddSpot(overlay, e + ".mask", {5, 38, 555, 178});
    AddClearClip(overlay, e + ".bgfacegroup", {5, 38, 555, 178});
    for (int c = 1; c <= 9; ++c) {
        const std::string column = Numbered(e + ".bgfacegroup.bgface", c);
        // Below the tabs, inside the group's mask.
        const int x = 5 + (c - 1) * 68;
        // Columns are 64 wide at a pitch of 68. Eight fit the mask's span of 5 to 555; the ninth
        // starts at 549 and runs on past it. Being placed, a column gives its cells coordinates
        // from its own corner, so the cell boxes are the same in all nine.
        AddPlaced(overlay, column, {x, 38, x + 64, 178}, true);
        for (int k = 1; k <= 3; ++k) {
            const std::string cell = Numbered(column + ".bgfaceitem", k);
            const int y = (k - 1) * 46;
            AddClearClip(overlay, cell, {0, y, 64, y + 44});
            // The icon is 40 square and centred in the cell's 64, with 12 free on either side. The
            // price below covers the cell's lowest 14, so it overlaps the icon's foot.
            AddSpot(overlay, cell + ".displaycallback", {12, y + 2, 52, y + 42});
            AddSpot(overlay, cell + ".btn", {0, y, 64, y + 44});
            AddText(overlay, cell + ".text", {0, y + 30, 64, y + 44});
        }
    }
    AddSpot(overlay, e + ".btnscroll", {5, 38, 555, 178});
    AddSpot(overlay, kPanel + ".displaycallback_flower", {0, 100, 560, 400});
    // The parent, btnswitching, is added by AddChatInput, which AddChatClips runs before the
    // palette.
    AddSpot(overlay, kPanel + ".bginputlist.btnswitching.bgexpression", {0, 0, 4, 4});
    AddSpot(overlay, kPanel + ".bginputlist.btnswitching.bgkeyboard", {0, 0, 4, 4});
}

} // namespace

void AddChatPictures(DataFiles& out)
{
    // Plain squares in three different colours, so that one icon can be told from another in a
    // picture.
    out.push_back({"ui/icons/chat/smile.png", authoring::PngSolid(32, 32, 0xF0D040FFu)});
    out.push_back({"ui/icons/chat/wave.png", authoring::PngSolid(32, 32, 0x40A0F0FFu)});
    out.push_back({"ui/icons/chat/hug.png", authoring::PngSolid(32, 32, 0xF070A0FFu)});
}

void AddChatClips(ScreenMovieSpec& overlay)
{
    const std::string& p = kPanel;
    overlay.boxes[p] = {0, 0, 560, 640};
    overlay.clears.insert(p);
    AddChatButton(overlay);
    AddChatBar(overlay);
    AddChatHornBanner(overlay);
    AddButton(overlay, p + ".btnClose", {500, 45, 556, 85});
    AddFittedText(overlay, p + ".btnClose.textChat", {504, 52, 552, 78}, "Close");
    AddText(overlay, p + ".txtSpeak", {10, 50, 190, 80});
    AddChatTabs(overlay);
    AddChatList(overlay);
    AddChatInput(overlay);
    AddChatChannelList(overlay);
    AddChatPhrases(overlay);
    AddSpot(overlay, p + ".bgfriendol", {540, 580, 556, 590});
    AddText(overlay, p + ".bgfriendol.txtnews", {540, 580, 556, 590});
    AddChatPalette(overlay);
}

} // namespace kit
