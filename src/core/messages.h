#pragma once
// The names of the messages that the windows send one another.

namespace message {
// To every window: end the application.
inline constexpr char exitApp[] = "exit_app";
// To window 0: send the settings document to every window.
inline constexpr char triggerSyncSettings[] = "trigger_sync_settings";
// From window 0: the settings document, as the one argument.
inline constexpr char receiveSyncSettings[] = "receive_sync_settings";
// To window 0: bring the settings window to the front, or focus it.
inline constexpr char show[] = "show";
inline constexpr char focus[] = "focus";
// To window 0: a global shortcut was pressed.
inline constexpr char hotkeyCursor[] = "hotkey_cursor";
inline constexpr char hotkeyKeystroke[] = "hotkey_keystroke";
// To window 0: switch the keystroke display on or off.
inline constexpr char enableKeysOverlay[] = "enable_keys_overlay";
inline constexpr char disableKeysOverlay[] = "disable_keys_overlay";
// To window 2: the pointer moved, with its position [x, y].
inline constexpr char mouseMove[] = "mouse_move";
// To window 2: a mouse button went down or up, as ["left" | "right" | "middle", "down" | "up"].
inline constexpr char mouseButton[] = "mouse_button";
// To window 0: whether window 2 can read the input devices in a Wayland session, as one of
// "reading", "denied", "missing".
inline constexpr char inputAccess[] = "input_access";
}  // namespace message
