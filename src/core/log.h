#pragma once
// The program's console. Every line it prints goes through here: messages of the program on
// standard output, faults of the machine it runs on (no audio device, ...) as Qt warnings on
// standard error.

#include <string_view>

// Prints one line on standard output and flushes it.
void logLine(std::string_view line);
// Prints one line as a Qt warning.
void logWarning(std::string_view line);
// Writes text as it is (no line end added) on standard output or standard error, flushed.
void writeStandardOutput(std::string_view text);
void writeStandardError(std::string_view text);
// Flushes what standard output still holds (before this process hands over or ends).
void flushLog();
