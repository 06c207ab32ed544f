#include "input_helper/privileges.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace input_helper {

namespace {

std::optional<uid_t> parseUid(const char* text) {
  if (!text || !*text) return std::nullopt;
  unsigned long long value = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(*p - '0');
    // uid_t is 32 bits; (uid_t)-1 means "no change" to the set*id calls.
    if (value >= 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<uid_t>(value);
}

}  // namespace

std::optional<Ids> targetIds(uid_t realUid, uid_t effectiveUid, gid_t realGid, const char* pkexecUid,
                             std::optional<gid_t> (*groupOf)(uid_t)) {
  if (effectiveUid == 0 && pkexecUid) {
    const std::optional<uid_t> uid = parseUid(pkexecUid);
    if (!uid) return std::nullopt;
    const std::optional<gid_t> gid = groupOf(*uid);
    if (!gid) return std::nullopt;
    return Ids{*uid, *gid};
  }
  return Ids{realUid, realGid};
}

std::optional<gid_t> primaryGroupOf(uid_t uid) {
  errno = 0;
  const passwd* entry = getpwuid(uid);
  if (!entry) return std::nullopt;
  return entry->pw_gid;
}

bool dropPrivileges(const Ids& ids, std::string& error) {
  const auto fail = [&error](const char* step) {
    error = std::string(step) + ": " + std::strerror(errno);
    return false;
  };
  if (geteuid() == 0 && setgroups(0, nullptr) != 0) return fail("setgroups");
  if (setresgid(ids.gid, ids.gid, ids.gid) != 0) return fail("setresgid");
  if (setresuid(ids.uid, ids.uid, ids.uid) != 0) return fail("setresuid");
  uid_t r = 0, e = 0, s = 0;
  gid_t gr = 0, ge = 0, gs = 0;
  if (getresuid(&r, &e, &s) != 0 || getresgid(&gr, &ge, &gs) != 0) return fail("getresuid");
  if (r != ids.uid || e != ids.uid || s != ids.uid || gr != ids.gid || ge != ids.gid || gs != ids.gid) {
    error = "the ids did not change";
    return false;
  }
  // Root must be gone for good: taking it back has to fail.
  if (ids.uid != 0 && (setuid(0) == 0 || seteuid(0) == 0)) {
    error = "root could be taken back";
    return false;
  }
  return true;
}

}  // namespace input_helper
