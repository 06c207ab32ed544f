#pragma once
// The application fonts: Inter for text (the keycaps and the settings window), Material Icons and
// the Fluent system icons for glyphs. Each is added once per process; glyphs are looked up by name.

#include <QFont>
#include <QString>
#include <string_view>

namespace app_fonts {

// Where the built asset tree lives (the folder that holds `assets/`); by default the asset root
// found for the executable (core/asset_root.h). Call before the first keycap is drawn.
void setAppDir(const QString& dir);

// Adds the application fonts; later calls do nothing.
void ensureLoaded();

// Inter at a pixel size and weight (400 regular, 500 medium).
QFont inter(qreal pixelSize, int weight = 400);
QFont material(qreal pixelSize);

// The code point of a Material Icons glyph by its name ("keyboard_arrow_up"); 0 when unknown.
char32_t materialCodePoint(std::string_view name);

// One glyph of an icon font.
struct Glyph {
  QString text;
  QString family;
  bool valid() const { return !text.isEmpty() && !family.isEmpty(); }
};
Glyph materialGlyph(std::string_view name);

// The Shift glyph: "KeyboardShift16Regular" of FluentSystemIcons-Regular (U+E750 in the pinned
// release), or the Material "keyboard_capslock" glyph when that font is not in the asset tree.
const Glyph& shiftGlyph();
bool fluentAvailable();

}  // namespace app_fonts
