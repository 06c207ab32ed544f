#include "app/command_line.h"

#include "core/build_info.h"

namespace {

std::string helpText() {
  return "Usage:\n"
         "  tappora                             Start Tappora: the settings window and both overlays.\n"
         "  tappora multi_window <id> <json>    Run one overlay window; Tappora starts these itself.\n"
         "  tappora --version                   Print the version and exit.\n"
         "  tappora --help                      Print this help and exit.\n";
}

}  // namespace

std::string versionLine() {
  return std::string("Tappora ") + buildInfo().version + " (" + buildInfo().buildNumber + ")";
}

std::optional<CommandLineAnswer> answerCommandLine(const std::vector<std::string>& arguments,
                                                   const AssetRootSearch& assets) {
  if (arguments.empty() || !arguments[0].starts_with('-')) return std::nullopt;
  const std::string& option = arguments[0];
  if (arguments.size() == 1 && option == "--version") {
    if (!assets.found()) return CommandLineAnswer{1, versionLine() + "\n", missingAssetsMessage(assets)};
    return CommandLineAnswer{0, versionLine() + "\nAssets: " + (assets.root / "assets").string() + "\n", ""};
  }
  if (arguments.size() == 1 && (option == "--help" || option == "-h")) return CommandLineAnswer{0, helpText(), ""};
  const std::string error = arguments.size() > 1 && (option == "--version" || option == "--help" || option == "-h")
                                ? "tappora: " + option + " takes no arguments\n"
                                : "tappora: unknown option '" + option + "'\n";
  return CommandLineAnswer{2, "", error + helpText()};
}
