#include "platform/loadable_library.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zaz {

namespace {

// The program headers are read whole; a real library has a dozen or so.
constexpr size_t maxProgramHeaders = 256;

// The ELF flavour of this program, the only one the loader can take into it.
using ElfHeader = ElfW(Ehdr);
using ProgramHeader = ElfW(Phdr);
#if __SIZEOF_POINTER__ == 8
constexpr unsigned char nativeClass = ELFCLASS64;
#else
constexpr unsigned char nativeClass = ELFCLASS32;
#endif

// The header of this program as the linker wrote it: the machine a library must be built for.
extern "C" const ElfHeader __ehdr_start; // NOLINT(bugprone-reserved-identifier): the linker's name

bool readAt(int fd, void *buffer, size_t size, off_t offset)
{
    auto *bytes = static_cast<char *>(buffer);
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, bytes + done, size - done, offset + off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += size_t(got);
    }
    return true;
}

// Whether [offset, offset + size) lies within a file of `fileSize` bytes, without overflow.
bool withinFile(uint64_t offset, uint64_t size, uint64_t fileSize)
{
    return offset <= fileSize && size <= fileSize - offset;
}

QString checkElf(int fd, uint64_t fileSize)
{
    const QString cutShort = QStringLiteral("ファイルが途中で切れています");
    ElfHeader header{};
    if (fileSize < sizeof header || !readAt(fd, &header, sizeof header, 0) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return QStringLiteral("ELF形式の共有ライブラリではありません");
    if (header.e_ident[EI_CLASS] != nativeClass || header.e_type != ET_DYN ||
        header.e_machine != __ehdr_start.e_machine || header.e_phentsize != sizeof(ProgramHeader))
        return QStringLiteral("このコンピューター用の共有ライブラリではありません");
    if (header.e_phnum == 0 || header.e_phnum > maxProgramHeaders ||
        !withinFile(header.e_phoff, uint64_t(header.e_phnum) * sizeof(ProgramHeader), fileSize))
        return cutShort;
    ProgramHeader programHeaders[maxProgramHeaders];
    if (!readAt(fd, programHeaders, header.e_phnum * sizeof(ProgramHeader), off_t(header.e_phoff)))
        return cutShort;
    for (size_t index = 0; index < header.e_phnum; ++index) {
        const ProgramHeader &segment = programHeaders[index];
        if (segment.p_type != PT_NULL && !withinFile(segment.p_offset, segment.p_filesz, fileSize))
            return cutShort;
    }
    return {};
}

} // namespace

QString unloadableLibraryReason(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // Without waiting: a FIFO put in its place would otherwise hold the caller until
    // someone writes to it.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return qt_error_string(errno);
    struct stat info { };
    QString reason;
    if (::fstat(fd, &info) != 0)
        reason = qt_error_string(errno);
    else if (!S_ISREG(info.st_mode))
        reason = QStringLiteral("通常のファイルではありません");
    else
        reason = checkElf(fd, uint64_t(info.st_size));
    ::close(fd);
    return reason;
}

} // namespace zaz
