#include "cli/console.h"

namespace {
// What standard output and standard error are ([0] and [1]), found once by setUp.
Console::Terminal g_terminals[2] = {Console::Terminal::None, Console::Terminal::None};
} // namespace

Console::Terminal Console::terminalOf(std::FILE* stream) {
    return stream == stdout ? g_terminals[0] : stream == stderr ? g_terminals[1] : Terminal::None;
}

std::optional<Console::Terminal> Console::simulatedTerminal(QByteArrayView name) {
    if (name == "escapes")
        return Terminal::Escapes;
    if (name == "plain")
        return Terminal::Plain;
    return std::nullopt;
}

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {
// The console behind a stream, or null when it goes to a file or a pipe.
HANDLE findConsole(std::FILE* stream) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
        return nullptr;
    return handle;
}

// Looked up once: a run writes a line per card.
HANDLE g_consoles[2] = {nullptr, nullptr};

HANDLE consoleOf(std::FILE* stream) {
    return stream == stdout ? g_consoles[0] : stream == stderr ? g_consoles[1] : nullptr;
}

// Asks the console to obey escape sequences; whether it took the mode (a console that does not
// know it refuses it, or leaves it off).
bool acceptsEscapes(HANDLE console) {
    DWORD mode = 0;
    if (!GetConsoleMode(console, &mode))
        return false;
    if (!(mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) &&
        !SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING))
        return false;
    return GetConsoleMode(console, &mode) && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}
} // namespace

void Console::setUp(std::optional<Terminal> simulated) {
    // The C library may buffer standard error when it is no console: its lines would then
    // fall behind those of standard output on a shared pipe.
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    for (std::FILE* stream : {stdout, stderr}) {
        _setmode(_fileno(stream), _O_BINARY);
        const HANDLE console = findConsole(stream);
        g_consoles[stream == stdout ? 0 : 1] = console;
        g_terminals[stream == stdout ? 0 : 1] =
            simulated ? *simulated
            : console ? (acceptsEscapes(console) ? Terminal::Escapes : Terminal::Plain)
                      : Terminal::None;
    }
}

bool Console::write(std::FILE* stream, QStringView text) {
    const HANDLE console = consoleOf(stream);
    if (!console)
        return false;
    // What the stream still holds goes first, so that lines keep their order.
    std::fflush(stream);
    const auto* data = reinterpret_cast<const wchar_t*>(text.utf16());
    qsizetype left = text.size();
    while (left > 0) {
        DWORD done = 0;
        const DWORD chunk = DWORD(qMin<qsizetype>(left, 8192));
        if (!WriteConsoleW(console, data, chunk, &done, nullptr) || done == 0)
            break;
        data += done;
        left -= done;
    }
    return true;
}

#else

#include <unistd.h>

void Console::setUp(std::optional<Terminal> simulated) {
    for (std::FILE* stream : {stdout, stderr})
        g_terminals[stream == stdout ? 0 : 1] =
            simulated ? *simulated : isatty(fileno(stream)) ? Terminal::Escapes : Terminal::None;
}

bool Console::write(std::FILE*, QStringView) {
    return false;
}

#endif
