#include "platform/win/FileReplace.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

bool ReplaceFileWhole(const char* path, const void* data, std::size_t size)
{
    if (path == nullptr || *path == '\0' || (data == nullptr && size != 0)) {
        return false;
    }
    // Only a regular file, or a path where nothing is yet, is written; the status is read
    // through any link.
    struct stat info {};
    if (::stat(path, &info) == 0 ? !S_ISREG(info.st_mode) : errno != ENOENT) {
        return false;
    }
    // Qt names files in UTF-8: a path whose bytes would not come back the same names another file.
    const QString name = QFile::decodeName(path);
    if (QFile::encodeName(name) != QByteArray(path)) {
        return false;
    }
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const auto length = static_cast<qint64>(size);
    // The save file leaves a failed sync to disk unreported, so the sync is made and checked here.
    if (file.write(static_cast<const char*>(data), length) != length || !file.flush() ||
        ::fsync(file.handle()) != 0) {
        file.cancelWriting();
        return false; // the new file is removed with the save file
    }
    return file.commit();
}
