#pragma once
// The display picker of the Keystroke page: the displays drawn to scale in their desktop
// arrangement (`DisplayPreview`), each as a picture (`DisplayWidget`), the one that shows the band
// with a preview of the panel at the band's alignment.

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "cache.h"
#include "core/observable.h"
#include "platform/displays.h"
#include "settings/widgets/control.h"

class ListArrow;

// A display's rectangle in desktop pixels: its visible position and size, each multiplied by its
// own scale factor (1 when absent; the position (0, 0) when absent).
QRectF desktopRect(const DisplayRecord& display);

// Where the display preview draws its pictures inside an area of `area` size: the scale, the box
// that holds them (centred) and each picture's rectangle in area coordinates. With a zoomed display
// only that one, filling the area as far as its shape allows.
struct DisplayPreviewLayout {
  qreal scale = 0;
  QRectF box;
  std::vector<QRectF> pictures;  // one per display; only the zoomed one when zoomed
};
DisplayPreviewLayout layoutDisplayPreview(const std::vector<DisplayRecord>& displays, std::optional<int> zoomed,
                                          QSizeF area);

// The picture of one display: the wallpaper of the window's theme, cover-scaled and clipped to
// radius 6, the number in white, and on the display chosen for the band (key_stroke_display_number)
// the panel at the band's alignment. With a tap handler it is a button: it tints while hovered and
// calls the handler on a click, Space or Enter; without one it is a picture.
class DisplayWidget : public Control {
  Q_OBJECT
 public:
  DisplayWidget(Observable<CacheState>& cacheState, QString assetDirectory, int displayNumber, qreal scale,
                std::function<void()> onTap, QWidget* parent = nullptr);

  int displayNumber() const { return number_; }
  qreal scale() const { return scale_; }
  bool hasTapHandler() const { return static_cast<bool>(onTap_); }
  // The panel preview's rectangle, or an empty one on a display that does not show the band.
  QRectF panelRect() const;

  static QString wallpaperPath(const QString& assetDirectory, bool dark);

 protected:
  void paintEvent(QPaintEvent*) override;
  bool event(QEvent* event) override;
  bool hitButton(const QPoint& pos) const override { return hasTapHandler() && Control::hitButton(pos); }

 private:
  Observable<CacheState>& cacheState_;
  QString assetDirectory_;
  int number_;
  qreal scale_;
  std::function<void()> onTap_;
};

// The preview area: 480 wide at 16:9 in a background colour of the theme, holding a DisplayWidget
// per display (a tap zooms one) or the zoomed one alone with a back button.
class DisplayPreview : public QWidget {
  Q_OBJECT
 public:
  static constexpr int previewWidth = 480;
  static constexpr int padding = 10;

  DisplayPreview(Observable<CacheState>& cacheState, QString assetDirectory, QWidget* parent = nullptr);
  void setDisplays(std::vector<DisplayRecord> displays);
  const std::vector<DisplayRecord>& displays() const { return displays_; }
  std::optional<int> zoomed() const { return zoomed_; }
  void setZoomed(std::optional<int> zoomed);
  QList<DisplayWidget*> pictures() const { return pictures_; }
  ListArrow* backButton() const { return back_; }
  QSize sizeHint() const override { return {previewWidth, heightForWidth(previewWidth)}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return width * 9 / 16; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void rebuild();

  Observable<CacheState>& cacheState_;
  QString assetDirectory_;
  std::vector<DisplayRecord> displays_;
  std::optional<int> zoomed_;
  QList<DisplayWidget*> pictures_;
  ListArrow* back_;
};
