#include "core/asset_root.h"

AssetRootSearch findAssetRoot(const std::filesystem::path& executableDir) {
  namespace fs = std::filesystem;
  AssetRootSearch search;
  const fs::path dir = executableDir.lexically_normal();
  for (const fs::path& root : {dir, (dir / ".." / "share" / "tappora").lexically_normal()}) {
    fs::path assets = root / "assets";
    search.tried.push_back(assets);
    std::error_code error;
    if (fs::is_directory(assets, error)) {
      search.root = root;
      break;
    }
  }
  return search;
}

std::filesystem::path assetRootOr(const std::filesystem::path& executableDir) {
  AssetRootSearch search = findAssetRoot(executableDir);
  return search.found() ? search.root : executableDir;
}

std::string missingAssetsMessage(const AssetRootSearch& search) {
  std::string text = "Tappora cannot find its asset tree (sounds, fonts, images). Looked in:\n";
  for (const auto& path : search.tried) text += "  " + path.string() + "\n";
  text += "Reinstall Tappora, or run it from its build folder after building the target tappora_assets.\n";
  return text;
}
