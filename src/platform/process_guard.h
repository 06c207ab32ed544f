#pragma once
// Ties a child process's life to ours: if this process dies, even by SIGKILL, the child ends too.

class QProcess;

// `inheritedFd`, when not -1, is a descriptor of ours that the child keeps open across its start
// (every other descriptor of ours is closed on exec).
void endWithParent(QProcess& process, int inheritedFd = -1);
