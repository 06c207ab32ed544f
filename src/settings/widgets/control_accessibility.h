#pragma once
// What a screen reader learns of the settings window: the role, name, state and actions of every
// control (Control, ValueControl, the drop-down and the text fields), and of the containers and
// texts around them, and where each one is on the screen. Qt itself gives widgets their places in
// its own pixels, which at a scale factor other than 1 are not the screen's; here they are.

#include <QRect>

class QWidget;

// Registers the interfaces with Qt, once per process; every control asks for it when it is built.
void installControlAccessibility();

// `rect`, global and in Qt's pixels, in the pixels of the screen that shows `widget`.
QRect toScreenPixels(const QWidget* widget, const QRect& rect);
