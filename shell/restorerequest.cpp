// SPDX-License-Identifier: MIT
#include "shell/restorerequest.h"

#include <QList>

namespace shell {

namespace {

// The bare first form, matched whole before any other check, yields a request with no time,
// startup id or token.
const QByteArray kFirstForm = QByteArrayLiteral("BRIKKA RESTORE 1");
const QByteArray kHead = QByteArrayLiteral("BRIKKA RESTORE 2");

// Digits only, no sign or leading zero, and within 32 bits.
std::optional<quint32> Decimal(const QByteArray& text) {
    // Ten digits is the most 32 bits can need, and a leading zero is refused ("07" fails, "0"
    // passes).
    if (text.isEmpty() || text.size() > 10 || (text.size() > 1 && text.startsWith('0')))
        return std::nullopt;
    quint64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Summed in 64 bits, so ten digits cannot overflow before the range check: "4294967296"
        // reaches 2^32 and is refused.
        value = value * 10 + static_cast<quint64>(c - '0');
    }
    if (value > 0xffffffffULL)
        return std::nullopt;
    return static_cast<quint32>(value);
}

}  // namespace

bool RestoreRequest::Fits(const QByteArray& text) {
    if (text.isEmpty() || text.size() > kMaxTextSize)
        return false;
    for (char c : text) {
        // Printable ASCII without the space, since a space would split the field when parsed.
        if (c < 0x21 || c > 0x7e)
            return false;
    }
    return true;
}

quint32 RestoreRequest::TimeOf(const QByteArray& startupId) {
    // The last "_TIME" counts, and its five letters are skipped: "a_TIME1234" gives 1234, while
    // "a_TIME" or "a_TIMEx" gives 0.
    const qsizetype at = startupId.lastIndexOf("_TIME");
    if (at < 0)
        return 0;
    return Decimal(startupId.mid(at + 5)).value_or(0);
}

QByteArray RestoreRequest::Encode() const {
    QByteArray line = kHead;
    // A time of 0 is left out, as Parse refuses "time=0".
    if (x11Time != 0)
        line += " time=" + QByteArray::number(x11Time);
    if (Fits(startupId))
        line += " startup-id=" + startupId;
    if (Fits(activationToken))
        line += " token=" + activationToken;
    return line + '\n';
}

std::optional<RestoreRequest> RestoreRequest::Parse(const QByteArray& line) {
    if (line == kFirstForm)
        return RestoreRequest{};
    // The line comes without its newline, so it must stay under kMaxSize.
    if (line.size() >= kMaxSize)
        return std::nullopt;
    const QList<QByteArray> fields = line.split(' ');
    // Three head words and at most three fields; a doubled space makes an empty field, refused
    // below.
    if (fields.size() < 3 || fields.size() > 6 ||
        fields[0] + ' ' + fields[1] + ' ' + fields[2] != kHead)
        return std::nullopt;
    RestoreRequest request;
    bool time = false;
    bool startupId = false;
    bool token = false;
    for (qsizetype i = 3; i < fields.size(); ++i) {
        const QByteArray& field = fields[i];
        const qsizetype equals = field.indexOf('=');
        // Refuses a field with no '=' (-1) or an empty key (0); the value may itself hold '='.
        if (equals <= 0)
            return std::nullopt;
        const QByteArray key = field.left(equals);
        const QByteArray value = field.mid(equals + 1);
        if (key == "time" && !time) {
            const std::optional<quint32> value32 = Decimal(value);
            if (!value32 || *value32 == 0)
                return std::nullopt;
            request.x11Time = *value32;
            time = true;
        } else if (key == "startup-id" && !startupId && Fits(value)) {
            request.startupId = value;
            startupId = true;
        } else if (key == "token" && !token && Fits(value)) {
            request.activationToken = value;
            token = true;
        } else {
            return std::nullopt;
        }
    }
    return request;
}

}  // namespace shell
