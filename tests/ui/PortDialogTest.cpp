// The window's "Port..." entry: the dialog lists the ports with what the system knows of each, the
// hunt takes the choice at once, the choice outlives the window, and --port wins over it.
#include <QContextMenuEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "EcuSimProcess.h"
#include "FakeSerialPort.h"
#include "WindowDriver.h"
#include "app/ControlIds.h"
#include "app/PortSelection.h"
#include "platform/posix/PosixSerialPort.h"
#include "ui/qt/PortDialog.h"
#include "ui/qt/QtPortPreferenceStore.h"

namespace {

// A device path that does not exist, so opening it fails with "no such device".
constexpr const char* kMissingDevice = "/dev/ttyUSB-not-there";

// Opens the window menu, takes its "Port..." entry and, in the dialog, the line `line` (OK);
// the dialog's lines are kept in `lines`.
void ChooseInPortDialog(WindowDriver& ui, int line, QStringList& lines) {
    // In the menu it makes the entry whose data is kPortCommandId active and presses Return; in
    // the port dialog it copies every line, selects row `line` and accepts. Row 0 is the search
    // over all ports, so row n is the n-th listed port.
    ModalAnswerer answerer([&](QWidget* open) {
        if (auto* menu = qobject_cast<QMenu*>(open)) {
            for (QAction* action : menu->actions())
                if (action->data().toInt() == kPortCommandId) menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
            return true;
        }
        auto* dialog = dynamic_cast<PortDialog*>(open);
        if (!dialog) return false;
        auto* list = dialog->findChild<QListWidget*>();
        for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
        list->setCurrentRow(line);
        SaveScreenshot(*dialog, "port-dialog");
        dialog->accept();
        return true;
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 300), ui.Window().mapToGlobal(QPoint(10, 300)));
    QApplication::sendEvent(&ui.Window(), &event);
}

// The hunt tries the first portCount entries of PortList; the rest of the array is not part of the
// hunt.
std::vector<int32_t> HuntList(CFlashDlg& dlg) { return {dlg.PortList.begin(), dlg.PortList.begin() + dlg.portCount}; }

TEST(PortDialog, ListsTheSimulatorsPtyWithItsDescriptionAndChoosingItHuntsThereAlone) {
    EcuSimProcess sim({"--erase-ms", "300", "--boot-ms", "300"});
    ASSERT_FALSE(sim.SlavePath().empty());
    // The missing device fails to open and the simulator's pty opens.
    PosixSerialPort device({kMissingDevice, sim.SlavePath()});
    KeptPortPreference kept;
    kept.kept.chosen = kMissingDevice;  // kept from a day the adapter sat elsewhere
    WindowStart start{{}, &kept, {}};
    // Ports 1 and 2 get these names; only port 2 has a description, which the dialog shows in
    // parentheses after its name.
    start.ports.ports = {1, 2};
    start.ports.names = {{1, kMissingDevice}, {2, sim.SlavePath()}};
    start.ports.descriptions = {{2, "ecu-sim adapter"}};
    WindowDriver ui(std::move(start), device);

    // The kept port alone is tried: the adapter on the other is never reached.
    EXPECT_FALSE(ui.AwaitStatus(QStringLiteral("Connecting to Com Port  [  2  ]"), 1500));
    // After a round on the kept port alone, the note names it and why it failed.
    EXPECT_EQ(
        ui.Window().HuntNote().text(),
        QStringLiteral("Port: %1").arg(QString::fromLatin1(kMissingDevice)) +
            QStringLiteral("\n\nNo adapter answered:\n  %1: no such device").arg(QString::fromLatin1(kMissingDevice)));

    QStringList lines;
    // Row 2 is the simulator's pty: row 0 is the search, row 1 the missing device.
    ChooseInPortDialog(ui, 2, lines);
    const QString pty = QString::fromStdString(sim.SlavePath());
    EXPECT_EQ(lines, (QStringList{QStringLiteral("All ports (search)"), QString::fromLatin1(kMissingDevice),
                                  pty + QStringLiteral(" (ecu-sim adapter)")}));
    // The choice is saved at once, and the hunt narrows to port 2 without restarting the window.
    EXPECT_EQ(kept.kept.chosen, sim.SlavePath());
    EXPECT_EQ(HuntList(ui.Dialog()), std::vector<int32_t>{2});
    EXPECT_EQ(ui.Window().HuntNote().text(), QStringLiteral("Port: ") + pty + QStringLiteral(" (ecu-sim adapter)"));
    ui.Screenshot("port-chosen");

    // Identification against the simulator runs in real time, hence the long limit.
    ASSERT_TRUE(ui.AwaitStatus(QStringLiteral("Pre-loaded with K410"), 30'000))
        << ui.Text(ControlId::StatusLine).toStdString();
    EXPECT_FALSE(ui.Window().HuntNote().isVisible()) << "the ECU's fields have its place";
    // lastAnswered records the port where the adapter answered.
    EXPECT_EQ(kept.kept.lastAnswered, sim.SlavePath());
}

TEST(PortDialog, TheChoiceOutlivesTheWindowAndThePortOnTheCommandLineWinsOverIt) {
    // The three windows below share this settings file; each block makes a new store on it, so
    // only the file carries the choice from one window to the next.
    QTemporaryDir settings;
    const QString file = settings.filePath(QStringLiteral("flash-updater.conf"));
    const auto start = [&](QtPortPreferenceStore& store, std::string commandLinePort) {
        WindowStart window{{}, &store, std::move(commandLinePort)};
        window.ports.ports = {1, 2, 3};
        window.ports.names = {{1, "/dev/ttyUSB0"}, {2, "/dev/ttyUSB1"}, {3, "/dev/ttyS0"}};
        return window;
    };
    {
        FakeSerialPort port;
        QtPortPreferenceStore store(file);
        WindowDriver ui(start(store, {}), port);
        // Nothing kept yet: every listed port is hunted.
        EXPECT_EQ(HuntList(ui.Dialog()), (std::vector<int32_t>{1, 2, 3}));
        QStringList lines;
        ChooseInPortDialog(ui, 2, lines);
        EXPECT_EQ(HuntList(ui.Dialog()), std::vector<int32_t>{2});
    }
    {
        FakeSerialPort port;
        QtPortPreferenceStore store(file);
        WindowDriver ui(start(store, {}), port);
        // The second window finds the choice in the file and hunts port 2 alone.
        EXPECT_EQ(HuntList(ui.Dialog()), std::vector<int32_t>{2});
        EXPECT_EQ(ui.Window().HuntNote().text(), QStringLiteral("Port: /dev/ttyUSB1"));
        ASSERT_TRUE(ui.AwaitStatus(QStringLiteral("Connecting to Com Port  [  2  ]"), 5000));
    }
    {
        FakeSerialPort port;
        QtPortPreferenceStore store(file);
        // The command-line port is given by name and maps to port 3 through the names list.
        WindowDriver ui(start(store, "/dev/ttyS0"), port);
        EXPECT_EQ(HuntList(ui.Dialog()), std::vector<int32_t>{3});
        EXPECT_EQ(ui.Window().HuntNote().text(), QStringLiteral("Port: /dev/ttyS0"));
        EXPECT_EQ(store.Load().chosen, "/dev/ttyUSB1") << "the command line changes nothing kept";
    }
}

TEST(PortDialog, TheEntrySitsBesideAboutAndIsDisabledWhileTheEcuIsBeingChanged) {
    FakeSerialPort port;
    WindowDriver ui(port, {});
    const auto entries = [&] {
        std::unique_ptr<QMenu> menu(ui.Window().CreateWindowMenu());
        std::vector<std::pair<QString, bool>> shown;
        for (const QAction* action : menu->actions()) shown.emplace_back(action->text(), action->isEnabled());
        return shown;
    };
    using Shown = std::vector<std::pair<QString, bool>>;
    EXPECT_EQ(entries(), (Shown{{QStringLiteral("&About Flash..."), true}, {QStringLiteral("&Port..."), true}}));
    // Both values together make the window count as programming the ECU; they are set back after
    // the check.
    ui.Dialog().sessionStage = Stage::BaseProgramming;
    ui.Dialog().programmingStarted = 1;
    EXPECT_EQ(entries(), (Shown{{QStringLiteral("&About Flash..."), true}, {QStringLiteral("&Port..."), false}}));
    ui.Dialog().programmingStarted = 0;
    ui.Dialog().sessionStage = Stage::Identification;
}

}  // namespace
