#pragma once
// The argument of "receive_sync_settings", as both overlays read it.

#include "cache.h"
#include "core/json.h"

#include <optional>

// Decodes a "receive_sync_settings" argument list; prints a console line and returns nothing
// when it is not a list holding one decodable document.
std::optional<CacheState> decodeSettingsArguments(const Json& arguments, int windowId);
