#pragma once
// The folder of the running executable, known before the UI toolkit starts (for --version and the
// asset tree check).

#include <filesystem>

std::filesystem::path executableDir();
