#include "platform/loader_tables.h"

#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// An object whose code the loader had to patch (text relocations) may have written to any of its
// read-only segments: dropping such a page would bring back the unpatched one.
bool hasTextRelocations(const dl_phdr_info& info) {
  for (int i = 0; i < info.dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info.dlpi_phdr[i];
    if (ph.p_type != PT_DYNAMIC) continue;
    for (const auto* d = reinterpret_cast<const ElfW(Dyn)*>(info.dlpi_addr + ph.p_vaddr); d->d_tag != DT_NULL; ++d)
      if (d->d_tag == DT_TEXTREL || (d->d_tag == DT_FLAGS && (d->d_un.d_val & DF_TEXTREL))) return true;
  }
  return false;
}

int release(dl_phdr_info* info, std::size_t, void*) {
  // The kernel's own object is no file mapping.
  if (std::strstr(info->dlpi_name, "vdso") || hasTextRelocations(*info)) return 0;
  const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
  const ElfW(Phdr)* first = nullptr;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    if (!first) {
      // Only the first loaded segment, and only where it is read-only and starts the file: there
      // the linker puts the headers and the loader's tables, away from code and data.
      if (ph.p_offset != 0 || ph.p_flags != PF_R) return 0;
      first = &ph;
      continue;
    }
    const std::uintptr_t begin = info->dlpi_addr + first->p_vaddr;
    // Up to the next segment; a page the two share stays.
    const std::uintptr_t end =
        std::min((begin + first->p_filesz + page - 1), info->dlpi_addr + ph.p_vaddr) & ~(page - 1);
    if (begin % page == 0 && end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
    return 0;
  }
  return 0;
}

}  // namespace

void releaseLoaderTables() { ::dl_iterate_phdr(&release, nullptr); }
