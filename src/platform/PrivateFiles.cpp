/*
 * Creates, replaces, reads and narrows files through direct system calls, so that the mode and the
 * handling of links are settled when a file is opened. Both writers fill a temporary sibling of
 * mode 0600, flush it to disk and only then give it the target's name: replacing renames it over
 * the old file, creating links it so that an existing file wins. The reader and the narrowing code
 * check the type on the open handle, because a name can change between two calls.
 */
#include "platform/PrivateFiles.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{
    constexpr mode_t kPrivateFolderMode = 0700;
    constexpr mode_t kPrivateFileMode = 0600;

    // One write() may take fewer bytes than asked: if 4 of 10 are taken, the pointer moves by 4
    // and the loop goes on with 6. A size of 0 succeeds without touching data, which may then be
    // null.
    bool writeAll (int fd, const void* data, size_t size)
    {
        const auto* bytes = static_cast<const char*> (data);
        while (size > 0)
        {
            const ssize_t written = ::write (fd, bytes, size);
            // A signal came before any byte was written, so the same bytes are tried again.
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            bytes += written;
            size -= (size_t)written;
        }
        return true;
    }
} // namespace

int getPermissionBits (const juce::File& fileOrFolder)
{
    struct stat info;
    if (::stat (fileOrFolder.getFullPathName().toRawUTF8(), &info) != 0)
        return -1;
    // The mask drops the file type and the special bits: 0100600 comes back as 0600. stat()
    // follows a link, so the bits are those of the file it names.
    return (int)(info.st_mode & 0777);
}

bool makePrivateFolder (const juce::File& folder)
{
    if (!folder.isDirectory())
    {
        // Only the parents are made here; the folder itself is left to mkdir() below, which takes
        // the mode.
        if (!folder.getParentDirectory().createDirectory().wasOk())
            return false;
        // The mode is given at creation, so there is no moment in which others may look in.
        if (::mkdir (folder.getFullPathName().toRawUTF8(), kPrivateFolderMode) != 0 && errno != EEXIST)
            return false;
    }
    // Covers a folder that was there before, one that another process made meanwhile (EEXIST) and
    // a mode narrowed by the umask. The result of chmod() is not looked at because the return line
    // reads the mode again.
    if (getPermissionBits (folder) != (int)kPrivateFolderMode)
        ::chmod (folder.getFullPathName().toRawUTF8(), kPrivateFolderMode);
    return folder.isDirectory() && getPermissionBits (folder) == (int)kPrivateFolderMode;
}

bool makeFilePrivate (const juce::File& file)
{
    const auto path = file.getFullPathName().toRawUTF8();
    struct stat info;
    // lstat() looks at the name itself, so a link counts as a link and is refused here.
    if (::lstat (path, &info) != 0 || !S_ISREG (info.st_mode))
        return false;
    if ((info.st_mode & 0777) != kPrivateFileMode &&
        ::fchmodat (AT_FDCWD, path, kPrivateFileMode, AT_SYMLINK_NOFOLLOW) != 0)
    {
        // Without the system's help (no /proc): through a handle that follows no link.
        const int fd = ::open (path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        // The name may have changed hands since lstat(), so the type is checked again on the
        // handle, and fchmod() then acts on that same file.
        struct stat opened;
        const bool narrowed =
            ::fstat (fd, &opened) == 0 && S_ISREG (opened.st_mode) && ::fchmod (fd, kPrivateFileMode) == 0;
        ::close (fd);
        if (!narrowed)
            return false;
    }
    return ::lstat (path, &info) == 0 && S_ISREG (info.st_mode) && (info.st_mode & 0777) == kPrivateFileMode;
}

bool readPrivateFileContent (const juce::File& file, juce::MemoryBlock& content, juce::int64 maxSize)
{
    content.reset();
    // O_NOFOLLOW makes a link fail to open, and O_NONBLOCK keeps a named pipe from waiting for a
    // writer; the type check below then refuses the pipe.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The size is the open file's: a writer replaces the name, never this file.
    struct stat info;
    // A file of exactly maxSize bytes is still accepted. The size is checked before any memory is
    // taken for it.
    bool ok = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_size >= 0 && info.st_size <= maxSize;
    size_t got = 0;
    if (ok)
    {
        // One block of the final size: no copy of the content is left behind in freed memory.
        content.setSize ((size_t)info.st_size, false);
        while (got < content.getSize())
        {
            const ssize_t n = ::read (fd, static_cast<char*> (content.getData()) + got, content.getSize() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                ok = false;
            // A return of 0 is the end of the file. If it comes before the expected size, ok stays
            // true and the block is cut to the bytes that arrived.
            if (n <= 0)
                break;
            got += (size_t)n;
        }
    }
    ::close (fd);
    if (!ok)
    {
        // What was read before the error is overwritten before the memory is given back.
        content.fillWith (0);
        content.reset();
        return false;
    }
    content.setSize (got);
    return true;
}

CreateResult createPrivateFile (const juce::File& target, const void* data, size_t size)
{
    // An early answer that saves writing the temporary file; link() below decides when two
    // processes race.
    if (target.exists())
        return CreateResult::exists;
    if (target.isDirectory() || (data == nullptr && size > 0))
        return CreateResult::failed;

    static std::atomic<unsigned> counter{0};
    // The ".new" part keeps these names apart from those of replacePrivateFileContent, which has a
    // counter of its own: ".a.12.new1.tmp" against ".a.12.1.tmp".
    const auto name =
        "." + target.getFileName() + "." + juce::String ((int)::getpid()) + ".new" + juce::String (++counter) + ".tmp";
    const auto temporaryPath = target.getParentDirectory().getChildFile (name).getFullPathName();
    const auto targetPath = target.getFullPathName();

    // O_EXCL refuses a name that is already taken, so the bytes never go into a file someone else
    // put there.
    const int fd =
        ::open (temporaryPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFileMode);
    if (fd < 0)
        return CreateResult::failed;
    // fsync() comes before the file gets its final name, so that after a crash the name does not
    // stand for content that never reached the disk.
    bool ok = ::fchmod (fd, kPrivateFileMode) == 0 && writeAll (fd, data, size) && ::fsync (fd) == 0;
    // close() stands first so that it runs even after a failure; its own error counts as well.
    ok = (::close (fd) == 0) && ok;
    if (!ok)
    {
        ::unlink (temporaryPath.toRawUTF8());
        return CreateResult::failed;
    }

    // A hard link gives the whole file its name only when the name is free.
    auto result = CreateResult::created;
    // On success the file has two names for a moment, and the unlink() at the end removes only the
    // temporary one.
    if (::link (temporaryPath.toRawUTF8(), targetPath.toRawUTF8()) != 0)
    {
        // Saved at once, since the calls below may change errno.
        const int error = errno;
        if (error == EEXIST)
            result = CreateResult::exists;
        else if (error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EXDEV)
            // A file system without hard links: the file is renamed into place,
            // unless one has come meanwhile (a small window remains there).
            result = (!target.exists() && std::rename (temporaryPath.toRawUTF8(), targetPath.toRawUTF8()) == 0)
                         ? CreateResult::created
                         : (target.exists() ? CreateResult::exists : CreateResult::failed);
        else
            result = CreateResult::failed;
    }
    ::unlink (temporaryPath.toRawUTF8());
    return result;
}

ReplaceResult replacePrivateFileContent (const juce::File& target, const void* data, size_t size)
{
    if (target.isDirectory() || (data == nullptr && size > 0))
        return ReplaceResult::failed;

    static std::atomic<unsigned> counter{0};
    const auto name =
        "." + target.getFileName() + "." + juce::String ((int)::getpid()) + "." + juce::String (++counter) + ".tmp";
    const auto temporary = target.getParentDirectory().getChildFile (name);
    const auto temporaryPath = temporary.getFullPathName();

    const int fd =
        ::open (temporaryPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFileMode);
    if (fd < 0)
        return ReplaceResult::failed;
    // The umask can only narrow the mode; this makes it exact.
    bool ok = ::fchmod (fd, kPrivateFileMode) == 0 && writeAll (fd, data, size) && ::fsync (fd) == 0;
    ok = (::close (fd) == 0) && ok;
    // rename() replaces the name itself, so a link at the target is replaced and the file it
    // points to stays untouched.
    ok = ok && std::rename (temporaryPath.toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
    if (!ok)
        ::unlink (temporaryPath.toRawUTF8());
    return ok ? ReplaceResult::written : ReplaceResult::failed;
}
} // namespace platform
