# Sources of src/platform/sdl: the SDL2 audio device that our audio engine plays on.
target_sources(tappora_base PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sdl_audio_output.h
  ${CMAKE_CURRENT_LIST_DIR}/sdl_audio_output.cpp
)
