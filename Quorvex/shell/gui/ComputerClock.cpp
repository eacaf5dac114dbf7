// Setting the computer's clock: timedated over D-Bus, else clock_settime.
#include "Quorvex/shell/gui/ComputerClock.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <cerrno>
#include <ctime>

#include "platform/core/SystemError.h"

namespace shell {

namespace {

// Moves the computer's clock by a signed offset and turns a failure into a reason the caller can
// show. The time service on the system bus is tried first, and the direct system call is used when
// the service is absent, whether that shows before the request or in its error reply. A refusal by
// the service is final and does not lead to the direct call. Callers reach the clock through one
// replaceable pointer, so a recording clock can take the real one's place.
constexpr int64_t kUnitsPerSecond = 10'000'000;
// Long enough for the user to answer the time service's authorisation question.
constexpr int kTimeServiceTimeoutMs = 120'000;

const char *const kService = "org.freedesktop.timedate1";
const char *const kPath = "/org/freedesktop/timedate1";

// Time-service errors that have a reason of their own; any other is shown as the service says.
struct ServiceError {
    const char *name;
    ClockFailure failure;
};
constexpr ServiceError kServiceErrors[] = {
    {"org.freedesktop.timedate1.AutomaticTimeSyncEnabled", ClockFailure::TimeSyncOn},
    {"org.freedesktop.DBus.Error.InteractiveAuthorizationRequired", ClockFailure::NotAuthorised},
    {"org.freedesktop.DBus.Error.AccessDenied", ClockFailure::NotAuthorised},
    {"org.freedesktop.PolicyKit1.Error.NotAuthorized", ClockFailure::NotAuthorised},
    {"org.freedesktop.PolicyKit1.Error.Cancelled", ClockFailure::NotAuthorised},
};

// Errors that mean there is no time service to ask.
bool serviceAbsent(const QDBusError &error) {
    // Only these errors lead ShiftBy to the direct call; a refusal or a timeout must not, as the
    // service may exist and have said no.
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::NoServer:
    case QDBusError::Disconnected:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
        return true;
    default:
        return false;
    }
}

bool timeServicePresent(const QDBusConnection &bus) {
    // Without a bus connection there is nobody to ask, so ShiftBy goes straight to clock_settime.
    if (!bus.isConnected())
        return false;
    QDBusConnectionInterface *daemon = bus.interface();
    if (daemon == nullptr)
        return false;
    if (daemon->isServiceRegistered(QString::fromLatin1(kService)))
        return true;
    // timedated usually starts on demand.
    const QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames"));
    const QDBusMessage reply = bus.call(call);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().first().toStringList().contains(QString::fromLatin1(kService));
}

} // namespace

timespec ShiftedTime(const timespec &now, int64_t offset100ns) {
    constexpr int64_t kNanosPerSecond = 1'000'000'000;
    // Seconds and remainder are split before scaling, so the whole offset is never multiplied by
    // 100. From 5.2 s with offset -15,000,000 the remainder is -5,000,000, giving 200,000,000 -
    // 500,000,000 = -300,000,000 ns.
    const int64_t nanos = static_cast<int64_t>(now.tv_nsec) + (offset100ns % kUnitsPerSecond) * 100;
    timespec target{};
    target.tv_sec = now.tv_sec + static_cast<time_t>(offset100ns / kUnitsPerSecond + nanos / kNanosPerSecond);
    target.tv_nsec = static_cast<long>(nanos % kNanosPerSecond);
    // Division truncates toward zero, so the remainder can be negative and needs a borrow. The
    // example above stands at 4 s and -300,000,000 ns here and becomes 3 s and 700,000,000 ns,
    // which is 3.7 s.
    if (target.tv_nsec < 0) {
        target.tv_nsec += kNanosPerSecond;
        --target.tv_sec;
    }
    return target;
}

ClockSetResult ClockResultOfServiceError(std::string_view errorName, std::string_view message) {
    // Names must match exactly. A known reason drops the service's message, since the detail is
    // meant for Other alone.
    for (const ServiceError &known : kServiceErrors)
        if (errorName == known.name)
            return {known.failure, {}};
    return {ClockFailure::Other, std::string(message)};
}

ClockSetResult SystemClock::ShiftWithClockSettime(int64_t offset100ns) {
    timespec now{};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return {ClockFailure::Other, platform::systemErrorText(errno)};
    const timespec target = ShiftedTime(now, offset100ns);
    if (::clock_settime(CLOCK_REALTIME, &target) == 0)
        return {};
    // Copied at once, because later library calls may overwrite errno.
    const int error = errno;
    if (error == EPERM)
        return {ClockFailure::NotPermitted, {}};
    return {ClockFailure::Other, platform::systemErrorText(error)};
}

ClockSetResult SystemClock::ShiftBy(int64_t offset100ns) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!timeServicePresent(bus))
        return ShiftWithClockSettime(offset100ns);
    // Relative, so the time the user takes to authorise does not go into the new time.
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kService), QStringLiteral("SetTime"));
    // The service counts in microseconds, so 100-ns units are divided by 10 and a rest below one
    // microsecond is dropped. The two flags mean relative and interactive.
    call << static_cast<qlonglong>(offset100ns / 10) << true << true;
    call.setInteractiveAuthorizationAllowed(true);
    // BlockWithGui keeps the event loop running during the wait, so the program's windows still
    // repaint, but other events can also arrive before this returns.
    const QDBusMessage reply = bus.call(call, QDBus::BlockWithGui, kTimeServiceTimeoutMs);
    if (reply.type() != QDBusMessage::ErrorMessage)
        return {};
    const QDBusError error(reply);
    // The service can be listed as startable and still fail to answer, so absence is checked again
    // here.
    if (serviceAbsent(error))
        return ShiftWithClockSettime(offset100ns);
    return ClockResultOfServiceError(error.name().toStdString(), error.message().toStdString());
}

ClockSetResult RecordingClock::ShiftBy(int64_t offset100ns) {
    // A preset failure returns before anything is recorded, so setTo holds successful shifts only.
    if (!answer.ok())
        return answer;
    now += offset100ns;
    setTo.push_back(now);
    return answer;
}

namespace {
// Borrowed, not owned: a replacement must outlive its use here, or be taken out first by setting
// null, which brings the system clock back.
IComputerClock *g_clock = nullptr;
} // namespace

IComputerClock &computerClock() {
    static SystemClock system;
    return g_clock ? *g_clock : system;
}

void setComputerClock(IComputerClock *clock) {
    g_clock = clock;
}

} // namespace shell
