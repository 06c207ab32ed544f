#pragma once
// Ties a child process's life to ours: if this process dies, even by SIGKILL, the child ends too.

class QProcess;

void endWithParent(QProcess& process);
