# The audio engine: our mixer, libsndfile decoding, and the SDL2 audio device.
target_sources(tappora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../audio_engine.h
  ${CMAKE_CURRENT_LIST_DIR}/audio_mixer.h
  ${CMAKE_CURRENT_LIST_DIR}/audio_mixer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_decoder.h
  ${CMAKE_CURRENT_LIST_DIR}/sound_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mixer_audio_engine.h
  ${CMAKE_CURRENT_LIST_DIR}/mixer_audio_engine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_audio_output.h
  ${CMAKE_CURRENT_LIST_DIR}/sdl_audio_output.cpp
)
