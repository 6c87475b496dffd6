// Jobs as processes of their own on Linux: fork, one core each, tallies back through a pipe.
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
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

}  // namespace

// Each job in its own process: a rig's scheduler is per process, and so is the sanitizers' work.
Tally RunJobs(int jobs, const std::function<Tally(int job, int jobs)>& share) {
    if (jobs == 1) {
        PinToOneCore(sched_getcpu());
        return share(0, 1);
    }
    std::vector<std::pair<pid_t, int>> children;
    for (int job = 0; job < jobs; ++job) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) std::exit(2);
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid < 0) std::exit(2);
        if (pid == 0) {
            close(pipeEnds[0]);
            PinToOneCore(job);
            const std::string tally = share(job, jobs).Serialize();
            if (write(pipeEnds[1], tally.data(), tally.size()) != ssize_t(tally.size()))
                std::exit(2);
            std::exit(0);  // with the sanitizers' checks at exit
        }
        close(pipeEnds[1]);
        children.emplace_back(pid, pipeEnds[0]);
    }
    Tally total;
    for (auto [pid, fd] : children) {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
        close(fd);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) {
            std::printf("FAILED job %d ended abnormally (status %d)\n", int(pid), status);
            total.failed[kEnds] += 1;
            continue;
        }
        total.Merge(Tally::Parse(text));
    }
    return total;
}

}  // namespace hexlift::campaign
