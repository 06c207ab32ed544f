// Tappora beside two peers from Debian, in one run on one X server, one compositor and one
// PulseAudio null sink (bench/compare/run.sh sets those up and installs the peers). Each program
// runs alone in turn: started, left idle, typed at, left idle for long, then ended. Printed at the
// end: one table with the figures, the ratios and whether each target is met.
//
// Measured per program (its whole process tree):
// - launch -> first key shown (Tappora and screenkey, started five times each, in turn): from starting
//   the program, with a key pressed every 10 ms, to the first paint of the compositor inside the
//   program's key window; for Tappora also launch -> settings window shown;
// - key -> visible: an XTEST key press to the first XDamage report of the root window, which the
//   compositor paints: the time until the key is on screen;
// - key -> sink: the same press to the first sound at the null sink's monitor (parec);
// - CPU while idle and while typing 10 keys/s (utime + stime from /proc), the X server's and the
//   sound server's CPU over the same spans (the idle ones with the monitor not recorded), and PSS
//   after start, after the idle span and after typing;
// - the first key after a long idle: key -> sink.
// The floor client (bench_floor_client) gives the audio path's floor for the same key presses: once
// playing without pause (keys while typing), once resting as Tappora does (first keys after a rest).
//
//   bench_compare --tappora PATH --floor PATH --x-pid PID --server-pid PID --monitor SOURCE
//                 [--idle S] [--long-idle S] [--long-idle-keys N] [--keys N] [--typing S] [--launches N]
//                 [--only NAME,...] [--terminal on] [--privacy off]

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <signal.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "../common/jittered_rest.h"
#include "../common/monitor_recorder.h"
#include "../render/damage_listener.h"
#include "settings_store.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
  QString tappora, floor, monitor;
  int xPid = 0, serverPid = 0;
  int idleSeconds = 30, longIdleSeconds = 60, longIdleKeys = 5, keys = 20, typingSeconds = 20, launches = 5;
  std::set<std::string> only;
  // With --terminal on: an xterm whose terminal has echo and line mode off has the focus while keys
  // are pressed, so the privacy check at each key looks into a terminal (and the keys draw nothing
  // in it). Its window id, once started.
  bool terminal = false;
  QString terminalWindow;
  // With --privacy off, Tappora starts with its Privacy switch off: no check at any key (to tell
  // the check's share from the focused terminal's own).
  bool privacyOff = false;
};

// ---- processes ----

std::vector<int> treeOf(int root) {
  std::map<int, std::vector<int>> children;
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
    bool ok = false;
    const int pid = entry.toInt(&ok);
    if (!ok) continue;
    QFile f("/proc/" + entry + "/stat");
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QByteArray stat = f.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    children[fields.value(1).toInt()].push_back(pid);
  }
  std::vector<int> tree{root};
  for (std::size_t i = 0; i < tree.size(); ++i)
    for (int c : children[tree[i]]) tree.push_back(c);
  return tree;
}

double cpuOf(int pid) {
  QFile f(QString("/proc/%1/stat").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QByteArray stat = f.readAll();
  const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
  return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// Context switches of every thread of `pid`: how often it was woken, whatever each wake cost.
double switchesOf(int pid) {
  double sum = 0;
  for (const QString& task : QDir(QString("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile f(QString("/proc/%1/task/%2/status").arg(pid).arg(task));
    if (!f.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : f.readAll().split('\n'))
      if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
        sum += line.mid(line.indexOf(':') + 1).trimmed().toDouble();
  }
  return sum;
}

double cpuOfTree(int root) {
  double sum = 0;
  for (int pid : treeOf(root)) sum += cpuOf(pid);
  return sum;
}

double pssMiB(int root) {
  double kb = 0;
  for (int pid : treeOf(root)) {
    QFile f(QString("/proc/%1/smaps_rollup").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : f.readAll().split('\n'))
      if (line.startsWith("Pss:")) kb += line.mid(4).trimmed().split(' ').value(0).toDouble();
  }
  return kb / 1024;
}

// CPU (% of a core) of a process tree, the X server and the sound server over one span.
struct CpuSpan {
  double tree = 0, x = 0, server = 0;
  double serverWakes = 0;  // the sound server's context switches per second
};

class CpuMeter {
 public:
  CpuMeter(int root, const Options& o) : root_(root), o_(o) {
    t0_ = Clock::now();
    tree0_ = root_ > 0 ? cpuOfTree(root_) : 0;
    x0_ = cpuOf(o_.xPid);
    s0_ = cpuOf(o_.serverPid);
    w0_ = switchesOf(o_.serverPid);
  }
  CpuSpan stop() const {
    const double span = std::chrono::duration<double>(Clock::now() - t0_).count();
    return {root_ > 0 ? 100 * (cpuOfTree(root_) - tree0_) / span : 0, 100 * (cpuOf(o_.xPid) - x0_) / span,
            100 * (cpuOf(o_.serverPid) - s0_) / span, (switchesOf(o_.serverPid) - w0_) / span};
  }

 private:
  int root_;
  const Options& o_;
  Clock::time_point t0_;
  double tree0_, x0_, s0_, w0_;
};

void endTree(int root) {
  const std::vector<int> tree = treeOf(root);
  for (int pid : tree) kill(pid, SIGTERM);
  std::this_thread::sleep_for(500ms);
  for (int pid : tree) kill(pid, SIGKILL);
}

// ---- statistics ----

struct Stats {
  double median = NAN, p95 = NAN;
  int n = 0, missed = 0;
};

Stats stats(std::vector<double> v, int missed) {
  Stats s;
  s.missed = missed;
  s.n = int(v.size());
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.median = v[v.size() / 2];
  s.p95 = v[std::min(v.size() - 1, std::size_t(std::ceil(0.95 * double(v.size()))) - 1)];
  return s;
}

// ---- one program ----

struct Subject {
  std::string name;
  QString program;
  QStringList arguments;
  bool visible = false;  // shows keys on screen
  bool sound = false;    // plays key sounds
  bool longIdle = true;  // measure the first key after a long idle
  bool soundsOff = false;
};

struct Result {
  bool ran = false;
  Stats visible, sink;
  double firstAfterIdle = NAN;  // the median of the samples
  std::vector<double> firstAfterIdleSamples;
  std::vector<double> coldMemoryMs;  // 64 MiB left alone through each rest, read again
  CpuSpan idle, typing;
  double pssStart = 0, pssIdle = 0, pssTyping = 0;
};

// Memory a process leaves alone can be slow to touch again: some virtual machines drop or age
// their mappings of idle guest memory, and every process on a key's path (ours, the X server,
// the compositor, the sound server) pays for that on the first key after a rest. The benchmark
// keeps 64 MiB of its own untouched through each rest and reads one byte of every page after the
// key, so the table can tell the machine's share of a slow first key from ours.
class ColdMemoryProbe {
 public:
  ColdMemoryProbe() : pages_(64 << 20) { std::fill(pages_.begin(), pages_.end(), char(1)); }
  double touchMs() {
    const auto t0 = Clock::now();
    long sum = 0;
    for (std::size_t i = 0; i < pages_.size(); i += 4096) sum += static_cast<volatile char&>(pages_[i]);
    sink_ = sum;
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  }

 private:
  std::vector<char> pages_;
  long sink_ = 0;
};

void pump(std::chrono::milliseconds d) {
  const auto end = Clock::now() + d;
  while (Clock::now() < end) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(5ms);
  }
}

double ms(std::int64_t ns) { return double(ns) / 1e6; }
std::int64_t ns(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// One key press and release; the press's latencies to the screen and the sink, when seen.
struct Press {
  std::optional<double> visible, sink;
};

using Damages = std::vector<std::unique_ptr<DamageListener>>;

// What the compositor puts on screen: damage of the root window, which it paints. Only for
// programs that show keys.
Damages watchScreen(bool shows) {
  Damages out;
  if (shows) out.push_back(std::make_unique<DamageListener>(0));
  return out;
}

Press press(KeyInjector& keys, Damages& damages, MonitorRecorder& monitor, char letter) {
  for (auto& d : damages) d->clear();
  const auto t0 = Clock::now();
  keys.key(letter, true, true);
  std::this_thread::sleep_for(60ms);
  keys.key(letter, false, true);
  std::this_thread::sleep_for(340ms);
  Press p;
  for (auto& d : damages)
    if (auto at = d->firstAfter(t0, 300ms)) {
      const double v = std::chrono::duration<double, std::milli>(*at - t0).count();
      if (!p.visible || v < *p.visible) p.visible = v;
    }
  if (auto s = monitor.firstAfter(ns(t0), 300'000'000)) p.sink = ms(*s - ns(t0));
  return p;
}

// The sink's monitor, recorded while keys are pressed. The recorder keeps the null sink mixing in
// 10 ms ticks, some 300 wake-ups of the sound server a second, and the CPU those cost moves by a few
// percent from one span to the next: ten times the 0.3 % the idle row looks for. The idle spans,
// which press no key, run without it, so the server's figure there is what the programs cost it.
class Recording {
 public:
  explicit Recording(std::string source) : source_(std::move(source)) {}
  MonitorRecorder& operator*() { return *recorder_; }
  void pause() { recorder_.reset(); }
  void resume() {
    recorder_.emplace(source_, 0);  // onset: the first sample that is not silence (exact zeros)
    // The sink reaches the recorder's ticks only a second or two after the recorder starts.
    pump(5s);
  }

 private:
  std::string source_;
  std::optional<MonitorRecorder> recorder_;
};

Result run(const Subject& s, const Options& o, Recording& recording) {
  Result r;
  QTemporaryDir home;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home.path());
  env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
  env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
  if (s.soundsOff || (o.privacyOff && s.name.rfind("tappora", 0) == 0)) {
    QDir().mkpath(home.path() + "/.local/share/tappora");
    auto settings = SettingsBox::open(home.path() + "/.local/share/tappora/settings.db");
    if (s.soundsOff) settings->put("enable_sounds", false);
    if (o.privacyOff) settings->put("hide_in_password_fields", false);
  }
  QProcess proc;
  proc.setProcessEnvironment(env);
  proc.setStandardOutputFile(home.path() + "/stdout.log");
  proc.setStandardErrorFile(home.path() + "/stderr.log");
  proc.start(s.program, s.arguments);
  if (!proc.waitForStarted(10000)) {
    std::fprintf(stderr, "%s did not start\n", s.name.c_str());
    return r;
  }
  const int pid = int(proc.processId());
  std::fprintf(stderr, "%s: started (pid %d)\n", s.name.c_str(), pid);
  pump(6s);
  r.pssStart = pssMiB(pid);
  if (!o.terminalWindow.isEmpty())
    QProcess::execute("xdotool", {"windowfocus", "--sync", o.terminalWindow});
  Damages damage = watchScreen(s.visible);
  KeyInjector keys;
  keys.pointerAside();
  // Warm-up: the first keys load what is loaded lazily.
  for (int i = 0; i < 3; ++i) press(keys, damage, *recording, 'a');
  pump(4s);

  recording.pause();
  {
    CpuMeter m(pid, o);
    pump(std::chrono::seconds(o.idleSeconds));
    r.idle = m.stop();
  }
  r.pssIdle = pssMiB(pid);
  recording.resume();
  std::fprintf(stderr, "%s: idle %.2f %% (sound server %.2f %%, %.1f wake-ups/s)\n", s.name.c_str(), r.idle.tree,
               r.idle.server, r.idle.serverWakes);

  std::vector<double> visible, sink;
  int missedVisible = 0, missedSink = 0;
  for (int i = 0; i < o.keys; ++i) {
    const Press p = press(keys, damage, *recording, char('a' + i % 26));
    if (std::getenv("BENCH_VERBOSE"))
      std::fprintf(stderr, "  key %d: visible %.2f sink %.2f\n", i, p.visible.value_or(-1), p.sink.value_or(-1));
    if (p.visible)
      visible.push_back(*p.visible);
    else
      ++missedVisible;
    if (p.sink)
      sink.push_back(*p.sink);
    else
      ++missedSink;
    pump(200ms);
  }
  r.visible = stats(visible, missedVisible);
  r.sink = stats(sink, missedSink);

  // The screen watch reports every rectangle the compositor paints: X server time spent on the
  // benchmark, and more of it for a program that paints more often. None while typing is measured.
  damage.clear();
  {
    CpuMeter m(pid, o);
    const auto start = Clock::now();
    for (int i = 0; i < o.typingSeconds * 10; ++i) {
      std::this_thread::sleep_until(start + i * 100ms);
      const char letter = char('a' + i % 26);
      keys.key(letter, true, true);
      std::this_thread::sleep_for(40ms);
      keys.key(letter, false, true);
    }
    std::this_thread::sleep_until(start + std::chrono::seconds(o.typingSeconds));
    r.typing = m.stop();
  }
  r.pssTyping = pssMiB(pid);
  std::fprintf(stderr, "%s: typing %.2f %% (X server %.2f %%); key → visible median %.2f ms\n", s.name.c_str(),
               r.typing.tree, r.typing.x, r.visible.n ? r.visible.median : NAN);

  damage = watchScreen(s.visible);

  if (s.longIdle && s.sound) {
    // One key after each idle stretch; the row shows the median. While a program rests, the sink
    // ticks at the monitor recorder's 10 ms; the floor's stream plays on and keeps its own ticks.
    JitteredRest rest;
    ColdMemoryProbe probe;
    for (int i = 0; i < o.longIdleKeys; ++i) {
      pump(rest(o.longIdleSeconds));
      const Press p = press(keys, damage, *recording, 'q');
      const double cold = probe.touchMs(), warm = probe.touchMs();
      std::fprintf(stderr,
                   "%s: first key after %d s idle: visible %.2f ms, sink %.2f ms; 64 MiB left alone as long: "
                   "%.2f ms to read again (%.2f ms warm)\n",
                   s.name.c_str(), o.longIdleSeconds, p.visible.value_or(NAN), p.sink.value_or(NAN), cold, warm);
      if (p.sink) r.firstAfterIdleSamples.push_back(*p.sink);
      r.coldMemoryMs.push_back(cold);
    }
    if (!r.firstAfterIdleSamples.empty()) {
      std::vector<double> sorted = r.firstAfterIdleSamples;
      std::sort(sorted.begin(), sorted.end());
      r.firstAfterIdle = sorted[sorted.size() / 2];
    }
  }
  endTree(pid);
  proc.waitForFinished(3000);

  r.ran = true;
  return r;
}

// ---- launches ----

// A program started anew: how long until it shows the first key, and (Tappora) its settings window.
struct LaunchSubject {
  std::string name;
  QString program;
  QStringList arguments;
  ScreenWatch::Target keyWindow;
  std::optional<ScreenWatch::Target> settingsWindow;
};

struct Launches {
  std::vector<double> firstKey, settingsWindow;  // ms; a launch that showed nothing within 5 s is left out
  int missed = 0;
};

// One launch into `home` (the same for every launch of a program, as for a user who starts it again),
// with a key pressed every 10 ms from the start: the first one the program hears and shows counts.
void launchOnce(const LaunchSubject& s, const QString& home, Launches& out) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home);
  env.insert("XDG_CONFIG_HOME", home + "/.config");
  env.insert("XDG_DATA_HOME", home + "/.local/share");
  std::vector<ScreenWatch::Target> targets{s.keyWindow};
  if (s.settingsWindow) targets.push_back(*s.settingsWindow);
  ScreenWatch watch(targets);
  KeyInjector keys;
  keys.pointerAside();
  QProcess proc;
  proc.setProcessEnvironment(env);
  proc.setStandardOutputFile(home + "/launch-stdout.log");
  proc.setStandardErrorFile(home + "/launch-stderr.log");
  const auto t0 = Clock::now();
  proc.start(s.program, s.arguments);
  if (!proc.waitForStarted(10000)) {
    std::fprintf(stderr, "%s did not start\n", s.name.c_str());
    ++out.missed;
    return;
  }
  auto seen = [&] {
    for (std::size_t i = 0; i < targets.size(); ++i)
      if (!watch.firstPaint(i)) return false;
    return true;
  };
  while (!seen() && Clock::now() - t0 < 5s) {
    keys.key('a', true, true);
    std::this_thread::sleep_for(5ms);
    keys.key('a', false, true);
    std::this_thread::sleep_for(5ms);
  }
  auto since = [&](std::size_t i) -> std::optional<double> {
    if (const auto at = watch.firstPaint(i)) return std::chrono::duration<double, std::milli>(*at - t0).count();
    return std::nullopt;
  };
  const auto key = since(0);
  const auto settings = s.settingsWindow ? since(1) : std::nullopt;
  if (key)
    out.firstKey.push_back(*key);
  else
    ++out.missed;
  if (settings) out.settingsWindow.push_back(*settings);
  std::fprintf(stderr, "%s: launch -> first key shown %.1f ms", s.name.c_str(), key.value_or(NAN));
  if (s.settingsWindow) std::fprintf(stderr, ", settings window shown %.1f ms", settings.value_or(NAN));
  std::fprintf(stderr, "\n");
  endTree(int(proc.processId()));
  proc.waitForFinished(3000);
  pump(1s);
}

// ---- the table ----

QString pct(double v) { return std::isnan(v) ? "–" : QString::asprintf("%.2f %%", v); }
QString msText(const Stats& s) {
  if (s.n == 0) return "–";
  QString t = QString::asprintf("%.2f ms (%.2f)", s.median, s.p95);
  if (s.missed) t += QString(" [%1 missed]").arg(s.missed);
  return t;
}

// CPU figures come in 10 ms ticks over spans whose wall-clock lengths differ by a few ms, so the
// same number of ticks can print as 4.30 % against 4.30 % and still compare as more. A share of a
// tick (0.01 % over a 20 s span is a fifth of one) is a tie.
bool atMost(double a, double b) { return a <= b + 0.01; }

void row(const QString& measure, const QString& tappora, const QString& peers, const QString& ratio,
         const QString& target, bool met) {
  std::printf("| %s | %s | %s | %s | %s | %s |\n", qPrintable(measure), qPrintable(tappora), qPrintable(peers),
              qPrintable(ratio), qPrintable(target), met ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const QString a = argv[i], v = argv[i + 1];
    if (a == "--tappora") o.tappora = v;
    else if (a == "--floor") o.floor = v;
    else if (a == "--monitor") o.monitor = v;
    else if (a == "--x-pid") o.xPid = v.toInt();
    else if (a == "--server-pid") o.serverPid = v.toInt();
    else if (a == "--idle") o.idleSeconds = v.toInt();
    else if (a == "--long-idle") o.longIdleSeconds = v.toInt();
    else if (a == "--long-idle-keys") o.longIdleKeys = std::max(1, v.toInt());
    else if (a == "--keys") o.keys = v.toInt();
    else if (a == "--typing") o.typingSeconds = v.toInt();
    else if (a == "--terminal") o.terminal = v == "on";
    else if (a == "--privacy") o.privacyOff = v == "off";
    else if (a == "--launches") o.launches = v.toInt();
    else if (a == "--only")
      for (const QString& n : v.split(',')) o.only.insert(n.toStdString());
  }

  const std::vector<Subject> subjects = {
      {"tappora", o.tappora, {}, true, true, true, false},
      {"tappora-silent", o.tappora, {}, true, false, false, true},
      {"screenkey", "screenkey", {"--no-systray"}, true, false, false, false},
      {"bucklespring", "/usr/games/buckle", {}, false, true, false, false},
      // The floor for keys while typing: its stream plays without pause.
      {"floor", o.floor, {}, false, true, false, false},
      // The floor for the first key after a rest: it closes its stream after the 2 s without a
      // sound that Tappora's output waits before it rests, and opens a new one on the key.
      {"floor-resting", o.floor, {"--rest-after", "2000"}, false, true, true, false},
  };
  auto selected = [&](const std::string& name) { return o.only.empty() || o.only.count(name) > 0; };

  // Launches first, Tappora and screenkey in turn, before anything else has run for long.
  const std::vector<LaunchSubject> launchSubjects = {
      {"tappora", o.tappora, {}, {"Tappora overlay", true, 16}, ScreenWatch::Target{"Tappora", false, 100}},
      {"screenkey", "screenkey", {"--no-systray"}, {"screenkey", false, 16}, std::nullopt},
  };
  std::map<std::string, Launches> launches;
  {
    std::map<std::string, std::unique_ptr<QTemporaryDir>> homes;
    for (int i = 0; i < o.launches; ++i)
      for (const LaunchSubject& l : launchSubjects)
        if (selected(l.name)) {
          auto& home = homes[l.name];
          if (!home) home = std::make_unique<QTemporaryDir>();
          launchOnce(l, home->path(), launches[l.name]);
        }
  }

  QProcess terminal;
  if (o.terminal) {
    terminal.start("xterm", {"-geometry", "40x4+0+0", "-e", "sh", "-c", "stty -echo -icanon; exec sleep 100000"});
    QProcess search;
    search.start("xdotool", {"search", "--sync", "--pid", QString::number(terminal.processId())});
    search.waitForFinished(20000);
    o.terminalWindow = QString::fromLatin1(search.readAllStandardOutput()).section('\n', 0, 0).trimmed();
    if (o.terminalWindow.isEmpty()) {
      std::fprintf(stderr, "xterm did not show\n");
      return 1;
    }
  }

  // The servers' own cost with nothing of ours running.
  Recording recording(o.monitor.toStdString());
  CpuSpan baseline;
  {
    CpuMeter m(0, o);
    pump(std::chrono::seconds(o.idleSeconds));
    baseline = m.stop();
  }
  recording.resume();
  std::fprintf(stderr, "baseline: X %.2f %%, sound server %.2f %% (%.1f wake-ups/s)\n", baseline.x, baseline.server,
               baseline.serverWakes);

  std::map<std::string, Result> results;
  for (const Subject& s : subjects)
    if (selected(s.name)) results[s.name] = run(s, o, recording);

  const Result& t = results["tappora"];
  const Result& ts = results["tappora-silent"];
  const Result& sk = results["screenkey"];
  const Result& bs = results["bucklespring"];
  const Result& fl = results["floor"];
  const Result& fr = results["floor-resting"];

  std::printf("\n| measure | Tappora | peers / floor | ratio | target | |\n|---|---|---|---|---|---|\n");
  const Stats tk = stats(launches["tappora"].firstKey, launches["tappora"].missed);
  const Stats tw = stats(launches["tappora"].settingsWindow, 0);
  const Stats sl = stats(launches["screenkey"].firstKey, launches["screenkey"].missed);
  auto slowest = [](const std::vector<double>& v) { return v.empty() ? NAN : *std::max_element(v.begin(), v.end()); };
  auto launchText = [](const Stats& st, double max) {
    if (st.n == 0) return QString("–");
    QString t = QString::asprintf("%.0f ms (slowest %.0f)", st.median, max);
    if (st.missed) t += QString(" [%1 missed]").arg(st.missed);
    return t;
  };
  const double tkMax = slowest(launches["tappora"].firstKey);
  row(QString("launch → first key shown, median of %1 (slowest)").arg(o.launches),
      launchText(tk, tkMax), "screenkey " + launchText(sl, slowest(launches["screenkey"].firstKey)),
      QString::asprintf("%.2f×", tk.median / sl.median), "≤ 250 ms, none over 500 ms",
      tk.n > 0 && tk.missed == 0 && tk.median <= 250 && tkMax <= 500);
  row(QString("launch → settings window shown, median of %1 (slowest)").arg(o.launches),
      launchText(tw, slowest(launches["tappora"].settingsWindow)), "", "", "≤ 300 ms",
      tw.n > 0 && tw.n == o.launches && tw.median <= 300);
  row("key → visible on screen, median (p95)", msText(t.visible), "screenkey " + msText(sk.visible),
      QString::asprintf("%.2f×", t.visible.median / sk.visible.median), "≤ 0.5× screenkey",
      t.visible.median <= 0.5 * sk.visible.median);
  row(QString("idle, %1 s, CPU of the process tree").arg(o.idleSeconds), pct(t.idle.tree),
      "screenkey " + pct(sk.idle.tree) + ", bucklespring " + pct(bs.idle.tree), "", "≤ 0.3 %",
      atMost(t.idle.tree, 0.3));
  row("idle, sound server CPU above its own cost", pct(t.idle.server - baseline.server),
      "bucklespring " + pct(bs.idle.server - baseline.server) + "; server alone " + pct(baseline.server), "",
      "≤ 0.3 %", atMost(t.idle.server - baseline.server, 0.3));
  row("typing 10 keys/s, CPU, sounds off", pct(ts.typing.tree), "screenkey " + pct(sk.typing.tree),
      QString::asprintf("%.2f×", ts.typing.tree / sk.typing.tree), "≤ 1.0× screenkey",
      atMost(ts.typing.tree, sk.typing.tree));
  row("typing 10 keys/s, CPU, sounds on", pct(t.typing.tree), "screenkey + bucklespring " +
      pct(sk.typing.tree + bs.typing.tree), QString::asprintf("%.2f×", t.typing.tree / (sk.typing.tree + bs.typing.tree)),
      "≤ screenkey + bucklespring", atMost(t.typing.tree, sk.typing.tree + bs.typing.tree));
  row("typing 10 keys/s, X server CPU", pct(t.typing.x), "screenkey " + pct(sk.typing.x),
      QString::asprintf("%.2f×", t.typing.x / sk.typing.x), "≤ 1.2× screenkey", atMost(t.typing.x, 1.2 * sk.typing.x));
  row("key → sink's monitor, median (p95)", msText(t.sink),
      "floor " + msText(fl.sink) + "; bucklespring " + msText(bs.sink),
      QString::asprintf("%.2f×", t.sink.median / fl.sink.median), "≤ 1.3× floor",
      t.sink.median <= 1.3 * fl.sink.median);
  QStringList idleSamples;
  for (double v : t.firstAfterIdleSamples) idleSamples << QString::asprintf("%.2f", v);
  QStringList restingSamples;
  for (double v : fr.firstAfterIdleSamples) restingSamples << QString::asprintf("%.2f", v);
  row(QString("the same, first key after %1 s idle, median of %2").arg(o.longIdleSeconds).arg(o.longIdleKeys),
      std::isnan(t.firstAfterIdle) ? "–" : QString::asprintf("%.2f ms (samples %s)", t.firstAfterIdle,
                                                             qPrintable(idleSamples.join(", "))),
      QString::asprintf("resting floor %.2f ms (samples %s)", fr.firstAfterIdle, qPrintable(restingSamples.join(", "))),
      QString::asprintf("%.2f×", t.firstAfterIdle / fr.firstAfterIdle), "≤ 1.3× resting floor",
      t.firstAfterIdle <= 1.3 * fr.firstAfterIdle);
  for (const auto& [when, of] : std::vector<std::pair<const char*, double Result::*>>{
           {"start", &Result::pssStart}, {"the idle span", &Result::pssIdle}, {"typing", &Result::pssTyping}}) {
    row(QString("PSS of the process tree after %1").arg(when),
        QString::asprintf("%.1f MiB (sounds off %.1f MiB)", t.*of, ts.*of),
        QString::asprintf("screenkey %.1f MiB, bucklespring %.1f MiB", sk.*of, bs.*of), "", "≤ 40 MiB",
        t.*of > 0 && t.*of <= 40);
  }
  std::printf("\nsound server while typing: Tappora %s, bucklespring %s, floor %s; X server idle alone %s\n",
              qPrintable(pct(t.typing.server)), qPrintable(pct(bs.typing.server)), qPrintable(pct(fl.typing.server)),
              qPrintable(pct(baseline.x)));
  // The server's CPU for the same idle work moves by a few percent from one span to the next on some
  // machines; how often it was woken does not.
  std::printf("sound server wake-ups while idle: alone %.1f/s, Tappora %.1f/s, bucklespring %.1f/s\n",
              baseline.serverWakes, t.idle.serverWakes, bs.idle.serverWakes);
  if (!t.coldMemoryMs.empty()) {
    std::vector<double> cold = t.coldMemoryMs;
    std::sort(cold.begin(), cold.end());
    std::printf("64 MiB left alone through each %d s rest took %.2f ms (median; %.2f to %.2f) to read again\n",
                o.longIdleSeconds, cold[cold.size() / 2], cold.front(), cold.back());
  }
  return 0;
}
