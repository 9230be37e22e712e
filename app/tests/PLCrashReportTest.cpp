// Crash reports: a child process of this program crashes with the handler installed and leaves
// its report in the log; the launch check offers it; the upload counts as done only when a
// loopback server answers with a 2xx status.

#include "PLCrashLog.h"
#include "PLCrashReportController.h"
#include "PLCrashReportUploader.h"
#include "PLCrashSignalHandler.h"
#include "LoopbackHttpServer.h"
#include "UserDefaults.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTemporaryDir>

#include <csignal>
#include <cstdlib>

namespace {

// Carries the path of the log from the parent to the child process, whose tests read it to install
// the handler.
constexpr const char* LogVariable = "PLENAR_CRASH_LOG";

// Runs one disabled test of this program in a child process that is to crash. What the child
// leaves in its temporary folder goes with `scratch`.
QProcess::ExitStatus crashInChild(const QString& test, const QString& log, const QTemporaryDir& scratch)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child starts from a copy of this process's environment; the entries added here do not
    // change the parent's own.
    environment.insert(QString::fromLatin1(LogVariable), log);
    environment.insert(QStringLiteral("TMPDIR"), scratch.path());
    // The sanitizers' own reports of the deliberate crash are not wanted.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("handle_segv=0:handle_abort=0:detect_leaks=0"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The crashing tests are marked DISABLED_, so an ordinary run passes over them. The child
    // needs both switches: one to allow disabled tests, the other to pick the single test to run.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + test});
    // A child still running after a minute has no crash to show, so exitStatus() does not give
    // CrashExit and the caller's check fails. QProcess kills such a child when it is destroyed.
    child.waitForFinished(60'000);
    return child.exitStatus();
}

QString readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty string, which then fails the caller's check
    // for the separator.
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// A loopback HTTP server that answers every request with one status and no body, or never.
class LoopbackServer : public QObject {
public:
    // A status of 0 stands for a server that takes the request and never answers.
    explicit LoopbackServer(int status) : m_status(status)
    {
        // No port is given, so the system picks a free one and address() asks the server for it.
        // Servers of several tests cannot collide this way.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                // The socket belongs to the server object, but it is released as soon as its
                // connection ends.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl address() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/crash").arg(m_server.serverPort())); }
    const QByteArray& request() const { return m_request; }
    // Compares names without regard to case and gives the value of the first match, or nothing.
    // Lines are split at '\n' alone; trimmed() takes off the '\r' that stays behind as well as the
    // blank after the colon.
    QByteArray header(const QByteArray& name) const
    {
        for (const QByteArray& line : m_request.left(m_request.indexOf("\r\n\r\n")).split('\n'))
            if (line.toLower().startsWith(name.toLower() + ':'))
                return line.mid(name.size() + 1).trimmed();
        return {};
    }
    // Means something only once the blank line after the head has arrived. read() tests for that
    // before it asks for the body.
    QByteArray body() const { return m_request.mid(m_request.indexOf("\r\n\r\n") + 4); }

private:
    void read(QTcpSocket* socket)
    {
        // A request may arrive in several pieces, so they are collected until it is complete.
        // Requests of all connections go into the same buffer, so one server object serves a
        // single upload.
        m_request += socket->readAll();
        const qsizetype end = m_request.indexOf("\r\n\r\n");
        // Answers only after the whole body announced by Content-Length is in. A head without that
        // field counts as length 0 and is complete at once.
        if (end < 0 || body().size() < header("Content-Length").toLongLong() || m_status == 0)
            return;
        socket->write("HTTP/1.1 " + QByteArray::number(m_status) + " Status\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        // Closes only after the bytes written above have gone out, so the answer is not cut short.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    int m_status;
    QByteArray m_request;
};

// The defaults describe an upload that never reported its end. Tests that check `ended` can tell
// this from an upload that ended as not sent.
struct Outcome {
    bool ended = false;
    bool sent = false;
    int status = 0;
    QString error;
};

// Runs one upload to its end and returns the arguments of the finished signal. The timeout is in
// milliseconds and is the uploader's own limit, apart from the 20 seconds this function waits.
Outcome upload(const QUrl& address, const QString& text, int timeout = 5000)
{
    PLCrashReportUploader uploader;
    // Set up before the upload starts, so that a failure reported at once is caught too.
    QSignalSpy finished(&uploader, &PLCrashReportUploader::finished);
    uploader.upload(address, text, timeout);
    if (!finished.wait(20'000))
        return {};
    return {true, finished.at(0).at(0).toBool(), finished.at(0).at(1).toInt(), finished.at(0).at(2).toString()};
}

} // namespace

// --- In the child processes

TEST(CrashChild, DISABLED_SegmentationFault)
{
    // If the handler cannot be installed, the test returns here without crashing. The child then
    // ends normally, which the parent notices by its exit status.
    ASSERT_TRUE(PLCrashSignalHandler::install(qEnvironmentVariable(LogVariable)));
    std::raise(SIGSEGV);
}

TEST(CrashChild, DISABLED_Abort)
{
    ASSERT_TRUE(PLCrashSignalHandler::install(qEnvironmentVariable(LogVariable)));
    // Raises SIGABRT, a second signal number, so that the two reports in the log can be told
    // apart.
    std::abort();
}

// --- The handler and the launch check

TEST(PLCrashReport, ACrashWritesAReportThatTheNextLaunchOffers)
{
    QTemporaryDir dir;
    // The two folders in this path do not exist yet, so the crash run has to create them before a
    // report can be written.
    const QString path = dir.filePath(QStringLiteral("state/Plenar/Plenar.crash.log"));
    const PLCrashLog log(path);
    // Without a log there is nothing to offer, not even for a date of 0, which any real file would
    // be newer than.
    EXPECT_FALSE(log.hasReportAfter(0.0));
    EXPECT_EQ(log.newestReport(), PLCrashLog::UnreadableReport);

    // The report gives its time in whole seconds, so a second is taken off. Starting at 100.9,
    // `before` is 99.9 and is compared as 99; a crash in the same second prints 100 and passes.
    const double before = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - 1.0;
    EXPECT_EQ(crashInChild(QStringLiteral("CrashChild.DISABLED_SegmentationFault"), path, dir), QProcess::CrashExit);
    const QString first = readAll(path);
    ASSERT_TRUE(first.startsWith(PLCrashLog::Separator)) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Signal: 11 (SIGSEGV)\nBacktrace:\n"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Process: Plenar [")));
    const qsizetype time = first.indexOf(QStringLiteral("Time: "));
    ASSERT_GT(time, 0);
    // "Time: " has six characters, and the number runs up to the line end. With the label at 50
    // and the line end at 66, mid(56, 10) takes the ten digits between them.
    EXPECT_GE(first.mid(time + 6, first.indexOf(u'\n', time) - time - 6).toLongLong(), qint64(before));
    EXPECT_TRUE(log.hasReportAfter(before));

    // A second crash appends; the newest report is offered.
    EXPECT_EQ(crashInChild(QStringLiteral("CrashChild.DISABLED_Abort"), path, dir), QProcess::CrashExit);
    const QString both = readAll(path);
    EXPECT_EQ(both.count(PLCrashLog::Separator), 2);
    // The first report stands unchanged at the start, so the handler adds to the log and does not
    // rewrite it.
    EXPECT_TRUE(both.startsWith(first));
    EXPECT_TRUE(log.newestReport().contains(QStringLiteral("Signal: 6 (SIGABRT)")));
    EXPECT_FALSE(log.newestReport().contains(QStringLiteral("SIGSEGV")));

    // Dealt with just after the crash: not offered again; the date keeps sub-second
    // precision (as a float it would keep about two minutes).
    const double modified = double(log.modified().toMSecsSinceEpoch()) / 1000.0;
    // A date a quarter of a second before the log's own still has to count as earlier. Rounding to
    // whole seconds on the way could lose that difference.
    PLCrashLog::setLastReportDate(modified - 0.25);
    EXPECT_TRUE(log.hasReportAfter(PLCrashLog::lastReportDate()));
    PLCrashReportController::reportDealtWith();
    EXPECT_FALSE(log.hasReportAfter(PLCrashLog::lastReportDate()));
    // The date lives in the user defaults and would hide reports from later tests.
    UserDefaults::standard().removeValue(PLCrashLog::LastReportDateKey);
}

TEST(PLCrashReport, LogPlaceAndReportsWithoutSeparator)
{
    // A null value means the variable was not set, which differs from an empty one. It is put back
    // at the end only if it existed.
    const QByteArray old = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/tmp/state-home");
    EXPECT_EQ(PLCrashLog::defaultPath(), "/tmp/state-home/Plenar/Plenar.crash.log");
    qunsetenv("XDG_STATE_HOME");
    EXPECT_TRUE(PLCrashLog::defaultPath().endsWith("/.local/state/Plenar/Plenar.crash.log"));
    if (!old.isNull())
        qputenv("XDG_STATE_HOME", old);

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("log")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a report of its own\nwith two lines");
    file.close();
    // With no separator to search back to, the whole file is taken as one report.
    EXPECT_EQ(PLCrashLog(file.fileName()).newestReport(), "a report of its own\nwith two lines");
}

// --- The upload

TEST(PLCrashReport, OnlyA2xxAnswerCountsAsSent)
{
    const QString text = PLCrashReportUploader::formText(QStringLiteral("a@b.c"), QStringLiteral("Clicked"), QStringLiteral("Signal: 11"));
    EXPECT_EQ(text, "E-Mail:a@b.c\n\nDescription:\nClicked\n\nCrashlog:\nSignal: 11");
    {
        LoopbackServer server(200);
        const Outcome outcome = upload(server.address(), text);
        EXPECT_TRUE(outcome.sent);
        EXPECT_EQ(outcome.status, 200);
        const QByteArray type = server.header("Content-Type");
        ASSERT_TRUE(type.startsWith("multipart/form-data; boundary=")) << type.toStdString();
        const QByteArray boundary = type.mid(type.indexOf('=') + 1);
        // The body is compared byte for byte, with plain '\n' line ends. Each boundary line starts
        // with two hyphens, and the closing one has two more at its end.
        EXPECT_EQ(server.body(), "--" + boundary + "\nContent-Disposition: form-data; name=\"crashlog\"\n\n" + text.toUtf8()
                                     + "\n--" + boundary + "--\n");
        EXPECT_EQ(server.header("User-Agent"), "PLCrashReport");
    }
    // The temporary server lives to the end of the full expression, so it is still listening
    // during the whole upload.
    EXPECT_TRUE(upload(LoopbackServer(204).address(), text).sent);
    for (int status : {404, 500, 301}) {
        LoopbackServer server(status);
        const Outcome outcome = upload(server.address(), text);
        EXPECT_FALSE(outcome.sent) << status;
        EXPECT_EQ(outcome.status, status);
    }
    // A server that never answers, and a port nobody listens on.
    LoopbackServer silent(0);
    // Ends by the uploader's limit of 300 ms, since this server never writes anything.
    EXPECT_FALSE(upload(silent.address(), text, 300).sent);
    QUrl refused;
    {
        // Borrows a port the system considers free. When the block ends the server is gone, and
        // the address points to a port with no listener.
        LoopbackServer gone(200);
        refused = gone.address();
    }
    EXPECT_FALSE(upload(refused, text).sent);
}

TEST(PLCrashReport, TheReportGoesToTheConfiguredAddressOnlyAndAnswersAreBounded)
{
    const QString text = PLCrashReportUploader::formText(QStringLiteral("a@b.c"), QStringLiteral("Clicked"), QStringLiteral("Signal: 11"));
    // A redirect is not followed, to another host or to the same one: nothing is posted
    // again, and the report counts as not sent.
    LoopbackHttpServer elsewhere(LoopbackHttpServer::head(200, 0), {}, LoopbackHttpServer::Answer::Whole,
                                 QHostAddress(QStringLiteral("127.0.0.2")));
    // Without a listening server, the count of zero requests checked after the loop would prove
    // nothing.
    ASSERT_TRUE(elsewhere.isListening());
    for (int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        LoopbackHttpServer redirecting(LoopbackHttpServer::head(status, 0, "Location: " + elsewhere.url(QStringLiteral("/crash")).toEncoded() + "\r\n"));
        const Outcome outcome = upload(redirecting.url(QStringLiteral("/crash")), text);
        ASSERT_TRUE(outcome.ended);
        EXPECT_FALSE(outcome.sent);
        EXPECT_EQ(outcome.status, status);
        // A single request reached the first server, so the report was not posted to it again
        // either.
        EXPECT_EQ(redirecting.requests(), 1);
    }
    EXPECT_EQ(elsewhere.requests(), 0);

    // A 2xx answer with a body is no acceptance.
    LoopbackHttpServer talking(LoopbackHttpServer::head(200, 2), "ok");
    Outcome outcome = upload(talking.url(), text);
    EXPECT_TRUE(outcome.ended);
    EXPECT_FALSE(outcome.sent);

    // A server that drips its answer is cut off at the time limit, one that sends without end
    // at the size limit (well before its time limit).
    LoopbackHttpServer dripping(LoopbackHttpServer::head(200, 1000), {}, LoopbackHttpServer::Answer::Drip);
    outcome = upload(dripping.url(), text, 1000);
    ASSERT_TRUE(outcome.ended);
    EXPECT_FALSE(outcome.sent);
    // The limit of 1000 ms appears in the message as seconds.
    EXPECT_EQ(outcome.error, "The server did not answer in time (1 s).");
    // Announces no length, so the size limit has to work on the bytes received and not on a
    // header.
    LoopbackHttpServer endless("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", {}, LoopbackHttpServer::Answer::Endless);
    // The limit of 600 seconds is far longer than the 20 seconds upload() waits. An `ended`
    // outcome can therefore come only from the size limit.
    outcome = upload(endless.url(), text, 600'000);
    ASSERT_TRUE(outcome.ended);
    EXPECT_FALSE(outcome.sent);
    EXPECT_EQ(outcome.error, QStringLiteral("The server's answer is larger than %1 bytes.").arg(PLCrashReportUploader::MaximumAnswerSize));
}

TEST(PLCrashReport, TheBoundaryNeverOccursInTheReport)
{
    const QString first = PLCrashReportUploader::boundaryFor("report");
    // Two calls with the same text give different boundaries, so the result does not depend on the
    // text alone.
    EXPECT_NE(first, PLCrashReportUploader::boundaryFor("report"));
    // A report that holds a boundary (a report of an earlier upload, say) gets another one.
    const QByteArray text = "--" + first.toLatin1() + "\nmore";
    // Since calls differ from one another, one good result would say little; twenty are tried
    // against a text that already holds a boundary.
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(text.contains(PLCrashReportUploader::boundaryFor(text).toLatin1()));
    EXPECT_TRUE(PLCrashReportUploader::configuredAddress().isEmpty());
}

TEST(PLCrashReport, TheWindowStoresTheDateOnlyWhenTheReportWasDealtWith)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Plenar.crash.log"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write((PLCrashLog::Separator + QStringLiteral("Signal: 11 (SIGSEGV)\nBacktrace:\n#0 somewhere")).toUtf8());
    file.close();
    const PLCrashLog log(path);
    // With no stored date, the report in the log counts as new.
    UserDefaults::standard().removeValue(PLCrashLog::LastReportDateKey);

    // Submits the report to a server that answers with the given status and returns the body that
    // server received. The controller stays alive until the upload has finished, although its
    // window is hidden by then.
    const auto send = [&](int status) {
        LoopbackServer server(status);
        PLCrashReportController controller(log, server.address());
        EXPECT_TRUE(controller.report().startsWith("Signal: 11 (SIGSEGV)"));
        EXPECT_EQ(controller.description(), "Please describe the steps leading to the crash.");
        controller.setEMailAddress(QStringLiteral("user@example.org"));
        PLCrashReportUploader* uploader = controller.submit();
        EXPECT_FALSE(controller.isVisible());
        // The uploader is known only after submit() returns, so this check relies on the signal
        // not being emitted inside submit().
        QSignalSpy finished(uploader, &PLCrashReportUploader::finished);
        EXPECT_TRUE(finished.wait(20'000));
        return server.body();
    };
    EXPECT_TRUE(send(500).contains("E-Mail:user@example.org"));
    // A failed upload stores no date, and the next launch offers the report again.
    EXPECT_TRUE(log.hasReportAfter(PLCrashLog::lastReportDate()));
    send(200);
    EXPECT_FALSE(log.hasReportAfter(PLCrashLog::lastReportDate()));

    UserDefaults::standard().removeValue(PLCrashLog::LastReportDateKey);
    {
        PLCrashReportController controller(log, QUrl());
        // Without an address there is nothing to start and no uploader to return. The window names
        // the path of the log instead, as the labels checked below show.
        EXPECT_EQ(controller.submit(), nullptr);
        bool says = false;
        for (const QLabel* label : controller.findChildren<QLabel*>())
            says = says || label->text().contains(path);
        EXPECT_TRUE(says);
        // Writes a picture of the window only when a folder is named in the environment; an
        // ordinary run skips it.
        if (const QString shots = qEnvironmentVariable("PLENAR_SCREENSHOT_DIR"); !shots.isEmpty())
            controller.grab().save(shots + QStringLiteral("/crash-report-offer.png"));
        controller.cancel();
    }
    EXPECT_FALSE(log.hasReportAfter(PLCrashLog::lastReportDate()));
    UserDefaults::standard().removeValue(PLCrashLog::LastReportDateKey);

    // Escape leaves the report as Cancel does.
    {
        PLCrashReportController controller(log, QUrl(QStringLiteral("http://127.0.0.1:9/crash")));
        controller.show();
        // Showing the window does not store the date by itself; the user has to close it first.
        EXPECT_TRUE(log.hasReportAfter(PLCrashLog::lastReportDate()));
        QTest::keyClick(&controller, Qt::Key_Escape);
        EXPECT_FALSE(controller.isVisible());
    }
    // Closing by the keyboard stores the date although nothing was submitted, so the report is not
    // offered a second time.
    EXPECT_FALSE(log.hasReportAfter(PLCrashLog::lastReportDate()));
    UserDefaults::standard().removeValue(PLCrashLog::LastReportDateKey);
}
