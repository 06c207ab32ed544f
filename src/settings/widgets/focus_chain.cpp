#include "settings/widgets/focus_chain.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>

namespace {

QRect onWindow(const QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

}  // namespace

QList<QWidget*> tabStops(const QWidget* root) {
  QList<QWidget*> stops;
  const QWidget* focus = QApplication::focusWidget();
  for (QWidget* w : root->findChildren<QWidget*>())
    if (w->isVisibleTo(root->window()) && w->isEnabled() && ((w->focusPolicy() & Qt::TabFocus) || w == focus) &&
        !w->focusProxy())
      stops.append(w);
  return stops;
}

QList<QWidget*> inReadingOrder(QList<QWidget*> widgets) {
  std::stable_sort(widgets.begin(), widgets.end(),
                   [](const QWidget* a, const QWidget* b) { return onWindow(a).top() < onWindow(b).top(); });
  QList<QWidget*> ordered;
  qsizetype rowStart = 0;
  while (rowStart < widgets.size()) {
    const QRect first = onWindow(widgets[rowStart]);
    qsizetype rowEnd = rowStart + 1;
    while (rowEnd < widgets.size() && onWindow(widgets[rowEnd]).top() < first.center().y()) ++rowEnd;
    QList<QWidget*> row = widgets.mid(rowStart, rowEnd - rowStart);
    std::stable_sort(row.begin(), row.end(),
                     [](const QWidget* a, const QWidget* b) { return onWindow(a).left() < onWindow(b).left(); });
    ordered += row;
    rowStart = rowEnd;
  }
  return ordered;
}

bool moveFocusAlong(const QList<QWidget*>& chain, bool next) {
  if (chain.isEmpty()) return false;
  const qsizetype at = chain.indexOf(QApplication::focusWidget());
  const qsizetype n = chain.size();
  const qsizetype to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
  chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}
