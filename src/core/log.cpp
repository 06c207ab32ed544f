#include "core/log.h"

#include <QtGlobal>

#include <iostream>

void logLine(std::string_view line) { std::cout << line << std::endl; }

void logWarning(std::string_view line) { qWarning("%.*s", static_cast<int>(line.size()), line.data()); }

void writeStandardOutput(std::string_view text) { std::cout << text << std::flush; }

void writeStandardError(std::string_view text) { std::cerr << text << std::flush; }

void flushLog() { std::cout.flush(); }
