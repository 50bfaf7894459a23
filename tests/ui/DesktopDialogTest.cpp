/*
 * Drives the desktop flash dialog through WindowDriver against a FakeSerialPort and checks what
 * the operator sees: the starting texts and which controls show, the status and note during the
 * port hunt, how Escape and the close box end the link, the About box reached from the window
 * menu, and how boxes and control changes asked for from other threads reach the UI thread. Each
 * test builds its own port and driver, so every dialog starts fresh. ModalAnswerer closes the
 * boxes and popups that would otherwise hold up the test. Waits use QTest::qWaitFor, which keeps
 * processing events until the condition holds or the limit passes.
 */
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "FakeSerialPort.h"
#include "FlashUpdaterVersion.h"
#include "WindowDriver.h"
#include "app/ControlIds.h"
#include "ui/qt/CAboutDlg.h"

namespace {

// The window title, also the first line of the About box text, so both checks compare against this
// one constant.
const QString kTitle = QStringLiteral("Ombrix Flash Update [K410/K411/K412/M530/P640] V1.0");
// Compared whole by AwaitStatus, so the double space and the padding inside the brackets must
// match the dialog's text exactly.
const QString kConnecting1 = QStringLiteral("Connecting to Com Port  [  1  ]");

TEST(DesktopDialog, StartsSearchingWithTheTemplateTextsAndOnlyItsSearchControlsShown) {
    FakeSerialPort port;
    // With no ports listed the hunt has nothing to try, so the window keeps its starting state and
    // the status line keeps the template's text.
    WindowDriver ui(port, {});
    FlashDialogWindow& window = ui.Window();

    EXPECT_EQ(window.windowTitle(), kTitle);
    EXPECT_FALSE(window.windowIcon().isNull());
    // The size is given in dialog units and converted through the window's own base units, so it
    // holds at any font; the next two checks require base units above 3 and 8 pixels.
    EXPECT_EQ(window.size(), window.Units().ToPixels(239, 188));
    EXPECT_GT(window.Units().baseX, 3);
    EXPECT_GT(window.Units().baseY, 8);

    EXPECT_EQ(ui.Text(ControlId::StatusLine), QStringLiteral("...")) << "no port: the template text stays";
    EXPECT_TRUE(ui.Visible(ControlId::StatusLine));
    EXPECT_TRUE(ui.Visible(ControlId::BusyIndicator));
    EXPECT_TRUE(ui.Visible(ControlId::Proceed));
    EXPECT_TRUE(ui.Item(ControlId::Proceed)->isEnabled());
    EXPECT_EQ(ui.Text(ControlId::Proceed), QStringLiteral("Proceed ->"));

    // The generation radios carry their labels from the start but are hidden.
    const std::pair<int, const char*> radios[] = {{ControlId::RadioGen1_2M, "K410 (Gen1 2M)"},
                                                  {ControlId::RadioGen1_3M, "K411 (Gen1 3M)"},
                                                  {ControlId::RadioGen2, "K412 (Gen2)"}};
    for (const auto& [id, label] : radios) {
        EXPECT_FALSE(ui.Visible(id)) << id;
        EXPECT_EQ(ui.Text(id), QString::fromLatin1(label));
    }
    // The ECU fields are empty read-only line edits, hidden; ASSERT_NE ends the test before a null
    // edit would be used.
    for (int id : kEcuFieldIds) {
        EXPECT_FALSE(ui.Visible(id)) << id;
        auto* edit = qobject_cast<QLineEdit*>(ui.Item(id));
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_TRUE(edit->text().isEmpty());
    }
    // Saved as qt-start.png in the screenshot folder.
    ui.Screenshot("start");
}

TEST(DesktopDialog, TheHuntShowsEachPortTriedAndDisablesProceed) {
    FakeSerialPort port;
    // Port 1 is listed, so the hunt opens it; while the status names it, Proceed must be disabled
    // and the busy indicator shown.
    WindowDriver ui(port, {1});
    ASSERT_TRUE(ui.AwaitStatus(kConnecting1, 5000));
    EXPECT_FALSE(ui.Item(ControlId::Proceed)->isEnabled());
    EXPECT_TRUE(ui.Visible(ControlId::BusyIndicator));
    ui.Screenshot("searching");
}

// Below the designed status texts, which stay as they are: the ports tried, and after a round
// without an adapter why on each, with what helps (the 'dialout' group, as the console says).
TEST(DesktopDialog, TheNoteNamesThePortsTriedAndAfterARoundWithoutAnAdapterWhyOnEach) {
    FakeSerialPort port;
    // Only port 2 opens and port 1 fails with NoPermission, so the round ends with a different
    // reason for each port.
    port.SetOpenablePorts({2});
    port.SetOpenError(1, PortOpenError::NoPermission);
    WindowDriver ui(port, {1, 2});
    // Before a round ends the note holds only the port line; the newline comes only with the
    // per-port reasons, which the wait below keys on.
    EXPECT_TRUE(ui.Window().HuntNote().isVisible());
    EXPECT_EQ(ui.Window().HuntNote().text(), QStringLiteral("Port: All ports (search)"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui.Window().HuntNote().text().contains(QStringLiteral("\n")); }, 5000));
    EXPECT_EQ(ui.Window().HuntNote().text(), QStringLiteral("Port: All ports (search)\n\n"
                                                            "No adapter answered:\n"
                                                            "  port 1: no permission to open it: add your user to "
                                                            "the 'dialout' group and log in again\n"
                                                            "  port 2: opened, but no adapter answered: check the "
                                                            "adapter's cable and power"));
    // Only the prefix is checked: which port is being tried at this moment depends on timing.
    EXPECT_TRUE(ui.Text(ControlId::StatusLine).startsWith(QStringLiteral("Connecting to Com Port  [  ")));
    ui.Screenshot("no-adapter");
}

TEST(DesktopDialog, EscapeAndTheCloseBoxBothStopTheLinkAndEndTheDialog) {
    // Each closer runs against a new port and driver, so the second never sees what the first tore
    // down.
    const std::pair<const char*, std::function<void(QWidget&)>> closers[] = {
        {"Escape", [](QWidget& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"close box", [](QWidget& w) { w.close(); }},
    };
    for (const auto& [name, closeIt] : closers) {
        FakeSerialPort port;
        WindowDriver ui(port, {1});
        // Close only once the link is up: the port is open and the comm thread exists, so the
        // close has something to stop.
        ASSERT_TRUE(ui.AwaitStatus(kConnecting1, 5000)) << name;
        ASSERT_TRUE(port.IsOpen()) << name;
        ASSERT_TRUE(ui.Dialog().commThread.Exists()) << name;

        closeIt(ui.Window());
        EXPECT_FALSE(ui.Window().isVisible()) << name;
        // By the time close has returned, the dialog is rejected, no host timer is left, the port
        // is closed and the comm thread is gone.
        EXPECT_EQ(ui.Window().result(), QDialog::Rejected) << name;
        EXPECT_TRUE(ui.Host().ActiveTimers().empty()) << name;
        EXPECT_FALSE(port.IsOpen()) << name;
        EXPECT_FALSE(ui.Dialog().commThread.Exists()) << name;
    }
}

TEST(DesktopDialog, TheAboutBoxOpensFromTheWindowMenuEntryWithTheTitleAndTheVersionAsItsText) {
    FakeSerialPort port;
    WindowDriver ui(port, {});
    // The caller owns the returned menu, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(ui.Window().CreateWindowMenu());
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("&About Flash..."));

    QString aboutCaption, aboutText;
    // The answerer meets the context menu first as a popup, where Down then Return picks its first
    // entry, then the About box, whose title and label it keeps before clicking its button; both
    // return true, hence the count of 2 below.
    ModalAnswerer answerer([&](QWidget* open) {
        if (auto* popup = qobject_cast<QMenu*>(open)) {
            QTest::keyClick(popup, Qt::Key_Down);
            QTest::keyClick(popup, Qt::Key_Return);
            return true;
        }
        if (auto* about = dynamic_cast<CAboutDlg*>(open)) {
            aboutCaption = about->windowTitle();
            aboutText = about->findChild<QLabel*>()->text();
            SaveScreenshot(*about, "about");
            about->findChild<QPushButton*>()->click();
            return true;
        }
        return false;
    });
    // A mouse context-menu event inside the window opens the window menu; sendEvent delivers it at
    // once, and the popup and the About box are answered by the timer within their own event
    // loops, so both are done when it returns.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 300), ui.Window().mapToGlobal(QPoint(10, 300)));
    QApplication::sendEvent(&ui.Window(), &event);

    EXPECT_EQ(answerer.Answered(), 2);
    EXPECT_EQ(aboutCaption, QStringLiteral("About..."));
    EXPECT_EQ(aboutText, kTitle + QStringLiteral("\nVersion " FLASH_UPDATER_VERSION));
    EXPECT_TRUE(ui.Window().isVisible()) << "the About box leaves the dialog running";
}

// A port whose reader is set up only once the link is told to stop, and then fails: the receive
// thread's error box comes up exactly while the window is closing.
class ReaderFailingOnStopPort : public FakeSerialPort {
public:
    // Runs on the receive thread: sets reading_ so the test can see the thread has started, then
    // blocks until Interrupt sets stopping_. Clearing stopping_ lets a later call block again. The
    // NoWaitObject result is what the test expects to surface as the receive thread's error box.
    ReaderSetup StartReading() override {
        std::unique_lock lock(mutex_);
        reading_ = true;
        changed_.notify_all();
        // The predicate covers a spurious wakeup and an Interrupt that arrived before the wait
        // began.
        changed_.wait(lock, [this] { return stopping_; });
        stopping_ = false;
        return ReaderSetup::NoWaitObject;
    }
    // The flag is set under the lock and the waiter notified after it is released, then the base
    // class interrupts as usual.
    void Interrupt() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        FakeSerialPort::Interrupt();
    }
    bool Reading() {
        std::lock_guard lock(mutex_);
        return reading_;
    }

private:
    // Guards both flags; changed_ is signalled whenever either of them changes.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool reading_ = false;
    bool stopping_ = false;
};

TEST(DesktopDialog, AMessageBoxFromTheReceiveThreadWhileClosingIsShownAndTheCloseCompletes) {
    ReaderFailingOnStopPort port;
    WindowDriver ui(port, {1});
    // Escape is pressed only once the receive thread sits inside StartReading, so the stop is what
    // releases it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return port.Reading(); }, 5000));

    QString boxText, boxCaption;
    ModalAnswerer answerer([&](QWidget* open) {
        auto* box = qobject_cast<QMessageBox*>(open);
        if (!box) return false;
        boxText = box->text();
        boxCaption = box->windowTitle();
        box->button(QMessageBox::Ok)->click();
        return true;
    });
    // Escape stops the link, which releases StartReading; the error box then comes up while the
    // window closes, and keyClick returns only after the answerer clicked OK and the close
    // finished.
    QTest::keyClick(&ui.Window(), Qt::Key_Escape);

    EXPECT_EQ(answerer.Answered(), 1);
    EXPECT_EQ(boxText, QStringLiteral("Comm Thread Error"));
    EXPECT_EQ(boxCaption, QStringLiteral("Error"));
    EXPECT_FALSE(ui.Window().isVisible());
    EXPECT_FALSE(ui.Dialog().commThread.Exists());
}

TEST(DesktopDialog, TheDialogsTimersDoNotTickInAMessageBoxServedWhileWaitingForTheThread) {
    FakeSerialPort port;
    WindowDriver ui(port, {1});  // the first connection tick would open port 1
    // Start of the delay below, measured from before the box is asked for.
    const auto start = std::chrono::steady_clock::now();
    // The box is left open for at least 700 ms, so any dialog timer that ran inside it would have
    // had time to tick.
    ModalAnswerer answerer([&](QWidget* open) {
        auto* box = qobject_cast<QMessageBox*>(open);
        if (!box || std::chrono::steady_clock::now() - start < std::chrono::milliseconds(700)) return false;
        box->button(QMessageBox::Ok)->click();
        return true;
    });
    std::atomic<bool> ended{false};
    // The box is asked for from another thread; when it ends, the thread sets ended and wakes the
    // UI thread, which sits in WaitServingCalls serving that call.
    std::thread other([&] {
        ui.Host().ShowMessageBox("Comm Thread Error", "Error", MessageIcon::Error, MessageButtons::Ok);
        ended = true;
        ui.Host().WakeWaitingUiThread();
    });
    // Serves the other thread's calls until ended; the empty OpenAttempts below shows the box
    // shown from here ran no connection tick.
    ui.Host().WaitServingCalls([&] { return ended.load(); });
    other.join();
    EXPECT_EQ(answerer.Answered(), 1);
    EXPECT_TRUE(port.OpenAttempts().empty()) << "no connection tick ran inside the box";
}

TEST(DesktopDialog, AQuestionFromTheReceiveThreadReturnsTheOperatorsAnswer) {
    FakeSerialPort port;
    WindowDriver ui(port, {});
    // Yes, No, and Escape on a Yes/No box, which counts as No.
    const std::pair<std::function<void(QMessageBox*)>, MessageResult> cases[] = {
        {[](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); }, MessageResult::Yes},
        {[](QMessageBox* box) { box->button(QMessageBox::No)->click(); }, MessageResult::No},
        {[](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, MessageResult::No},
    };
    for (const auto& [answer, expected] : cases) {
        QString caption;
        ModalAnswerer answerer([&](QWidget* open) {
            auto* box = qobject_cast<QMessageBox*>(open);
            if (!box) return false;
            caption = box->windowTitle();
            answer(box);
            return true;
        });
        std::atomic<bool> done{false};
        // Starts as Ok, which no case expects, so a result never written fails the check.
        MessageResult result = MessageResult::Ok;
        std::thread other([&] {
            result = ui.Host().ShowMessageBox("Program without a copy?", "", MessageIcon::Exclamation,
                                              MessageButtons::YesNo);
            done = true;
        });
        // qWaitFor processes events, so the UI thread can show the box the other thread is waiting
        // on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
        other.join();
        EXPECT_EQ(result, expected);
        EXPECT_EQ(caption, QStringLiteral("Flash Updater")) << "no caption given: the application's name";
    }
}

TEST(DesktopDialog, CallsFromAnotherThreadReachTheWindowBeforeTheyReturn) {
    FakeSerialPort port;
    WindowDriver ui(port, {});
    std::atomic<bool> done{false};
    QString seenByCaller;
    // Each call returns only once the window has applied it, so once done is set every change
    // below is in place.
    std::thread other([&] {
        ui.Host().SetItemText(ControlId::DateLabel, "Date");
        // Appended texts run on: "Mar 14 " then "2010" give "Mar 14 2010".
        ui.Host().AppendFieldText(ControlId::DateValue, "Mar 14 ");
        ui.Host().AppendFieldText(ControlId::DateValue, "2010");
        ui.Host().ShowItem(ControlId::DateValue, true);
        ui.Host().SetItemText(ControlId::StatusLine, "Pre-loaded with K410");
        done = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    other.join();
    EXPECT_EQ(ui.Text(ControlId::DateLabel), QStringLiteral("Date"));
    EXPECT_EQ(ui.Text(ControlId::DateValue), QStringLiteral("Mar 14 2010"));
    EXPECT_TRUE(ui.Visible(ControlId::DateValue));
    EXPECT_EQ(ui.Text(ControlId::StatusLine), QStringLiteral("Pre-loaded with K410"));
}

}  // namespace
