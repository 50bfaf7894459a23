/*
 * Tests the POSIX serial port and the dialog's receive thread against pseudo-terminals, with the
 * test playing the far end on the master side. Some tests drive a PosixSerialPort directly,
 * checking its line settings, exclusive hold, open errors and how its waits are woken. The others
 * go through PtyLink, which opens the dialog's port, starts its receive thread and, after each
 * delivery, waits until the thread has taken in every byte sent so far. Each case builds its own
 * pty, so no state carries from one case to the next.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <future>
#include <numeric>
#include <string>

#include "PseudoTerminal.h"
#include "TestBench.h"
#include "link/RequestTable.h"
#include "platform/posix/PosixSerialPort.h"

namespace {

Bytes Joined(std::initializer_list<Bytes> parts) {
    Bytes joined;
    for (const Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// The dialog on the slave side of a pseudo-terminal, port open and receive thread running.
struct PtyLink {
    // Members are initialised in declaration order, and this relies on it: the device needs the
    // line's slave path, the bench needs the device, and dlg needs the bench's dialog.
    PseudoTerminal line;
    PosixSerialPort device{{line.SlavePath()}};
    TestBench bench{device};
    CFlashDlg& dlg = *bench.dlg;
    // A running total, because AwaitReaderWaitingAfter takes the count of all bytes sent since the
    // start, not only those of the last write.
    size_t delivered = 0;

    PtyLink() {
        EXPECT_TRUE(dlg.OpenPort(1));
        dlg.StartCommThread();
        // A handled version answer replaces -1 with 123, so the tests can tell whether a frame was
        // accepted.
        dlg.dongleVersion = -1;
        // As if the adapter's version request had just gone out.
        dlg.lastSentRow = Row::InterfaceVersion;
        dlg.scheduler.awaitingResponse = 1;
    }

    // Sends bytes from the far end and waits until the receive thread has handled them.
    void Deliver(const Bytes& bytes) {
        line.Write(bytes);
        delivered += bytes.size();
        ASSERT_TRUE(bench.link.AwaitReaderWaitingAfter(delivered));
    }
};

TEST(SerialLinkPtyTest, TheReceiveThreadAssemblesWhatArrivesInEachRead) {
    Bytes chunk256(256);
    // iota on uint8_t wraps, so the bytes run from 0x10 to 0xFF and then from 0x00 to 0x0F.
    std::iota(chunk256.begin(), chunk256.end(), uint8_t{0x10});
    Bytes badSum = kVersionAnswer;
    // Flipping the low bit of the last byte changes only the sum and leaves the frame's length and
    // body as they were.
    badSum.back() ^= 1;
    struct Case {
        std::string name;
        std::vector<Bytes> reads;
        bool handled;
        // For the stray byte the expected count is 1 plus the 7 bytes of kVersionAnswer, which
        // gives 8. For two frames it is 2 × 7 = 14.
        uint8_t rxCount;
    };
    const std::vector<Case> cases = {
        {"a frame in one read", {kVersionAnswer}, true, 0},
        {"a frame split over two reads", {{0x06, 0xD0, 0x00}, {'1', '2', '3', 0x6C}}, true, 0},
        {"a wrong sum", {badSum}, false, 0},
        {"a stray byte before a frame", {Joined({{0x55}, kVersionAnswer})}, false, 8},
        {"two frames in one read", {Joined({kVersionAnswer, kVersionAnswer})}, false, 14},
        {"a read of 256 bytes", {chunk256}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh link for each case, so bytes left in one case's buffer cannot reach the next.
        PtyLink link;
        for (const Bytes& read : c.reads) link.Deliver(read);
        EXPECT_EQ(link.dlg.dongleVersion, c.handled ? 123 : -1);
        EXPECT_EQ(link.dlg.rxCount, c.rxCount);
    }
    // The 256-byte case expects rxCount 0, so the buffer's contents are checked on their own to
    // show that every byte was kept.
    PtyLink link;
    link.Deliver(chunk256);
    EXPECT_TRUE(std::equal(link.dlg.rxBuffer.begin(), link.dlg.rxBuffer.end(), chunk256.begin()))
        << "all 256 bytes were appended";
}

TEST(SerialLinkPtyTest, TheLineSpeedCanBeReadBackFromTheFarEnd) {
    PseudoTerminal line;
    PosixSerialPort device({line.SlavePath()});
    TestBench bench(device);
    CFlashDlg& dlg = *bench.dlg;
    const auto speed = [&] {
        const termios settings = line.SlaveSettings();
        // Input and output speeds are checked equal on every read, so the output speed alone
        // stands for both.
        EXPECT_EQ(cfgetispeed(&settings), cfgetospeed(&settings));
        return cfgetospeed(&settings);
    };
    // A new pty already reports 38400, so OpenPort must first bring it down to 9600; otherwise the
    // High step would show no change.
    ASSERT_EQ(speed(), B38400) << "a new pty";
    ASSERT_TRUE(dlg.OpenPort(1));
    EXPECT_EQ(speed(), B9600);
    for (auto [lineSpeed, expected] : {std::pair{LineSpeed::High, B38400}, {LineSpeed::Low, B9600}}) {
        ASSERT_TRUE(dlg.SetLineSpeed(lineSpeed));
        EXPECT_EQ(speed(), expected) << static_cast<int>(lineSpeed);
    }
}

TEST(SerialLinkPtyTest, ThePortIsRaw8N1WithoutFlowControlAndHeldExclusively) {
    PseudoTerminal line;
    PosixSerialPort port({line.SlavePath()});
    // A second port object on the same path plays the part of another program.
    PosixSerialPort rival({line.SlavePath()});
    ASSERT_TRUE(port.Open(1));

    const termios settings = line.SlaveSettings();
    EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(settings.c_cflag & (CREAD | CLOCAL), static_cast<tcflag_t>(CREAD | CLOCAL));
    EXPECT_EQ(settings.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP | INPCK), 0u);
    EXPECT_EQ(settings.c_oflag & OPOST, 0u);
    EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);

    EXPECT_FALSE(rival.Open(1)) << "a second opener is refused";
    EXPECT_FALSE(port.Open(1)) << "an open port is not opened again";
    port.Close();
    EXPECT_TRUE(rival.Open(1));
    // Only one path was given, so index 2 has nothing to open.
    EXPECT_FALSE(port.Open(2)) << "no such port";
}

// The loser of the race for a port must not touch the winner's hold on it: the exclusivity belongs
// to the terminal, so giving it up on the way out would open the port to everyone.
TEST(SerialLinkPtyTest, ARivalIsToldThePortIsInUseAndLeavesTheHolderExclusive) {
    PseudoTerminal line;
    PosixSerialPort port({line.SlavePath()});
    PosixSerialPort rival({line.SlavePath()});
    ASSERT_TRUE(port.Open(1));
    EXPECT_EQ(port.LastOpenError(), PortOpenError::None);
    // Tried twice: a failed attempt must leave the holder's exclusive hold in place, and both the
    // second refusal and the direct open below show that it does.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(rival.Open(1));
        EXPECT_EQ(rival.LastOpenError(), PortOpenError::InUse);
    }
    // Opened directly, past PosixSerialPort, to read the terminal's exclusive flag. A privileged
    // process may get in despite the flag, so both outcomes are accepted.
    const int other = ::open(line.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (other < 0) {
        EXPECT_EQ(errno, EBUSY) << "exclusive: only a privileged program may open it";
    } else {
        int exclusive = 0;
        EXPECT_EQ(::ioctl(other, TIOCGEXCL, &exclusive), 0);
        EXPECT_EQ(exclusive, 1);
        ::close(other);
    }
    EXPECT_TRUE(line.ReadAvailable().empty()) << "nothing was written to the line";
}

TEST(SerialLinkPtyTest, APortThatDoesNotOpenSaysWhy) {
    // The pid keeps test processes that run at the same time apart. mkdir fails if the folder
    // already exists.
    const std::string folder = ::testing::TempDir() + "serial-open-" + std::to_string(::getpid());
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string file = folder + "/file";
    ::close(::open(file.c_str(), O_CREAT | O_WRONLY, 0600));
    const std::pair<std::string, PortOpenError> cases[] = {
        {folder + "/missing", PortOpenError::Missing},
        {"/dev/null", PortOpenError::NotSerial},
        {file, PortOpenError::NotSerial},
        {folder, PortOpenError::NotSerial},
    };
    for (const auto& [path, error] : cases) {
        PosixSerialPort port({path});
        EXPECT_FALSE(port.Open(1)) << path;
        EXPECT_EQ(port.LastOpenError(), error) << path;
    }
    if (::geteuid() != 0) {  // the superuser opens anything
        ::chmod(file.c_str(), 0);
        PosixSerialPort port({file});
        EXPECT_FALSE(port.Open(1));
        EXPECT_EQ(port.LastOpenError(), PortOpenError::NoPermission);
    }
    ::unlink(file.c_str());
    ::rmdir(folder.c_str());
}

TEST(SerialLinkPtyTest, InterruptAndCloseWakeTheReaderAtOnce) {
    PseudoTerminal line;
    PosixSerialPort port({line.SlavePath()});
    ASSERT_TRUE(port.Open(1));
    // Reading must be set up before WaitForInput can be woken.
    ASSERT_EQ(port.StartReading(), SerialPort::ReaderSetup::Ready);
    for (const auto& wake :
         {std::function<void()>([&] { port.Interrupt(); }), std::function<void()>([&] { port.Close(); })}) {
        // Each wake gets its own waiting thread. get() blocks until that wait returns, so a wake
        // that does nothing hangs the test.
        auto waited = std::async(std::launch::async, [&] { return port.WaitForInput(); });
        wake();
        EXPECT_EQ(waited.get(), SerialPort::WaitResult::Interrupted);
    }
    // Closed, the port only waits to be woken.
    line.Write({0x01});
    auto waited = std::async(std::launch::async, [&] { return port.WaitForInput(); });
    port.Interrupt();
    EXPECT_EQ(waited.get(), SerialPort::WaitResult::Interrupted);
    port.StopReading();
}

TEST(SerialLinkPtyTest, ALostLineLeavesTheReceiveThreadAsleepUntilItIsStopped) {
    PtyLink link;
    link.Deliver(kVersionAnswer);
    ASSERT_EQ(link.dlg.dongleVersion, 123);
    // Counting the waits entered shows afterwards that the reader never went round its loop again
    // once the line was lost.
    const int waitsBefore = link.bench.link.WaitsEntered();

    link.line.CloseMaster();
    // LineLost raises no event, so it is polled.
    ASSERT_TRUE(Eventually([&] { return link.device.LineLost(); }));
    link.dlg.ClosePort();

    EXPECT_EQ(link.bench.link.WaitsEntered(), waitsBefore) << "the wait never returned until the stop";
    EXPECT_FALSE(link.dlg.commThread.Exists());
}

}  // namespace
