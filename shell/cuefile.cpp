/*
 * Decides from the header alone whether a cue file is a playable PCM WAV and how long it sounds,
 * and builds each cue's file name. PlayableLengthMs opens the file without blocking and rejects
 * anything that is not a regular file within kMaxCueFileBytes. It then checks the RIFF/WAVE header
 * and walks the chunks with positioned reads: a "fmt " chunk is decoded into a Format and vetted
 * by FormatIsPlayable, and the first "data" chunk after it gives the length. Any failure on the
 * way yields nothing.
 */
#include "shell/cuefile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace shell {

namespace {

std::uint32_t Le32(const unsigned char* p) {
    // The top byte is widened before shifting: shifted as an int, a byte of 0x80 or more would
    // land in the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t Le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Closes the descriptor on every way out.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// A short read counts as failure, and pread leaves the descriptor's offset alone, so chunks can be
// read at any position.
bool ReadAt(int fd, qint64 offset, unsigned char* buffer, size_t size) {
    return ::pread(fd, buffer, size, offset) == static_cast<ssize_t>(size);
}

struct Format {
    std::uint16_t tag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t byteRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bits = 0;
};

// The header's derived fields must agree with each other: 44100 Hz, 2 channels and 16 bits give a
// blockAlign of 4 and a byteRate of 176400.
bool FormatIsPlayable(const Format& f) {
    constexpr std::uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;
    const bool knownTag = f.tag == kPcm || f.tag == kFloat || f.tag == kExtensible;
    const bool knownBits = f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32;
    return knownTag && knownBits && f.channels >= 1 && f.channels <= 8 && f.sampleRate >= 1000 &&
           f.sampleRate <= 384000 && f.blockAlign == f.channels * f.bits / 8 &&
           f.byteRate == f.sampleRate * f.blockAlign;
}

}  // namespace

QString CueFilePath(const QString& directory, int cue) {
    const QString name = QStringLiteral("Brikka%1.dat").arg(cue, 2, 10, QLatin1Char('0'));
    if (directory.endsWith(QLatin1Char('/'))) {
        return directory + name;
    }
    return directory + QLatin1Char('/') + name;
}

std::optional<int> PlayableLengthMs(const QString& path) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const Descriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > kMaxCueFileBytes) {
        return std::nullopt;
    }
    const qint64 fileSize = status.st_size;

    std::array<unsigned char, 12> riff{};
    if (!ReadAt(file.get(), 0, riff.data(), riff.size()) ||
        std::memcmp(riff.data(), "RIFF", 4) != 0 || std::memcmp(riff.data() + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }

    // Walk the chunks; only "fmt " and "data" matter, in that order.
    std::optional<Format> format;
    qint64 offset = 12;
    // Stops once fewer than 8 bytes remain, too few for another chunk header.
    while (offset + 8 <= fileSize) {
        std::array<unsigned char, 8> chunk{};
        if (!ReadAt(file.get(), offset, chunk.data(), chunk.size())) {
            return std::nullopt;
        }
        // Held in 64 bits, so adding a size of up to 4 GiB to the offset cannot overflow.
        const qint64 size = Le32(chunk.data() + 4);
        const qint64 body = offset + 8;
        if (std::memcmp(chunk.data(), "fmt ", 4) == 0) {
            std::array<unsigned char, 16> f{};
            // Only the first 16 bytes are read; any extension of an extensible format is stepped
            // over by size.
            if (size < 16 || body + 16 > fileSize || !ReadAt(file.get(), body, f.data(), 16)) {
                return std::nullopt;
            }
            format = Format{Le16(f.data()),     Le16(f.data() + 2),  Le32(f.data() + 4),
                            Le32(f.data() + 8), Le16(f.data() + 12), Le16(f.data() + 14)};
            if (!FormatIsPlayable(*format)) {
                return std::nullopt;
            }
        } else if (std::memcmp(chunk.data(), "data", 4) == 0) {
            if (!format) {
                return std::nullopt;
            }
            // A file cut short plays what it has.
            const qint64 bytes = std::min(size, fileSize - body);
            // A 176400-byte chunk at blockAlign 4 holds 44100 frames, which gives 1000 ms at 44100
            // Hz.
            const qint64 frames = bytes / format->blockAlign;
            // A data chunk too short for even one frame is not a cue.
            if (frames <= 0) {
                return std::nullopt;
            }
            // The product stays in 64 bits; with files capped at 8 MiB the result fits an int.
            return static_cast<int>(frames * 1000 / format->sampleRate);
        }
        // A 5-byte chunk is followed by one pad byte, so the next header starts at body + 6.
        offset = body + size + (size & 1);  // chunks are padded to an even length
    }
    return std::nullopt;
}

}  // namespace shell
