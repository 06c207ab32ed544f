# Sources of src/audio: our audio engine, its mixer and the sound file decoder. The output device
# it plays on is a platform backend.
target_sources(tappora_base PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/audio_mixer.h
  ${CMAKE_CURRENT_LIST_DIR}/audio_mixer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_decoder.h
  ${CMAKE_CURRENT_LIST_DIR}/sound_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_engine.h
  ${CMAKE_CURRENT_LIST_DIR}/audio_output.h
  ${CMAKE_CURRENT_LIST_DIR}/mixer_audio_engine.h
  ${CMAKE_CURRENT_LIST_DIR}/mixer_audio_engine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_rest.h
  ${CMAKE_CURRENT_LIST_DIR}/audio_rest.cpp
)
