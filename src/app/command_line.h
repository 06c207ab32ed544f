#pragma once
// The options that Tappora answers at once, before any window, display or store is touched:
// --version, --help, and any other option, which is an error.

#include "core/asset_root.h"

#include <optional>
#include <string>
#include <vector>

struct CommandLineAnswer {
  int exitStatus = 0;
  std::string standardOutput;
  std::string standardError;
};

// `arguments` excludes the program name. Nothing when the first argument is not an option: the
// launch arguments then decide which window this process is. --version also tells where the asset
// tree is, and fails with status 1 when `assets` found none, so an installation can be checked.
std::optional<CommandLineAnswer> answerCommandLine(const std::vector<std::string>& arguments,
                                                   const AssetRootSearch& assets);

// "Tappora 0.1.0 (42)"
std::string versionLine();
