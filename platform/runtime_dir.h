#pragma once
// The user's runtime folder (single-instance lock and socket). When the session names none
// (XDG_RUNTIME_DIR unset, as under a bare X server or a service), the program takes a private
// folder of its own before the application object exists, so the class library neither warns
// nor guesses one.

namespace platform {

// Sets XDG_RUNTIME_DIR to <temp>/tessaly-runtime-<uid> (made 0700 when missing) when it is
// unset or empty. The folder is taken only when it is a real folder owned by this user with no
// rights for anyone else; otherwise the variable stays unset. Returns whether a folder is set.
bool ensure_runtime_dir();

} // namespace platform
