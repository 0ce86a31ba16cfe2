// SPDX-License-Identifier: MIT
#include "shell/sound/servermodel.h"

#include <algorithm>

namespace sound {

void ServerModel::Opened() {
    playing_ = false;
    offset_ = 0;
    offsetKnown_ = true;
    written_ = 0;
    cueTakenBy_ = 0;
    protectedUntil_ = 0;
    cueStart_ = 0;
    cuePlacedAt_ = 0;
    cueHoldsBack_ = false;
    heldBack_ = false;
    aheadCount_ = 0;
    ahead_.fill(0);
}

void ServerModel::Wrote(Frame until) {
    written_ = until;
    writtenSinceSpoken_ = true;
}

void ServerModel::Spoke(Micros now) {
    spokeAt_ = now;
    writtenSinceSpoken_ = false;
}

void ServerModel::CueBegins(Frame start, Frame end, Frame read, bool afterSilence, Micros now) {
    // The server reads no slower than the output plays, and is at most a block of its output
    // ahead of it: by then it has taken the cue and the fade before it.
    cueTakenBy_ = now + Us(end - read) + 2 * settings_.latency;
    // The protection of a cue after silence outlasts the cues that replace it within it.
    if (afterSilence) {
        protectedUntil_ = start + Frames(settings_.leastHeard);
    }
    cueStart_ = start;
    cuePlacedAt_ = now;
    cueHoldsBack_ = !heldBack_;
    heldBack_ = false;
}

bool ServerModel::Replied(const TimingReply& reply) {
    if (reply.configuredDelay != 0) {
        configuredDelay_ = reply.configuredDelay;
    }
    if (reply.write) {
        offset_ = *reply.write - written_;
        offsetKnown_ = true;
    }
    if (!pipeWire_ && reply.read) {
        ahead_[aheadCount_++ % ahead_.size()] = reply.outputDelay;
    }
    return reply.read.has_value() && offsetKnown_;
}

Micros ServerModel::OutputBlock() const {
    if (aheadCount_ < ahead_.size() / 2) {
        return configuredDelay_ != 0 ? configuredDelay_ : settings_.latency;
    }
    // The largest of a handful of readings falls short of the block by a little.
    const Micros largest = *std::max_element(ahead_.begin(), ahead_.end());
    return largest + largest / 4;
}

Frame ServerModel::Preroll() const {
    return pipeWire_ ? 0 : Frames(std::min(OutputBlock(), settings_.maxPreroll));
}

Placement ServerModel::Place(Micros now) const {
    if (!playing_) {
        return {Placement::Kind::AfterSilence, Preroll()};
    }
    if (now >= cueTakenBy_) {
        return {Placement::Kind::WhereRead, 0};
    }
    // The cue before still sounds: the new one goes where the server has not yet taken it,
    // which only the server can say.
    return {Placement::Kind::AskFirst, 0};
}

Frame ServerModel::ReplaceAt(const TimingReply& reply, Frame written) {
    // What the server has taken cannot be changed any more (PulseAudio would take it back from
    // its output, but not from what it already gave to recorders of the output). PulseAudio
    // takes its next block when what its output holds is about to run out: if that comes before
    // our samples arrive, the block is taken too. The reply was made at the earliest when the
    // question arrived, so it may be as old as the question and its answer took together (a
    // sound thread slow to take the answer makes that much more than the way there and back).
    const Micros roundTrip =
        reply.asked != 0 && reply.at > reply.asked ? reply.at - reply.asked : 0;
    const Micros age = std::max(reply.transport, roundTrip);
    Micros ahead = 0;
    if (!pipeWire_ && reply.outputDelay < age + reply.transport + settings_.renderMargin) {
        ahead = OutputBlock();
    }
    const Frame read = reply.read.value_or(written + offset_) - offset_;
    // A cue after silence is not cut before its first moments have been heard, even when the
    // server has not reached it yet.
    const Frame free = std::max(std::min(written, read + Frames(ahead)), protectedUntil_);
    // Nor is any other cue before it has sounded as long as it was the latest, up to the least
    // heard; that matters where it went a block ahead of the server and the next goes where the
    // server reads: the latest cue wins, but never by leaving an earlier one unheard. A cue held
    // back for the one before it does not hold back the next in turn (that one covers it, but
    // not what sounds before it), so that along the fast fall's steps or a burst of keys the
    // delay never adds up.
    const Micros latestFor = reply.at > cuePlacedAt_ ? reply.at - cuePlacedAt_ : 0;
    const Frame heard = cueHoldsBack_ ? Frames(std::min(latestFor, settings_.leastHeard)) : 0;
    const Frame at = std::max(free, cueStart_ + heard);
    heldBack_ = at > free;
    return at;
}

std::optional<Micros> ServerModel::HeardAt(const TimingReply& reply, Frame frame) const {
    if (!reply.read || !offsetKnown_) {
        return std::nullopt;
    }
    // The server read at `read` a moment ago (the way back here), and plays what it reads
    // outputDelay later.
    const Frame read = *reply.read - offset_;
    return reply.at - std::min(reply.transport, Micros{10'000}) + Us(frame - read) +
           reply.outputDelay;
}

std::optional<Frame> ServerModel::Ours(Frame server) const {
    if (!offsetKnown_) {
        return std::nullopt;
    }
    return server - offset_;
}

}  // namespace sound
