#pragma once
// A private PulseAudio server with one null sink ("t", 48 kHz stereo) in a runtime directory of
// its own, and a recorder of that sink's monitor: the real sound path, heard sample for sample.
// The sink never rewinds: a rewind re-renders what the monitor may already have handed to the
// recorder, so the recording would miss the start of a sound that a listener hears whole.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <vector>

class PrivatePulseServer {
 public:
  PrivatePulseServer();
  ~PrivatePulseServer();
  PrivatePulseServer(const PrivatePulseServer&) = delete;
  PrivatePulseServer& operator=(const PrivatePulseServer&) = delete;

  // Starts the server (again, after stop()) and waits until it answers; false when it could not.
  bool start();
  // Ends the server at once, as a crash or a restart would.
  void stop();
  // The address clients connect to ("unix:/…/pulse/native").
  QString address() const;

  // Records the null sink's monitor (16-bit stereo, 48 kHz) until stopRecording().
  bool startRecording();
  // Interleaved stereo samples recorded so far; stops the recorder.
  std::vector<std::int16_t> stopRecording();

 private:
  QProcessEnvironment environment() const;
  bool answers() const;

  QTemporaryDir dir_;
  QProcess server_;
  QProcess recorder_;
  QString recording_;
};
