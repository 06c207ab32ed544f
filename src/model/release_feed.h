#pragma once
// Release versions and the release feed (updates.json): reading the feed strictly and finding the
// first release in it that is newer than the running one.

#include "core/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

// A feed, entry or version that cannot be read; the text says what is wrong.
class ReleaseFeedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A release version: major.minor.patch, an optional pre-release ("-beta.2") and an optional build
// part ("+7") that is kept but never compared.
struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  QStringList preRelease;  // dot-separated segments; empty for a release
  QString build;

  // Numbers first; a release is greater than any of its pre-releases; pre-releases compare
  // segment by segment over the segments both have. The build part is ignored.
  std::weak_ordering operator<=>(const Version& other) const;
  bool operator==(const Version& other) const { return (*this <=> other) == 0; }
};

// "1", "1.4", "1.4.0-beta.2+7"; further dot-separated numbers after the patch are ignored. Empty
// texts, empty pieces ("1..2", "1.2.3-a..b"), a bare "-" or "+", and numbers too large for 64 bits
// give nothing.
std::optional<Version> parseVersion(const QString& text);

// One release of the feed.
struct ChangelogItem {
  QString version;  // as written in the feed; parsed only when compared
  std::int64_t buildNumber = 0;
  QDateTime updated;
  QString changelog;

  // Reads one feed entry; every key must be present with its type ("updated" an ISO 8601 date or
  // date-time). Throws ReleaseFeedError naming what is wrong. Extra keys are ignored.
  static ChangelogItem fromJson(const Json& json);
};

// The feed's top level must be an array of entries that all read as ChangelogItems; throws
// ReleaseFeedError otherwise (also for text that is not JSON at all).
std::vector<ChangelogItem> parseReleaseFeed(const QString& body);

// What the update check concluded.
struct UpdateVerdict {
  bool updateAvailable = false;
  QString latestVersion;  // the newer entry's version text, when there is one
};

// The first entry, in feed order, whose version is greater than the running one, or equal with a
// greater build number. Entries after it are not examined. Throws ReleaseFeedError when the running
// version or build number, or the version of an entry examined, cannot be read.
UpdateVerdict findNewerRelease(const std::vector<ChangelogItem>& feed, const QString& runningVersion,
                               const QString& runningBuildNumber);
