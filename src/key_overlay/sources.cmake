# Sources of src/key_overlay.
target_sources(tappora_core PRIVATE)
