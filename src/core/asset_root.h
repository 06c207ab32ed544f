#pragma once
// Where Tappora's asset tree (the folder "assets" that the asset paths such as
// "assets/sounds/nk-cream/config.json" start with) is found: beside the executable when it runs from
// its build folder, or in ../share/tappora when it runs installed (/usr/bin/tappora with
// /usr/share/tappora/assets, also below a staging folder or any other prefix).

#include <filesystem>
#include <string>
#include <vector>

struct AssetRootSearch {
  std::filesystem::path root;                // the folder that holds "assets"; empty when none does
  std::vector<std::filesystem::path> tried;  // every asset folder looked at, in order
  bool found() const { return !root.empty(); }
};

// Looks for the asset tree of the executable in the folder `executableDir`.
AssetRootSearch findAssetRoot(const std::filesystem::path& executableDir);

// The found root, or `executableDir` itself when none holds the tree (its paths then fail to load,
// one by one, as the asset that is missing).
std::filesystem::path assetRootOr(const std::filesystem::path& executableDir);

// The console lines for a search that found nothing: what is missing and every path tried.
std::string missingAssetsMessage(const AssetRootSearch& search);
