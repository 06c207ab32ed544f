#pragma once
// Whose ids tappora-input ends up with, and the drop to them once its devices are open.

#include <sys/types.h>

#include <optional>
#include <string>

namespace input_helper {

struct Ids {
  uid_t uid = 0;
  gid_t gid = 0;
  bool operator==(const Ids&) const = default;
};

// The ids to run with after opening the devices, from the process's real and effective user ids
// and the PKEXEC_UID that pkexec sets (null when unset). Started by pkexec (effective root with
// PKEXEC_UID): the user who asked, with that user's primary group as `groupOf` tells it. Started
// any other way: the real ids, which drops what a set-user-id or set-group-id bit gave. Nothing
// for a PKEXEC_UID that is not a plain decimal number naming a user.
std::optional<Ids> targetIds(uid_t realUid, uid_t effectiveUid, gid_t realGid, const char* pkexecUid,
                             std::optional<gid_t> (*groupOf)(uid_t));

// The primary group of user `uid` from the user database.
std::optional<gid_t> primaryGroupOf(uid_t uid);

// Switches to `ids` for good: supplementary groups dropped (when privileged), group, then user,
// real, effective and saved alike. False, with the reason in `error`, when any step failed or
// the old ids could still be taken back.
bool dropPrivileges(const Ids& ids, std::string& error);

}  // namespace input_helper
