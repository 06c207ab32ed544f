#pragma once
// Starts the built application for a live test: on a given X display, with its settings and
// autostart entry kept in a private home, and without a sound card.

#include <QProcess>
#include <QTemporaryDir>

#include <string>

inline void startTappora(QProcess& app, const std::string& display, const QTemporaryDir& home,
                         QProcess::ProcessChannelMode output = QProcess::ForwardedChannels) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", QString::fromStdString(display));
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("XDG_DATA_HOME", home.filePath("data"));
  env.insert("XDG_CONFIG_HOME", home.filePath("config"));
  env.insert("SDL_AUDIODRIVER", "dummy");
  app.setProcessEnvironment(env);
  app.setProcessChannelMode(output);
  app.start(TAPPORA_TEST_EXE, {});
}

// Where the running application keeps its settings store.
inline QString settingsFile(const QTemporaryDir& home) { return home.filePath("data/tappora/settings.db"); }
