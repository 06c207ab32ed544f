#pragma once
// The options that Tappora answers at once, before any window, display or store is touched:
// --version, --help, and any other option, which is an error.

#include <optional>
#include <string>
#include <vector>

struct CommandLineAnswer {
  int exitStatus = 0;
  std::string standardOutput;
  std::string standardError;
};

// `arguments` excludes the program name. Nothing when the first argument is not an option: the
// launch arguments then decide which window this process is.
std::optional<CommandLineAnswer> answerCommandLine(const std::vector<std::string>& arguments);

// "Tappora 0.1.0 (42)"
std::string versionLine();
