#include "private_pulse_server.h"

#include <QFile>
#include <QTest>
#include <cstring>

PrivatePulseServer::PrivatePulseServer() : recording_(dir_.path() + "/monitor.raw") {
  QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

PrivatePulseServer::~PrivatePulseServer() {
  stopRecording();
  stop();
}

QString PrivatePulseServer::address() const { return "unix:" + dir_.path() + "/pulse/native"; }

QProcessEnvironment PrivatePulseServer::environment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_RUNTIME_DIR", dir_.path());
  env.insert("HOME", dir_.path());
  env.insert("PULSE_SERVER", address());
  return env;
}

bool PrivatePulseServer::answers() const {
  QProcess info;
  info.setProcessEnvironment(environment());
  info.start("pactl", {"info"});
  return info.waitForFinished(5000) && info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0;
}

bool PrivatePulseServer::start() {
  server_.setProcessEnvironment(environment());
  server_.setStandardOutputFile(QProcess::nullDevice());
  server_.setStandardErrorFile(QProcess::nullDevice());
  server_.start("pulseaudio", {"--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
                               "--load=module-native-protocol-unix",
                               "--load=module-null-sink sink_name=t rate=48000 channels=2 norewinds=1"});
  if (!server_.waitForStarted(5000)) return false;
  return QTest::qWaitFor([this] { return server_.state() == QProcess::Running && answers(); }, 10000);
}

void PrivatePulseServer::stop() {
  if (server_.state() == QProcess::NotRunning) return;
  server_.kill();
  server_.waitForFinished(5000);
}

bool PrivatePulseServer::startRecording() {
  recorder_.setProcessEnvironment(environment());
  recorder_.setStandardOutputFile(recording_, QIODevice::Truncate);
  recorder_.setStandardErrorFile(QProcess::nullDevice());
  recorder_.start("parec", {"-d", "t.monitor", "--latency-msec=100", "--format=s16le", "--rate=48000",
                            "--channels=2", "--raw"});
  if (!recorder_.waitForStarted(5000)) return false;
  // Recording has begun once the first samples are in the file.
  return QTest::qWaitFor([this] { return QFile(recording_).size() > 0; }, 5000);
}

std::vector<std::int16_t> PrivatePulseServer::stopRecording() {
  if (recorder_.state() == QProcess::NotRunning) return {};
  recorder_.terminate();
  recorder_.waitForFinished(5000);
  QFile f(recording_);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = f.readAll();
  std::vector<std::int16_t> out(std::size_t(bytes.size()) / 2 / 2 * 2);
  std::memcpy(out.data(), bytes.data(), out.size() * 2);
  return out;
}
