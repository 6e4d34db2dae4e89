#include "PresetFileIO.h"

#include <cerrno>
#include <cstdlib>

#if ! JUCE_WINDOWS
 #include <climits>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
// More links in a row than the system itself follows: a loop.
constexpr int maxLinkHops = 40;

// The leading characters of the text that fit in `maxBytes` of UTF-8, never
// cutting a character in two.
juce::String leadingBytesOf (const juce::String& text, int maxBytes)
{
    const auto start = text.toUTF8();
    auto end = start;
    int bytes = 0;

    while (! end.isEmpty())
    {
        auto next = end;
        ++next;
        const auto length = static_cast<int> (next.getAddress() - end.getAddress());
        if (bytes + length > maxBytes)
            break;
        bytes += length;
        end = next;
    }

    return juce::String (start, end);
}
} // namespace

bool isRegularFile (const juce::File& file)
{
   #if JUCE_WINDOWS
    return file.existsAsFile();
   #else
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
   #endif
}

bool readPresetBytes (const juce::File& file, juce::MemoryBlock& content)
{
    content.reset();

   #if JUCE_WINDOWS
    // The file may grow between the size check and the read: the size read
    // decides.
    if (! file.existsAsFile() || file.getSize() > static_cast<juce::int64> (maxPresetFileBytes)
        || ! file.loadFileAsData (content) || content.getSize() > maxPresetFileBytes)
    {
        content.reset();
        return false;
    }
    return true;
   #else
    // Opened without blocking, then checked on the open file itself: a file
    // that a pipe or device replaced after the listing is refused too, and an
    // open never waits for a writer.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;

    struct stat info {};
    bool ok = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode)
           && info.st_size >= 0 && static_cast<juce::uint64> (info.st_size) <= maxPresetFileBytes;

    if (ok)
    {
        // Read to the end, but never much past the limit: the file may still
        // be growing under another writer.
        char chunk[16384];
        while (ok && content.getSize() <= maxPresetFileBytes)
        {
            const auto n = ::read (fd, chunk, sizeof (chunk));
            if (n == 0)
                break;
            if (n < 0)
                ok = errno == EINTR;
            else
                content.append (chunk, static_cast<size_t> (n));
        }

        ok = ok && content.getSize() <= maxPresetFileBytes;
    }

    ::close (fd);
    if (! ok)
        content.reset();
    return ok;
   #endif
}

juce::File fileWrittenFor (const juce::File& file)
{
    if (! file.isSymbolicLink())
        return file;

   #if ! JUCE_WINDOWS
    // The system's own answer: a relative link in a linked folder points
    // where the system resolves it, not where the path's text suggests.
    char resolved[PATH_MAX];
    if (::realpath (file.getFullPathName().toRawUTF8(), resolved) != nullptr)
        return juce::File (juce::String::fromUTF8 (resolved));
   #endif

    // A link whose target does not exist yet: the write makes it.
    auto target = file;
    for (int hop = 0; hop < maxLinkHops && target.isSymbolicLink(); ++hop)
        target = target.getLinkedTarget();
    return target;
}

juce::File temporaryFileFor (const juce::File& target)
{
    // juce::TemporaryFile would name it "." + name + "_temp" + up to 8 digits
    // + extension, which passes the limit for the longest names that the
    // system allows: the name part is shortened instead.
    const juce::String marker ("_temp");
    constexpr int digitCount = 8;
    const int fixedBytes = 1 + static_cast<int> (marker.getNumBytesAsUTF8()) + digitCount;

    auto extension = target.getFileExtension();
    if (fixedBytes + static_cast<int> (extension.getNumBytesAsUTF8()) > maxFileNameBytes)
        extension.clear();

    const auto stem = leadingBytesOf (target.getFileNameWithoutExtension(),
                                      maxFileNameBytes - fixedBytes - static_cast<int> (extension.getNumBytesAsUTF8()));

    for (;;)
    {
        const auto digits = juce::String::toHexString (juce::Random::getSystemRandom().nextInt()).paddedLeft ('0', digitCount);
        const auto temp = target.getSiblingFile ("." + stem + marker + digits + extension);
        if (! temp.exists())
            return temp;
    }
}

bool replaceFileChecked (const juce::File& file, const juce::MemoryBlock& data)
{
    // A link that leads nowhere writable (a loop) is refused rather than
    // replaced by a copy.
    const auto target = fileWrittenFor (file);
    if (data.isEmpty() || target.isSymbolicLink() || target.isDirectory() || ! target.getParentDirectory().isDirectory())
        return false;

    juce::TemporaryFile temp (target, temporaryFileFor (target));
    {
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk() || ! out.write (data.getData(), data.getSize()))
            return false;

        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    // A write cut short (a full disk, a size limit) is not an error to the
    // stream: the length on disk tells.
    if (temp.getFile().getSize() != static_cast<juce::int64> (data.getSize()))
        return false;

    return temp.overwriteTargetFileWithTemporary();
}
