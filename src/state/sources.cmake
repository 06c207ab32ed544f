# Sources of src/state.
target_sources(tappora_core PRIVATE)
