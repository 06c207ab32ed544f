# Sources of src/settings: the pages of the settings window, into tappora_settings_window. There
# are none yet (see CMakeLists.txt).
