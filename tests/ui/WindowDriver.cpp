/*
 * Test driver for the desktop dialog: each constructor fills the listed ports and passes them,
 * with a clock and a port preference store, to Open, which builds and starts a DesktopDialog whose
 * journal lives in the driver's own temporary folder. The other methods read controls as the
 * operator sees them and wait by processing events. ModalAnswerer looks every 20 ms for an open
 * popup or modal window and hands it to the test's callback.
 */
#include "WindowDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "app/ControlIds.h"

WindowDriver::WindowDriver(SerialPort& port, std::vector<int32_t> listedPorts, Clock* clock) {
    ports_.ports = std::move(listedPorts);
    // Without a given clock the driver's PosixClock is used; noChoice_ belongs to the driver, so a
    // choice made in the window is kept only while the driver lives.
    Open(port, clock ? *clock : clock_, noChoice_, {});
}

WindowDriver::WindowDriver(WindowStart start, SerialPort& port) : ports_(std::move(start.ports)) {
    Open(port, clock_, start.choice ? *start.choice : noChoice_, std::move(start.commandLinePort));
}

void WindowDriver::Open(SerialPort& port, Clock& clock, PortPreferenceStore& choice, std::string commandLinePort) {
    // Every window here is a new program.
    ResetProgramWideLinkState();
    dialog_ = std::make_unique<DesktopDialog>(clock, port, ports_, user_, choice, std::move(commandLinePort));
    // Set before Start, so the run's journal goes to stateFolder_, where JournalFiles lists it.
    dialog_->Dialog().journalSettings.journal = &journal_;
    dialog_->Start();
}

// The dialog goes first, before the journal, storage, clock and ports it refers to.
WindowDriver::~WindowDriver() { dialog_.reset(); }

// Other widget kinds give an empty string.
QString WindowDriver::Text(int id) {
    QWidget* item = Item(id);
    if (auto* label = qobject_cast<QLabel*>(item)) return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(item)) return edit->text();
    if (auto* button = qobject_cast<QAbstractButton*>(item)) return button->text();
    return {};
}

bool WindowDriver::AwaitStatus(const QString& text, int limitMs, bool prefix) {
    return QTest::qWaitFor(
        [&] {
            const QString now = Text(ControlId::StatusLine);
            return prefix ? now.startsWith(text) : now == text;
        },
        limitMs);
}

bool WindowDriver::Proceed() {
    if (!QTest::qWaitFor([&] { return Item(ControlId::Proceed)->isEnabled() && Dialog().imageIndex != 0; }, 30'000))
        return false;
    QTest::mouseClick(Item(ControlId::Proceed), Qt::LeftButton);
    return true;
}

void WindowDriver::Screenshot(const std::string& name) { SaveScreenshot(Window(), name); }

void SaveScreenshot(QWidget& widget, const std::string& name) {
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    widget.grab().save(QStringLiteral(SCREENSHOT_DIR "/qt-%1.png").arg(QString::fromStdString(name)));
}

struct ModalAnswerer::Impl {
    QTimer timer;
};

ModalAnswerer::ModalAnswerer(std::function<bool(QWidget*)> answer) : impl_(std::make_unique<Impl>()) {
    QObject::connect(&impl_->timer, &QTimer::timeout, [this, answer = std::move(answer)] {
        // A popup is looked at first, since a menu open over a modal window is the one taking
        // input.
        QWidget* open = QApplication::activePopupWidget();
        if (!open) open = QApplication::activeModalWidget();
        if (open && answer(open)) ++answered_;
    });
    // The timer fires only while an event loop runs, including the nested loops of open boxes and
    // menus.
    impl_->timer.start(20);
}

ModalAnswerer::~ModalAnswerer() = default;
