# Sources of src/platform/pulse: the audio output on a PulseAudio server (PulseAudio itself or
# PipeWire's PulseAudio service).
target_sources(tappora_base PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/pulse_audio_output.h
  ${CMAKE_CURRENT_LIST_DIR}/pulse_audio_output.cpp
)
