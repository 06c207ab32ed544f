#include "model/release_feed.h"

#include <QDate>
#include <QRegularExpression>

namespace {

bool isDigits(const QString& text) {
  if (text.isEmpty()) return false;
  for (const QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// Compares two digit runs by value without converting them, so any length works.
std::weak_ordering compareDigits(QStringView a, QStringView b) {
  while (a.size() > 1 && a.front() == u'0') a = a.mid(1);
  while (b.size() > 1 && b.front() == u'0') b = b.mid(1);
  if (a.size() != b.size()) return a.size() <=> b.size();
  const int c = a.compare(b, Qt::CaseSensitive);
  return c <=> 0;
}

std::weak_ordering compareSegments(const QString& a, const QString& b) {
  const bool numericA = isDigits(a);
  const bool numericB = isDigits(b);
  if (numericA && numericB) return compareDigits(a, b);
  if (numericA != numericB) return numericA ? std::weak_ordering::less : std::weak_ordering::greater;
  // Character code order: both are plain ASCII here.
  return a.compare(b, Qt::CaseSensitive) <=> 0;
}

std::string quoted(const QString& text) { return "\"" + text.toStdString() + "\""; }

// An ISO 8601 date-time ("2024-05-01T10:00:00Z", with or without seconds, fraction or offset) or a
// plain date ("2024-05-01", read as the start of that day).
QDateTime parseIsoDateTime(const QString& text) {
  QDateTime dateTime = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (dateTime.isValid()) return dateTime;
  const QDate date = QDate::fromString(text, Qt::ISODate);
  if (date.isValid()) return date.startOfDay();
  return {};
}

const Json& member(const Json& object, const char* key, bool (Json::*isType)() const noexcept, const char* type) {
  const auto it = object.find(key);
  if (it == object.end()) throw ReleaseFeedError(std::string("missing \"") + key + "\"");
  if (!((*it).*isType)())
    throw ReleaseFeedError(std::string("\"") + key + "\" is " + jsonTypeName(*it) + ", not " + type);
  return *it;
}

}  // namespace

std::weak_ordering Version::operator<=>(const Version& other) const {
  if (auto c = major <=> other.major; c != 0) return c;
  if (auto c = minor <=> other.minor; c != 0) return c;
  if (auto c = patch <=> other.patch; c != 0) return c;
  if (preRelease.isEmpty() != other.preRelease.isEmpty())
    return preRelease.isEmpty() ? std::weak_ordering::greater : std::weak_ordering::less;
  const qsizetype shared = std::min(preRelease.size(), other.preRelease.size());
  for (qsizetype i = 0; i < shared; ++i)
    if (auto c = compareSegments(preRelease[i], other.preRelease[i]); c != 0) return c;
  return std::weak_ordering::equivalent;  // a longer pre-release is not greater
}

std::optional<Version> parseVersion(const QString& text) {
  static const QRegularExpression grammar(QRegularExpression::anchoredPattern(
      QStringLiteral(R"(([0-9.]+)(-([0-9A-Za-z\-.]+))?(\+([0-9A-Za-z\-.]+))?)")));
  const QRegularExpressionMatch match = grammar.match(text);
  if (!match.hasMatch()) return std::nullopt;

  Version version;
  const QStringList numbers = match.captured(1).split(u'.');
  std::uint64_t* fields[] = {&version.major, &version.minor, &version.patch};
  for (qsizetype i = 0; i < numbers.size(); ++i) {
    if (numbers[i].isEmpty()) return std::nullopt;
    bool ok = false;
    const qulonglong value = numbers[i].toULongLong(&ok);
    if (!ok) return std::nullopt;
    if (i < 3) *fields[i] = value;
  }
  if (match.hasCaptured(3)) {
    version.preRelease = match.captured(3).split(u'.');
    for (const QString& segment : version.preRelease)
      if (segment.isEmpty()) return std::nullopt;
  }
  version.build = match.captured(5);
  return version;
}

ChangelogItem ChangelogItem::fromJson(const Json& json) {
  if (!json.is_object()) throw ReleaseFeedError("an entry is " + jsonTypeName(json) + ", not an object");
  ChangelogItem item;
  item.version = QString::fromStdString(member(json, "version", &Json::is_string, "a string").get<std::string>());
  const Json& build = member(json, "buildNumber", &Json::is_number_integer, "an integer");
  if (build.is_number_unsigned() && build.get<std::uint64_t>() > std::uint64_t(INT64_MAX))
    throw ReleaseFeedError("\"buildNumber\" is too large");
  item.buildNumber = build.get<std::int64_t>();
  const QString updated =
      QString::fromStdString(member(json, "updated", &Json::is_string, "a string").get<std::string>());
  item.updated = parseIsoDateTime(updated);
  if (!item.updated.isValid()) throw ReleaseFeedError("\"updated\" " + quoted(updated) + " is not a date-time");
  item.changelog =
      QString::fromStdString(member(json, "changelog", &Json::is_string, "a string").get<std::string>());
  return item;
}

std::vector<ChangelogItem> parseReleaseFeed(const QString& body) {
  Json json;
  try {
    // A document from the network: read with bounds on its size and depth, in linear time.
    json = parseJsonInput<Json>(body.toStdString(), {16 * 1024 * 1024, 64});
  } catch (const JsonInputError& e) {
    throw ReleaseFeedError(std::string("the feed is not JSON (") + e.what() + ")");
  }
  if (!json.is_array()) throw ReleaseFeedError("the feed is " + jsonTypeName(json) + ", not an array");
  std::vector<ChangelogItem> items;
  items.reserve(json.size());
  for (std::size_t i = 0; i < json.size(); ++i) {
    try {
      items.push_back(ChangelogItem::fromJson(json[i]));
    } catch (const ReleaseFeedError& e) {
      throw ReleaseFeedError("entry " + std::to_string(i) + ": " + e.what());
    }
  }
  return items;
}

UpdateVerdict findNewerRelease(const std::vector<ChangelogItem>& feed, const QString& runningVersion,
                               const QString& runningBuildNumber) {
  const std::optional<Version> running = parseVersion(runningVersion);
  if (!running) throw ReleaseFeedError("the running version " + quoted(runningVersion) + " cannot be read");
  bool ok = isDigits(runningBuildNumber);
  const qlonglong runningBuild = ok ? runningBuildNumber.toLongLong(&ok) : 0;
  if (!ok) throw ReleaseFeedError("the running build number " + quoted(runningBuildNumber) + " is not a number");

  for (const ChangelogItem& item : feed) {
    const std::optional<Version> version = parseVersion(item.version);
    if (!version) throw ReleaseFeedError("the feed's version " + quoted(item.version) + " cannot be read");
    const auto order = *version <=> *running;
    if (order > 0 || (order == 0 && item.buildNumber > runningBuild)) return {true, item.version};
  }
  return {};
}
