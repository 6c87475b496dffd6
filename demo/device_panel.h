#pragma once
// The demo's second window: the virtual R-482-6 on the desk beside the wizard. It shows the
// device's mode and what its flash holds, and lets the user plug and unplug it, switch it off and
// on (with SHIFT held: the bootloader mode), put in a new device in one of the states users bring
// to the wizard, and break things: corrupt replies now and then, or a jump after which the device
// hangs. When the wizard has ended it offers to start it again.
#include <QWidget>
#include <functional>

#include "demo/device_summary.h"
#include "demo/virtual_port.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;

namespace hexlift {

class DevicePanel final : public QWidget {
  public:
    explicit DevicePanel(VirtualPort& port);

    void SetWizardRunning(bool running);
    bool Closed() const { return closed; }
    // Reads the device again (the panel also does so every 200 ms).
    void Refresh();

    std::function<void()> onStartWizard;
    // The window is being closed: the demo ends.
    std::function<void()> onClose;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QWidget* MakeDeviceBox();
    QWidget* MakeCableBox();
    QWidget* MakeNewDeviceBox();
    QWidget* MakeFaultBox();
    QWidget* MakeWizardRow();
    void PutInNewDevice();
    void ApplyRandomFaults();
    void ArmNoReturn();
    int JumpsReceived();

    VirtualPort& port;
    DeviceSummary summary;
    bool cablePlugged = true;
    bool closed = false;
    int noReturnArmedAt = 0;  // the jump that will hang, counted from 1; 0: none armed

    QLabel* modeLabel = nullptr;
    QLabel* flashLabel = nullptr;
    QPushButton* cableButton = nullptr;
    QButtonGroup* states = nullptr;
    QCheckBox* randomFaults = nullptr;
    QPushButton* noReturnButton = nullptr;
    QLabel* wizardLabel = nullptr;
    QPushButton* startButton = nullptr;
};

}  // namespace hexlift
