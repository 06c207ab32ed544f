#pragma once
// What a keycap shows for each key and how wide it is: the label table, the face classes, the
// widths, and the faces themselves (text, glyph or both), painted with QPainter. Every keycap
// template uses these unchanged and only draws its own frame around the face.

#include <QColor>
#include <QMarginsF>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "core/key_code.h"

class QPainter;

// The key's label, or nothing for a key without one (the side-less modifiers).
std::optional<std::string_view> keyLabel(KeyCode key);
// The label shown on a keycap: the key's label, or "Unknown Key"; a character that the table
// lacks shows as the keyboard prints it, letters in capitals (ж: "Ж", ö: "Ö", ß: "ß").
QString keyChar(Key key);

enum class FaceClass { character, modifier, arrow, extra, other };

// The face-class key lists, in their order.
std::span<const KeyCode> characterKeys();
std::span<const KeyCode> modifierFaceKeys();  // the fading modifiers: side-less Meta is not one
std::span<const KeyCode> arrowKeys();
std::span<const KeyCode> extraKeyList();
// The first class that lists the key (character, modifier, arrow, extra), else other; every
// character that the table lacks is a character key.
FaceClass faceClassOf(Key key);

qreal getWidthOfModiferKey(KeyCode key);
qreal getWidthOfOtherKey(KeyCode key);
// The keycap width of a key in its face class (before a template widens it).
qreal keyWidth(Key key);

inline constexpr qreal keycapHeight = 64;

// A face: painted over a keycap box (the whole keycap, or the part the template gives it).
class KeyFace {
 public:
  virtual ~KeyFace() = default;
  virtual void paint(QPainter& painter, const QRectF& box) const = 0;
};

// Paints nothing: the face of a key that none of the modifier faces covers.
class EmptyFace final : public KeyFace {
 public:
  void paint(QPainter&, const QRectF&) const override {}
};

// The label of a character key, centred, at size 24. With a line-height factor the label sits on
// a line box of factor × size (a negative factor collapses the box and lifts the baseline above it);
// without one it is centred on the font's own line height.
class CharacterKey final : public KeyFace {
 public:
  CharacterKey(QString label, QColor color, int weight = 400, std::optional<qreal> lineHeightFactor = -0.2);
  void paint(QPainter& painter, const QRectF& box) const override;
  // The baseline of the label in a box whose vertical centre is `centreY`.
  qreal baseline(qreal centreY) const;

 private:
  QString label_;
  QColor color_;
  int weight_;
  std::optional<qreal> lineHeightFactor_;
};

// Control ("ctrl" under a caret) and Meta ("Windows" under the four-pane logo).
class CtrlKey final : public KeyFace {
 public:
  CtrlKey(KeyCode key, QColor color, bool withLogo);
  void paint(QPainter& painter, const QRectF& box) const override;
  bool leftHanded() const { return leftHanded_; }

 private:
  QColor color_;
  bool withLogo_;
  bool leftHanded_;
};

// Alt: "alt" under an invisible glyph, so that its text lines up with the other modifiers.
class AltKey final : public KeyFace {
 public:
  AltKey(KeyCode key, QColor color);
  void paint(QPainter& painter, const QRectF& box) const override;

 private:
  QColor color_;
  bool leftHanded_;
};

class ShiftKey final : public KeyFace {
 public:
  ShiftKey(KeyCode key, QColor color);
  void paint(QPainter& painter, const QRectF& box) const override;

 private:
  QColor color_;
  bool leftHanded_;
};

class ArrowKey final : public KeyFace {
 public:
  ArrowKey(KeyCode key, QColor color);
  void paint(QPainter& painter, const QRectF& box) const override;
  static std::string_view glyphName(KeyCode key);

 private:
  KeyCode key_;
  QColor color_;
};

// The key the band shows in place of keys typed while typing is private: the lock character, drawn
// as the lock glyph on a character-sized keycap of the chosen template.
inline constexpr Key privacyLockKey = Key::typed(U'\U0001F512', KeyCode::Space);

// The lock glyph, centred as the extra keys' glyphs are.
class LockKey final : public KeyFace {
 public:
  explicit LockKey(QColor color) : color_(color) {}
  void paint(QPainter& painter, const QRectF& box) const override;

 private:
  QColor color_;
};

class ExtraKeys final : public KeyFace {
 public:
  ExtraKeys(KeyCode key, QColor color);
  void paint(QPainter& painter, const QRectF& box) const override;
  // The Material glyph name of an extra key ("help" for any other key).
  static std::string_view getIconFromKey(KeyCode key);

 private:
  KeyCode key_;
  QColor color_;
};

// The label in the lower left of the keycap, at the height of the modifier texts. A label too
// long for one line wraps upwards from there; one that still leaves the key top (`keyTop`, the
// margins of the key top within the face's box) is set smaller, and at the smallest size elided.
class OtherKey final : public KeyFace {
 public:
  static constexpr int bodySize = 14;
  static constexpr int smallestSize = 10;

  OtherKey(QString label, QColor color, QMarginsF keyTop = {});
  void paint(QPainter& painter, const QRectF& box) const override;

 private:
  QString label_;
  QColor color_;
  QMarginsF keyTop_;
};

// The modifier face of a key: CtrlKey, AltKey or ShiftKey; an EmptyFace for any other key.
std::unique_ptr<KeyFace> getKeyName(KeyCode key, QColor color);

// The four-pane logo of the Meta keys, painted into `box` (the right and bottom panes reach past it).
class WindowsLogoPainter {
 public:
  explicit WindowsLogoPainter(QColor color) : color_(color) {}
  void paint(QPainter& painter, const QRectF& box) const;

 private:
  QColor color_;
};

// Face details in which the keycap templates differ.
struct FaceOptions {
  int characterWeight = 400;
  std::optional<qreal> characterLineHeight = -0.2;
  // Modifier faces take the scheme's text colour instead of its modifier text colour.
  bool modifierUsesTextColor = false;
  // Where the key top lies within the face's box, as margins: labels stay inside it.
  QMarginsF keyTop{6, 4, 6, 10};
};

// The face of `key` in the colours given: `textColor` for most faces, `modifierTextColor` for the
// modifier faces.
std::unique_ptr<KeyFace> makeKeyFace(Key key, QColor textColor, QColor modifierTextColor, const FaceOptions& options);
