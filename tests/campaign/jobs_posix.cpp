// Jobs as processes of their own on Linux: fork, one core each, each run and at last the tally
// back through a pipe.
#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/campaign/jobs.h"

namespace hexlift::campaign {
namespace {

// The two threads of a rig hand the turn to each other thousands of times a run: on one core a
// hand-over is a plain switch, across cores it wakes an idle core each time, at twice the cost.
void PinToOneCore(int job) {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    int nth = job % CPU_COUNT(&allowed);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed) || nth-- > 0) continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        sched_setaffinity(0, sizeof one, &one);
        return;
    }
}

// What a job writes into its pipe: a byte for each run as it finishes, then kTally and its tally.
constexpr char kRunPassed = '.';
constexpr char kRunFailed = '!';
constexpr char kTally = '=';

struct Child {
    pid_t pid;
    int readEnd;
    bool inTally = false;
    std::string tally;
};

void WriteAll(int fd, const std::string& bytes) {
    if (write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::exit(2);
}

[[noreturn]] void RunChild(int job, int jobs, const Share& share, int writeEnd) {
    PinToOneCore(job);
    const RunDone done = [writeEnd](bool failed) {
        WriteAll(writeEnd, std::string(1, failed ? kRunFailed : kRunPassed));
    };
    WriteAll(writeEnd, kTally + share(job, jobs, done).Serialize());
    std::exit(0);  // with the sanitizers' checks at exit
}

// Counts the runs into progress and keeps the tally that follows them.
void Take(Child& child, const char* bytes, size_t count, Progress& progress) {
    for (size_t i = 0; i < count; ++i) {
        if (child.inTally)
            child.tally.push_back(bytes[i]);
        else if (bytes[i] == kTally)
            child.inTally = true;
        else
            progress.RunDone(bytes[i] == kRunFailed);
    }
}

// Reads every child's pipe as it fills, so that progress moves with the slowest job too, until
// each child has closed its pipe.
void Collect(std::vector<Child>& children, Progress& progress) {
    std::vector<pollfd> open;
    for (const Child& child : children) open.push_back({child.readEnd, POLLIN, 0});
    for (size_t left = open.size(); left > 0;) {
        if (poll(open.data(), open.size(), -1) < 0) {
            if (errno == EINTR) continue;
            std::exit(2);
        }
        for (size_t i = 0; i < open.size(); ++i) {
            if (open[i].fd < 0 || open[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = read(open[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                Take(children[i], buffer, size_t(n), progress);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            close(open[i].fd);
            open[i].fd = -1;  // poll passes it over from now on
            --left;
        }
    }
}

}  // namespace

// Each job in its own process: a rig's scheduler is per process, and so is the sanitizers' work.
Tally RunJobs(int jobs, const Share& share, Progress& progress) {
    if (jobs == 1) {
        PinToOneCore(sched_getcpu());
        return share(0, 1, [&progress](bool failed) { progress.RunDone(failed); });
    }
    std::vector<Child> children;
    for (int job = 0; job < jobs; ++job) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) std::exit(2);
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid < 0) std::exit(2);
        if (pid == 0) {
            close(pipeEnds[0]);
            RunChild(job, jobs, share, pipeEnds[1]);
        }
        close(pipeEnds[1]);
        children.push_back({pid, pipeEnds[0], false, ""});
    }
    Collect(children, progress);
    Tally total;
    for (const Child& child : children) {
        int status = 0;
        waitpid(child.pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || child.tally.empty()) {
            std::printf("FAILED job %d ended abnormally (status %d)\n", int(child.pid), status);
            total.failed[kEnds] += 1;
            continue;
        }
        total.Merge(Tally::Parse(child.tally));
    }
    return total;
}

}  // namespace hexlift::campaign
