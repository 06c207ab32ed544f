#pragma once
// A key overlay without a window: the key state, its listener and fakes for what the listener
// starts, driven by short scripts such as "+ControlLeft +KeyC -KeyC 499 =ControlLeft,KeyC".
//   +Key  key-down      -Key  key-up      N  let N milliseconds pass
//   +AltGr -AltGr  the layout's AltGr (reported as Right Alt) down / up
//   =A,B  the key map holds exactly A then B ("=" alone: empty)
//   !N    keySignal has notified N times so far
//   P+ P- typing turns private / public

#include "app/key_overlay_app.h"
#include "fake_messenger.h"
#include "fake_timer_source.h"
#include "state/key_state.h"

#include <QStringList>
#include <QtTest>

#include <string>
#include <vector>

struct KeyOverlayFixture {
  FakeTimerSource timers;
  Observable<CacheState> cacheState{CacheState{}};
  FakeMessenger messenger{keyOverlayWindowId};
  KeyState state;
  std::vector<std::string> log;  // placement, sound and notification steps in the order they ran
  int notifications = 0;
  KeyListenerContext context{
      timers, cacheState, [this] { log.push_back("placement"); },
      [this](Key k) {
        log.push_back("sound " + keyName(k) + (state.keySignal.value().contains(k) ? " (shown)" : ""));
      },
      // As window 2's start-up wires it.
      [this](Hotkey hotkey) { sendHotkey(messenger, hotkey); }};

  KeyOverlayFixture() {
    state.keySignal.watch(nullptr, [this] {
      ++notifications;
      log.push_back("notify");
    });
  }

  void send(KeyEvent::Type type, Key key, bool altGraph = false) {
    keyListener(state, context, KeyEvent{type, key, altGraph});
  }

  QString keys() const {
    QStringList names;
    for (const auto& [k, time] : state.keySignal.value().entries())
      names << QString::fromStdString(keyName(k));
    return names.join(',');
  }

  // Runs a script; returns a description of the first step that did not hold, or an empty text.
  QString run(const QString& script) {
    for (const QString& step : script.split(' ', Qt::SkipEmptyParts)) {
      const QChar op = step.front();
      const QString arg = step.mid(1);
      if ((op == '+' || op == '-') && arg == "AltGr") {
        send(op == '+' ? KeyEvent::Type::down : KeyEvent::Type::up, KeyCode::AltRight, true);
      } else if (op == '+' || op == '-') {
        const auto key = keyFromName(arg.toStdString());
        if (!key) return "unknown key " + arg;
        send(op == '+' ? KeyEvent::Type::down : KeyEvent::Type::up, *key);
      } else if (op == '=') {
        if (keys() != arg) return QString("at '%1' the map holds '%2'").arg(step, keys());
      } else if (op == 'P') {
        setTypingPrivate(state, arg == "+");
      } else if (op == '!') {
        if (notifications != arg.toInt()) return QString("at '%1' notified %2 times").arg(step).arg(notifications);
      } else {
        timers.advance(std::chrono::milliseconds(step.toInt()));
      }
    }
    return {};
  }
};
