#include <windows.h>

#include "platform/lock/exclusive_backend.h"

namespace hexlift {

namespace {

// A named mutex of the logon session: the system drops it with the last process that holds it, so
// a copy that crashed holds nothing. Only its existence is looked at, which also tells a second
// link in the same process (a test's second copy) that the device is taken.
class MutexLock final : public DeviceLock {
  public:
    explicit MutexLock(std::wstring name) : name(std::move(name)) {}
    ~MutexLock() override { Release(); }

    bool TryTake() override {
        if (handle) return true;
        HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
        // Without the mutex there is nothing to coordinate with: the run goes on unguarded.
        if (!mutex) return true;
        if (GetLastError() == ERROR_ALREADY_EXISTS) {
            CloseHandle(mutex);
            return false;
        }
        handle = mutex;
        return true;
    }

    void Release() override {
        if (!handle) return;
        CloseHandle(handle);
        handle = nullptr;
    }

  private:
    std::wstring name;
    HANDLE handle = nullptr;
};

}  // namespace

std::unique_ptr<DeviceLock> MakeDeviceLock(const std::string& name) {
    return std::make_unique<MutexLock>(L"Local\\" + std::wstring(name.begin(), name.end()));
}

}  // namespace hexlift
