// Helper of the single-instance test: claims the session in FOLDER and prints the claim
// ("first", "handed-over", "not-answered", "unavailable"); the first then answers later
// starts, printing "activated" for each, until it is killed.
//   instance_probe FOLDER
#include "base/system_time_source.h"
#include "platform/unix/local_socket_instance.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    using Claim = zaz::SingleInstance::Claim;
    zaz::LocalSocketInstance instance(QString::fromLocal8Bit(argv[1]));
    const Claim claim = instance.claim();
    const char *names[] = {"first", "handed-over", "not-answered", "unavailable"};
    std::printf("%s\n", names[int(claim)]);
    std::fflush(stdout);
    if (claim != Claim::First)
        return 0;
    QCoreApplication app(argc, argv);
    zaz::SystemTimeSource time;
    instance.serve(
        [] {
            std::printf("activated\n");
            std::fflush(stdout);
        },
        time);
    return QCoreApplication::exec();
}
