# The audio output on a PulseAudio server (PulseAudio itself or PipeWire's PulseAudio service).
target_sources(tappora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/pulse_audio_output.h
  ${CMAKE_CURRENT_LIST_DIR}/pulse_audio_output.cpp
)
