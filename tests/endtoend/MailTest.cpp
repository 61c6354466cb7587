// The mail screen in the real client: from the home screen the player opens the mail through
// the feature menu's messages submenu, the screen opens on the system tab (its mail is the
// unread one), the player opens the system mail (the portal marks it read), claims its pearls,
// answers it with a title and a text typed into the text input and sends; the portal gets the
// reply's fields in order. A new mail's composer and its recipient picker lead back through
// each other to the list.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/CustomControl.h"
#include "Game/menu/CustomEditSwfBox.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/Mail/DlgMail.h"
#include "Game/menu/Mail/MailContacts.h"
#include "Game/menu/Mail/MailContent.h"
#include "Game/menu/Mail/MailWrite.h"
#include "Game/menu/MenuLGM.h"
#include "Game/platform/linux/MenuKeys.h"
#include "fplayer/src/fplayer/character.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using testkit::EndToEndRun;

namespace mail_e2e {

// Two tests walk the mail screen and check what they saw once the client has stopped. In the
// first, MailRoad::Step runs on each frame and falls through a chain of gates, which return until
// their tap, screen or typing is done; the frame numbers, flags and taps kept in the struct are
// the road's memory. The test then checks them together with the requests the server logged. The
// second hands TapRoad a table of stops with arrival tests and clips to tap, built on ShownMail
// and MailIn.
constexpr uint64_t kLastFrame = 2400;
constexpr uint64_t kSettleFrames = 15;
constexpr int kMailButton = 5;
constexpr int kMailEntry = 2;
// Ends in a dot, so that a path below the mail screen can be appended as it is: kMail + "btnwrite"
// gives LGM.moduleMail.btnwrite.
const std::string kMail = "LGM.moduleMail.";

const char kScenario[] = "game.character_level = 12\n";

bool Shown(const std::string& path)
{
    return testkit::ClipShown(testkit::LobbyClip(kMail + path));
}

// A frame number of zero means the stage has not been reached. Each is set once, and the settling
// waits are measured from it.
struct MailRoad {
    testkit::QuickLoginHome home;
    testkit::FeatureMenuTap open;
    testkit::ClipTap entry, row, claim, reply, title, text, send;
    uint64_t listFrame = 0, contentFrame = 0, claimedFrame = 0, writeFrame = 0, sentFrame = 0;
    bool titleTyped = false, textTyped = false, captured = false;
    int tab = -1;
    testkit::RgbaImage frame;

    // Starts from the top on each frame, so a tap already made is asked again on later frames. The
    // chain relies on its Step still returning true then, even when the clip it tapped has gone
    // from the screen.
    void Step(EndToEndRun::Frame& now)
    {
        if (!home.Login(now.number) || !home.AtHome(now.number, kSettleFrames))
            return;
        auto* aquarium = testkit::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
        CFlexibleMenu* menu = aquarium ? aquarium->GetFlexibleMenu() : nullptr;
        if (!menu || !open.Step(now.number, *menu, kMailButton))
            return;
        if (!entry.Step(now.number, testkit::ShownSubmenuButton(kMailEntry)))
            return;
        DlgMail* mail = LobbyMailDlg();
        if (!mail)
            return;
        // An open list is not enough: its first row must carry the mail's name, so that the tap
        // below has a mail to open. The tab is read on this same frame, before the road taps
        // anything on the mail screen.
        if (!listFrame && mail->IsShow() && mail->GetCurState() == DlgMail::STATE_LIST &&
            testkit::LobbyFieldText((kMail + "bgmaillist.bgmailgroup.bgline01.txtmailname").c_str()) == "Welcome") {
            listFrame = now.number;
            tab = mail->GetTab();
        }
        // With the list seen at frame 300, the row is tapped from frame 315 on. Without the zero
        // test, 0 + 15 would already pass at frame 15.
        if (!listFrame || now.number < listFrame + kSettleFrames)
            return;
        if (!row.Step(now.number, testkit::LobbyClip(kMail + "bgmaillist.bgmailgroup.bgline01.mail")))
            return;
        if (!contentFrame && mail->GetCurState() == DlgMail::STATE_CONTENT && Shown("bgmailcontentgroup.btnlingqu02"))
            contentFrame = now.number;
        if (!contentFrame || now.number < contentFrame + kSettleFrames)
            return;
        if (!claim.Step(now.number, testkit::LobbyClip(kMail + "bgmailcontentgroup.btnlingqu02")))
            return;
        const std::string body = testkit::LobbyFieldText((kMail + "bgmailcontentgroup.txtmailcontent").c_str());
        if (!claimedFrame && body.find("Claimed") != std::string::npos)
            claimedFrame = now.number;
        if (!claimedFrame || now.number < claimedFrame + kSettleFrames)
            return;
        // The picture is taken before the reply is tapped, since the composer would take the
        // mail's place. A read that fails leaves captured false and is tried again on the next
        // frame.
        if (!captured) {
            captured = now.read(frame);
            return;
        }
        if (!reply.Step(now.number, testkit::LobbyClip(kMail + "bgmailcontentgroup.btnreceive")))
            return;
        MailWrite* composer = mail->GetWriteGroup()->GetComposer();
        if (!writeFrame && mail->GetCurState() == DlgMail::STATE_WRITE && composer->IsShow())
            writeFrame = now.number;
        if (!writeFrame || now.number < writeFrame + kSettleFrames)
            return;
        if (!title.Step(now.number, testkit::LobbyClip(kMail + "bgcontactgroup.bgWroteletter.btnchatIcon01")))
            return;
        // Typing needs the box to be active after the tap, and titleTyped keeps the title from
        // being typed twice. The return leaves the commit to a later frame.
        if (!titleTyped) {
            if (composer->GetTitleBox()->IsActive())
                titleTyped = testkit::TypeAndReturn("Thanks", 40);
            return;
        }
        if (composer->GetTitleBox()->IsActive())
            return; // committed by the screen's next frame
        if (!text.Step(now.number, testkit::LobbyClip(kMail + "bgcontactgroup.bgWroteletter.btninput")))
            return;
        if (!textTyped) {
            if (composer->GetContentBox()->IsActive())
                textTyped = testkit::TypeAndReturn("See you soon", 0);
            return;
        }
        if (!send.Step(now.number, testkit::LobbyClip(kMail + "bgcontactgroup.bgWroteletter.btnsend")))
            return;
        if (!sentFrame && composer->GetSendState() == MailWrite::SEND_SHOWN)
            sentFrame = now.number;
    }
};

} // namespace mail_e2e

// The callbacks are registered before RunClient, which plays the frames. The stages are asserted
// in the order of the road, so a failure names the first one that was not reached.
TEST(EndToEnd, AReplyToTheSystemMailPostsItsFieldsInOrder)
{
    using namespace mail_e2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("mail", kScenario));
    run.PaceFrames(1, kLastFrame);
    MailRoad road;
    run.EachFrame(1, kLastFrame, [&road](EndToEndRun::Frame& now) { road.Step(now); });
    run.StopWhen([&road] { return road.sentFrame != 0; }, 5);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(road.listFrame, 0u) << "the mail list never showed the system mail; shown: " << testkit::ShownScreens()
                                  << "; the portal saw: " << testkit::LineWith(run.ServerLines(), {"mail.php"});
    EXPECT_EQ(road.tab, DlgMail::TAB_SYSTEM) << "the tab with unread mail";
    ASSERT_NE(road.contentFrame, 0u) << "the mail never opened with its claim";
    const std::vector<std::string> lines = run.ServerLines();
    EXPECT_NE(testkit::LineWith(lines, {"/plus/api/mail.php?", "action=set_read_flag", "mail_id=1", "-> 200"}), "");
    ASSERT_NE(road.claimedFrame, 0u) << "the claim never showed as taken";
    EXPECT_NE(testkit::LineWith(lines, {"action=fetch_attachment", "mail_id=1", "attachment_id=0", "-> 200"}), "");
    ASSERT_TRUE(road.captured);
    const std::string mismatch = testkit::matchReference(road.frame, testkit::ReferencePath("mail_content.png"),
                                                         "mail_content", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
    ASSERT_TRUE(road.titleTyped && road.textTyped) << "the text input never took the typing";
    ASSERT_NE(road.sentFrame, 0u) << "the reply was never answered";
    const std::string sent = testkit::LineWith(lines, {"/plus/api/mail.php", "body=action=send_mail&"});
    ASSERT_NE(sent, "");
    // One search for the joined string fixes the order as well as the values of the first fields,
    // with the spaces sent as %20. The next check ends in " -> 200", so reply_mail_id must come
    // last in the request.
    EXPECT_NE(sent.find("body=action=send_mail&to_uid=0&title=Thanks&content=See%20you%20soon"), std::string::npos)
        << sent;
    EXPECT_NE(sent.find("&reply_mail_id=1 -> 200"), std::string::npos) << sent;
}

namespace mail_e2e {

// Null also while a wait for the server is on, so a stop that asks through here holds until that
// wait is over.
DlgMail* ShownMail()
{
    DlgMail* mail = LobbyMailDlg();
    return mail && mail->IsShow() && testkit::NoServerWait() ? mail : nullptr;
}

// The picker has no state of its own: it shares STATE_WRITE with the composer, and only
// IsSelectContacts tells them apart.
bool MailIn(int state, bool picking)
{
    DlgMail* mail = ShownMail();
    return mail && mail->GetCurState() == state && mail->GetWriteGroup()->IsSelectContacts() == picking;
}

// The index counts from 0, so the menu needs at least six buttons; the size check has to come
// before the access.
fplayer::character* MailButton()
{
    auto* home = testkit::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
    CFlexibleMenu* menu = home ? home->GetFlexibleMenu() : nullptr;
    if (!menu || menu->GetButtons().size() <= size_t(kMailButton))
        return nullptr;
    fplayer::character* button = menu->GetButtons()[kMailButton].btn;
    return testkit::ClipShown(button) ? button : nullptr;
}

// Calls with a plain literal from here on pick this overload, as it needs no conversion to
// std::string, and get the clip instead of a bool. MailRoad::Step stands above it and so uses the
// bool one.
fplayer::character* Shown(const char* path)
{
    return testkit::ShownLobbyClip(kMail + path);
}

} // namespace mail_e2e

// A new mail as a person writes one: write opens the composer, its recipient button the picker,
// whose friends tab is chosen; Back leaves the picker for the composer and the composer, still
// empty, for the list.
TEST(EndToEnd, WriteOpensTheComposerWhoseRecipientPickerLeadsBackThroughIt)
{
    using namespace mail_e2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("mail_write", kScenario));
    int firstTab = -1, chosenTab = -1, chosenFrame = -1;
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home", &testkit::HomeAtRest, &MailButton, ""},
        {"messages", [] { return testkit::NoServerWait() && testkit::ShownSubmenuButton(kMailEntry); },
         [] { return testkit::ShownSubmenuButton(kMailEntry); }, ""},
        {"list", [] { return MailIn(DlgMail::STATE_LIST, false); }, [] { return Shown("btnwrite"); }, ""},
        {"composer", [] { return MailIn(DlgMail::STATE_WRITE, false); },
         [] { return Shown("bgcontactgroup.bgWroteletter.btnchatIcon"); }, ""},
        {"picker",
         [&] {
             if (!MailIn(DlgMail::STATE_WRITE, true))
                 return false;
             // Noted on arrival, before this stop's tap turns the picker to the friends tab.
             firstTab = ShownMail()->GetWriteGroup()->GetContacts()->GetTab();
             return true;
         },
         [] { return Shown("bgcontactgroup.bgchooserecipient.btnplayer02"); }, ""},
        {"friends",
         [&] {
             DlgMail* mail = ShownMail();
             // Holds the stop until the tap has really changed the tab, so Back is not used too
             // early.
             if (!mail || mail->GetWriteGroup()->GetContacts()->GetTab() != MailContacts::TAB_FRIENDS)
                 return false;
             chosenTab = MailContacts::TAB_FRIENDS;
             const fplayer::character* tab = Shown("bgcontactgroup.bgchooserecipient.btnplayer02");
             chosenFrame = tab ? tab->get_current_frame() : -1;
             return true;
         },
         &platform::FrontBackControl, ""},
        {"composer again", [] { return MailIn(DlgMail::STATE_WRITE, false); }, &platform::FrontBackControl, ""},
        {"list again", [] { return MailIn(DlgMail::STATE_LIST, false); }, nullptr, ""},
    });
    ASSERT_EQ(run.WalkRoad(road, kLastFrame, [&road] { return road.Done(); }), 0);
    ASSERT_TRUE(road.Done()) << road.Walked() << "\nshown: " << testkit::ShownScreens();
    EXPECT_EQ(firstTab, MailContacts::TAB_RECENT) << "the picker opens on the recent contacts";
    EXPECT_EQ(chosenTab, MailContacts::TAB_FRIENDS);
    EXPECT_EQ(chosenFrame, 1) << "the chosen tab shows selected";
}
