#pragma once
// Once a process has started, the tables the dynamic loader read to load and relocate its shared
// libraries (ELF headers, symbol tables, relocations: the read-only first segment of each object)
// are rarely read again. Dropping this process's mappings of them lowers its resident and
// proportional memory by a few megabytes. The pages stay in the page cache, shared with every other
// program using the same libraries, and a later dlopen or dlsym that reads them again maps them
// back with a minor fault.
void releaseLoaderTables();
