// Generates the built-in typing sound packs: a small physical model of a key press (switch
// mechanism, keycap bottoming out, the board's resonance) rendered per key, with a character per
// pack, written as Ogg Vorbis with a config.json per pack.
//
//   tappora_soundgen <sounds-dir>          writes <sounds-dir>/<folder>/config.json and audio
//   tappora_soundgen <sounds-dir> --wav    also writes preview.wav (a typed phrase) per pack
//
// Deterministic: every random choice comes from a generator seeded by pack and key.

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "key_overlay/sound_map.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

constexpr int rate = 48000;
constexpr double pi = 3.14159265358979323846;
// Silence before each key's onset, so that the encoder's pre-echo lands in the recording and
// not on the previous key's tail.
constexpr double leadIn = 0.004;
// Where a key's stretch starts in a one-recording pack: this long before the onset. Decoded,
// everything earlier is exact silence (the pre-echo starts under a millisecond before the onset),
// and silence at the start of a stretch would only delay the key's sound.
constexpr int stretchLeadMs = 1;

class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double uniform(double lo, double hi) { return lo + (hi - lo) * double(next() >> 11) * (1.0 / 9007199254740992.0); }
  double noise() { return uniform(-1.0, 1.0); }

 private:
  std::uint64_t state_;
};

std::uint64_t hashText(const std::string& text) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

enum class Switch { linear, tactile, clicky, dome };

struct Mode {
  double freq;     // Hz
  double decayMs;  // time constant
  double amp;
};

// The character of one pack.
struct Profile {
  SoundPaths pack;
  bool single;
  bool includesNumpad;
  Switch kind;
  double travelMs;      // onset to bottom-out
  double bumpLevel;     // tactile bump, or the dome's collapse
  double clickLevel;    // click jacket
  double slideLevel;    // stem sliding in the housing
  double impactLevel;   // the stem hitting the housing floor: a short noise burst
  double impactBright;  // its low-pass corner, Hz
  double impactDecayMs;
  std::array<Mode, 3> cap;    // keycap modes: ABS thin and bright, PBT dense and darker
  std::array<Mode, 2> board;  // plate and case: the "thock"
  double springPing;          // unlubed spring ringing
  double rattle;              // stabiliser wire rattle on long keys
  double attackMs;            // softness of the bottom-out
  double lengthMs;            // length of one key's sound
};

constexpr std::array<Mode, 3> absCaps{{{2900, 6.5, 0.55}, {4300, 4.5, 0.32}, {6100, 2.6, 0.20}}};
constexpr std::array<Mode, 3> pbtCaps{{{1550, 4.2, 0.60}, {2350, 3.2, 0.30}, {3500, 2.0, 0.14}}};
constexpr std::array<Mode, 2> plateBoard{{{265, 16, 0.55}, {540, 9, 0.30}}};

std::vector<Profile> profiles() {
  auto mx = [](SoundPaths pack, bool pbt, Switch kind, double travel, double bump, double click, double impact) {
    Profile p{pack,
              !pbt,
              true,
              kind,
              travel,
              bump,
              click,
              0.018,
              impact,
              pbt ? 4200.0 : 7500.0,
              pbt ? 0.45 : 0.35,
              pbt ? pbtCaps : absCaps,
              plateBoard,
              0.05,
              0.16,
              0.08,
              135};
    if (pbt) {  // denser caps: less ring, more of the board comes through
      p.board[0].amp = 0.7;
      p.board[0].freq = 240;
      p.board[1].freq = 500;
    }
    return p;
  };
  std::vector<Profile> all;
  // Black: linear with a heavy spring, so the stem bottoms out hard and fast.
  all.push_back(mx(SoundPaths::cherrymxBlackAbs, false, Switch::linear, 4.2, 0, 0, 0.95));
  all.push_back(mx(SoundPaths::cherrymxBlackPbt, true, Switch::linear, 4.2, 0, 0, 0.95));
  all.push_back(mx(SoundPaths::cherrymxBlueAbs, false, Switch::clicky, 7.5, 0, 1.15, 0.7));
  all.push_back(mx(SoundPaths::cherrymxBluePbt, true, Switch::clicky, 7.5, 0, 1.15, 0.7));
  all.push_back(mx(SoundPaths::cherrymxBrownAbs, false, Switch::tactile, 6.2, 0.32, 0, 0.75));
  all.push_back(mx(SoundPaths::cherrymxBrownPbt, true, Switch::tactile, 6.2, 0.32, 0, 0.75));
  // Red: light linear, a softer landing than Black.
  all.push_back(mx(SoundPaths::cherrymxRedAbs, false, Switch::linear, 5.2, 0, 0, 0.7));
  all.push_back(mx(SoundPaths::cherrymxRedPbt, true, Switch::linear, 5.2, 0, 0, 0.7));
  for (auto& p : all) {
    if (p.kind == Switch::linear && p.impactLevel > 0.9) {  // Black springs ring a little more
      p.springPing = 0.08;
      p.board[0].decayMs = 18;
    }
  }

  // Crystal Purple: a pronounced bump in a clear polycarbonate housing that rings bright.
  all.push_back(Profile{SoundPaths::egCrystalPurple,
                        false,
                        true,
                        Switch::tactile,
                        6.0,
                        0.5,
                        0,
                        0.012,
                        0.8,
                        6500,
                        0.4,
                        {{{3300, 8.5, 0.45}, {4800, 6.0, 0.30}, {2100, 3.5, 0.25}}},
                        {{{300, 14, 0.5}, {650, 8, 0.35}}},
                        0.03,
                        0.1,
                        0.1,
                        140});
  // Oreo: lubed linear in a dark housing, deep and marbly.
  all.push_back(Profile{SoundPaths::egOreo,
                        true,
                        true,
                        Switch::linear,
                        5.0,
                        0,
                        0,
                        0.006,
                        0.6,
                        3200,
                        0.55,
                        {{{1150, 5.0, 0.5}, {1900, 3.6, 0.28}, {2900, 2.2, 0.12}}},
                        {{{195, 26, 0.8}, {410, 13, 0.35}}},
                        0.0,
                        0.05,
                        0.25,
                        150});
  // Cream: self-lubricating linear, a smooth low thock with little top end.
  all.push_back(Profile{SoundPaths::nkCream,
                        true,
                        true,
                        Switch::linear,
                        5.4,
                        0,
                        0,
                        0.004,
                        0.5,
                        2300,
                        0.6,
                        {{{920, 4.2, 0.45}, {1620, 3.0, 0.22}, {2500, 1.8, 0.08}}},
                        {{{165, 32, 0.95}, {345, 16, 0.4}}},
                        0.0,
                        0.0,
                        0.45,
                        160});
  // Topre: a rubber dome collapses under a spring; heavily damped, a muted thock, no click.
  all.push_back(Profile{SoundPaths::toprePurpleHybridPbt,
                        false,
                        false,
                        Switch::dome,
                        5.8,
                        0.38,
                        0,
                        0.0,
                        0.45,
                        1800,
                        0.7,
                        {{{1250, 2.6, 0.35}, {1950, 2.0, 0.16}, {380, 9.0, 0.3}}},
                        {{{215, 13, 0.85}, {430, 7, 0.3}}},
                        0.0,
                        0.03,
                        0.8,
                        130});
  return all;
}

// Codes of keys with a stabiliser wire: bigger, deeper, longer.
bool stabilised(int code) { return std::set<int>{57, 28, 14, 42, 54, 3612, 78, 82}.count(code) > 0; }

class Buffer {
 public:
  explicit Buffer(std::size_t n) : s(n, 0.0) {}
  std::vector<double> s;

  // Damped sine starting at time t0, with a raised-cosine attack.
  void mode(double t0, double freq, double decayMs, double amp, double attackMs) {
    const auto start = std::size_t(std::max(0.0, t0 * rate));
    const double tau = decayMs / 1000.0, att = std::max(attackMs, 0.02) / 1000.0;
    for (std::size_t i = start; i < s.size(); ++i) {
      const double t = double(i - start) / rate;
      const double env = std::exp(-t / tau);
      if (env < 1e-5) break;
      const double a = t < att ? 0.5 - 0.5 * std::cos(pi * t / att) : 1.0;
      s[i] += amp * a * env * std::sin(2 * pi * freq * t);
    }
  }
  // A resonance (two-pole resonator) struck by a click and a short rush of noise: a mode of the
  // cap or the case, ringing with the texture of a real strike rather than a pure tone.
  void resonate(Rng& rng, double t0, double freq, double decayMs, double amp, double attackMs, double roughness) {
    const auto start = std::size_t(std::max(0.0, t0 * rate));
    const double r = std::exp(-1.0 / (decayMs / 1000.0 * rate));
    const double w = 2 * pi * freq / rate;
    const double c = 2 * r * std::cos(w), g = amp * std::sin(w);
    const double att = std::max(attackMs, 0.02) / 1000.0;
    double y1 = 0, y2 = 0, e = 0;
    for (std::size_t i = start; i < s.size(); ++i) {
      const double t = double(i - start) / rate;
      const double rush = roughness * std::exp(-t / 0.0008) * rng.noise();
      e += 0.35 * ((i == start ? 1.0 / 0.35 : 0.0) + rush - e);  // softened strike
      const double y = c * y1 - r * r * y2 + g * e;
      y2 = y1;
      y1 = y;
      const double a = t < att ? 0.5 - 0.5 * std::cos(pi * t / att) : 1.0;
      s[i] += a * y;
      if (t > 0.002 && std::fabs(y) < 1e-6 && std::fabs(y2) < 1e-6) break;
    }
  }
  // A burst of noise, low-passed twice at `bright` Hz (or high-passed when `highPass`).
  void burst(Rng& rng, double t0, double decayMs, double amp, double bright, bool highPass = false) {
    const auto start = std::size_t(std::max(0.0, t0 * rate));
    const double k = 1.0 - std::exp(-2 * pi * bright / rate);
    double y1 = 0, y2 = 0;
    for (std::size_t i = start; i < s.size(); ++i) {
      const double t = double(i - start) / rate;
      const double env = std::exp(-t / (decayMs / 1000.0));
      if (env < 1e-5) break;
      const double x = rng.noise();
      y1 += k * (x - y1);
      y2 += k * (y1 - y2);
      s[i] += amp * env * (highPass ? x - y2 : y2 * 1.8);
    }
  }
  // Band of noise between two times (the stem sliding), shaped to rise and fall.
  void slide(Rng& rng, double t0, double t1, double amp) {
    const auto a = std::size_t(t0 * rate), b = std::min(s.size(), std::size_t(t1 * rate));
    double lo = 0, hi = 0;
    for (std::size_t i = a; i < b; ++i) {
      const double x = rng.noise();
      lo += 0.5 * (x - lo);
      hi += 0.05 * (lo - hi);
      const double w = std::sin(pi * double(i - a) / double(std::max<std::size_t>(1, b - a)));
      s[i] += amp * w * (lo - hi);
    }
  }
};

std::vector<double> renderKey(const Profile& p, int code) {
  Rng rng(hashText(std::string(p.pack.name())) ^ (std::uint64_t(code) * 0x2545F4914F6CDD1Dull));
  const bool stab = stabilised(code);
  const double lengthMs = p.lengthMs * (stab ? 1.35 : 1.0);
  Buffer b(std::size_t((leadIn + lengthMs / 1000.0) * rate));

  // Each key differs a little: cap mould, position on the plate, finger force.
  const double pitch = rng.uniform(0.965, 1.035) * (stab ? 0.82 : 1.0);
  const double boardPitch = rng.uniform(0.97, 1.03) * (code == 57 ? 0.7 : stab ? 0.82 : 1.0);
  const double force = std::pow(10.0, rng.uniform(-1.6, 1.6) / 20.0);
  const double t0 = leadIn;
  const double tb = t0 + (p.travelMs + rng.uniform(-0.5, 0.5)) / 1000.0;

  switch (p.kind) {
    case Switch::linear:
      break;
    case Switch::tactile:  // the leg passes the bump: a soft mid tick
      b.mode(t0 + 0.0015, 1750 * pitch, 1.3, p.bumpLevel, 0.15);
      b.burst(rng, t0 + 0.0015, 0.5, p.bumpLevel * 0.6, 3000);
      break;
    case Switch::clicky:  // the jacket snaps down: sharp, bright, then its faint return
      b.burst(rng, t0 + 0.0016, 0.28, p.clickLevel, 6000, true);
      b.mode(t0 + 0.0016, 4700 * pitch, 1.4, p.clickLevel * 0.65, 0.05);
      b.mode(t0 + 0.0016, 3100 * pitch, 1.0, p.clickLevel * 0.3, 0.05);
      b.burst(rng, t0 + 0.0042, 0.22, p.clickLevel * 0.3, 5000, true);
      break;
    case Switch::dome:  // the dome gives way: a rounded, muffled thump
      b.mode(t0 + 0.0008, 680 * pitch, 3.2, p.bumpLevel, 1.0);
      b.burst(rng, t0 + 0.0008, 1.2, p.bumpLevel * 0.35, 900);
      break;
  }
  if (p.slideLevel > 0) b.slide(rng, t0, tb, p.slideLevel);

  // Bottom-out: the stem hits the housing, the cap rings, the plate and case answer.
  const double hit = force * (stab ? 1.15 : 1.0);
  b.burst(rng, tb, p.impactDecayMs, p.impactLevel * hit, p.impactBright);
  for (const Mode& m : p.cap) {
    b.mode(tb, m.freq * pitch, m.decayMs, 0.5 * m.amp * hit, p.attackMs);
    b.resonate(rng, tb, m.freq * pitch * 1.01, m.decayMs * 0.9, 0.5 * m.amp * hit, p.attackMs, 0.6);
  }
  for (const Mode& m : p.board) {
    const double decay = m.decayMs * (stab ? 1.4 : 1.0), amp = m.amp * hit * (stab ? 1.25 : 1.0);
    b.mode(tb + 0.0003, m.freq * boardPitch, decay, 0.6 * amp, p.attackMs + 0.3);
    b.resonate(rng, tb + 0.0003, m.freq * boardPitch * 1.02, decay * 0.8, 0.4 * amp, p.attackMs + 0.3, 1.0);
  }
  if (p.springPing > 0) b.mode(tb, 6300 * rng.uniform(0.98, 1.02), 14, p.springPing * hit, 0.1);
  if (stab && p.rattle > 0) {
    b.burst(rng, tb + 0.0032, 0.35, p.rattle * hit, 4000);
    b.burst(rng, tb + 0.0085, 0.3, p.rattle * 0.6 * hit, 3500);
  }

  // Fade out the tail so the stretch ends in silence.
  const std::size_t fade = std::size_t(0.012 * rate);
  for (std::size_t i = 0; i < fade && i < b.s.size(); ++i) b.s[b.s.size() - 1 - i] *= double(i) / double(fade);
  return b.s;
}

void writeOgg(const fs::path& file, const std::vector<double>& samples, double gain) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  if (!f) throw std::runtime_error("cannot write " + file.string() + ": " + sf_strerror(nullptr));
  double quality = 0.45;
  sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
  std::vector<float> out(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) out[i] = float(samples[i] * gain);
  sf_writef_float(f, out.data(), sf_count_t(out.size()));
  sf_close(f);
}

// The Ogg stream's serial number is random in the encoder; a fixed one makes the files the same
// on every run. Each page carries the serial and a CRC over the page.
void fixOggSerial(const fs::path& file, std::uint32_t serial) {
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  auto crc = [](const unsigned char* data, std::size_t n) {
    std::uint32_t c = 0;
    for (std::size_t i = 0; i < n; ++i) {
      c ^= std::uint32_t(data[i]) << 24;
      for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
    }
    return c;
  };
  std::size_t at = 0;
  while (at + 27 <= bytes.size() &&
         std::equal(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at) + 4, "OggS")) {
    const std::size_t segments = bytes[at + 26];
    std::size_t length = 27 + segments;
    for (std::size_t i = 0; i < segments; ++i) length += bytes[at + 27 + i];
    if (at + length > bytes.size()) break;
    for (int i = 0; i < 4; ++i) bytes[at + 14 + std::size_t(i)] = (serial >> (8 * i)) & 0xFF;
    for (int i = 0; i < 4; ++i) bytes[at + 22 + std::size_t(i)] = 0;
    const std::uint32_t sum = crc(&bytes[at], length);
    for (int i = 0; i < 4; ++i) bytes[at + 22 + std::size_t(i)] = (sum >> (8 * i)) & 0xFF;
    at += length;
  }
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void writeWav(const fs::path& file, const std::vector<double>& samples, double gain) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  if (!f) throw std::runtime_error("cannot write " + file.string());
  std::vector<float> out(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) out[i] = float(samples[i] * gain);
  sf_writef_float(f, out.data(), sf_count_t(out.size()));
  sf_close(f);
}

double decodedPeak(const fs::path& file) {
  SF_INFO info{};
  SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
  if (!f) throw std::runtime_error("cannot read back " + file.string());
  std::vector<float> buf(std::size_t(info.frames) * std::size_t(info.channels));
  sf_readf_float(f, buf.data(), info.frames);
  sf_close(f);
  double peak = 0;
  for (float v : buf) peak = std::max(peak, double(std::fabs(v)));
  return peak;
}

// Each pack code once, in the table's order.
std::vector<int> packCodes() {
  std::vector<int> codes;
  for (const auto& [key, code] : keyToSoundIntEntries())
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
  return codes;
}

bool numpadOnly(int code) {
  return std::set<int>{3637, 55, 74, 3597, 78, 3612, 83, 79, 80, 81, 75, 76, 77, 71, 72, 73, 82}.count(code) > 0;
}

// Peak of every key sound together: one gain per pack keeps the keys' relative levels.
constexpr double targetPeak = 0.84;

// Writes a file, reads it back and lowers the gain until the decoded peak stays clear of full scale.
void writeChecked(const fs::path& file, const std::vector<double>& samples, double gain) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    writeOgg(file, samples, gain);
    fixOggSerial(file, std::uint32_t(hashText(file.filename().string())));
    const double peak = decodedPeak(file);
    if (peak < 0.97) return;
    gain *= 0.9 / peak;
  }
  throw std::runtime_error("cannot keep " + file.string() + " below full scale");
}

void writePack(const Profile& p, const fs::path& root, bool preview) {
  const fs::path dir = root / fs::path(std::string(p.pack.folder())).filename();
  fs::create_directories(dir);
  const std::vector<int> codes = packCodes();
  std::vector<std::vector<double>> sounds;
  double peak = 0;
  for (int code : codes) {
    sounds.push_back(renderKey(p, code));
    for (double v : sounds.back()) peak = std::max(peak, std::fabs(v));
  }
  const double gain = targetPeak / peak;

  Json config;
  config["id"] = fs::path(std::string(p.pack.folder())).filename().string();
  config["name"] = std::string(p.pack.label());
  config["key_define_type"] = p.single ? "single" : "multi";
  config["includes_numpad"] = p.includesNumpad;
  Json defines = Json::object();
  if (p.single) {
    // One recording: each key in a slot of its own, with silence between the slots.
    constexpr int slotMs = 250;
    std::vector<double> all(std::size_t(codes.size()) * slotMs * rate / 1000, 0.0);
    for (std::size_t i = 0; i < codes.size(); ++i) {
      const std::size_t at = i * slotMs * rate / 1000;
      std::copy(sounds[i].begin(), sounds[i].end(), all.begin() + std::ptrdiff_t(at));
      const int skipMs = int(leadIn * 1000) - stretchLeadMs;
      const int lengthMs = int(std::ceil(double(sounds[i].size()) * 1000.0 / rate)) - skipMs;
      defines[std::to_string(codes[i])] = Json::array({int(i) * slotMs + skipMs, lengthMs});
    }
    config["sound"] = "sound.ogg";
    writeChecked(dir / "sound.ogg", all, gain);
  } else {
    config["sound"] = "30.ogg";
    for (std::size_t i = 0; i < codes.size(); ++i) {
      const int code = codes[i];
      // F13 to F15 are missing on these boards, and so is the numpad where it says so.
      if (code == 91 || code == 92 || code == 93 || (!p.includesNumpad && numpadOnly(code))) {
        defines[std::to_string(code)] = nullptr;
        continue;
      }
      const std::string name = std::to_string(code) + ".ogg";
      defines[std::to_string(code)] = name;
      writeChecked(dir / name, sounds[i], gain);
    }
  }
  config["defines"] = defines;
  std::ofstream(dir / "config.json") << config.dump(2) << "\n";

  if (preview) {  // "the quick brown fox" at about eight keys a second, then Space and Enter
    const std::vector<int> typed = {20, 35, 18, 57, 16, 22, 23, 46, 37, 57, 48, 19, 24, 17, 49, 57, 33, 24, 45, 28};
    std::vector<double> mix(std::size_t(rate) * 3, 0.0);
    for (std::size_t i = 0; i < typed.size(); ++i) {
      const auto idx = std::size_t(std::find(codes.begin(), codes.end(), typed[i]) - codes.begin());
      const std::size_t at = i * std::size_t(rate) / 8;
      for (std::size_t k = 0; k < sounds[idx].size() && at + k < mix.size(); ++k) mix[at + k] += sounds[idx][k];
    }
    writeWav(dir.parent_path() / (dir.filename().string() + "-preview.wav"), mix, gain);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <sounds-dir> [--wav]\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  const bool preview = argc > 2 && std::string(argv[2]) == "--wav";
  try {
    for (const Profile& p : profiles()) writePack(p, root, preview);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
