# Sources of src/platform/audio_device: the choice of the audio output at start-up (PulseAudio when a
# server answers, otherwise SDL).
target_sources(tappora_base PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/audio_device.cpp
)
