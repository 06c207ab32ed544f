#include "settings/update_check.h"

#include "core/build_info.h"
#include "core/log.h"
#include "model/release_feed.h"

namespace {

// `base` with `segments` appended to its path, each percent-encoded.
QUrl appendPath(QUrl base, const QStringList& segments) {
  QString path = base.path(QUrl::FullyEncoded);
  while (path.endsWith(u'/')) path.chop(1);
  for (const QString& segment : segments) path += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(segment));
  base.setPath(path, QUrl::StrictMode);
  return base;
}

}  // namespace

QUrl ReleaseRepository::feedUrl() const {
  return appendPath(apiBase, {"repos", owner, name, "contents", "updates.json"});
}

QUrl ReleaseRepository::latestReleaseUrl() const { return appendPath(webBase, {owner, name, "releases", "latest"}); }

ReleaseRepository ReleaseRepository::fromBuild() {
  const BuildInfo& info = buildInfo();
  return {QUrl(QString::fromUtf8(info.githubApiUrl)), QUrl(QString::fromUtf8(info.githubWebUrl)),
          QString::fromUtf8(info.releaseOwner), QString::fromUtf8(info.releaseRepo)};
}

UpdateChecker::UpdateChecker(ReleaseRepository repository, QString runningVersion, QString runningBuildNumber,
                             TimerSource& timers, HttpsGetLimits limits, QObject* parent)
    : QObject(parent),
      repository_(std::move(repository)),
      runningVersion_(std::move(runningVersion)),
      runningBuildNumber_(std::move(runningBuildNumber)),
      get_(timers, limits) {
  connect(&get_, &HttpsGet::succeeded, this, &UpdateChecker::onBody);
  connect(&get_, &HttpsGet::failed, this, [this](const QString& reason) {
    failure_ = reason;
    setState(UpdateState::failed);
  });
}

void UpdateChecker::checkLoading() {
  latestVersion_.clear();
  failure_.clear();
  setState(UpdateState::checking);
  // Asks for the file's raw content rather than a description of it. Nothing else is sent.
  get_.start(repository_.feedUrl(), {{"Accept", "application/vnd.github.raw+json"}});
}

void UpdateChecker::cancel() { get_.cancel(); }

void UpdateChecker::onBody(const QString& body) {
  try {
    const UpdateVerdict verdict = findNewerRelease(parseReleaseFeed(body), runningVersion_, runningBuildNumber_);
    latestVersion_ = verdict.latestVersion;
    setState(verdict.updateAvailable ? UpdateState::updateAvailable : UpdateState::upToDate);
  } catch (const ReleaseFeedError& e) {
    failure_ = QString::fromUtf8(e.what());
    setState(UpdateState::failed);
  }
}

void UpdateChecker::setState(UpdateState state) {
  if (state == UpdateState::failed) logLine("Update check failed: " + failure_.toStdString());
  state_ = state;
  emit stateChanged(state);
}
