#pragma once
// One Material Icons glyph, by name, in a text colour of the current theme.

#include <QWidget>

#include <string>

class GlyphIcon : public QWidget {
  Q_OBJECT
 public:
  enum class Tone { primary, secondary, white };
  GlyphIcon(std::string name, int pixelSize, Tone tone = Tone::secondary, QWidget* parent = nullptr);

  const std::string& name() const { return name_; }
  void setTone(Tone tone);
  QSize sizeHint() const override { return {size_, size_}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::string name_;
  int size_;
  Tone tone_;
};
