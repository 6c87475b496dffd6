#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/lock/exclusive_backend.h"

namespace hexlift {

namespace {

// flock: the kernel drops the lock with the process, so a copy that crashed holds nothing.
class FileLock final : public DeviceLock {
  public:
    explicit FileLock(std::string path) : path(std::move(path)) {}
    ~FileLock() override { Release(); }

    bool TryTake() override {
        if (fd >= 0) return true;
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // Without a lock file there is nothing to coordinate with: the run goes on unguarded
        // rather than not at all.
        if (fd < 0) return true;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        ::close(fd);
        fd = -1;
        return false;
    }

    void Release() override {
        if (fd < 0) return;
        ::close(fd);
        fd = -1;
    }

  private:
    std::string path;
    int fd = -1;
};

}  // namespace

std::unique_ptr<DeviceLock> MakeDeviceLock(const std::string& name) {
    // The runtime folder is the user's own and emptied at logout; /tmp serves where there is none.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder =
        runtime && *runtime == '/' ? runtime : "/tmp/" + name + "-" + std::to_string(::getuid());
    if (!(runtime && *runtime == '/')) ::mkdir(folder.c_str(), 0700);
    return std::make_unique<FileLock>(folder + "/" + name + ".lock");
}

}  // namespace hexlift
