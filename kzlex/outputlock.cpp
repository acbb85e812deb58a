#include "kzlex/outputlock.h"
#include "kzlex/platform.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <utility>

OutputLock::OutputLock() = default;

OutputLock::~OutputLock() {
    unlock();
}

QString OutputLock::lockFileName(const QString& target) {
    const QFileInfo info(target);
    QString file = info.canonicalFilePath();
    if (file.isEmpty()) {
        // A new file: its name in its folder, the folder's links followed.
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        file = QDir(folder.isEmpty() ? info.absolutePath() : folder).filePath(info.fileName());
    }
    return file + QStringLiteral(".lock");
}

OutputLock::Result OutputLock::lock(const QString& target, FileAccess access) {
    unlock();
    m_name = lockFileName(target);
    if (access == FileAccess::Quick) {
        switch (Platform::lockFile(NativePath(m_name), m_handle)) {
        case Platform::FileLock::Held:
            return Result::Held;
        case Platform::FileLock::Busy:
            return Result::Busy;
        case Platform::FileLock::NotDone:
            break;
        }
    }
    auto file = std::make_unique<QLockFile>(m_name);
    // A lock is stale only once its process is gone, however long the run that holds it lasts.
    file->setStaleLockTime(0);
    if (!file->tryLock(0)) {
        if (file->error() != QLockFile::LockFailedError)
            return Result::NotMade;
        // A file that names no process is what a dead run of the quicker way leaves: it is
        // removed, unless a run that lives holds the system's lock on it (Qt's lock file takes
        // that lock too before it removes one).
        if (file->getLockInfo(nullptr, nullptr, nullptr) || !file->removeStaleLockFile() || !file->tryLock(0))
            return Result::Busy;
    }
    m_portable = std::move(file);
    return Result::Held;
}

void OutputLock::unlock() {
    if (m_handle != -1)
        Platform::unlockFile(NativePath(m_name), std::exchange(m_handle, -1));
    m_portable.reset(); // Qt's lock file removes its file
}
