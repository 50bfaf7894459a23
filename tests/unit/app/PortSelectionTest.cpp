// A window's choice of the adapter's port: the lines of its dialog, the hunt it sets going, what
// is kept for the next start, and the note shown while hunting.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "TestBench.h"
#include "app/GuidanceTexts.h"
#include "app/PortSelection.h"
#include "link/HuntTexts.h"
#include "link/ProgramWideLinkState.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The frame the hunt writes to a port and the reply the fake port gives for it, both taken byte
// for byte as they stand.
const Bytes kVersionQuery{0x02, 0x90, 0x92};
const Bytes kVersionAnswer{0x06, 0xD0, 0x00, '1', '2', '3', 0x6C};

// An in-memory preference store: Load returns what was last set or saved, and saves counts Save
// calls so a test can show nothing was written.
class KeptPreference : public PortPreferenceStore {
public:
    PortPreference kept;
    int saves = 0;
    PortPreference Load() override { return kept; }
    void Save(const PortPreference& preference) override {
        kept = preference;
        ++saves;
    }
};

class PortSelectionTest : public ::testing::Test {
protected:
    // Reset before each test, so link state left by an earlier test cannot reach this one.
    PortSelectionTest() { ResetProgramWideLinkState(); }
    // The link is stopped here, before the bench and fake port it uses are destroyed.
    void TearDown() override { dlg.StopLink(); }

    // Ports 1..3 listed and openable; the adapter behind `adapterPort` (0: none).
    PortSelection& Start(int32_t adapterPort, std::string commandLinePort = {}) {
        bench.ports.ports = {1, 2, 3};
        port.SetOpenablePorts({1, 2, 3});
        // The reply comes only for the query written while adapterPort is open, so with
        // adapterPort 0 no port ever answers; delivered counts the reply bytes handed over.
        port.OnWrite([this, adapterPort](const Bytes& frame) {
            if (frame == kVersionQuery && port.OpenPortNumber() == adapterPort) {
                port.Deliver(kVersionAnswer);
                delivered += kVersionAnswer.size();
            }
        });
        dlg.OnInitDialog();
        // PortSelection is built after OnInitDialog, taking the dialog, the store and the
        // command-line port; Start then fills the dialog's hunt list.
        selection = std::make_unique<PortSelection>(dlg, store, std::move(commandLinePort));
        selection->Start();
        return *selection;
    }

    void Run(uint64_t ms) {
        bench.RunFor(ms, [&](int) {
            // At each tick the test waits until the reader has taken every delivered byte and is
            // waiting again, so an answer is already handled when AfterTick looks at the hunt; a
            // failed ASSERT leaves only the lambda.
            ASSERT_TRUE(bench.link.AwaitReaderWaitingAfter(delivered));
            selection->AfterTick();
        });
    }

    // The first portCount entries of PortList are the ports the hunt tries, in their order.
    std::vector<int32_t> HuntList() const { return {dlg.PortList.begin(), dlg.PortList.begin() + dlg.portCount}; }

    TestBench bench;
    CFlashDlg& dlg = *bench.dlg;
    FakeSerialPort& port = bench.port;
    KeptPreference store;
    std::unique_ptr<PortSelection> selection;
    size_t delivered = 0;
};

TEST(PortEntryLabel, TheDescriptionInBracketsWithoutThePortsNameAgain) {
    // A description that ends in the port's own name in brackets loses that bracket; one naming
    // another port (COM14 for COM4) is kept whole, and an empty description leaves the name alone.
    EXPECT_EQ(PortEntryLabel("COM4", "USB-SERIAL CH340 (COM4)"), "COM4 (USB-SERIAL CH340)");
    EXPECT_EQ(PortEntryLabel("COM4", "Standard Serial over Bluetooth link (COM14)"),
              "COM4 (Standard Serial over Bluetooth link (COM14))");
    EXPECT_EQ(PortEntryLabel("/dev/ttyUSB0", "ch341-uart, USB 1a86:7523"), "/dev/ttyUSB0 (ch341-uart, USB 1a86:7523)");
    EXPECT_EQ(PortEntryLabel("/dev/pts/3", ""), "/dev/pts/3");
}

TEST_F(PortSelectionTest, AllPortsComeFirstAndAreTheChoiceUntilOneIsKept) {
    PortSelection& ports = Start(0);
    std::vector<std::string> labels;
    for (const PortSelection::Entry& entry : ports.Entries()) labels.push_back(entry.label);
    EXPECT_THAT(labels, ElementsAre("All ports (search)", "port 1", "port 2", "port 3"));
    // Entry 0, All ports, is chosen when nothing is kept, and puts every listed port in the hunt
    // in list order.
    EXPECT_EQ(ports.ChosenEntry(), 0u);
    EXPECT_THAT(HuntList(), ElementsAre(1, 2, 3));
    EXPECT_EQ(ports.Note(false), "Port: All ports (search)");
}

// The hunt drops the port it was trying at once and goes on with the chosen one alone.
TEST_F(PortSelectionTest, AChoiceWhileHuntingIsKeptAndRestartsTheHuntOnThatPortAlone) {
    PortSelection& ports = Start(3);
    bench.RunFor(300);
    // After 300 ms the hunt has opened port 1, the first in its list.
    ASSERT_EQ(port.OpenPortNumber(), 1);

    // Entry 3 is port 3: the choice is saved at once, port 1 is closed and the link thread ended
    // before the hunt starts again.
    ports.Choose(3);
    EXPECT_EQ(store.kept.chosen, "port 3");
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(dlg.commThread.Exists());
    EXPECT_THAT(HuntList(), ElementsAre(3));
    EXPECT_EQ(ports.ChosenEntry(), 3u);
    EXPECT_EQ(ports.Note(false), "Port: port 3");

    Run(3000);
    EXPECT_TRUE(dlg.hunt.Answered());
    // Port 1 appears once, from before the choice; after it only port 3 is opened.
    EXPECT_THAT(port.OpenAttempts(), ElementsAre(1, 3)) << "ports 1 and 2 are never tried again";
    EXPECT_EQ(ports.Note(false), "") << "the note's place is the ECU's fields'";
    EXPECT_EQ(store.kept.lastAnswered, "port 3");
}

TEST_F(PortSelectionTest, InAllPortsThePortThatAnsweredLastIsTriedFirst) {
    // A PortPreference holds the chosen entry's label, empty for All ports, then the port that
    // answered last, which is moved to the front of the hunt: 3, 1, 2.
    store.kept = {"", "port 3"};
    Start(3);
    EXPECT_THAT(HuntList(), ElementsAre(3, 1, 2));
    Run(1000);
    EXPECT_TRUE(dlg.hunt.Answered());
    EXPECT_THAT(port.OpenAttempts(), ElementsAre(3));
}

TEST_F(PortSelectionTest, ThePortOnTheCommandLineWinsOverTheKeptOneAndLeavesItKept) {
    store.kept = {"port 2", ""};
    PortSelection& ports = Start(1, "port 1");
    EXPECT_THAT(HuntList(), ElementsAre(1));
    EXPECT_EQ(ports.ChosenEntry(), 1u);
    Run(1000);
    EXPECT_TRUE(dlg.hunt.Answered());
    // The command-line port is used for this start only: the kept choice stays "port 2" and only
    // the port that answered, port 1, is written.
    EXPECT_EQ(store.kept, (PortPreference{"port 2", "port 1"}));
}

// Another port must never answer for the one chosen: nothing is tried, and the note says why.
TEST_F(PortSelectionTest, AChosenPortThatIsNotThereIsShownAsNotFoundAndNoOtherIsTried) {
    store.kept = {"port 7", ""};
    PortSelection& ports = Start(1);
    // A kept port missing from ports 1..3 is added after them as a fifth entry, index 4, marked
    // not found, and stays chosen.
    EXPECT_EQ(ports.Entries().back().label, "port 7 (not found)");
    EXPECT_EQ(ports.ChosenEntry(), 4u);
    Run(2000);
    EXPECT_TRUE(port.OpenAttempts().empty());
    EXPECT_EQ(ports.Note(false), std::string("Port: port 7 (not found)\n\n") + Text::ChosenPortMissing);

    // Going back to All ports hunts again, and port 1, where the adapter is, answers.
    ports.Choose(0);
    Run(1000);
    EXPECT_TRUE(dlg.hunt.Answered());
}

TEST_F(PortSelectionTest, OnceAnAdapterAnsweredAChoiceWaitsForTheNextStartAndSaysSo) {
    PortSelection& ports = Start(1);
    Run(1000);
    ASSERT_TRUE(dlg.hunt.Answered());
    ports.Choose(2);
    EXPECT_EQ(store.kept.chosen, "port 2");
    // After an answer, Choose saves the choice and explains in a box, but the open port and the
    // run stay as they are.
    EXPECT_TRUE(port.IsOpen()) << "the run goes on on the port that answered";
    ASSERT_EQ(bench.host.MessageBoxes().size(), 1u);
    EXPECT_EQ(bench.host.MessageBoxes()[0].text,
              "The adapter has answered on port 1 already: the port chosen is used from the next start of Flash "
              "Updater.");
}

TEST_F(PortSelectionTest, WhileTheEcuIsBeingChangedThePortCannotBeChanged) {
    PortSelection& ports = Start(0);
    dlg.sessionStage = Stage::BaseProgramming;
    dlg.programmingStarted = 1;
    EXPECT_FALSE(ports.MayChange());
    // With the ECU being changed, MayChange is false and Choose does nothing: no save, and the
    // hunt list stays 1, 2, 3.
    ports.Choose(2);
    EXPECT_EQ(store.saves, 0);
    EXPECT_THAT(HuntList(), ElementsAre(1, 2, 3));
}

TEST_F(PortSelectionTest, AfterARoundWithoutAnAdapterTheNoteSaysWhyOnEachPort) {
    port.SetOpenError(2, PortOpenError::NoPermission);
    PortSelection& ports = Start(0);
    // Port 2 fails to open for lack of permission, and no port answers since adapterPort is 0;
    // 4000 ms is enough for a whole round, after which the note ends with the reason for each
    // port.
    port.SetOpenablePorts({1, 3});
    Run(4000);
    EXPECT_EQ(ports.Note(false), "Port: All ports (search)\n\n" + dlg.WhyNoAdapter(false));
    EXPECT_THAT(ports.Note(false), HasSubstr("port 2: no permission to open it: add your user to the 'dialout' group"));
}

TEST_F(PortSelectionTest, WithNoPortAtAllTheNoteSaysWhereToLook) {
    dlg.OnInitDialog();
    // Start is bypassed, so ports 1..3 are never listed and the fake port gets no write hook.
    selection = std::make_unique<PortSelection>(dlg, store);
    selection->Start();
    Run(500);
    std::string expected = std::string("Port: All ports (search)\n\n") + Text::NoPortFound;
#ifdef _WIN32
    // On Windows the note adds a hint on where to find the port and its driver.
    expected += std::string("\n") + Text::NoPortHint;
    EXPECT_THAT(expected, HasSubstr("Device Manager"));
    EXPECT_THAT(expected, HasSubstr("Ports (COM & LPT)"));
    EXPECT_THAT(expected, HasSubstr("USB-serial driver"));
#endif
    EXPECT_EQ(selection->Note(false), expected);
}

}  // namespace
