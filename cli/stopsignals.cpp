#include "cli/stopsignals.h"

#include <QtGlobal>

#include <atomic>
#include <csignal>

#ifdef Q_OS_WIN
#include <windows.h>
#elif defined(Q_OS_UNIX)
#include <signal.h>
#endif

namespace {

void (*g_stop)() = nullptr;
std::atomic<int> g_received{0};
static_assert(std::atomic<int>::is_always_lock_free);

// What every way does with a signal: the first one is kept, and the run told to stop. False
// when one came before.
bool stopFor(int signal) {
    int none = 0;
    if (!g_received.compare_exchange_strong(none, signal))
        return false;
    if (g_stop)
        g_stop();
    return true;
}

// The signals that stop a run.
constexpr int kStopSignals[] = {
    SIGINT, SIGTERM,
#ifdef SIGHUP
    SIGHUP,
#endif
};

// The signals' defaults back, so that a second one ends the process.
void restoreDefaults() {
    for (const int signal : kStopSignals)
        std::signal(signal, SIG_DFL);
}

// The portable way: the C library's handler.
extern "C" void portableHandler(int signal) {
    restoreDefaults();
    stopFor(signal);
}

void installPortable() {
    for (const int signal : kStopSignals)
        std::signal(signal, portableHandler);
}

#if defined(Q_OS_WIN)

constexpr int kHangUp = 1; // SIGHUP's number, which Windows does not define
HANDLE g_finished = nullptr;

BOOL WINAPI consoleHandler(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        // A second one goes to the default handler, which ends the process.
        return stopFor(SIGINT) ? TRUE : FALSE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // Windows ends the process once this returns: the run first stops and tidies up.
        stopFor(event == CTRL_CLOSE_EVENT ? kHangUp : SIGTERM);
        if (g_finished)
            WaitForSingleObject(g_finished, INFINITE);
        return TRUE;
    default:
        return FALSE;
    }
}

bool installNative() {
    g_finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return SetConsoleCtrlHandler(consoleHandler, TRUE) != 0;
}

void raiseNative(int signal) {
    // A console event would reach every process of the console: the handler's work is done here.
    stopFor(signal);
}

#elif defined(Q_OS_UNIX)

extern "C" void nativeHandler(int signal) {
    restoreDefaults();
    stopFor(signal);
}

// SA_RESTART: the run's reads and writes go on rather than fail with EINTR. The three are
// blocked while the handler runs.
bool installNative() {
    struct sigaction action = {};
    action.sa_handler = nativeHandler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : kStopSignals)
        sigaddset(&action.sa_mask, signal);
    bool done = true;
    for (const int signal : kStopSignals)
        done = ::sigaction(signal, &action, nullptr) == 0 && done;
    return done;
}

void raiseNative(int signal) {
    ::raise(signal);
}

#else

bool installNative() {
    return false;
}

void raiseNative(int signal) {
    std::raise(signal);
}

#endif

StopSignals::Way g_way = StopSignals::Way::Native;

} // namespace

namespace StopSignals {

void install(void (*stop)(), Way way) {
    g_stop = stop;
    g_way = way;
    if (way == Way::Native && installNative())
        return;
    g_way = Way::Portable;
    installPortable();
}

int received() {
    return g_received.load();
}

void raise(int signal) {
    if (g_way == Way::Native)
        raiseNative(signal);
    else
        std::raise(signal);
}

void finished() {
#ifdef Q_OS_WIN
    if (g_finished)
        SetEvent(g_finished);
#endif
}

} // namespace StopSignals
