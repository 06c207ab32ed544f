// A small Qt program with a normal text field and a password field, for the tests and the
// benchmark of password field detection. Prints the screen centre of each field once shown:
//   normal <x> <y>
//   password <x> <y>
// and takes commands on standard input, one a line: "focus normal" or "focus password" gives that
// field the focus and prints "focused <field> <steady clock in ns>" taken just before.

#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Sign in"));
  auto* layout = new QVBoxLayout(&window);
  auto* normal = new QLineEdit;
  normal->setAccessibleName(QStringLiteral("User name"));
  auto* password = new QLineEdit;
  password->setAccessibleName(QStringLiteral("Password"));
  password->setEchoMode(QLineEdit::Password);
  layout->addWidget(normal);
  layout->addWidget(password);
  window.setGeometry(200, 300, 400, 120);
  window.show();
  window.activateWindow();
  QTimer::singleShot(300, &window, [&] {
    for (auto [name, field] : {std::pair{"normal", normal}, std::pair{"password", password}}) {
      const QPoint centre = field->mapToGlobal(field->rect().center());
      std::printf("%s %d %d\n", name, centre.x(), centre.y());
    }
    std::fflush(stdout);
  });
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  std::string pending;
  QObject::connect(&input, &QSocketNotifier::activated, &window, [&] {
    char buffer[256];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
      input.setEnabled(false);
      return;
    }
    pending.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      const std::string line = pending.substr(0, end);
      QLineEdit* field = line == "focus password" ? password : line == "focus normal" ? normal : nullptr;
      if (!field) continue;
      const auto at = std::chrono::steady_clock::now().time_since_epoch();
      field->setFocus(Qt::OtherFocusReason);
      std::printf("focused %s %lld\n", line.c_str() + 6,
                  static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(at).count()));
      std::fflush(stdout);
    }
  });
  return app.exec();
}
