#include "platform/launch_at_login.h"

#include "core/log.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTextStream>


namespace {

// An XDG autostart entry in $XDG_CONFIG_HOME/autostart (normally ~/.config/autostart).
class XdgAutostart final : public LaunchAtLogin {
 public:
  void setup(const QString& appName, const QString& executablePath) override {
    appName_ = appName;
    executable_ = executablePath;
  }

  bool isEnabled() const override {
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QString text = QString::fromUtf8(file.readAll());
    // An entry that the user hid in the desktop's own settings does not start anything.
    return !text.contains(QLatin1String("\nHidden=true"));
  }

  bool enable() override {
    QDir().mkpath(QFileInfo(entryPath()).absolutePath());
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly)) return failed("cannot write " + entryPath());
    QTextStream out(&file);
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=" << appName_ << "\n"
        << "Exec=" << quoteExec(executable_) << "\n"
        << "X-GNOME-Autostart-enabled=true\n"
        << "Terminal=false\n";
    out.flush();
    return file.commit() || failed("cannot write " + entryPath());
  }

  bool disable() override {
    if (!QFile::exists(entryPath())) return true;
    return QFile::remove(entryPath()) || failed("cannot remove " + entryPath());
  }

 private:
  QString entryPath() const {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config)) config = QDir::homePath() + "/.config";
    return config + "/autostart/" + fileStem() + ".desktop";
  }
  QString fileStem() const {
    QString stem = appName_.toLower();
    stem.remove(QRegularExpression("[^a-z0-9_-]"));
    return stem.isEmpty() ? QStringLiteral("tappora") : stem;
  }
  // The Exec key's quoting: the path in double quotes with ", `, $ and \ escaped, % doubled.
  static QString quoteExec(QString path) {
    path.replace('\\', "\\\\").replace('"', "\\\"").replace('`', "\\`").replace('$', "\\$").replace('%', "%%");
    return '"' + path + '"';
  }
  static bool failed(const QString& why) {
    logLine("Launch at login: " + why.toStdString());
    return false;
  }

  QString appName_ = QStringLiteral("Tappora");
  QString executable_;
};

}  // namespace

std::unique_ptr<LaunchAtLogin> createLaunchAtLogin() { return std::make_unique<XdgAutostart>(); }
