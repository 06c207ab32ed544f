// The sound decoder on files of any content: decoded within its limits, or refused; never a
// crash, an exception or an unbounded allocation.

#include "audio/sound_decoder.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

namespace {
QString file;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  file = QDir::tempPath() + "/tappora-fuzz-sound-" + QString::number(::getpid());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
  out.write(reinterpret_cast<const char*>(data), qint64(size));
  out.close();
  const DecodedSound decoded = decodeSoundFile(file, 48000);
  if (decoded.data) {
    if (decoded.data->channels < 1 || decoded.data->channels > 2) __builtin_trap();
    if (decoded.data->frames() > std::int64_t(longestSoundSource.count()) * 48000) __builtin_trap();
  } else if (decoded.error.empty()) {
    __builtin_trap();
  }
  return 0;
}
