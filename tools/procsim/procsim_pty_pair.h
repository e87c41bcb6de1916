#pragma once
// The simulator's end of a pseudo-terminal: the master it reads and writes, and a handle of its
// own on the slave side so the program may close and reopen the port without hanging it up.
#include <QString>

struct PtyPair {
    int master = -1;
    int slave = -1;
    QString path;  // the slave device the program opens
    QString error; // set when open_pty_pair fails
};

// Opens both sides, sets the slave's raw line settings and makes the master non-blocking.
// False with pair.error on failure; the descriptors opened so far stay in pair for the caller
// to close.
bool open_pty_pair(PtyPair& pair);
