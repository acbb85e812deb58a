#pragma once
// One writer at a time for a file the user chose: a run that writes it holds a lock file beside
// it ("name.lock") for the whole run, so that a second run on the same file, in this process or
// another, is told so before it reads or writes anything. A lock left by a process that died is
// taken over. The lock file goes when the lock is let go.
#include "kzlex/fileio.h"

#include <QString>

#include <memory>

class QLockFile;

class OutputLock {
public:
    enum class Result {
        Held,   // this run holds the lock until unlock() or the end of the object
        Busy,   // another run holds it: nothing was changed
        NotMade // no lock can be made there (a folder that is missing or takes no new file): the
                // run goes on without one, and its write reports what is wrong
    };

    OutputLock();
    ~OutputLock();
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;

    // Locks the file `target`: the quicker way is the system's own lock on an open file, which
    // goes with the process that holds it; the portable way is Qt's lock file, which names the
    // process that holds it, and is taken over once that process is gone. The two ways see
    // each other's locks.
    Result lock(const QString& target, FileAccess access = FileAccess::Quick);
    void unlock();

    // The lock file of `target`: beside the file that a link at `target` leads to, so that two
    // paths to one file share one lock.
    static QString lockFileName(const QString& target);

private:
    QString m_name;
    // The quicker way's open lock file (a descriptor, or a Windows handle); -1 when not held.
    qintptr m_handle = -1;
    std::unique_ptr<QLockFile> m_portable;
};
