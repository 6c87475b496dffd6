/*
 * Builds a window of controls that act on the simulated device in a VirtualPort, and shows that
 * device's state. Clicks change the device through the port and mostly end in Refresh, which a
 * timer also calls, so that changes made by the wizard show up as well. The device is fetched from
 * the port at each use and never kept, because putting in a new one replaces it. The cable's
 * position and the armed jump are the panel's own record, and must be reset along with the device.
 */
#include "demo/device_panel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "link/bootloader_link.h"
#include "shell/qt/fonts.h"

namespace hexlift {

namespace {

constexpr int kRefreshMs = 200;
constexpr uint64_t kFaultSeed = 482;
// The 2 % that the checkbox's text promises; the two change together.
constexpr uint32_t kFaultsPerMille = 20;

struct StateChoice {
    StartingState state;
    const char* text;
};

// A radio button's id is its index here, so the order of the rows is the order on screen.
const StateChoice kStates[] = {
    {StartingState::OldBootloader, "Old bootloader 1.1, older firmware (full upgrade)"},
    {StartingState::OlderFirmware, "Current bootloader 1.2, older firmware (firmware only)"},
    {StartingState::EverythingCurrent, "Everything current (nothing to do)"},
    {StartingState::AgentRunning,
     "Running the Bootloader Agent after an interrupted upgrade (resume)"},
};

// With parent as the connection's context, onClick is no longer called once parent is destroyed.
QPushButton* Button(const char* text, QWidget* parent, std::function<void()> onClick) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    QObject::connect(button, &QPushButton::clicked, parent, std::move(onClick));
    return button;
}

}  // namespace

// Each Make function fills in the label and button pointers that Refresh uses without a check, so
// all of them run before the first Refresh.
DevicePanel::DevicePanel(VirtualPort& port) : port(port) {
    setWindowTitle("Virtual R-482-6");
    setFont(DialogFont());  // the wizard's own
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeDeviceBox());
    layout->addWidget(MakeCableBox());
    layout->addWidget(MakeNewDeviceBox());
    layout->addWidget(MakeFaultBox());
    layout->addWidget(MakeWizardRow());
    auto* note = new QLabel(
        "The wizard holds up this window too while it pauses (up to 4 s between phases).", this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] { Refresh(); });
    timer->start(kRefreshMs);
    Refresh();
}

QWidget* DevicePanel::MakeDeviceBox() {
    auto* box = new QGroupBox("The device", this);
    auto* form = new QFormLayout(box);
    modeLabel = new QLabel(box);
    flashLabel = new QLabel(box);
    flashLabel->setToolTip(QString::fromUtf8("\u2713: the image the wizard carries, complete"));
    form->addRow("Mode:", modeLabel);
    form->addRow("Flash:", flashLabel);
    return box;
}

QWidget* DevicePanel::MakeCableBox() {
    auto* box = new QGroupBox("Cable and power", this);
    auto* row = new QHBoxLayout(box);
    cableButton = Button("Pull the cable", box, [this] {
        // The flag flips first: it then tells which way the cable goes, and Refresh takes the
        // button's next text from it.
        cablePlugged = !cablePlugged;
        if (cablePlugged)
            port.Device()->Plug();
        else
            port.Device()->Unplug();
        Refresh();
    });
    row->addWidget(cableButton);
    row->addWidget(Button("Cut the power", box, [this] {
        port.Device()->PowerOff();
        Refresh();
    }));
    row->addWidget(Button("Power on", box, [this] {
        port.Device()->PowerOn(false);
        Refresh();
    }));
    row->addWidget(Button("Power on with SHIFT held", box, [this] {
        port.Device()->PowerOn(true);
        Refresh();
    }));
    return box;
}

QWidget* DevicePanel::MakeNewDeviceBox() {
    auto* box = new QGroupBox("A new device, plugged in, in the state", this);
    auto* column = new QVBoxLayout(box);
    states = new QButtonGroup(box);
    for (int i = 0; i < int(std::size(kStates)); ++i) {
        auto* choice = new QRadioButton(kStates[i].text, box);
        // One choice is checked from the start and the group keeps exactly one checked; with none,
        // checkedId() would be -1 and PutInNewDevice would read outside kStates.
        choice->setChecked(i == 0);
        states->addButton(choice, i);
        column->addWidget(choice);
    }
    auto* row = new QHBoxLayout;
    row->addWidget(Button("Put in a new device", box, [this] { PutInNewDevice(); }));
    row->addStretch();
    column->addLayout(row);
    return box;
}

QWidget* DevicePanel::MakeFaultBox() {
    auto* box = new QGroupBox("Break things", this);
    auto* column = new QVBoxLayout(box);
    randomFaults =
        new QCheckBox("Corrupt replies: 2 % of them dropped, corrupted, doubled or delayed", box);
    connect(randomFaults, &QCheckBox::toggled, this, [this] { ApplyRandomFaults(); });
    column->addWidget(randomFaults);
    auto* row = new QHBoxLayout;
    noReturnButton = Button("No return after the next jump", box, [this] { ArmNoReturn(); });
    row->addWidget(noReturnButton);
    row->addStretch();
    column->addLayout(row);
    return box;
}

QWidget* DevicePanel::MakeWizardRow() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    wizardLabel = new QLabel(row);
    startButton = Button("Start the wizard again", row, [this] {
        if (onStartWizard) onStartWizard();
    });
    layout->addWidget(wizardLabel, 1);
    layout->addWidget(startButton);
    // Needs both the label and the button, so it comes after they are made.
    SetWizardRunning(true);
    return row;
}

// The start button works only while no wizard runs. A click on it does not change this row; that
// takes another call of this method.
void DevicePanel::SetWizardRunning(bool running) {
    wizardLabel->setText(running ? "The wizard runs." : "The wizard has ended.");
    startButton->setEnabled(!running);
}

void DevicePanel::Refresh() {
    // The shared pointer keeps this device alive until both texts are made from it.
    std::shared_ptr<SimDevice> device = port.Device();
    modeLabel->setText(QString::fromStdString(summary.ModeText(*device, cablePlugged)));
    flashLabel->setText(QString::fromStdString(summary.FlashText(*device)));
    cableButton->setText(cablePlugged ? "Pull the cable" : "Plug the cable in");
    // The armed jump has arrived, so the button is free again. Armed after one jump,
    // noReturnArmedAt is 2, and the first refresh that counts two jumps clears it.
    if (noReturnArmedAt > 0 && JumpsReceived() >= noReturnArmedAt) noReturnArmedAt = 0;
    noReturnButton->setEnabled(noReturnArmedAt == 0);
    noReturnButton->setText(noReturnArmedAt == 0 ? "No return after the next jump"
                                                 : "Armed: the next jump hangs the device");
}

// The armed jump belonged to the device taken out, so it is forgotten, whereas the checkbox still
// stands and its faults are set again on the new device. The new device comes with its cable in,
// whatever the old one's was.
void DevicePanel::PutInNewDevice() {
    port.PutInNewDevice(kStates[states->checkedId()].state);
    cablePlugged = true;
    noReturnArmedAt = 0;
    ApplyRandomFaults();
    Refresh();
}

// Called on each toggle and for each new device, with the same seed every time; a rate of 0 turns
// the faults off.
void DevicePanel::ApplyRandomFaults() {
    port.Device()->SetRandomFaults(kFaultSeed, randomFaults->isChecked() ? kFaultsPerMille : 0);
}

// The fault names its jump by number, counted from the device's first, so the jumps already
// received are added: after two, the third hangs. The button stays disabled while one is armed.
void DevicePanel::ArmNoReturn() {
    noReturnArmedAt = JumpsReceived() + 1;
    port.Device()->AddFault({FaultKind::NoReturnAfterJump, CmdJumpToApp, noReturnArmedAt});
    Refresh();
}

// Counted afresh from the device's record of commands, so the number always belongs to the device
// now in the port.
int DevicePanel::JumpsReceived() {
    int jumps = 0;
    for (const CommandRecord& command : port.Device()->Commands())
        jumps += command.code == CmdJumpToApp;
    return jumps;
}

void DevicePanel::closeEvent(QCloseEvent* event) {
    // Set before the callback, so that onClose already finds Closed() true.
    closed = true;
    if (onClose) onClose();
    event->accept();
}

}  // namespace hexlift
