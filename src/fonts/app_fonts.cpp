#include "fonts/app_fonts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/asset_root.h"
#include "core/log.h"

namespace app_fonts {

namespace {

constexpr const char* interRegularPath = "/usr/share/fonts/opentype/inter/Inter-Regular.otf";
constexpr const char* interMediumPath = "/usr/share/fonts/opentype/inter/Inter-Medium.otf";
constexpr const char* materialPath =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
constexpr const char* materialMapPath = "/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss";
constexpr const char* fluentShiftName = "KeyboardShift16Regular";

struct Fonts {
  QString inter = QStringLiteral("Inter");
  QString material;
  QString fluent;
  std::unordered_map<std::string, char32_t> materialMap;
  Glyph shift;
};

QString& appDir() {
  static QString dir;
  return dir;
}

QString addFont(const QString& path) {
  const int id = QFontDatabase::addApplicationFont(path);
  if (id < 0) return {};
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  return families.isEmpty() ? QString() : families.first();
}

// The glyph names of the Debian package's stylesheet map: lines such as `"arrow_left": e5de,`.
// Read with a plain scan: a regular expression over the 50 kB took several milliseconds of each
// window's start.
std::unordered_map<std::string, char32_t> parseMaterialMap(std::string_view text) {
  std::unordered_map<std::string, char32_t> map;
  auto isName = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; };
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  auto hexValue = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t at = text.find('"'); at != std::string_view::npos; at = text.find('"', at + 1)) {
    std::size_t i = at + 1;
    while (i < text.size() && isName(text[i])) ++i;
    if (i == at + 1 || i >= text.size() || text[i] != '"') continue;
    const std::string_view name = text.substr(at + 1, i - at - 1);
    ++i;
    while (i < text.size() && isSpace(text[i])) ++i;
    if (i >= text.size() || text[i] != ':') continue;
    ++i;
    while (i < text.size() && isSpace(text[i])) ++i;
    std::uint64_t value = 0;
    const std::size_t digitsFrom = i;
    for (; i < text.size() && hexValue(text[i]) >= 0; ++i)
      value = std::min<std::uint64_t>(value * 16 + std::uint64_t(hexValue(text[i])), 0x100000000);
    if (i == digitsFrom || value > 0xFFFFFFFF) continue;
    map.emplace(std::string(name), char32_t(value));
    at = i - 1;
  }
  return map;
}

std::unordered_map<std::string, char32_t> readMaterialMap() {
  QFile file(QString::fromLatin1(materialMapPath));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray text = file.readAll();
  return parseMaterialMap(std::string_view(text.constData(), std::size_t(text.size())));
}

// The few glyphs the keycaps use, for a machine whose icon package lacks the stylesheet map.
char32_t builtInCodePoint(std::string_view name) {
  static const std::unordered_map<std::string_view, char32_t> table = {{"keyboard_arrow_up", 0xE316},
                                                                       {"keyboard_capslock", 0xE318},
                                                                       {"arrow_left", 0xE5DE},
                                                                       {"arrow_right", 0xE5DF},
                                                                       {"arrow_drop_up", 0xE5C7},
                                                                       {"arrow_drop_down", 0xE5C5},
                                                                       {"brightness_low", 0xE1AD},
                                                                       {"brightness_high", 0xE1AC},
                                                                       {"fast_rewind", 0xE020},
                                                                       {"fast_forward", 0xE01F},
                                                                       {"skip_next", 0xE044},
                                                                       {"skip_previous", 0xE045},
                                                                       {"play_arrow", 0xE037},
                                                                       {"volume_up", 0xE050},
                                                                       {"volume_down", 0xE04D},
                                                                       {"volume_mute", 0xE04E},
                                                                       {"help", 0xE887},
                                                                       {"lock", 0xE897}};
  auto it = table.find(name);
  return it == table.end() ? 0 : it->second;
}

QString fromCodePoint(char32_t cp) { return cp ? QString::fromUcs4(&cp, 1) : QString(); }

// The map holds thousands of `"Name": codepoint` members; only one is wanted, so it is found by
// text rather than by parsing the whole document.
std::optional<char32_t> fluentCodePoint(const QByteArray& map, const char* name) {
  const QByteArray key = QByteArray("\"") + name + "\"";
  const qsizetype at = map.indexOf(key);
  if (at < 0) return std::nullopt;
  qsizetype i = map.indexOf(':', at + key.size());
  if (i < 0) return std::nullopt;
  ++i;
  while (i < map.size() && (map[i] == ' ' || map[i] == '\t' || map[i] == '\n' || map[i] == '\r')) ++i;
  qsizetype end = i;
  while (end < map.size() && map[end] >= '0' && map[end] <= '9') ++end;
  bool ok = false;
  const uint cp = map.mid(i, end - i).toUInt(&ok);
  if (!ok) return std::nullopt;
  return static_cast<char32_t>(cp);
}

Glyph loadFluentShift(const QString& fontsDir, QString& family) {
  const QString ttf = fontsDir + QStringLiteral("/FluentSystemIcons-Regular.ttf");
  QFile map(fontsDir + QStringLiteral("/FluentSystemIcons-Regular.json"));
  if (!QFile::exists(ttf) || !map.open(QIODevice::ReadOnly)) return {};
  const std::optional<char32_t> cp = fluentCodePoint(map.readAll(), fluentShiftName);
  if (!cp) {
    logLine("No " + std::string(fluentShiftName) + " in the FluentSystemIcons-Regular glyph map");
    return {};
  }
  family = addFont(ttf);
  if (family.isEmpty()) return {};
  return {fromCodePoint(*cp), family};
}

Fonts& fonts() {
  static Fonts f = [] {
    Fonts r;
    if (addFont(QString::fromLatin1(interRegularPath)).isEmpty())
      logLine("Inter font not found at " + std::string(interRegularPath));
    addFont(QString::fromLatin1(interMediumPath));
    r.material = addFont(QString::fromLatin1(materialPath));
    if (r.material.isEmpty()) r.material = QStringLiteral("Material Icons");
    r.materialMap = readMaterialMap();
    QString dir = appDir();
    if (dir.isEmpty())
      dir = QString::fromStdString(assetRootOr(QCoreApplication::applicationDirPath().toStdString()).string());
    r.shift = loadFluentShift(dir + QStringLiteral("/assets/fonts"), r.fluent);
    return r;
  }();
  return f;
}

}  // namespace

void setAppDir(const QString& dir) { appDir() = dir; }

void ensureLoaded() { fonts(); }

QFont inter(qreal pixelSize, int weight) {
  QFont font(fonts().inter);
  font.setPixelSize(qRound(pixelSize));
  font.setWeight(static_cast<QFont::Weight>(weight));
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

QFont material(qreal pixelSize) {
  QFont font(fonts().material);
  font.setPixelSize(qRound(pixelSize));
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

char32_t materialCodePoint(std::string_view name) {
  const auto& map = fonts().materialMap;
  if (auto it = map.find(std::string(name)); it != map.end()) return it->second;
  return builtInCodePoint(name);
}

Glyph materialGlyph(std::string_view name) { return {fromCodePoint(materialCodePoint(name)), fonts().material}; }

const Glyph& shiftGlyph() {
  static const Glyph glyph = fonts().shift.valid() ? fonts().shift : materialGlyph("keyboard_capslock");
  return glyph;
}

bool fluentAvailable() { return fonts().shift.valid(); }

}  // namespace app_fonts
