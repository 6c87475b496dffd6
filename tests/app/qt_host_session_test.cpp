// The desktop wizard with its real host session, against the logind mock and a session bus of the
// test's own (tools/with-private-buses.sh): one inhibitor lock, with its what, who, why and mode,
// taken before the first erase goes out and given back at the verdict, however the run ends; none
// for a run with nothing to write; the dock's launcher entry fed as the run goes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>

#include "app/hexlift_sheet.h"
#include "dbus_witness.h"
#include "device/device_facts.h"
#include "pages/control_ids.h"
#include "platform/linux/linux_host_session.h"
#include "platform/real/real_clock.h"
#include "platform/real/thread_runner.h"
#include "shell/qt/qt_shell.h"
#include "sim/sim_hid_backend.h"
#include "sim/sim_scenarios.h"
#include "testkit/qt/qt_user.h"

namespace hexlift {
namespace {

constexpr const char* kApp = "application://io.hexlift.Hexlift.desktop";

// Between the link and the simulated device: at the first erase the link writes, it asks logind
// which locks are held at that moment.
class EraseWitness final : public HidBackend {
  public:
    explicit EraseWitness(std::shared_ptr<HidBackend> inner) : inner(std::move(inner)) {}

    std::vector<HidInterface> Enumerate() override { return inner->Enumerate(); }
    HidOpenResult Open(const std::string& path, std::unique_ptr<HidHandle>& handle) override {
        return inner->Open(path, handle);
    }
    void Close(std::unique_ptr<HidHandle> handle) override { inner->Close(std::move(handle)); }
    bool Write(HidHandle& handle, const uint8_t (&report)[65]) override {
        // A frame starts a report: SOH, then the command code.
        const bool erase =
            report[1] == 0x01 && (report[2] == CmdEraseFlash || report[2] == CmdEraseRange);
        if (erase && !seen.exchange(true)) {
            std::lock_guard lock(mutex);
            atFirstErase = ListInhibitors();
        }
        return inner->Write(handle, report);
    }
    int Read(HidHandle& handle, uint8_t (&data)[64], uint32_t timeoutMs) override {
        return inner->Read(handle, data, timeoutMs);
    }
    void SetRemovalReceiver(std::function<void(const std::string& path)> receiver) override {
        inner->SetRemovalReceiver(std::move(receiver));
    }

    std::vector<Inhibitor> AtFirstErase() {
        std::lock_guard lock(mutex);
        return atFirstErase;
    }
    bool EraseSeen() const { return seen; }

  private:
    const std::shared_ptr<HidBackend> inner;
    std::atomic<bool> seen{false};
    std::mutex mutex;
    std::vector<Inhibitor> atFirstErase;
};

struct OffscreenPlatform {
    OffscreenPlatform() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
};

class HostSessionTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(ListInhibitors().empty()) << "a lock left by another"; }

    void Prepare(StartingState state) {
        PrepareDevice(device, state);
        hid->Attach(device);
    }
    bool RunUntil(const std::function<bool()>& done, uint32_t maxMs = 30000) {
        for (uint32_t waited = 0; !done(); waited += 20) {
            if (waited >= maxMs) return false;
            user.Wait(20);
        }
        return true;
    }
    // The wizard in front, through to the connect page with its plan.
    bool Connected() {
        shell.Start();
        shell.Window()->activateWindow();
        if (!QTest::qWaitForWindowActive(shell.Window())) return false;
        user.Wait(30);
        user.PressNext();
        user.Wait(30);
        user.ClickControl(ids::information::kConfirmCheck);
        user.Wait(30);
        user.PressNext();
        user.Wait(30);  // the connect page's own button request
        return RunUntil([&] {
            return sheet->session.searchState() == SearchState::Connected &&
                   user.Buttons().nextEnabled;
        });
    }
    // The programming page's run has its verdict and Next leads on.
    bool RunEnded() {
        return RunUntil(
            [&] {
                const ProgrammingStep state = sheet->session.state();
                return (state == ProgrammingStep::Done || state == ProgrammingStep::Failed) &&
                       user.Buttons().nextEnabled;
            },
            60000);
    }
    // logind has seen the lock go (it learns it when the descriptor closes).
    bool Released() {
        return RunUntil([] { return ListInhibitors().empty(); }, 5000);
    }
    bool LauncherShows(const std::function<bool(const LauncherUpdate&)>& wanted) {
        return RunUntil(
            [&] { return !launcher.updates.empty() && wanted(launcher.updates.back()); }, 5000);
    }
    void ExpectTheLockAtTheFirstErase() {
        ASSERT_TRUE(witness->EraseSeen());
        const std::vector<Inhibitor> held = witness->AtFirstErase();
        ASSERT_EQ(held.size(), 1u);
        EXPECT_EQ(held[0].what, "sleep:shutdown:idle");
        EXPECT_EQ(held[0].who, "R-482-6 Firmware Upgrader");
        EXPECT_EQ(held[0].why, "Upgrading the R-482-6's firmware");
        EXPECT_EQ(held[0].mode, "block");
    }

    OffscreenPlatform offscreen;
    RealClock clock;
    ThreadRunner runner;
    SimDevice device{clock};
    std::shared_ptr<SimHidBackend> hid = std::make_shared<SimHidBackend>();
    std::shared_ptr<EraseWitness> witness = std::make_shared<EraseWitness>(hid);
    QtShell shell;
    QtUser user{shell};
    LinuxHostSession host{[this] { return shell.InFront(); }};
    LauncherListener launcher;
    std::unique_ptr<CHexliftSheet> sheet =
        std::make_unique<CHexliftSheet>(Platform{witness, clock, runner, shell, host});
};

TEST_F(HostSessionTest, AWholeUpgradeHoldsOneLockFromTheFirstEraseToTheVerdict) {
    Prepare(StartingState::OldBootloader);
    ASSERT_TRUE(Connected());
    EXPECT_TRUE(ListInhibitors().empty()) << "held on the connect page";
    EXPECT_TRUE(launcher.updates.empty());

    user.PressNext();
    ASSERT_TRUE(RunEnded());
    ASSERT_EQ(sheet->session.verdict().kind, VerdictKind::Upgraded);
    ExpectTheLockAtTheFirstErase();
    EXPECT_TRUE(Released());

    // The dock: shown from the start, the program step's share on the way, full at the end; the
    // run ended with the wizard in front, so it asks for no attention.
    ASSERT_TRUE(LauncherShows([](const LauncherUpdate& u) { return u.progress == 1.0; }));
    const LauncherUpdate& first = launcher.updates.front();
    EXPECT_EQ(first.app, kApp);
    EXPECT_TRUE(first.progressVisible);
    EXPECT_EQ(first.progress, 0.0);
    int between = 0;
    for (const LauncherUpdate& update : launcher.updates) {
        EXPECT_EQ(update.app, kApp);
        EXPECT_TRUE(update.progressVisible);
        EXPECT_FALSE(update.urgent);
        between += update.progress > 0 && update.progress < 1;
    }
    EXPECT_GT(between, 0);

    user.PressNext();  // the finish page
    EXPECT_TRUE(LauncherShows([](const LauncherUpdate& u) { return !u.progressVisible; }));
}

TEST_F(HostSessionTest, AFailedRunGivesTheLockBackAndCallsTheUserWhenInTheBackground) {
    Prepare(StartingState::OlderFirmware);
    device.AddFault({FaultKind::DropReply, CmdReadCrc, 0});  // the verification never answers
    ASSERT_TRUE(Connected());
    user.PressNext();
    ASSERT_TRUE(RunUntil([&] { return witness->EraseSeen(); }));
    // The user turns to another window while the run goes on.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    ASSERT_TRUE(RunEnded());
    ASSERT_EQ(sheet->session.verdict().kind, VerdictKind::Failed);
    ExpectTheLockAtTheFirstErase();
    EXPECT_TRUE(Released());
    EXPECT_TRUE(LauncherShows([](const LauncherUpdate& u) { return u.urgent; }));

    // Back in the wizard: the call has been heard.
    shell.Window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shell.Window()));
    EXPECT_TRUE(LauncherShows([](const LauncherUpdate& u) { return !u.urgent; }));
}

TEST_F(HostSessionTest, CancelledMidRunTheLockGoesWithTheWizard) {
    Prepare(StartingState::OldBootloader);
    ASSERT_TRUE(Connected());
    user.PressNext();
    ASSERT_TRUE(
        RunUntil([&] { return sheet->session.state() == ProgrammingStep::Programming; }, 60000));
    EXPECT_EQ(ListInhibitors().size(), 1u);
    // Cancel confirmed: the modal run ends and the program destroys the sheet.
    shell.EndWizard();
    sheet.reset();
    ExpectTheLockAtTheFirstErase();
    EXPECT_TRUE(Released());
}

TEST_F(HostSessionTest, NothingToDoTakesNoLock) {
    Prepare(StartingState::EverythingCurrent);
    ASSERT_TRUE(Connected());
    user.PressNext();  // straight to the finish page
    user.Wait(500);
    EXPECT_EQ(shell.Window()->windowTitle().toStdString(), "R-482-6 Firmware Upgrader - Finished");
    EXPECT_TRUE(ListInhibitors().empty());
    EXPECT_FALSE(witness->EraseSeen());
    EXPECT_TRUE(launcher.updates.empty());
}

// logind keeps the lock while its descriptor is open anywhere: a process killed mid-run takes it
// along, without any of its own code running.
TEST_F(HostSessionTest, AKilledProcessLeavesNoLock) {
    QProcess holder;
    holder.setProgram(QString::fromUtf8(std::getenv("HOST_SESSION_HOLDER")));
    holder.setProcessEnvironment([] {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        return environment;
    }());
    holder.start();
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine().trimmed(), "held");
    ASSERT_EQ(ListInhibitors().size(), 1u);
    holder.kill();  // SIGKILL
    ASSERT_TRUE(holder.waitForFinished(5000));
    EXPECT_TRUE(Released());
}

}  // namespace
}  // namespace hexlift
