#include "KitGuilds.h"

#include <cstdio>
#include <string>

namespace kit {

namespace {

const std::string kList = "bgGuildgroup";
const std::string kCreate = "modeGuild";
const std::string kHome = "bgmyguildgroup";
constexpr int kListRows = 10;
constexpr int kListRowPitch = 46;
constexpr int kMemberRows = 8;
constexpr int kMemberPitch = 54;
constexpr int kApplications = 10;
constexpr int kApplicationPitch = 36;
constexpr int kSkills = 8;
constexpr int kSkillPitch = 50;
constexpr int kLogoLines = 5;
constexpr int kLogoCells = 4;
constexpr int kLogoPitch = 66;
// The activity bar's frames: empty to full.
constexpr int kActivityFrames = 11;

std::string Numbered(const std::string& prefix, const char* format, int n)
{
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return prefix + name;
}

// Holders drawn as nothing: only their children show.
void AddHolder(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box)
{
    AddClip(spec, path, box);
    spec.clears.insert(path);
}

// A scroll bar: its group, the thumb of three pieces (a stretched middle between two ends) and
// the thumb's touch button.
void AddScrollBar(ScreenMovieSpec& spec, const std::string& group, const ScreenBox& box, const char* button = "btnBar")
{
    const ScreenBox thumb = {box.x0, box.y0, box.x1, box.y0 + 50};
    AddClip(spec, group, box);
    AddHolder(spec, group + ".bgScrollbar", thumb);
    AddClip(spec, group + ".bgScrollbar.bg02", {thumb.x0, thumb.y0, thumb.x1, thumb.y0 + 6});
    AddClip(spec, group + ".bgScrollbar.bg01", {thumb.x0, thumb.y0 + 6, thumb.x1, thumb.y1 - 6});
    AddClip(spec, group + ".bgScrollbar.bg03", {thumb.x0, thumb.y1 - 6, thumb.x1, thumb.y1});
    AddHolder(spec, group + "." + button, thumb);
}

// A button of three frames with its label; the tap goes to the holder over both.
void AddLabelledButton(ScreenMovieSpec& spec, const std::string& path, const std::string& anim,
                       const std::string& label, const ScreenBox& box)
{
    AddHolder(spec, path, box);
    AddButton(spec, path + "." + anim, box);
    AddText(spec, path + "." + label, {box.x0 + 8, box.y0 + 8, box.x1 - 8, box.y1 - 8});
}

void AddApplyPopup(ScreenMovieSpec& spec, const std::string& p)
{
    AddClip(spec, p, {240, 170, 720, 470});
    AddHolder(spec, p + ".background", {240, 170, 720, 470});
    AddHolder(spec, p + ".btn", {240, 170, 720, 470});
    AddButton(spec, p + ".btnWindowClose", {670, 174, 706, 206});
    AddText(spec, p + ".text", {260, 190, 660, 214});
    AddText(spec, p + ".text01", {260, 222, 660, 246});
    AddHolder(spec, p + ".inputgroup", {260, 262, 700, 330});
    AddHolder(spec, p + ".inputgroup.btninput", {260, 262, 700, 330});
    AddText(spec, p + ".inputgroup.text", {270, 276, 690, 300});
    AddLabelledButton(spec, p + ".btnok", "anim", "txt", {390, 405, 570, 450});
}

// ---- the list ----

void AddListRow(ScreenMovieSpec& spec, const std::string& row, int n)
{
    const ScreenBox r = {60, 150, 900, 192};
    AddClip(spec, row, r);
    spec.offsets[row] = {0, (n - 1) * kListRowPitch};
    AddHolder(spec, row + ".btnjoin", r);
    AddText(spec, row + ".txtrank", {70, 160, 120, 184});
    AddSpot(spec, row + ".displaycallback", {130, 153, 166, 189});
    AddText(spec, row + ".txtname", {180, 160, 420, 184});
    AddText(spec, row + ".txtnumber", {430, 160, 540, 184});
    AddText(spec, row + ".txtactive", {560, 160, 660, 184});
    AddHolder(spec, row + ".bgrankchange", {680, 156, 760, 186});
    AddTimeline(spec, row + ".bgrankchange.bgupdown", {684, 160, 700, 182}, 2);
    AddText(spec, row + ".bgrankchange.txtrank01", {704, 160, 756, 184});
    AddSpot(spec, row + ".callback", {800, 153, 836, 189});
}

void AddSearchPanel(ScreenMovieSpec& spec)
{
    const std::string s = kList + ".bgguildsearch";
    AddHolder(spec, s, {40, 70, 920, 600});
    AddText(spec, s + ".txtsearch", {60, 82, 160, 106});
    AddClip(spec, s + ".btnchatIcon", {170, 76, 480, 108});
    AddText(spec, s + ".txtsearchfamily", {180, 82, 470, 104});
    AddLabelledButton(spec, s + ".btnsearch", "anim", "text", {490, 76, 590, 108});
    AddButton(spec, s + ".btndelete", {600, 76, 640, 108});
    AddHolder(spec, s + ".bggroup", {60, 116, 900, 144});
    const char* titles[5] = {"txthome", "txtroomID", "txtlv", "txtplayernumber", "txtactivedegree"};
    const int x[6] = {70, 180, 430, 500, 560, 680};
    for (int i = 0; i < 5; ++i)
        AddText(spec, s + ".bggroup." + titles[i], {x[i], 118, x[i + 1] - 10, 142});
    AddHolder(spec, s + ".bg", {60, 150, 900, 596});
    AddHolder(spec, s + ".bg.mask", {60, 150, 900, 596});
    for (const char* group : {"group", "group01"}) {
        const std::string g = s + ".bg." + group;
        AddHolder(spec, g, {60, 150, 900, 596});
        AddHolder(spec, g + ".animgroup", {60, 150, 900, 596});
        for (int n = 1; n <= kListRows; ++n)
            AddListRow(spec, Numbered(g + ".animgroup.", "bgGuildinformation%02d", n), n);
    }
    AddText(spec, s + ".txtprompt", {300, 300, 660, 330});
    for (const char* bar : {"bgScrollbargroup", "bgScrollbargroup01"}) {
        AddScrollBar(spec, s + "." + bar, {906, 150, 922, 596});
    }
    AddHolder(spec, s + ".btnscroll", {60, 150, 900, 596});
    AddClip(spec, s + ".bgtip", {170, 108, 480, 138});
    AddText(spec, s + ".bgtip.text", {178, 112, 472, 134});
}

void AddListClips(ScreenMovieSpec& spec)
{
    spec.boxes[kList] = {20, 20, 940, 620};
    AddHolder(spec, kList + ".btn", {20, 20, 940, 620});
    AddText(spec, kList + ".txttitle", {380, 30, 580, 56});
    AddText(spec, kList + ".txttitle01", {60, 30, 360, 56});
    AddButton(spec, kList + ".btnsearch", {880, 30, 920, 62});
    AddHolder(spec, kList + ".bgguildinfo", {0, 0, 1, 1});
    AddHolder(spec, kList + ".bgguidlist", {0, 0, 1, 1});
    AddSearchPanel(spec);
    AddApplyPopup(spec, kList + ".bginputgroup");
}

// ---- creation ----

void AddCreateClips(ScreenMovieSpec& spec)
{
    spec.boxes[kCreate] = {20, 20, 940, 620};
    const std::string e = kCreate + ".bgGuildEntrance";
    AddClip(spec, e, {120, 90, 840, 560});
    AddText(spec, e + ".txtguildintroduce", {140, 110, 820, 170});
    for (int side = 1; side <= 2; ++side) {
        const int x = side == 1 ? 160 : 500;
        const std::string b = Numbered(e + ".", "bgEntrance%02d", side);
        AddHolder(spec, b, {x, 190, x + 300, 540});
        AddText(spec, b + ".text", {x, 200, x + 300, 380});
        AddLabelledButton(spec, b + ".btnEntrance01", "anim", "txt", {x + 50, 400, x + 250, 450});
    }
    const std::string f = kCreate + ".bgEstablish";
    AddClip(spec, f, {160, 110, 800, 540});
    AddHolder(spec, f + ".background", {160, 110, 800, 540});
    AddHolder(spec, f + ".btn", {160, 110, 800, 540});
    AddHolder(spec, f + ".btnUpload", {0, 0, 1, 1});
    AddText(spec, f + ".txtBenefits", {180, 130, 740, 260});
    AddButton(spec, f + ".btnWindowClose", {750, 120, 790, 160});
    AddClip(spec, f + ".btnchatIcon", {200, 300, 600, 340});
    AddText(spec, f + ".txtaddfriend", {210, 308, 590, 332});
    AddText(spec, f + ".txtwordnumber", {610, 308, 780, 332});
    AddButton(spec, f + ".btnEstablishGuild", {380, 470, 580, 520});
    AddText(spec, f + ".btnEstablishGuild.text", {390, 482, 570, 508});
    AddClip(spec, f + ".bgtip", {200, 350, 600, 384});
    AddText(spec, f + ".bgtip.text", {210, 356, 590, 380});
}

// ---- the home page ----

void AddInfoPage(ScreenMovieSpec& spec, const std::string& i)
{
    AddHolder(spec, i, {20, 70, 940, 620});
    AddText(spec, i + ".txtname", {40, 84, 130, 108});
    AddText(spec, i + ".txtname01", {140, 84, 340, 108});
    AddText(spec, i + ".txtname02", {350, 84, 420, 108});
    AddText(spec, i + ".txtlv", {40, 116, 130, 140});
    AddText(spec, i + ".text01", {140, 116, 200, 140});
    AddHolder(spec, i + ".bglv01", {210, 114, 250, 142});
    AddText(spec, i + ".bglv01.text01", {214, 116, 246, 140});
    AddText(spec, i + ".txtexp", {40, 148, 130, 172});
    AddTimeline(spec, i + ".bglv02", {140, 150, 400, 170}, kActivityFrames);
    AddText(spec, i + ".bglv02.text", {150, 148, 260, 172});
    AddText(spec, i + ".bglv02.text01", {290, 148, 396, 172});
    AddText(spec, i + ".txtmember", {40, 180, 130, 204});
    AddText(spec, i + ".txtmember01", {140, 180, 260, 204});
    AddButton(spec, i + ".btnhelp01", {410, 114, 440, 142});
    AddButton(spec, i + ".btnhelp02", {410, 148, 440, 176});
    AddText(spec, i + ".txtdonation01", {460, 116, 540, 140});
    AddHolder(spec, i + ".bginput01", {0, 0, 1, 1});
    AddHolder(spec, i + ".bginput01.btn", {0, 0, 1, 1});
    AddText(spec, i + ".bginput01.text", {550, 116, 580, 140});
    AddText(spec, i + ".txtdonation02", {460, 148, 540, 172});
    AddHolder(spec, i + ".bginput02", {0, 0, 1, 1});
    AddHolder(spec, i + ".bginput02.btn", {0, 0, 1, 1});
    AddText(spec, i + ".bginput02.text", {550, 148, 580, 172});
    AddSpot(spec, i + ".displaycallback", {620, 84, 700, 164});
    AddHolder(spec, i + ".biaotilan", {720, 84, 800, 164});
    AddSpot(spec, i + ".biaotilan.callback", {720, 84, 800, 164});
    AddText(spec, i + ".txtnoticetitle", {40, 250, 300, 274});
    AddText(spec, i + ".txtnoticecontent", {40, 280, 480, 380});
    AddHolder(spec, i + ".btn", {40, 280, 480, 380});
    AddScrollBar(spec, i + ".bgScrollbargroup", {490, 280, 506, 380}, "btnbar");
    AddLabelledButton(spec, i + ".btn01", "anim", "txt", {40, 560, 220, 604});
    AddLabelledButton(spec, i + ".btn03", "anim", "txt", {260, 560, 460, 604});
    for (int t = 1; t <= 3; ++t) {
        const ScreenBox tab = {540 + 130 * (t - 1), 210, 660 + 130 * (t - 1), 240};
        const std::string button = Numbered(i + ".", "btnshenqing%02d", t);
        AddButton(spec, button, tab);
        AddText(spec, button + ".text", {tab.x0 + 6, tab.y0 + 4, tab.x1 - 6, tab.y1 - 4});
        AddHolder(spec, Numbered(i + ".", "btnenter%02d", t), tab);
    }
    AddButton(spec, i + ".btnchangeheraldry", {820, 84, 920, 116});
    AddHolder(spec, i + ".btnchangeheraldry.bgchange", {820, 84, 920, 116});
    AddText(spec, i + ".btnchangeheraldry.bgchange.text", {826, 88, 914, 112});
}

void AddTipPanel(ScreenMovieSpec& spec, const std::string& t)
{
    AddClip(spec, t, {300, 200, 660, 440});
    AddHolder(spec, t + ".background", {300, 200, 660, 440});
    AddHolder(spec, t + ".btn", {300, 200, 660, 440});
    AddText(spec, t + ".txttitle", {320, 212, 640, 236});
    AddText(spec, t + ".txtinfo", {320, 244, 640, 350});
    AddButton(spec, t + ".btnok", {420, 356, 540, 396});
    AddText(spec, t + ".btnok.textbtn", {428, 362, 532, 390});
}

void AddLogoPanel(ScreenMovieSpec& spec, const std::string& h)
{
    AddClip(spec, h, {200, 100, 760, 540});
    AddHolder(spec, h + ".background", {200, 100, 760, 540});
    AddHolder(spec, h + ".btn", {200, 100, 760, 540});
    AddText(spec, h + ".txttitle", {220, 110, 740, 136});
    AddHolder(spec, h + ".mask", {220, 146, 740, 480});
    AddHolder(spec, h + ".bgheraldrygroup", {220, 146, 740, 480});
    for (int l = 1; l <= kLogoLines; ++l) {
        const std::string line = Numbered(h + ".bgheraldrygroup.", "bgheraldryline%02d", l);
        AddHolder(spec, line, {220, 150, 740, 210});
        spec.offsets[line] = {0, (l - 1) * kLogoPitch};
        for (int c = 1; c <= kLogoCells; ++c) {
            const std::string cell = Numbered(line + ".", "bgheraldry%02d", c);
            const ScreenBox box = {230 + (c - 1) * 125, 152, 330 + (c - 1) * 125, 208};
            AddTimeline(spec, cell, box, 2);
            AddHolder(spec, cell + ".btn", box);
            AddSpot(spec, cell + ".displaycallback", {box.x0 + 22, box.y0 + 2, box.x0 + 74, box.y1 - 2});
        }
    }
    AddHolder(spec, h + ".btnscroll", {220, 146, 740, 480});
    AddScrollBar(spec, h + ".bgScrollbargroup", {744, 146, 756, 480});
    AddButton(spec, h + ".btnok01", {250, 490, 400, 530});
    AddText(spec, h + ".btnok01.textbtn", {258, 496, 392, 524});
    AddButton(spec, h + ".btnok02", {560, 490, 710, 530});
    AddText(spec, h + ".btnok02.textbtn", {568, 496, 702, 524});
}

void AddMemberItem(ScreenMovieSpec& spec, const std::string& it, int x)
{
    const ScreenBox b = {x, 250, x + 440, 298};
    AddClip(spec, it, b);
    AddHolder(spec, it + ".btn", b);
    AddSpot(spec, it + ".displaycallback", {x + 4, 252, x + 48, 296});
    AddHolder(spec, it + ".bggender", {x + 54, 256, x + 66, 268});
    AddClip(spec, it + ".bggender.bgman", {x + 54, 256, x + 66, 268});
    AddClip(spec, it + ".bggender.bgwomen", {x + 54, 256, x + 66, 268});
    AddText(spec, it + ".txtname", {x + 72, 252, x + 240, 274});
    AddText(spec, it + ".txt", {x + 72, 274, x + 240, 296});
    AddText(spec, it + ".txtposition", {x + 244, 252, x + 340, 274});
    for (const char* badge : {"bgboss", "bgvice", "bgofficial"})
        AddClip(spec, it + "." + badge, {x + 346, 256, x + 362, 272});
    AddTimeline(spec, it + ".bgonline", {x + 368, 256, x + 380, 268}, 2);
    // The manage button stays out of sight: the player card holds the guild's operations.
    AddHolder(spec, it + ".btn01", {0, 0, 1, 1});
    AddHolder(spec, it + ".btn01.anim", {0, 0, 1, 1});
    AddClearText(spec, it + ".btn01.txt", {0, 0, 1, 1});
}

void AddMembers(ScreenMovieSpec& spec, const std::string& m)
{
    AddHolder(spec, m, {20, 246, 940, 620});
    AddHolder(spec, m + ".mask", {20, 246, 920, 616});
    AddHolder(spec, m + ".anim", {20, 246, 920, 616});
    for (int r = 1; r <= kMemberRows; ++r) {
        const std::string row = Numbered(m + ".anim.", "bggroup%02d", r);
        AddHolder(spec, row, {30, 250, 910, 298});
        spec.offsets[row] = {0, (r - 1) * kMemberPitch};
        AddMemberItem(spec, row + ".bgmemberinfo01", 30);
        AddMemberItem(spec, row + ".bgmemberinfo02", 474);
    }
    AddHolder(spec, m + ".btn", {20, 246, 920, 616});
    AddScrollBar(spec, m + ".bgScrollbargroup", {922, 250, 936, 616});
}

void AddApplications(ScreenMovieSpec& spec, const std::string& a)
{
    AddHolder(spec, a, {20, 246, 940, 620});
    AddHolder(spec, a + ".mask", {20, 246, 920, 616});
    AddHolder(spec, a + ".bgapplicationgroup", {20, 246, 920, 616});
    for (int n = 1; n <= kApplications; ++n) {
        const std::string it = Numbered(a + ".bgapplicationgroup.", "bgapplication%02d", n);
        const ScreenBox b = {30, 250, 936, 284};
        AddClip(spec, it, b);
        spec.offsets[it] = {0, (n - 1) * kApplicationPitch};
        AddHolder(spec, it + ".btn", {30, 250, 640, 284});
        AddSpot(spec, it + ".displaycallback", {34, 252, 64, 282});
        AddHolder(spec, it + ".bggender", {70, 256, 82, 268});
        AddClip(spec, it + ".bggender.bgman", {70, 256, 82, 268});
        AddClip(spec, it + ".bggender.bgwomen", {70, 256, 82, 268});
        AddText(spec, it + ".txtname", {88, 254, 260, 280});
        AddText(spec, it + ".txtlv", {270, 254, 380, 280});
        AddText(spec, it + ".txtstate", {390, 254, 760, 280});
        AddLabelledButton(spec, it + ".btn01", "anim", "txt", {764, 253, 838, 281});
        AddLabelledButton(spec, it + ".btn02", "anim", "txt", {842, 253, 916, 281});
    }
    AddHolder(spec, a + ".btn", {20, 246, 936, 616});
}

void AddSkills(ScreenMovieSpec& spec, const std::string& k)
{
    AddHolder(spec, k, {20, 246, 940, 620});
    AddHolder(spec, k + ".mask", {20, 246, 920, 616});
    AddHolder(spec, k + ".bgskillsgroup", {20, 246, 920, 616});
    for (int n = 1; n <= kSkills; ++n) {
        const std::string it = Numbered(k + ".bgskillsgroup.", "bgskills%02d", n);
        const ScreenBox b = {30, 250, 910, 296};
        AddClip(spec, it, b);
        spec.offsets[it] = {0, (n - 1) * kSkillPitch};
        AddSpot(spec, it + ".displaycallback", {34, 252, 76, 294});
        AddClip(spec, it + ".bglock", {80, 256, 94, 270});
        AddClip(spec, it + ".bgon", {100, 256, 114, 270});
        AddClip(spec, it + ".bgoff", {100, 256, 114, 270});
        AddText(spec, it + ".txtskillsname", {120, 252, 400, 272});
        AddText(spec, it + ".txtskillsinfo", {120, 272, 700, 294});
        AddText(spec, it + ".txtunlock", {720, 260, 900, 284});
    }
    AddHolder(spec, k + ".btn", {20, 246, 920, 616});
    AddScrollBar(spec, k + ".bgScrollbargroup", {922, 250, 936, 616});
}

void AddHomeClips(ScreenMovieSpec& spec)
{
    spec.boxes[kHome] = {20, 20, 940, 620};
    AddHolder(spec, kHome + ".btn", {20, 20, 940, 620});
    AddButton(spec, kHome + ".btnlist", {820, 30, 920, 62});
    const std::string i = kHome + ".bgmembersgroup";
    AddInfoPage(spec, i);
    AddMembers(spec, kHome + ".bgmenbersinfo");
    AddApplications(spec, kHome + ".bgapplication");
    AddSkills(spec, kHome + ".bgskills");
    AddTipPanel(spec, i + ".bgtipgroup");
    AddLogoPanel(spec, i + ".bgchangeheraldry");
    AddApplyPopup(spec, i + ".bginputgroup");
}

} // namespace

void AddGuildClips(ScreenMovieSpec& overlay)
{
    AddListClips(overlay);
    AddCreateClips(overlay);
    AddHomeClips(overlay);
}

} // namespace kit
