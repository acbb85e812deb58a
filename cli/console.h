#pragma once
// Text for standard output and error. Files and pipes get UTF-8 bytes with "\n" line ends on
// every system; a Windows console gets the text through the console's own UTF-16 call, since
// its code page is rarely UTF-8.
#include <QByteArrayView>
#include <QStringView>
#include <cstdio>
#include <optional>

namespace Console {

// What a stream is, for the counter line.
enum class Terminal {
    None,    // a file or a pipe: no counter
    Escapes, // a terminal that obeys "\033[K" (erase to the end of the line)
    Plain    // a console that refuses escape sequences (older Windows consoles, some of Wine's):
             // the counter is redrawn with "\r" and blanks alone
};

// Puts standard output and error in binary mode (no "\r" added before "\n" on Windows) and
// asks a Windows console to obey the counter's escape sequences, keeping its answer. Call
// once, first thing. `simulated`, for the tests: both streams are taken for that kind of
// terminal, whatever they are.
void setUp(std::optional<Terminal> simulated = std::nullopt);

// What `stream` (standard output or error) was found to be by setUp.
Terminal terminalOf(std::FILE* stream);

// The kind named by a test's CORVANTA_TEST_CONSOLE ("escapes", "plain"); none for anything else.
std::optional<Terminal> simulatedTerminal(QByteArrayView name);

// Writes `text` to `stream` when the stream is a Windows console, and returns true; returns
// false (nothing written) for anything else, which the caller writes as UTF-8 bytes.
bool write(std::FILE* stream, QStringView text);

} // namespace Console
