# Sources of src/settings.
target_sources(tappora_core PRIVATE)
