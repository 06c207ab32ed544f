# Sources of src/cursor_overlay.
target_sources(tappora_core PRIVATE)
