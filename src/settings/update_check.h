#pragma once
// The update check behind "Check for Updates": one GET of the release feed, read strictly, and the
// first release in it that is newer than the running one.

#include "core/timer_source.h"
#include "platform/https_get.h"

#include <QObject>
#include <QString>
#include <QUrl>

// The release repository on GitHub: where its feed is read and its latest release is shown.
struct ReleaseRepository {
  QUrl apiBase;  // the REST API, "https://api.github.com"
  QUrl webBase;  // the web pages, "https://github.com"
  QString owner;
  QString name;

  QUrl feedUrl() const;           // <api>/repos/<owner>/<name>/contents/updates.json
  QUrl latestReleaseUrl() const;  // <web>/<owner>/<name>/releases/latest

  // The repository that the build names.
  static ReleaseRepository fromBuild();
};

enum class UpdateState { checking, failed, updateAvailable, upToDate };

class UpdateChecker : public QObject {
  Q_OBJECT
 public:
  UpdateChecker(ReleaseRepository repository, QString runningVersion, QString runningBuildNumber,
                TimerSource& timers, HttpsGetLimits limits = {}, QObject* parent = nullptr);

  // Starts a check (again, if one ran before); the state is checking until it ends.
  void checkLoading();
  // Drops a running check: its request is aborted and the state stays as it is.
  void cancel();

  UpdateState state() const { return state_; }
  QString latestVersion() const { return latestVersion_; }  // when an update is available
  QString failure() const { return failure_; }              // why the check failed, also on the console

 signals:
  void stateChanged(UpdateState state);

 private:
  void onBody(const QString& body);
  void setState(UpdateState state);

  ReleaseRepository repository_;
  QString runningVersion_;
  QString runningBuildNumber_;
  HttpsGet get_;
  UpdateState state_ = UpdateState::checking;
  QString latestVersion_;
  QString failure_;
};
