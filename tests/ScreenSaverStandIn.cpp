// A stand-in for the desktop's screen-saver service. It serves
// org.freedesktop.ScreenSaver on the session bus at one object path and
// prints "ready" once it owns the name, then one line per call it gets:
//   Inhibit <application>|<reason> = <cookie>      (or "= error", "= no answer")
//   UnInhibit <cookie>                             (the same suffixes on failure)
//
// Options:
//   --path PATH             object path (default /org/freedesktop/ScreenSaver)
//   --first-cookie N        cookie of the first inhibition (default 1); later ones count up
//   --inhibit ok|error|never|late, --uninhibit ok|error|never
//                           answer, answer with an error, never answer, or grant
//                           the inhibition only after --late-ms (default ok)
//   --late-ms N             how late a late answer comes (default 1500)

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QSet>
#include <QTimer>

#include <csignal>
#include <cstdio>

#include <sys/prctl.h>

namespace {

void record(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

} // namespace

class StandInScreenSaver : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    StandInScreenSaver(uint firstCookie, QString inhibitAnswer, QString uninhibitAnswer, int lateMs)
        : m_nextCookie(firstCookie)
        , m_inhibitAnswer(std::move(inhibitAnswer))
        , m_uninhibitAnswer(std::move(uninhibitAnswer))
        , m_lateMs(lateMs)
    {
    }

public slots:
    uint Inhibit(const QString &application, const QString &reason)
    {
        const QString call = QStringLiteral("Inhibit %1|%2").arg(application, reason);
        if (m_inhibitAnswer == QLatin1String("late"))
            return grantLate(call);
        if (!answers(m_inhibitAnswer, call))
            return 0;
        const uint cookie = m_nextCookie++;
        m_held.insert(cookie);
        record(QStringLiteral("%1 = %2").arg(call).arg(cookie));
        return cookie;
    }

    void UnInhibit(uint cookie)
    {
        const QString call = QStringLiteral("UnInhibit %1").arg(cookie);
        if (!answers(m_uninhibitAnswer, call))
            return;
        if (!m_held.remove(cookie)) {
            record(call + QStringLiteral(" = error"));
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such inhibition"));
            return;
        }
        record(call);
    }

private:
    // A busy or swapping service: the inhibition is granted, but its answer
    // comes after the caller may have stopped waiting.
    uint grantLate(const QString &call)
    {
        setDelayedReply(true);
        QTimer::singleShot(m_lateMs, this, [this, call, request = message()] {
            const uint cookie = m_nextCookie++;
            m_held.insert(cookie);
            record(QStringLiteral("%1 = %2 (late)").arg(call).arg(cookie));
            QDBusConnection::sessionBus().send(request.createReply(cookie));
        });
        return 0;
    }

    bool answers(const QString &how, const QString &call)
    {
        if (how == QLatin1String("error")) {
            record(call + QStringLiteral(" = error"));
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("refused"));
            return false;
        }
        if (how == QLatin1String("never")) {
            record(call + QStringLiteral(" = no answer"));
            setDelayedReply(true);
            m_unanswered.append(message());
            return false;
        }
        return true;
    }

    uint m_nextCookie;
    QString m_inhibitAnswer;
    QString m_uninhibitAnswer;
    int m_lateMs;
    QSet<uint> m_held;
    QList<QDBusMessage> m_unanswered;
};

int main(int argc, char *argv[])
{
    // A test that aborts (a failed check, a sanitizer report) cannot stop
    // its stand-in; left running it would hold the test's output open.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption path(QStringLiteral("path"), QString(), QStringLiteral("path"),
                                  QStringLiteral("/org/freedesktop/ScreenSaver"));
    const QCommandLineOption firstCookie(QStringLiteral("first-cookie"), QString(), QStringLiteral("n"),
                                         QStringLiteral("1"));
    const QCommandLineOption inhibit(QStringLiteral("inhibit"), QString(), QStringLiteral("how"),
                                     QStringLiteral("ok"));
    const QCommandLineOption uninhibit(QStringLiteral("uninhibit"), QString(), QStringLiteral("how"),
                                       QStringLiteral("ok"));
    const QCommandLineOption lateMs(QStringLiteral("late-ms"), QString(), QStringLiteral("ms"),
                                    QStringLiteral("1500"));
    parser.addOptions({path, firstCookie, inhibit, uninhibit, lateMs});
    parser.process(app);

    StandInScreenSaver screenSaver(parser.value(firstCookie).toUInt(), parser.value(inhibit),
                                   parser.value(uninhibit), parser.value(lateMs).toInt());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(parser.value(path), &screenSaver, QDBusConnection::ExportAllSlots)
        || !bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"))) {
        std::fputs("cannot serve org.freedesktop.ScreenSaver\n", stderr);
        return 1;
    }
    record(QStringLiteral("ready"));
    return app.exec();
}

#include "ScreenSaverStandIn.moc"
