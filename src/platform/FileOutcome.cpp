/*
 * Sorts the errno left by a file operation into a kind that callers can branch on, and passes the
 * same number on for a readable reason.
 */
#include "platform/FileOutcome.h"

#include "platform/FailureReason.h"

#include <cerrno>

namespace tarnvell::platform {

static_assert(EIO == 5, "FileOutcome's fallback reason is EIO");

FileOutcome FileOutcome::of(bool succeeded)
{
    // errno is read here, so no other call may come between the failed operation and this one.
    return succeeded ? done() : failed(errno);
}

FileOutcome::Kind FileOutcome::kind() const
{
    switch (m_error) {
    case 0:
        return Kind::Done;
    // Some file systems report an occupied target folder as ENOTEMPTY.
    case EEXIST:
    case ENOTEMPTY:
        return Kind::TargetExists;
    case ENOENT:
        return Kind::NotFound;
    case ESTALE:
        return Kind::Changed;
    case ECANCELED:
        return Kind::Cancelled;
    case ENOTSUP:
        return Kind::TimeNotKept;
    default:
        return Kind::Other;
    }
}

std::string FileOutcome::reason() const
{
    return failureReasonText(m_error);
}

std::string FileOutcome::stampReason() const
{
    return stampFailureReasonText(m_error);
}

} // namespace tarnvell::platform
