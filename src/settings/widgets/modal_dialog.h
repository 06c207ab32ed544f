#pragma once
// Modal dialogs of the settings window, drawn inside the window over a blurred, dimmed image of
// it: a centred card in the surface colour with a title, an optional text or content widget, and
// centred buttons. While open, clicks do not reach the window, Tab cycles through the dialog's
// controls only, and Escape closes it. Closing deletes the dialog.
//
//   auto* dialog = new ModalDialog(window);
//   dialog->setTitle("Exit Tappora");
//   dialog->setText("Are you sure you want to exit the app?");
//   connect(dialog->addButton("Cancel", false), &DialogButton::clicked, dialog, &ModalDialog::close);
//   connect(dialog->addButton("Exit", true), &DialogButton::clicked, ...);
//   dialog->open();

#include "settings/widgets/control.h"

#include <QImage>
#include <QPointer>

class QLabel;
class QHBoxLayout;
class QVBoxLayout;

// A dialog button: a label in the primary text colour, corner radius 8, and a 2-pixel border that
// is transparent (plain) or in the theme's border colour (outlined). Click, Space or Enter press it
// (`clicked`).
class DialogButton : public Control {
  Q_OBJECT
 public:
  DialogButton(QString label, bool outlined, QWidget* parent = nullptr);
  QString label() const { return label_; }
  bool isOutlined() const { return outlined_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString label_;
  bool outlined_;
};

class ModalDialog : public QWidget {
  Q_OBJECT
 public:
  // The dialog covers the top-level window of `window`.
  explicit ModalDialog(QWidget* window);

  void setTitle(const QString& title);
  // Body text, centred; line breaks are kept.
  void setText(const QString& text);
  // A widget below the text (for dialogs with more than a sentence); the dialog owns it.
  void setContent(QWidget* content);
  // Buttons sit centred in the order added; the first one takes the focus on open.
  DialogButton* addButton(const QString& label, bool outlined);
  // A click on the backdrop closes the dialog (off by default).
  void setDismissOnBackdropClick(bool dismiss) { dismissOnBackdrop_ = dismiss; }
  // The card's width (380 by default), within the window less a margin.
  void setCardWidth(int width);

  QWidget* card() const { return card_; }
  QLabel* titleLabel() const { return title_; }
  QLabel* textLabel() const { return text_; }
  QList<DialogButton*> buttons() const { return buttons_; }
  // The blurred image behind the card, taken when the dialog opened (or the window resized).
  const QImage& backdrop() const { return backdrop_; }

  void open();
  // Hides the dialog, gives the focus back, emits closed and deletes the dialog.
  void close();

  // A Gaussian blur with the given sigma (radius 1 blurs with sigma 1).
  static QImage blur(const QImage& image, qreal sigma);

 signals:
  void closed();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void takeBackdrop();
  void placeCard();

  QWidget* card_;
  QVBoxLayout* cardLayout_;
  QLabel* title_;
  QLabel* text_;
  QWidget* content_ = nullptr;
  QHBoxLayout* buttonRow_;
  QList<DialogButton*> buttons_;
  QImage backdrop_;
  QPointer<QWidget> focusBefore_;
  bool dismissOnBackdrop_ = false;
  int cardWidth_;
  bool closing_ = false;
};
