#pragma once
// Starts the built application for a live test: on a given X display, with its settings,
// autostart entry and runtime files kept in a private home, and without a sound card (silent, or
// written to a file).

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <string>

// `audioFile`, when given, is where SDL's disk driver writes the sound of every window.
inline void startTappora(QProcess& app, const std::string& display, const QTemporaryDir& home,
                         QProcess::ProcessChannelMode output = QProcess::ForwardedChannels,
                         const QString& audioFile = {}) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", QString::fromStdString(display));
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("XDG_DATA_HOME", home.filePath("data"));
  env.insert("XDG_CONFIG_HOME", home.filePath("config"));
  env.insert("SDL_AUDIODRIVER", audioFile.isEmpty() ? "dummy" : "disk");
  if (!audioFile.isEmpty()) env.insert("SDL_DISKAUDIOFILE", audioFile);
  // Sockets and the one-instance lock in a runtime directory of the test's own.
  QDir().mkpath(home.filePath("runtime"));
  QFile::setPermissions(home.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  env.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
  app.setProcessEnvironment(env);
  app.setProcessChannelMode(output);
  app.start(TAPPORA_TEST_EXE, {});
}

// Where the running application keeps its settings store.
inline QString settingsFile(const QTemporaryDir& home) { return home.filePath("data/tappora/settings.db"); }
