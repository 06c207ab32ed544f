// How long one frame takes to read, for the widest and deepest frames within the size limit:
// through the host's frame reader, and, for comparison, a plain parse into the insertion-ordered
// JSON type (what the host did before). Usage: bench_frames [repeats]

#include "platform/ipc/frame.h"

#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

QByteArray framed(const std::string& body) {
  QByteArray out(4, '\0');
  qToBigEndian<quint32>(quint32(body.size()), out.data());
  return out + QByteArray::fromStdString(body);
}

std::string manyKeys(std::size_t bytes) {
  std::string t = "{";
  for (int i = 0; t.size() + 16 < bytes; ++i) t += (i ? ",\"" : "\"") + std::to_string(i) + "\":0";
  return t + "}";
}

double medianMs(int repeats, const std::function<void()>& run) {
  std::vector<double> ms;
  for (int i = 0; i < repeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::string wide = manyKeys(maxFrameBytes - 64);
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::string deepLimit = std::string(64, '[') + std::string(64, ']');
  std::printf("%-40s %12s\n", "frame", "median ms");
  for (const auto& [name, body] : {std::pair{"1 MiB object (" + std::to_string(std::count(wide.begin(), wide.end(), ':')) + " keys)", wide},
                                   std::pair{std::string("100000 levels of nesting"), deep},
                                   std::pair{std::string("64 levels of nesting"), deepLimit}}) {
    const QByteArray frame = framed(body);
    const double reader = medianMs(repeats, [&] {
      FrameReader r;
      r.feed(frame);
      r.next();
      r.takeErrors();
    });
    std::printf("%-40s %12.2f  (frame reader)\n", name.c_str(), reader);
  }
  // The insertion-ordered type parsed without limits, on the wide frame.
  std::size_t members = 0;
  const double ordered = medianMs(std::min(repeats, 3), [&] { members = nlohmann::ordered_json::parse(wide).size(); });
  std::printf("%-40s %12.2f  (ordered parse, no limits, %zu members)\n", "1 MiB object", ordered, members);
  return 0;
}
