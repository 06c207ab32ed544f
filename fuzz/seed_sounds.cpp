// Writes the sound seeds of the fuzz corpus: a few hundred frames of our own tone as WAV, FLAC
// and Ogg Vorbis, mono and stereo. Usage: fuzz_seed_sounds <folder>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string folder = argv[1];
  struct Seed {
    const char* name;
    int format;
    int rate;
    int channels;
  };
  const Seed seeds[] = {{"tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1},
                        {"tone-22k-stereo.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 2},
                        {"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1},
                        {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000, 2}};
  for (const Seed& s : seeds) {
    SF_INFO info{};
    info.samplerate = s.rate;
    info.channels = s.channels;
    info.format = s.format;
    SNDFILE* f = sf_open((folder + "/" + s.name).c_str(), SFM_WRITE, &info);
    if (!f) return 1;
    std::vector<float> frames(std::size_t(300 * s.channels));
    for (std::size_t i = 0; i < frames.size(); ++i) frames[i] = 0.4f * float(std::sin(double(i / s.channels) * 0.07));
    sf_writef_float(f, frames.data(), 300);
    sf_close(f);
  }
  return 0;
}
