// SPDX-License-Identifier: MIT
// Small cue files for the tests: a valid WAV of a given length and the bad kinds a player may meet.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <sys/stat.h>
#include <unistd.h>

namespace shell_test {

// A WAV file around the sound data; extensible writes the long format chunk whose sub-format
// carries the tag.
inline QByteArray WavFile(quint16 tag, quint16 channels, quint32 sampleRate, quint16 bits,
                          const QByteArray& data, bool extensible = false) {
    QByteArray wav;
    auto put32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    auto put16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    const quint16 blockAlign = static_cast<quint16>(channels * bits / 8);
    const quint32 formatBytes = extensible ? 40 : 16;
    wav.append("RIFF");
    put32(4 + 8 + formatBytes + 8 + static_cast<quint32>(data.size()));
    wav.append("WAVEfmt ");
    put32(formatBytes);
    put16(extensible ? 0xFFFE : tag);
    put16(channels);
    put32(sampleRate);
    put32(sampleRate * blockAlign);
    put16(blockAlign);
    put16(bits);
    if (extensible) {
        put16(22);    // the size of what follows
        put16(bits);  // valid bits
        put32(0);     // channel mask
        put16(tag);   // the sub-format GUID starts with the tag
        wav.append("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    wav.append("data");
    put32(static_cast<quint32>(data.size()));
    wav.append(data);
    return wav;
}

// A mono 16-bit PCM WAV of silence-free noise, lengthMs long.
inline QByteArray ValidWav(int lengthMs, int sampleRate = 8000) {
    const qsizetype samples = static_cast<qsizetype>(sampleRate) * lengthMs / 1000;
    QByteArray data;
    for (qsizetype i = 0; i < samples; ++i) {
        char b[2];
        qToLittleEndian(static_cast<quint16>((i * 7919u) & 0x0FFF), b);
        data.append(b, 2);
    }
    return WavFile(1, 1, static_cast<quint32>(sampleRate), 16, data);
}

// An 8-bit mono WAV at the lowest rate a cue may have: hours of sound in a few megabytes.
inline QByteArray HoursLongWav(int seconds) {
    return WavFile(1, 1, 1000, 8, QByteArray(seconds * 1000, '\x90'));
}

enum class BadKind {
    Missing,
    Empty,
    Garbage,
    TruncatedHeader,
    NoSoundData,
    UnknownFormat,
    Directory,
    Fifo,
    Unreadable,
    Huge,
};

inline const char* Name(BadKind kind) {
    switch (kind) {
        case BadKind::Missing:
            return "Missing";
        case BadKind::Empty:
            return "Empty";
        case BadKind::Garbage:
            return "Garbage";
        case BadKind::TruncatedHeader:
            return "TruncatedHeader";
        case BadKind::NoSoundData:
            return "NoSoundData";
        case BadKind::UnknownFormat:
            return "UnknownFormat";
        case BadKind::Directory:
            return "Directory";
        case BadKind::Fifo:
            return "Fifo";
        case BadKind::Unreadable:
            return "Unreadable";
        case BadKind::Huge:
            return "Huge";
    }
    return "?";
}

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Puts a bad file of the kind at path; false when it could not be made.
inline bool MakeBad(BadKind kind, const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    switch (kind) {
        case BadKind::Missing:
            return true;
        case BadKind::Empty:
            return WriteFile(path, {});
        case BadKind::Garbage:
            return WriteFile(path, QByteArray(4096, '\x5a'));
        case BadKind::TruncatedHeader:
            return WriteFile(path, ValidWav(500).left(30));
        case BadKind::NoSoundData:
            return WriteFile(path, ValidWav(0));
        case BadKind::UnknownFormat: {
            QByteArray wav = ValidWav(500);
            wav[20] = 0x55;  // MPEG layer 3 in a WAV container
            return WriteFile(path, wav);
        }
        case BadKind::Directory:
            return ::mkdir(encoded.constData(), 0700) == 0;
        case BadKind::Fifo:
            return ::mkfifo(encoded.constData(), 0600) == 0;
        case BadKind::Unreadable:
            return WriteFile(path, ValidWav(500)) && ::chmod(encoded.constData(), 0) == 0;
        case BadKind::Huge: {
            // A valid header in front of 100 MB, sparse so that it costs no disk.
            QFile file(path);
            return WriteFile(path, ValidWav(500)) && file.resize(100LL * 1024 * 1024);
        }
    }
    return false;
}

}  // namespace shell_test
