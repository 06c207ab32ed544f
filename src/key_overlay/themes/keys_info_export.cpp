#include "key_overlay/themes/keys_info_export.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>

#include "core/modifier_keys.h"
#include "fonts/app_fonts.h"

namespace {

constexpr std::array<const char*, keyCodeCount> labels = {
#define TAPPORA_KEY_LABEL(name, label) label,
    TAPPORA_KEYS(TAPPORA_KEY_LABEL)
#undef TAPPORA_KEY_LABEL
};

using K = KeyCode;

constexpr std::array characterList = {
    K::KeyA,      K::KeyB,   K::KeyC,         K::KeyD,        K::KeyE,   K::KeyF,   K::KeyG,   K::KeyH,      K::KeyI,
    K::KeyJ,      K::KeyK,   K::KeyL,         K::KeyM,        K::KeyN,   K::KeyO,   K::KeyP,   K::KeyQ,      K::KeyR,
    K::KeyS,      K::KeyT,   K::KeyU,         K::KeyV,        K::KeyW,   K::KeyX,   K::KeyY,   K::KeyZ,      K::Digit1,
    K::Digit2,    K::Digit3, K::Digit4,       K::Digit5,      K::Digit6, K::Digit7, K::Digit8, K::Digit9,    K::Digit0,
    K::Minus,     K::Equal,  K::BracketRight, K::BracketLeft, K::Comma,  K::Period, K::Slash,  K::Semicolon, K::Quote,
    K::Backquote, K::F1,     K::F2,           K::F3,          K::F4,     K::F5,     K::F6,     K::F7,        K::F8,
    K::F9,        K::F10,    K::F11,          K::F12,         K::Fn};
static_assert(characterList.size() == 59);

constexpr std::array arrowList = {K::ArrowLeft, K::ArrowRight, K::ArrowUp, K::ArrowDown};

constexpr std::array extraList = {K::BrightnessDown, K::BrightnessUp,   K::MediaRewind,        K::MediaFastForward,
                                  K::MediaPlay,      K::MediaTrackNext, K::MediaTrackPrevious, K::VolumeUp,
                                  K::VolumeDown,     K::VolumeMute};

template <std::size_t N>
bool contains(const std::array<KeyCode, N>& list, KeyCode key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

// Glyph and text metrics, measured once.
struct TextStyle {
  QFont font;
  qreal ascent;
  qreal descent;
};

const TextStyle& bodyStyle() {
  static const TextStyle style = [] {
    QFont f = app_fonts::inter(14);
    QFontMetricsF m(f);
    return TextStyle{f, m.ascent(), m.descent()};
  }();
  return style;
}

const TextStyle& characterStyle(int weight) {
  static const TextStyle regular = [] {
    QFont f = app_fonts::inter(24, 400);
    QFontMetricsF m(f);
    return TextStyle{f, m.ascent(), m.descent()};
  }();
  static const TextStyle medium = [] {
    QFont f = app_fonts::inter(24, 500);
    QFontMetricsF m(f);
    return TextStyle{f, m.ascent(), m.descent()};
  }();
  return weight >= 500 ? medium : regular;
}

// An icon glyph centred in a size × size box, on a line box exactly `size` high.
void paintGlyph(QPainter& painter, const app_fonts::Glyph& glyph, qreal size, const QRectF& box, const QColor& color) {
  if (!glyph.valid() || color.alpha() == 0) return;
  QFont font(glyph.family);
  font.setPixelSize(qRound(size));
  font.setHintingPreference(QFont::PreferNoHinting);
  QFontMetricsF m(font);
  const qreal lineHeight = m.ascent() + m.descent();
  const qreal baseline =
      box.top() + (box.height() - size) / 2 + (lineHeight > 0 ? size * m.ascent() / lineHeight : size);
  const qreal x = box.left() + (box.width() - m.horizontalAdvance(glyph.text)) / 2;
  painter.setFont(font);
  painter.setPen(color);
  painter.drawText(QPointF(x, baseline), glyph.text);
}

// One line of body text whose line box starts at `top`; aligned left at `x` or right ending at `x`.
void paintBodyText(QPainter& painter, const QString& text, qreal x, qreal top, bool alignRight, const QColor& color) {
  const TextStyle& s = bodyStyle();
  painter.setFont(s.font);
  painter.setPen(color);
  const qreal left = alignRight ? x - QFontMetricsF(s.font).horizontalAdvance(text) : x;
  painter.drawText(QPointF(left, top + s.ascent), text);
}

constexpr qreal faceGlyph = 16;
constexpr qreal faceGap = 4;
constexpr qreal faceVertical = 8;

// The column of a modifier face: glyph row at the top of `inner`, then the gap, then the text row.
qreal textRowTop(const QRectF& inner) { return inner.top() + faceGlyph + faceGap; }

// The column of Control and Alt: inset on the outer side (the left one for a left-hand key).
QRectF sideModifierInner(const QRectF& box, bool leftHanded) {
  return leftHanded ? box.adjusted(14, faceVertical, 0, -faceVertical)
                    : box.adjusted(0, faceVertical, -14, -faceVertical);
}

// A modifier's text row, flush with the column's outer edge: left for a left-hand key, else right.
void paintModifierText(QPainter& painter, const QString& text, const QRectF& inner, bool leftHanded,
                       const QColor& color) {
  paintBodyText(painter, text, leftHanded ? inner.left() : inner.right(), textRowTop(inner), !leftHanded, color);
}

}  // namespace

std::optional<std::string_view> keyLabel(KeyCode key) {
  const char* label = labels.at(static_cast<std::size_t>(key));
  if (!label) return std::nullopt;
  return std::string_view(label);
}

QString keyChar(Key key) {
  if (key.isCharacter()) {
    // Simple case mapping: one character stays one character (ß has no capital on keyboards).
    const char32_t upper = QChar::toUpper(key.character);
    return QString::fromUcs4(&upper, 1);
  }
  const auto label = keyLabel(key.code);
  return label ? QString::fromUtf8(label->data(), static_cast<qsizetype>(label->size()))
               : QStringLiteral("Unknown Key");
}

std::span<const KeyCode> characterKeys() { return characterList; }
std::span<const KeyCode> modifierFaceKeys() { return fadingModifierKeys; }
std::span<const KeyCode> arrowKeys() { return arrowList; }
std::span<const KeyCode> extraKeyList() { return extraList; }

FaceClass faceClassOf(Key key) {
  if (key.isCharacter() || contains(characterList, key.code)) return FaceClass::character;
  if (isFadingModifierKey(key)) return FaceClass::modifier;
  if (contains(arrowList, key.code)) return FaceClass::arrow;
  if (contains(extraList, key.code)) return FaceClass::extra;
  return FaceClass::other;
}

qreal getWidthOfModiferKey(KeyCode key) {
  switch (key) {
    case K::ShiftLeft:
    case K::ShiftRight:
      return 136;
    case K::MetaLeft:
    case K::MetaRight:
      return 100;
    case K::AltLeft:
    case K::AltRight:
      return 90;
    default:
      return 70;
  }
}

qreal getWidthOfOtherKey(KeyCode key) {
  switch (key) {
    case K::CapsLock:
    case K::Backspace:
    case K::Enter:
      return 128;
    case K::Space:
      return 140;
    case K::Tab:
      return 80;
    case K::Escape:
      return 100;
    default:
      return 120;
  }
}

qreal keyWidth(Key key) {
  switch (faceClassOf(key)) {
    case FaceClass::character:
      return 64;
    case FaceClass::modifier:
      return getWidthOfModiferKey(key.code);
    case FaceClass::arrow:
    case FaceClass::extra:
      return 90;
    case FaceClass::other:
      return getWidthOfOtherKey(key.code);
  }
  return 120;
}

CharacterKey::CharacterKey(QString label, QColor color, int weight, std::optional<qreal> lineHeightFactor)
    : label_(std::move(label)), color_(color), weight_(weight), lineHeightFactor_(lineHeightFactor) {}

qreal CharacterKey::baseline(qreal centreY) const {
  const TextStyle& s = characterStyle(weight_);
  const qreal natural = s.ascent + s.descent;
  if (!lineHeightFactor_) return centreY - natural / 2 + s.ascent;
  // The line box is factor × size high, split between ascent and descent in the font's proportion.
  const qreal box = *lineHeightFactor_ * 24;
  const qreal ascent = box * s.ascent / natural;
  const qreal laidOut = std::max<qreal>(0, box);  // a layout box is never negative
  return centreY - laidOut / 2 + ascent;
}

void CharacterKey::paint(QPainter& painter, const QRectF& box) const {
  const TextStyle& s = characterStyle(weight_);
  painter.setFont(s.font);
  painter.setPen(color_);
  const qreal x = box.center().x() - QFontMetricsF(s.font).horizontalAdvance(label_) / 2;
  painter.drawText(QPointF(x, baseline(box.center().y())), label_);
}

CtrlKey::CtrlKey(KeyCode key, QColor color, bool withLogo)
    : color_(color), withLogo_(withLogo), leftHanded_(key == K::ControlLeft || key == K::MetaLeft) {}

void CtrlKey::paint(QPainter& painter, const QRectF& box) const {
  const QRectF inner = sideModifierInner(box, leftHanded_);
  const qreal glyphLeft = leftHanded_ ? inner.right() - 12 - faceGlyph : inner.left() + 12;
  const QRectF glyphBox(glyphLeft, inner.top(), faceGlyph, faceGlyph);
  if (withLogo_)
    WindowsLogoPainter(color_).paint(painter, glyphBox);
  else
    paintGlyph(painter, app_fonts::materialGlyph("keyboard_arrow_up"), faceGlyph, glyphBox, color_);
  const QString text = withLogo_ ? QStringLiteral("Windows") : QStringLiteral("ctrl");
  paintModifierText(painter, text, inner, leftHanded_, color_);
}

AltKey::AltKey(KeyCode key, QColor color) : color_(color), leftHanded_(key == K::AltLeft) {}

void AltKey::paint(QPainter& painter, const QRectF& box) const {
  // The glyph row holds a fully transparent caret: only its space counts.
  paintModifierText(painter, QStringLiteral("alt"), sideModifierInner(box, leftHanded_), leftHanded_, color_);
}

ShiftKey::ShiftKey(KeyCode key, QColor color) : color_(color), leftHanded_(key == K::ShiftLeft) {}

void ShiftKey::paint(QPainter& painter, const QRectF& box) const {
  const QRectF inner = box.adjusted(16, faceVertical, -16, -faceVertical);
  const qreal glyphLeft = leftHanded_ ? inner.right() - faceGlyph : inner.left();
  paintGlyph(painter, app_fonts::shiftGlyph(), faceGlyph, QRectF(glyphLeft, inner.top(), faceGlyph, faceGlyph), color_);
  paintModifierText(painter, QStringLiteral("Shift"), inner, leftHanded_, color_);
}

ArrowKey::ArrowKey(KeyCode key, QColor color) : key_(key), color_(color) {}

std::string_view ArrowKey::glyphName(KeyCode key) {
  switch (key) {
    case K::ArrowLeft:
      return "arrow_left";
    case K::ArrowRight:
      return "arrow_right";
    case K::ArrowUp:
      return "arrow_drop_up";
    default:
      return "arrow_drop_down";
  }
}

void ArrowKey::paint(QPainter& painter, const QRectF& box) const {
  const QRectF glyphBox(box.center().x() - 12, box.center().y() - 12 - 2, 24, 24);
  paintGlyph(painter, app_fonts::materialGlyph(glyphName(key_)), 24, glyphBox, color_);
}

void LockKey::paint(QPainter& painter, const QRectF& box) const {
  const QRectF glyphBox(box.center().x() - 12, box.center().y() - 12 - 2, 24, 24);
  paintGlyph(painter, app_fonts::materialGlyph("lock"), 24, glyphBox, color_);
}

ExtraKeys::ExtraKeys(KeyCode key, QColor color) : key_(key), color_(color) {}

std::string_view ExtraKeys::getIconFromKey(KeyCode key) {
  switch (key) {
    case K::BrightnessDown:
      return "brightness_low";
    case K::BrightnessUp:
      return "brightness_high";
    case K::MediaRewind:
      return "fast_rewind";
    case K::MediaFastForward:
      return "fast_forward";
    case K::MediaTrackNext:
      return "skip_next";
    case K::MediaTrackPrevious:
      return "skip_previous";
    case K::MediaPlay:
      return "play_arrow";
    case K::VolumeUp:
      return "volume_up";
    case K::VolumeDown:
      return "volume_down";
    case K::VolumeMute:
      return "volume_mute";
    default:
      return "help";
  }
}

void ExtraKeys::paint(QPainter& painter, const QRectF& box) const {
  const QRectF glyphBox(box.center().x() - 12, box.center().y() - 12 - 2, 24, 24);
  paintGlyph(painter, app_fonts::materialGlyph(getIconFromKey(key_)), 24, glyphBox, color_);
}

OtherKey::OtherKey(QString label, QColor color, QMarginsF keyTop)
    : label_(std::move(label)), color_(color), keyTop_(keyTop) {}

namespace {

// The lines of `text` wrapped to `width` in `font`, with the height of one line.
struct WrappedLabel {
  QStringList lines;
  qreal lineHeight = 0;
  qreal height() const { return lines.size() * lineHeight; }
};

WrappedLabel wrapLabel(const QString& text, const QFont& font, qreal width) {
  const QFontMetricsF m(font);
  WrappedLabel wrapped{{}, m.height()};
  QString line;
  for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
    if (line.isEmpty() || m.horizontalAdvance(longer) <= width)
      line = longer;
    else {
      wrapped.lines << line;
      line = word;
    }
  }
  if (!line.isEmpty()) wrapped.lines << line;
  return wrapped;
}

bool fitsWidth(const WrappedLabel& wrapped, const QFont& font, qreal width) {
  const QFontMetricsF m(font);
  return std::all_of(wrapped.lines.begin(), wrapped.lines.end(),
                     [&](const QString& l) { return m.horizontalAdvance(l) <= width; });
}

}  // namespace

void OtherKey::paint(QPainter& painter, const QRectF& box) const {
  // Below an invisible 16-pixel glyph row, where the modifier faces have their text.
  const QRectF inner = box.adjusted(16, faceVertical, -16, -faceVertical);
  const QRectF keyTop = box.marginsRemoved(keyTop_);
  const qreal width = std::max<qreal>(inner.width(), 1);
  const qreal rowTop = textRowTop(inner);
  QFont font = bodyStyle().font;
  painter.setPen(color_);
  for (int size = bodySize; size >= smallestSize; --size) {
    font.setPixelSize(size);
    const WrappedLabel wrapped = wrapLabel(label_, font, width);
    const qreal oneLine = QFontMetricsF(font).height();
    // One line sits on the text row; more lines grow upwards from its bottom, within the key top.
    const qreal bottom = std::min(rowTop + oneLine, keyTop.bottom());
    const qreal top = wrapped.lines.size() <= 1 ? std::min(rowTop, bottom - oneLine) : bottom - wrapped.height();
    if (top < keyTop.top() || !fitsWidth(wrapped, font, width)) continue;
    painter.setFont(font);
    const qreal ascent = QFontMetricsF(font).ascent();
    for (qsizetype i = 0; i < wrapped.lines.size(); ++i)
      painter.drawText(QPointF(inner.left(), top + i * wrapped.lineHeight + ascent), wrapped.lines[i]);
    return;
  }
  // Nothing fits: one line at the smallest size, cut short.
  painter.setFont(font);
  const QFontMetricsF m(font);
  const qreal top = std::min(rowTop, keyTop.bottom() - m.height());
  painter.drawText(QPointF(inner.left(), top + m.ascent()), m.elidedText(label_, Qt::ElideRight, width));
}

std::unique_ptr<KeyFace> getKeyName(KeyCode key, QColor color) {
  switch (key) {
    case K::ControlLeft:
    case K::ControlRight:
    case K::Control:
      return std::make_unique<CtrlKey>(key, color, false);
    case K::MetaLeft:
    case K::MetaRight:
    case K::Meta:
      return std::make_unique<CtrlKey>(key, color, true);
    case K::ShiftLeft:
    case K::ShiftRight:
    case K::Shift:
      return std::make_unique<ShiftKey>(key, color);
    case K::AltLeft:
    case K::AltRight:
    case K::Alt:
      return std::make_unique<AltKey>(key, color);
    default:
      return std::make_unique<EmptyFace>();
  }
}

void WindowsLogoPainter::paint(QPainter& painter, const QRectF& box) const {
  const qreal w = box.width(), h = box.height(), x = box.left(), y = box.top();
  auto pane = [&](qreal l, qreal t, qreal r, qreal b) {
    return QRectF(QPointF(x + l * w, y + t * h), QPointF(x + r * w, y + b * h));
  };
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  path.addRect(pane(0.74, 0.74, 1.21, 1.21));
  path.addRect(pane(0.2, 0.74, 0.68, 1.21));
  path.addRect(pane(0.74, 0.2, 1.21, 0.68));
  path.addRect(pane(0.2, 0.2, 0.68, 0.68));
  painter.fillPath(path, color_);
}

std::unique_ptr<KeyFace> makeKeyFace(Key key, QColor textColor, QColor modifierTextColor, const FaceOptions& options) {
  if (key == privacyLockKey) return std::make_unique<LockKey>(textColor);
  switch (faceClassOf(key)) {
    case FaceClass::character:
      return std::make_unique<CharacterKey>(keyChar(key), textColor, options.characterWeight,
                                            options.characterLineHeight);
    case FaceClass::modifier:
      return getKeyName(key.code, options.modifierUsesTextColor ? textColor : modifierTextColor);
    case FaceClass::arrow:
      return std::make_unique<ArrowKey>(key.code, textColor);
    case FaceClass::extra:
      return std::make_unique<ExtraKeys>(key.code, textColor);
    case FaceClass::other:
      return std::make_unique<OtherKey>(keyChar(key), textColor, options.keyTop);
  }
  return std::make_unique<EmptyFace>();
}
