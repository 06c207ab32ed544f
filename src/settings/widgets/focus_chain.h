#pragma once
// The Tab order of the settings window and its dialogs: the order a reader takes, top to bottom
// and, within a row, left to right, whatever order the widgets were made in.

#include <QList>

class QWidget;

// The widgets inside `root` that Tab stops at: shown, enabled and taking the Tab focus, and the
// focus widget wherever it is (a tile that the arrow keys reached), so that Tab goes on from it.
QList<QWidget*> tabStops(const QWidget* root);

// `widgets` in reading order. A widget whose top lies above the middle of the first widget of a
// row belongs to that row (controls of one row differ a little in height).
QList<QWidget*> inReadingOrder(QList<QWidget*> widgets);

// Moves the focus from the focus widget to the next (or previous) widget of `chain`, wrapping at
// the ends (from outside the chain: to its first or last). False for an empty chain.
bool moveFocusAlong(const QList<QWidget*>& chain, bool next);
