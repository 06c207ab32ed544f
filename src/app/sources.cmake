# Sources of src/app: one start-up module per window role.
target_sources(tappora_core PRIVATE)
