#pragma once
// One keycap of the overlay: its key, colour scheme, identity and press animation, and the face it
// shows. Each template (default, laptop, …) is a subclass that paints its own frame.

#include <QColor>
#include <QEasingCurve>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

#include "core/key_code.h"
#include "key_overlay/themes/keys_info_export.h"
#include "model/keystroke_theme.h"

class QPainter;

// The emphasized easing curve: two cubic segments through (0.166666, 0.4).
const QEasingCurve& emphasizedCurve();

// The press animation of one keycap: its controller runs linearly from 0.3 to 1.0 in 100 ms from
// its start; the keycap's scale is the emphasized curve of that value.
class KeyPressAnimation {
 public:
  using Clock = std::chrono::system_clock;
  static constexpr std::chrono::milliseconds duration{100};
  static constexpr double lowerBound = 0.3;

  // A keycap that never started its animation stands at full size.
  KeyPressAnimation() = default;
  void start(Clock::time_point at) { start_ = at; }
  bool started() const { return start_.has_value(); }
  double value(Clock::time_point now) const;
  double scale(Clock::time_point now) const;
  bool running(Clock::time_point now) const;

 private:
  std::optional<Clock::time_point> start_;
};

// A path of a rectangle with one radius for both top corners and one for both bottom corners.
QPainterPath roundedRectPath(const QRectF& rect, qreal topRadius, qreal bottomRadius);

class KeyCapTheme;

// The keycap of the template named `name` in the catalogue (keystrokeTemplates()); a name that
// none has gives the Default template. Previews pass no identity.
std::unique_ptr<KeyCapTheme> getThemeWidget(const QString& name, Key key, const KeyThemeScheme& scheme,
                                            std::optional<QString> identity = std::nullopt);

class KeyCapTheme {
 public:
  KeyCapTheme(Key key, KeyThemeScheme theme, std::optional<QString> identity);
  virtual ~KeyCapTheme() = default;
  KeyCapTheme(const KeyCapTheme&) = delete;
  KeyCapTheme& operator=(const KeyCapTheme&) = delete;

  // The template's name as the settings store it ("Default", "Laptop", …).
  const QString& templateName() const { return templateName_; }

  Key logicalKey() const { return key_; }
  const KeyThemeScheme& theme() const { return theme_; }
  QString keyChar() const { return ::keyChar(key_); }
  const std::optional<QString>& identity() const { return identity_; }
  // Whether the key has a modifier face (and so takes the scheme's modifier colours).
  bool isModifier() const { return faceClassOf(key_) == FaceClass::modifier; }

  // The keycap's own width; the panel adds 8 pixels of space after it.
  virtual qreal width() const { return keyWidth(key_); }
  static constexpr qreal height = keycapHeight;
  static constexpr qreal spacing = 8;

  // A keycap kept across rebuilds takes the scheme in force.
  void setTheme(KeyThemeScheme theme);

  // How many presses in a row the keycap stands for; from 2 on, a count badge ("×2") in the keycap's
  // colours follows it.
  void setRepeatCount(int count) { repeat_ = count; }
  int repeatCount() const { return repeat_; }
  // The badge's rectangle for a keycap at `origin`; empty without a badge.
  QRectF badgeRect(QPointF origin) const;
  // The keycap and its badge: the width the panel gives them before the spacing that follows.
  qreal slotWidth() const;
  // What painting the keycap and its badge at `origin` may touch.
  QRectF slotBounds(QPointF origin) const { return paintBounds(origin) | badgeRect(origin); }

  KeyPressAnimation& animation() { return animation_; }
  const KeyPressAnimation& animation() const { return animation_; }

  // Paints the keycap with its top-left corner at `origin`, scaled by `scale` about its bottom centre.
  void paint(QPainter& painter, QPointF origin, qreal scale = 1.0) const;
  // The area that painting at `origin` may touch, at full scale (borders and bands outside the box
  // included).
  virtual QRectF paintBounds(QPointF origin) const;

  // Colour rules of the scheme for this keycap: the modifier colour when present, else the normal one.
  OptionalArgb keyColour() const;
  OptionalArgb shadowColour() const;
  QColor textColour() const { return toQColor(theme_.textColor); }
  QColor modifierTextColour() const { return toQColor(theme_.modifierKeyTextColor.value_or(theme_.textColor)); }

 protected:
  virtual FaceOptions faceOptions() const { return {}; }
  // Paints the frame into `box` (width() × 64).
  virtual void paintFrame(QPainter& painter, const QRectF& box) const = 0;
  // The part of the box the face lies over.
  virtual QRectF faceBox(const QRectF& box) const { return box; }
  // Moves modifier faces down by this much.
  virtual qreal modifierFaceOffset() const { return 0; }
  // Builds the face once the subclass exists; the constructors of the templates call it.
  void buildFace();

 private:
  friend std::unique_ptr<KeyCapTheme> getThemeWidget(const QString&, Key, const KeyThemeScheme&,
                                                     std::optional<QString>);
  void paintDirect(QPainter& painter, const QRectF& box) const;
  void paintBadge(QPainter& painter, QPointF origin) const;
  const QImage& cachedImage(qreal dpr, QPointF fraction) const;

  Key key_;
  QString templateName_;
  KeyThemeScheme theme_;
  std::optional<QString> identity_;
  KeyPressAnimation animation_;
  int repeat_ = 1;
  std::unique_ptr<KeyFace> face_;
  mutable QImage cache_;
  mutable qreal cacheDpr_ = 0;
  mutable QPointF cacheFraction_;
};

// Fills `path` when the colour is present.
void fillIfPresent(QPainter& painter, const QPainterPath& path, const OptionalArgb& colour);

// The identity of a keycap for a key pressed at `time`: the label and the time, or "Unknown Key"
// and the time twice for a key without a label.
QString keycapIdentity(Key key, const QString& time);
