#pragma once
// The command line's Stop button: SIGINT, SIGTERM and SIGHUP (on Windows the console's Ctrl+C
// and Ctrl+Break, its closing, the user's logoff and the system's shutdown) end the run as Stop
// does in the window. A second one ends the process at once, as it would without this.
namespace StopSignals {

// How the signals are caught: the system's own calls (sigaction; the console's control
// handler), or the C library's signal(), which every system has.
enum class Way { Native, Portable };

// From now on, such a signal calls `stop` (from the signal handler: it may only store to
// lock-free atomics).
void install(void (*stop)(), Way way = Way::Native);
// The number of the first signal that came, or 0. A Windows control event counts as the signal
// that means the same: Ctrl+C and Ctrl+Break SIGINT, the console closed SIGHUP (1), logoff and
// shutdown SIGTERM.
int received();
// For the tests: `signal` raised on this process, as though it came from outside.
void raise(int signal);
// The run has ended: a Windows console that is being closed waits for this before it ends the
// process.
void finished();

} // namespace StopSignals
