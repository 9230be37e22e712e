#pragma once

// A web server on a loopback address for the tests of what the program reads from the
// network: it answers every request in one of the ways a hostile server may, and counts the
// requests it saw.

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

class LoopbackHttpServer : public QObject {
public:
    enum class Answer {
        Whole,   // the given head and body, then the connection closes
        Drip,    // the head, then one byte of a long body every 100 ms, without end
        Endless, // the head, then body bytes as fast as they go, without end
    };

    // Listens on 127.0.0.1, or on another loopback address (127.0.0.2 is another host).
    explicit LoopbackHttpServer(QByteArray head, QByteArray body = {}, Answer answer = Answer::Whole,
                                const QHostAddress& address = QHostAddress::LocalHost)
        : m_head(std::move(head))
        , m_body(std::move(body))
        , m_answer(answer)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_server.listen(address);
    }

    // An answer of one status with a body and its length.
    static QByteArray head(int status, qint64 length, const QByteArray& more = {})
    {
        return "HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Length: " + QByteArray::number(length)
               + "\r\n" + more + "Connection: close\r\n\r\n";
    }

    QUrl url(const QString& path = QStringLiteral("/")) const
    {
        return QUrl(QStringLiteral("http://%1:%2%3").arg(m_server.serverAddress().toString()).arg(m_server.serverPort()).arg(path));
    }
    bool isListening() const { return m_server.isListening(); }
    int requests() const { return m_requests; }
    const QByteArray& request() const { return m_request; }

private:
    void read(QTcpSocket* socket)
    {
        const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
        socket->setProperty("request", request);
        const qsizetype end = request.indexOf("\r\n\r\n");
        if (end < 0 || socket->property("answered").toBool())
            return;
        // The body of a post comes whole before the answer.
        const qsizetype length = request.toLower().indexOf("content-length:");
        if (length >= 0 && length < end) {
            const qint64 size = request.mid(length + 15, request.indexOf('\r', length) - length - 15).trimmed().toLongLong();
            if (request.size() - end - 4 < size)
                return;
        }
        socket->setProperty("answered", true);
        m_request = request;
        ++m_requests;
        socket->write(m_head);
        switch (m_answer) {
        case Answer::Whole:
            socket->write(m_body);
            socket->disconnectFromHost();
            break;
        case Answer::Drip: {
            auto* drip = new QTimer(socket);
            QObject::connect(drip, &QTimer::timeout, socket, [socket] { socket->write("x"); });
            drip->start(100);
            break;
        }
        case Answer::Endless: {
            const QByteArray chunk(64 * 1024, 'x');
            QPointer<QTcpSocket> guarded(socket);
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [guarded, chunk] {
                if (guarded && guarded->bytesToWrite() < chunk.size())
                    guarded->write(chunk);
            });
            socket->write(chunk);
            break;
        }
        }
    }

    QTcpServer m_server;
    QByteArray m_head;
    QByteArray m_body;
    Answer m_answer;
    QByteArray m_request;
    int m_requests = 0;
};
