// SIGINT, SIGTERM and SIGHUP, brought from the signal handler to the event loop through a
// socket pair (the self-pipe pattern).
#include "platform/termination_request.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace zaz {

namespace {

int signalSockets[2] = {-1, -1};

std::function<void()> &terminationHandler()
{
    static std::function<void()> handler;
    return handler;
}

// Only async-signal-safe work here: wake the event loop. The socket never blocks; when it
// is full, a wake-up is already waiting.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalSockets[0], &byte, 1);
}

bool installSignalHandlers()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, signalSockets) != 0)
        return false;
    auto *notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char bytes[64];
        while (::read(signalSockets[1], bytes, sizeof bytes) > 0) { }
        if (const auto &handler = terminationHandler())
            handler();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    return true;
}

} // namespace

void onTerminationRequest(std::function<void()> handler)
{
    static const bool installed = installSignalHandlers();
    if (installed)
        terminationHandler() = std::move(handler);
}

} // namespace zaz
