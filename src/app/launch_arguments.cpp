#include "app/launch_arguments.h"

#include <QRegularExpression>

std::variant<LaunchArguments, std::string> parseLaunchArguments(const QStringList& arguments) {
  LaunchArguments out;
  if (arguments.isEmpty() || arguments[0] != "multi_window") return out;
  out.subWindow = true;
  out.role = WindowRole::none;
  const QString id = arguments.value(1);
  static const QRegularExpression decimal("^[0-9]{1,9}$");
  if (!decimal.match(id).hasMatch()) return "Invalid window id \"" + id.toStdString() + "\": not a decimal integer";
  out.windowId = id.toInt();
  const std::string text = arguments.value(2).toStdString();
  if (!text.empty()) {
    try {
      out.json = parseJsonInput<Json>(text, {128 * 1024, 64});  // an argument holds at most 128 KiB
    } catch (const JsonInputError& e) {
      return "Invalid window arguments for window " + id.toStdString() + ": " + e.what();
    }
    if (!out.json.is_object())
      return "Invalid window arguments for window " + id.toStdString() + ": not a JSON object";
  }
  const auto type = out.json.find("type");
  if (type != out.json.end() && type->is_string()) {
    if (*type == mouseOverlayType) out.role = WindowRole::mouseOverlay;
    if (*type == keyOverlayType) out.role = WindowRole::keyOverlay;
  }
  return out;
}
