#include "key_overlay/sound_pack.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "core/asset_root.h"

// ---- asset directory ----

SoundAssetDir::SoundAssetDir(QString root) : root_(std::move(root)) {
  if (root_.isEmpty())
    root_ = QString::fromStdString(assetRootOr(QCoreApplication::applicationDirPath().toStdString()).string());
}

std::optional<QString> SoundAssetDir::resolve(const std::string& assetPath) const {
  if (assetPath.empty() || assetPath.find('\0') != std::string::npos) return std::nullopt;
  const QString path = QString::fromStdString(assetPath);
  // Only plain relative paths: no root, no drive, no step up, whichever separator is used.
  if (path.startsWith('/') || path.startsWith('\\') || path.contains(':')) return std::nullopt;
  for (const QString& part : path.split(QRegularExpression(QStringLiteral("[/\\\\]"))))
    if (part == QLatin1String("..")) return std::nullopt;
  return QDir::cleanPath(root_ + '/' + path);
}

std::string SoundAssetDir::loadString(const std::string& assetPath) const {
  const auto file = resolve(assetPath);
  QFile f(file.value_or(QString()));
  if (!file || !f.open(QIODevice::ReadOnly)) throw AssetError("Unable to load asset: " + assetPath);
  return f.readAll().toStdString();
}

// ---- pack configuration ----

namespace {

[[noreturn]] void wrongType(const std::string& member, const Json* value, const char* expected) {
  const std::string actual = value ? jsonTypeName(*value) : "Null";
  throw jsonTypeError(actual, expected, "sound pack member \"" + member + "\"");
}

const Json* member(const Json& object, const char* name) {
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

std::string readString(const Json& object, const char* name) {
  const Json* v = member(object, name);
  if (!v || !v->is_string()) wrongType(name, v, "String");
  return v->get<std::string>();
}

const Json& readObject(const Json& object, const char* name) {
  const Json* v = member(object, name);
  if (!v || !v->is_object()) wrongType(name, v, "Map<String, dynamic>");
  return *v;
}

// Item `index` of a single pack's define for `code`, in milliseconds; 0 when not defined.
std::chrono::milliseconds defineItem(const std::optional<Json>& defines, const std::string& code, std::size_t index) {
  if (!defines) return std::chrono::milliseconds(0);
  const Json* define = member(*defines, code.c_str());
  if (!define || define->is_null()) return std::chrono::milliseconds(0);
  if (!define->is_array() || define->size() != 2)
    throw JsonTypeError("the define of key " + code + " is not a list of two integers");
  const Json& item = (*define)[index];
  if (item.is_null()) return std::chrono::milliseconds(0);
  const auto milliseconds = jsonInteger(item);
  if (!milliseconds) wrongType(code, &item, "int");
  return std::chrono::milliseconds(*milliseconds);
}

}  // namespace

SoundConfig SoundConfig::fromJson(const Json& json) {
  if (!json.is_object()) throw jsonTypeError(jsonTypeName(json), "Map<String, dynamic>");
  readString(json, "id");
  readString(json, "name");
  SoundConfig config;
  config.keyDefineType = KeyDefineType::fromString(readString(json, "key_define_type"));
  const Json* numpad = member(json, "includes_numpad");
  if (!numpad || !numpad->is_boolean()) wrongType("includes_numpad", numpad, "bool");
  config.path = readString(json, "sound");
  const Json& defines = readObject(json, "defines");
  if (config.keyDefineType == KeyDefineType::single) {
    config.definesSingle = defines;
  } else {
    config.definesMulti = defines;
  }
  return config;
}

SoundConfig SoundConfig::fromText(const std::string& text) {
  return fromJson(parseJsonInput<Json>(text, {maxConfigBytes, 64}));
}

QCoro::Task<SoundConfig> SoundConfig::fromFile(std::string path, SoundAssetDir assets) {
  co_return fromText(assets.loadString(path));
}

std::chrono::milliseconds SoundConfig::getStartTime(const std::string& code) const {
  return defineItem(definesSingle, code, 0);
}

std::chrono::milliseconds SoundConfig::getDuration(const std::string& code) const {
  return defineItem(definesSingle, code, 1);
}

std::optional<std::string> multiPackFileName(const std::string& code, const Json& define) {
  if (define.is_null()) return std::nullopt;
  if (!define.is_string()) wrongType(code, &define, "String?");
  return define.get<std::string>();
}
