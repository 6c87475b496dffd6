// Holds a run's host session and nothing else, until it is killed: a test kills it with SIGKILL
// and sees logind's lock go with the process. Prints "held" once the run has begun.
#include <QGuiApplication>
#include <cstdio>

#include "platform/linux/linux_host_session.h"

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    hexlift::LinuxHostSession host([] { return true; });
    host.BeginRun();
    std::printf("held\n");
    std::fflush(stdout);
    return application.exec();
}
