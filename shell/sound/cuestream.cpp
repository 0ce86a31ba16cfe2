// SPDX-License-Identifier: MIT
#include "shell/sound/cuestream.h"

#include <algorithm>

namespace sound {

namespace {

// How often a cue waits for another answer when the last crossed a write.
constexpr int kAskAgain = 3;

ServerModel::Settings ModelSettings(const CueStream::Settings& settings) {
    ServerModel::Settings model;
    model.sampleRate = settings.sampleRate;
    model.latency = settings.latency;
    return model;
}

}  // namespace

CueStream::CueStream(ServerLink& link, Settings settings)
    : link_(link),
      settings_(settings),
      timeline_(Frames(settings.fade)),
      model_(ModelSettings(settings)) {}

void CueStream::Start(Clock::time_point now) {
    lastAttempt_ = now;
    link_.Connect();
}

void CueStream::Asked(const CueRequest& request) {
    if (request.serial != taken_) {
        taken_ = request.serial;
        Begin(request);
        return;
    }
    if (!request.awaited) {
        return;
    }
    if (waitingForOpen_ || waitingForPosition_) {
        waiting_.awaited = true;
    } else if (running_ && serial_ == request.serial && !awaited_) {
        Await();
    }
}

void CueStream::Connected() {
    link_.OpenStream();
}

void CueStream::ServerIsPipeWire(bool pipeWire) {
    model_.SetPipeWire(pipeWire);
}

void CueStream::StreamOpened() {
    written_ = 0;
    model_.Opened();
    timeline_.Clear();
    running_ = false;
    corked_ = true;
    model_.Spoke(link_.Now());
    // Tells, among others, the block the server's output works in.
    AskPosition();
    if (waitingForOpen_) {
        waitingForOpen_ = false;
        // A cue asked for while the stream was opening plays only if it is still news.
        if (link_.CallerNow() - waiting_.at <= settings_.fresh) {
            BeginAfterSilence(waiting_);
            return;
        }
        link_.Heard(waiting_.serial);
    }
    ArmQuiet(settings_.closeAfter);
}

void CueStream::Begin(const CueRequest& request) {
    const ServerLink::Stage stage = link_.stage();
    if (stage != ServerLink::Stage::Open) {
        // Heard once the stream is open, if that is soon; until then the latest cue waits.
        waiting_ = request;
        waitingForOpen_ = true;
        if (stage == ServerLink::Stage::Connected) {
            if (!link_.hasStream()) {
                link_.OpenStream();  // closed after a quiet spell
            }
            return;
        }
        if (stage == ServerLink::Stage::None && request.at - lastAttempt_ >= settings_.retryAfter) {
            lastAttempt_ = request.at;
            link_.Connect();
            return;
        }
        if (stage == ServerLink::Stage::None) {
            waitingForOpen_ = false;
            link_.Heard(request.serial);  // no server: nothing will be heard
        }
        return;
    }
    const Micros silent = model_.SilentFor(link_.Now());
    if (silent > settings_.silentServer) {
        link_.Heard(request.serial);  // the server stands still: this cue would only pile up
        return;
    }
    if (silent > settings_.askAfter) {
        AskPosition();
    }
    switch (model_.Place(link_.Now()).kind) {
        case Placement::Kind::AfterSilence:
            BeginAfterSilence(request);
            return;
        case Placement::Kind::WhereRead:
            BeginWhereServerReads(request);
            return;
        case Placement::Kind::AskFirst:
            break;
    }
    // The old cue still sounds: the new one goes where the server has not yet taken the old one,
    // which only the server can say. Cues asked for meanwhile replace this one.
    waiting_ = request;
    waitingForPosition_ = true;
    AskPosition();
}

void CueStream::Place(const CueRequest& request, Frame at) {
    timeline_.Place(request.samples, at,
                    Frames(request.awaited ? settings_.pad : settings_.keepAlive));
    serial_ = request.serial;
    awaited_ = request.awaited;
    allowedUntil_ = timeline_.cueEnd() + Frames(settings_.lead);
}

void CueStream::BeginAfterSilence(const CueRequest& request) {
    // Nothing sounds: the cue starts afresh, after silence enough for the server's output to
    // take it from its first sample. The server takes on from where the last write ended.
    timeline_.Clear();
    Place(request, written_ + model_.Preroll());
    running_ = true;
    model_.Started();
    model_.CueBegins(timeline_.cueStart(), timeline_.cueEnd(), written_, true, link_.Now());
    Feed();
    if (corked_) {
        Cork(false);
    }
    if (awaited_) {
        AskPosition();
    }
}

void CueStream::BeginWhereServerReads(const CueRequest& request) {
    // Only silence is left to play: the cue goes exactly where the server reads next, wherever
    // that is. Our count goes on from what was written; the server's is learnt again when next
    // asked.
    timeline_.Clear();
    Place(request, written_);
    WriteFrom(written_, Limit(), true);
    model_.CueBegins(timeline_.cueStart(), timeline_.cueEnd(), timeline_.cueStart(), true,
                     link_.Now());
    if (awaited_) {
        AskPosition();
    }
}

void CueStream::Replied(bool success, const std::optional<TimingReply>& answer) {
    positionAsked_ = false;
    // The server does not say when it was asked; the stream knows.
    std::optional<TimingReply> reply = answer;
    if (reply) {
        reply->asked = askedAt_;
    }
    if (success) {
        model_.Spoke(link_.Now());
    }
    if (!open()) {
        return;
    }
    const bool placed = reply && model_.Replied(*reply);
    if (!waitingForPosition_) {
        // Asked where the cue waited for is: when it will have been heard.
        if (running_ && awaited_ && written_ >= timeline_.cueEnd()) {
            if (placed) {
                TimeTheEnd(*reply);
            } else if (success) {
                AskPosition();  // the answer crossed a write: ask again
            }
        }
        return;
    }
    waitingForPosition_ = false;
    if (!running_ || corked_) {
        BeginAfterSilence(waiting_);
        return;
    }
    if (!placed && success && ++askedAgain_ <= kAskAgain) {
        // The answer crossed a write (the cue before went where the server reads): placed now,
        // the new cue could cover that one whole. The server is asked again.
        waitingForPosition_ = true;
        AskPosition();
        return;
    }
    askedAgain_ = 0;
    if (!placed) {
        // Where the server is, is not known: the new cue starts where it reads, without the old
        // one's fade.
        BeginWhereServerReads(waiting_);
        return;
    }
    const Frame at = model_.ReplaceAt(*reply, written_);
    Place(waiting_, at);
    // Written over what was written from there on; where the cue before is still protected
    // beyond what was written, from the end of that.
    WriteFrom(std::min(at, written_), Limit());
    model_.CueBegins(at, timeline_.cueEnd(), *model_.Ours(*reply->read), false, link_.Now());
    if (awaited_) {
        AskPosition();
    }
}

void CueStream::AskPosition() {
    if (!positionAsked_) {
        positionAsked_ = true;
        askedAt_ = link_.Now();
        link_.AskTiming();
    }
}

void CueStream::TimeTheEnd(const TimingReply& reply) {
    if (const std::optional<Micros> heard = model_.HeardAt(reply, timeline_.cueEnd())) {
        link_.WakeAt(Alarm::Heard, *heard + settings_.heardMargin);
        heardDue_ = serial_;
    }
}

void CueStream::Await() {
    awaited_ = true;
    timeline_.EndSooner(Frames(settings_.pad));
    if (written_ > timeline_.end()) {
        // Back over silence already written: the server runs dry right after the pad.
        WriteFrom(timeline_.end() - 1, timeline_.end());
    }
    AskPosition();
}

void CueStream::Writable() {
    model_.Spoke(link_.Now());
    Feed();
}

void CueStream::Started() {
    model_.Spoke(link_.Now());
}

void CueStream::Feed() {
    if (!running_ || written_ >= Limit()) {
        return;
    }
    const Frame writable = link_.Writable();
    if (writable <= 0) {
        return;
    }
    const bool cueWritten = written_ >= timeline_.cueEnd();
    WriteFrom(written_, std::min(Limit(), written_ + writable));
    if (awaited_ && !cueWritten && written_ >= timeline_.cueEnd()) {
        AskPosition();  // the rest of a long cue waited for
    }
}

void CueStream::WriteFrom(Frame position, Frame until, bool whereRead) {
    if (whereRead) {
        model_.WroteWhereRead();
    }
    written_ =
        link_.Write(timeline_, position, until, whereRead ? 0 : position - written_, whereRead);
    model_.Wrote(written_);
    if (written_ >= timeline_.end()) {
        // All of it is with the server, which holds at most its buffer beyond what it plays.
        const Micros limit = Us(timeline_.end() - timeline_.cueStart()) + 2 * settings_.latency +
                             2 * settings_.requestStep + 500'000;
        overBy_ = link_.Now() + limit;
        ArmQuiet(limit);
    } else if (written_ >= allowedUntil_) {
        link_.WakeAt(Alarm::TopUp, link_.Now() + settings_.lead / 2);
    }
}

void CueStream::Underflow(std::optional<Frame> at) {
    model_.Spoke(link_.Now());
    if (!running_ || corked_) {
        return;
    }
    // The servers say where they ran dry: at the end of what was written (PulseAudio), or up to
    // a block of theirs before it (PipeWire takes only whole blocks; the silence after the cue
    // covers that). Running dry before the cue's last sample (while a cue was being started) is
    // a gap, not its end.
    const std::optional<Frame> ours = at ? model_.Ours(*at) : std::nullopt;
    if ((ours && *ours < timeline_.cueEnd()) || (!ours && written_ < timeline_.end())) {
        Feed();
        return;
    }
    ProgramOver();
}

void CueStream::ProgramOver() {
    running_ = false;
    model_.Stopped();
    link_.Heard(serial_);
    // A stream that runs dry still keeps the server busy, PipeWire more than while it plays.
    Cork(true);
    ArmQuiet(settings_.closeAfter);
}

void CueStream::Woken(Alarm alarm) {
    if (alarm == Alarm::TopUp) {
        // The server has played about this much since: as much more silence goes ahead.
        if (running_ && !corked_ && written_ >= allowedUntil_) {
            allowedUntil_ = written_ + Frames(settings_.lead / 2);
            Feed();
        }
        return;
    }
    if (alarm == Alarm::Heard) {
        if (running_ && serial_ == heardDue_) {
            link_.Heard(serial_);
        }
        return;
    }
    if (!link_.hasStream() || link_.stage() == ServerLink::Stage::Dropping || waitingForOpen_) {
        return;
    }
    if (running_) {
        // A cue sounds: its end arms the alarm again, unless the server never says it ended.
        if (written_ >= timeline_.end() && link_.Now() >= overBy_) {
            ProgramOver();
        }
        return;
    }
    Close();
}

void CueStream::ArmQuiet(Micros after) {
    link_.WakeAt(Alarm::Quiet, link_.Now() + after);
}

void CueStream::Cork(bool cork) {
    if (corked_ != cork) {
        link_.Cork(cork);
        corked_ = cork;
    }
}

void CueStream::Close() {
    link_.CloseStream();
    StreamClosed();
}

void CueStream::StreamClosed() {
    corked_ = true;
    running_ = false;
    model_.Opened();
    waitingForPosition_ = false;
    positionAsked_ = false;
}

void CueStream::Dropped() {
    StreamClosed();
    waitingForOpen_ = false;
    link_.Heard(taken_);
}

}  // namespace sound
