// SPDX-License-Identifier: MIT
#include "shell/sound/cuefile.h"
#include "shell/descriptor.h"

#include <QCoreApplication>
#include <QFile>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace sound {

namespace {

// Reads four bytes, low byte first. The top byte is made unsigned before the shift so that a value
// of 0x80 or more cannot shift into an int's sign bit: 01 00 00 80 gives 0x80000001.
std::uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Two bytes, low byte first: 34 12 gives 0x1234.
std::uint16_t Le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

enum class Encoding { Int, Float };

struct Format {
    Encoding encoding = Encoding::Int;
    int channels = 0;
    int sampleRate = 0;
    int bits = 0;
    int blockAlign = 0;
};

// The format chunk's fields, or nothing when they describe a sound we cannot play.
std::optional<Format> ReadFormat(const unsigned char* f, qint64 size) {
    constexpr std::uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;
    std::uint16_t tag = Le16(f);
    const std::uint16_t channels = Le16(f + 2);
    const std::uint32_t sampleRate = Le32(f + 4);
    const std::uint32_t byteRate = Le32(f + 8);
    const std::uint16_t blockAlign = Le16(f + 12);
    const std::uint16_t bits = Le16(f + 14);
    if (tag == kExtensible) {
        // The real kind is the first two bytes of the sub-format's GUID, 24 bytes into the chunk.
        if (size < 40) {
            return std::nullopt;
        }
        tag = Le16(f + 24);
    }
    // Only PCM of 8, 16, 24 or 32 bits and float of 32 bits pass. Any other tag fails here,
    // including an extensible one whose sub-format is neither.
    const bool knownBits = tag == kPcm ? (bits == 8 || bits == 16 || bits == 24 || bits == 32)
                                       : (tag == kFloat && bits == 32);
    // blockAlign and byteRate must agree with the other fields, so DecodeCue's steps by blockAlign
    // match the samples it reads. For example, 2 channels of 16 bits need blockAlign 4 and, at
    // 44100 Hz, byteRate 176400.
    if (!knownBits || channels < 1 || channels > 8 || sampleRate < 1000 || sampleRate > 384000 ||
        blockAlign != channels * bits / 8 || byteRate != sampleRate * blockAlign) {
        return std::nullopt;
    }
    return Format{tag == kFloat ? Encoding::Float : Encoding::Int, channels,
                  static_cast<int>(sampleRate), bits, blockAlign};
}

// One sample of the frame at p, from -1 to 1.
double SampleAt(const Format& format, const unsigned char* p) {
    switch (format.bits) {
        case 8:
            // 8-bit PCM is unsigned, with 128 as silence: 0 gives -1.0 and 255 gives about 0.992.
            return (p[0] - 128) / 128.0;
        case 16:
            return static_cast<std::int16_t>(Le16(p)) / 32768.0;
        case 24: {
            // The three bytes are shifted up by 8 so that the sample's sign bit lands in bit 31.
            // The signed cast then carries the sign, and dividing by 2^31 scales the value.
            const std::uint32_t u = p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
            return static_cast<std::int32_t>(u << 8) / 2147483648.0;
        }
        default: {
            // Only 32-bit samples reach this case, since ReadFormat lets no other width through.
            const std::uint32_t bits = Le32(p);
            if (format.encoding == Encoding::Float) {
                float f;
                std::memcpy(&f, &bits, sizeof f);
                // NaN or infinity becomes silence, and values outside -1..1 are clipped.
                return std::isfinite(f) ? std::clamp(static_cast<double>(f), -1.0, 1.0) : 0.0;
            }
            return static_cast<std::int32_t>(bits) / 2147483648.0;
        }
    }
}

// Clamped before rounding so that 1.0 gives 32767 instead of wrapping; 0.5 gives 16384.
std::int16_t ToSample(double v) {
    return static_cast<std::int16_t>(std::lround(std::clamp(v * 32768.0, -32768.0, 32767.0)));
}

}  // namespace

QString CueFolder(int* held) {
    char path[PATH_MAX];
    // readlink does not terminate the path, so the returned length bounds the bytes used. On
    // failure Qt's application folder is used instead.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return QCoreApplication::applicationDirPath();
    QByteArray folder(path, length);
    // Cuts at the last slash but keeps at least one byte: "/usr/bin/game" gives "/usr/bin" and
    // "/game" gives "/".
    folder.truncate(std::max<qsizetype>(1, folder.lastIndexOf('/')));
    // The name is used as text only when decoding and re-encoding it gives back the same bytes.
    if (QFile::encodeName(QFile::decodeName(folder)) == folder)
        return QFile::decodeName(folder);
    *held = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return *held >= 0 ? QStringLiteral("/proc/self/fd/%1").arg(*held)
                      : QCoreApplication::applicationDirPath();
}

QString CueFilePath(const QString& directory, int cue) {
    // Two digits, zero-padded: cue 7 gives Brikka07.dat.
    const QString name = QStringLiteral("Brikka%1.dat").arg(cue, 2, 10, QLatin1Char('0'));
    // A directory such as "/" already ends in the separator, so no second one is added.
    if (directory.endsWith(QLatin1Char('/'))) {
        return directory + name;
    }
    return directory + QLatin1Char('/') + name;
}

std::optional<QByteArray> ReadCueFile(const QString& path) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const shell::Descriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        return std::nullopt;
    }
    struct stat status {};
    // fstat runs on the opened descriptor, so these checks apply to exactly what will be read,
    // whatever the name points to afterwards.
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > kMaxCueFileBytes) {
        return std::nullopt;
    }
    // Read what the checked descriptor holds, never more than the limit, even if the file grows.
    QByteArray bytes(static_cast<qsizetype>(status.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        // pread reads at an explicit offset, and a read cut short by a signal is simply retried.
        const ssize_t n = ::pread(file.get(), bytes.data() + done, bytes.size() - done, done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;  // the file shrank meanwhile: keep what was there
        }
        done += n;
    }
    // If the file shrank, only the bytes actually read are kept.
    bytes.truncate(done);
    return bytes;
}

std::optional<CueSound> DecodeCue(const QByteArray& wav) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(wav.constData());
    const qint64 fileSize = wav.size();
    // The header needs 12 bytes: "RIFF", a size that is not used, and "WAVE".
    if (fileSize < 12 || std::memcmp(bytes, "RIFF", 4) != 0 ||
        std::memcmp(bytes + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    // Walk the chunks; only "fmt " and "data" matter, in that order.
    std::optional<Format> format;
    qint64 offset = 12;
    while (offset + 8 <= fileSize) {
        // Each chunk has 4 bytes of id and 4 bytes of size. qint64 keeps body + size from
        // overflowing, even for a size near 4 GiB.
        const qint64 size = Le32(bytes + offset + 4);
        const qint64 body = offset + 8;
        if (std::memcmp(bytes + offset, "fmt ", 4) == 0) {
            // Every byte ReadFormat may read must lie inside the file: 16 for a plain format, 40
            // for an extensible one.
            if (size < 16 || body + std::min<qint64>(size, 40) > fileSize) {
                return std::nullopt;
            }
            // A later "fmt " chunk replaces an earlier one.
            format = ReadFormat(bytes + body, size);
            if (!format) {
                return std::nullopt;
            }
        } else if (std::memcmp(bytes + offset, "data", 4) == 0) {
            // A "data" chunk that comes before any format makes the file unplayable.
            if (!format) {
                return std::nullopt;
            }
            // A file cut short plays what it has.
            const qint64 frames = std::min(size, fileSize - body) / format->blockAlign;
            if (frames <= 0) {
                return std::nullopt;
            }
            CueSound sound;
            sound.sampleRate = format->sampleRate;
            // The length counts every frame: 88200 frames at 44100 Hz give 2000 ms. Fractions of a
            // millisecond are dropped.
            sound.lengthMs = frames * 1000 / format->sampleRate;
            const qint64 kept =
                std::min<qint64>(frames, qint64{kMaxCueMs} * format->sampleRate / 1000);
            sound.samples.resize(static_cast<size_t>(kept));
            const int width = format->bits / 8;
            for (qint64 i = 0; i < kept; ++i) {
                // Frames lie blockAlign bytes apart, and a frame's channel samples lie width bytes
                // apart.
                const unsigned char* frame = bytes + body + i * format->blockAlign;
                double sum = 0;
                for (int c = 0; c < format->channels; ++c) {
                    sum += SampleAt(*format, frame + c * width);
                }
                // The channels are averaged, so the mono mix stays within -1..1.
                sound.samples[static_cast<size_t>(i)] = ToSample(sum / format->channels);
            }
            return sound;
        }
        // A 3-byte chunk is followed by one 4 bytes after its body. If the walk reaches the end
        // without a "data" chunk, nothing is returned.
        offset = body + size + (size & 1);  // chunks are padded to an even length
    }
    return std::nullopt;
}

std::optional<CueSound> LoadCue(const QString& path) {
    const auto bytes = ReadCueFile(path);
    return bytes ? DecodeCue(*bytes) : std::nullopt;
}

std::optional<qint64> PlayableLengthMs(const QString& path) {
    const auto sound = LoadCue(path);
    return sound ? std::optional<qint64>(sound->lengthMs) : std::nullopt;
}

std::vector<std::int16_t> Resample(const std::vector<std::int16_t>& samples, int fromRate,
                                   int toRate) {
    // At the same rate, or with no samples, the input is returned as a copy.
    if (fromRate == toRate || samples.empty()) {
        return samples;
    }
    // The count scales with the rates: 22050 samples from 22050 Hz to 44100 Hz give 44100. The
    // result is never empty, so a single sample stays one.
    const size_t count = static_cast<size_t>(
        std::max<qint64>(1, static_cast<qint64>(samples.size()) * toRate / fromRate));
    std::vector<std::int16_t> out(count);
    // This is the step in input samples per output sample: 0.5 when the rate doubles.
    const double step = static_cast<double>(fromRate) / toRate;
    for (size_t i = 0; i < count; ++i) {
        const double at = i * step;
        // Both indices are held at the last sample, so positions near the end interpolate against
        // it.
        const size_t left = std::min(static_cast<size_t>(at), samples.size() - 1);
        const size_t right = std::min(left + 1, samples.size() - 1);
        const double t = at - static_cast<double>(left);
        // Blends the two neighbours by distance: at 2.5 it takes half of sample 2 and half of
        // sample 3. Dividing by 32768 gives ToSample its -1..1 scale.
        out[i] = ToSample((samples[left] * (1 - t) + samples[right] * t) / 32768.0);
    }
    return out;
}

}  // namespace sound
