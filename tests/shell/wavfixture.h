// Small cue files for the tests: a valid WAV of a given length and the bad kinds a player may meet.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <sys/stat.h>
#include <unistd.h>

namespace shell_test {

// A mono 16-bit PCM WAV of silence-free noise, lengthMs long.
inline QByteArray ValidWav(int lengthMs, int sampleRate = 8000) {
    const quint32 dataBytes = static_cast<quint32>(sampleRate / 1000 * lengthMs * 2);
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
    wav.append("RIFF");
    put32(36 + dataBytes);
    wav.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(static_cast<quint32>(sampleRate));
    put32(static_cast<quint32>(sampleRate * 2));
    put16(2);
    put16(16);
    wav.append("data");
    put32(dataBytes);
    for (quint32 i = 0; i < dataBytes / 2; ++i) {
        put16(static_cast<quint16>((i * 7919u) & 0x0FFF));
    }
    return wav;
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
