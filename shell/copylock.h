// SPDX-License-Identifier: MIT
// The lock file that makes one copy of the game the running one. It survives a crashed copy's
// stale lock and simultaneous starts; whatever else lies in its place (garbage, an empty file, a
// folder, a link, a pipe) is settled by asking whether a live copy answers, and is removed when
// none does.
#pragma once

#include <QLockFile>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace shell {

// A process as this system names it: "process 1234 (name)", or "process 1234" when its name
// cannot be read.
QString NameOfProcess(qint64 pid);

class CopyLock {
  public:
    enum class Taken {
        Yes,        // this copy holds the lock
        Elsewhere,  // another copy holds it, or answers for it
        Unusable,   // no lock can be had here; why() says why
    };

    explicit CopyLock(const QString& path);

    // Takes the lock unless another copy holds it. liveCopyAnswers tells whether a live copy
    // answers on the socket: it decides about a lock place that no process holds (a copy whose
    // lock file was replaced or deleted under it still answers) and about a lock just taken.
    Taken Take(const std::function<bool()>& liveCopyAnswers);
    // Why Take answered Unusable.
    QString why() const { return why_; }

    // After something removed the file under the running copy: the name is taken again, and
    // true returned. Whatever else lies in its place is left alone.
    bool TakeAgainIfGone();
    // Lets go of the lock: a copy started from now on may take it.
    void LetGo();
    bool isHeld() const { return lock_.isLocked(); }

    // Who holds the lock, as far as this system tells: "process 1234 (name)", or empty.
    QString Holder() const;
    const QString& path() const { return path_; }

  private:
    enum class Settled { Held, Answered, Young, Removed, Stuck };
    // Looks at what holds the lock's place when the lock could not be taken, and removes it when
    // no copy needs it. spareYoung: a file made a moment ago is left for now.
    Settled SettlePlace(bool spareYoung, const std::function<bool()>& liveCopyAnswers);

    QString path_;
    QString why_;
    QLockFile lock_;
};

}  // namespace shell
