#pragma once
// The keystroke panel as the settings window previews it: Left Meta, Alt and A, drawn by a keycap
// template in a colour scheme with the overlay's own keycap and panel code, so that a preview
// always looks like the overlay.

#include "key_overlay/themes/key_cap.h"

#include <QWidget>

#include <memory>
#include <vector>

class PreviewPanel {
 public:
  PreviewPanel(const QString& templateName, const KeyThemeScheme& scheme);

  const QString& templateName() const { return templateName_; }
  const KeyThemeScheme& scheme() const { return scheme_; }
  const std::vector<std::unique_ptr<KeyCapTheme>>& keycaps() const { return keycaps_; }
  // The panel at full size.
  QSizeF size() const;
  // Paints the panel at `origin`, scaled by `scale` about that corner.
  void paint(QPainter& painter, QPointF origin, qreal scale = 1.0) const;

 private:
  QString templateName_;
  KeyThemeScheme scheme_;
  std::vector<std::unique_ptr<KeyCapTheme>> keycaps_;
};

// A preview panel that fits its widget: scaled down (never up) and centred.
class KeycapPreview : public QWidget {
  Q_OBJECT
 public:
  explicit KeycapPreview(QWidget* parent = nullptr);
  void setLook(const QString& templateName, const KeyThemeScheme& scheme);
  const PreviewPanel* panel() const { return panel_.get(); }
  // The scale the panel is drawn at, and where.
  qreal panelScale() const;
  QRectF panelRect() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::unique_ptr<PreviewPanel> panel_;
};
