#include "platform/QtTransport.h"

#include <QByteArray>

namespace zarn::platform {

QtTransport::QtTransport(QObject* parent) : QObject(parent) {}

QtTransport::~QtTransport() { close(); }

void QtTransport::open(const std::string& host, std::uint16_t port) {
    close();
    socket_ = new QTcpSocket(this);
    // Lines are small and interactive: send each at once.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    attach();
    socket_->connectToHost(QString::fromStdString(host), port);
}

void QtTransport::attach() {
    QTcpSocket* socket = socket_;
    connect(socket, &QTcpSocket::connected, this, [this, socket] {
        if (socket == socket_ && sink_ != nullptr) {
            sink_->transportConnected();
        }
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        if (socket == socket_) {
            onReadyRead();
        }
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError error) {
        if (socket == socket_) {
            onError(error);
        }
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        if (socket == socket_) {
            onDisconnected();
        }
    });
}

void QtTransport::close() {
    if (socket_ == nullptr) {
        return;
    }
    QTcpSocket* socket = socket_;
    socket_ = nullptr;  // from here on its signals are ignored
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

bool QtTransport::isActive() const {
    return socket_ != nullptr && socket_->state() == QAbstractSocket::ConnectedState;
}

void QtTransport::write(std::string_view bytes) {
    // Writing while not connected writes nothing; the socket buffers what the kernel does not
    // take at once and completes it later.
    if (!isActive()) {
        return;
    }
    socket_->write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void QtTransport::onReadyRead() {
    while (socket_ != nullptr && socket_->bytesAvailable() > 0) {
        const QByteArray data = socket_->readAll();
        if (sink_ != nullptr) {
            sink_->transportBytes(std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
        }
    }
}

void QtTransport::onError(QAbstractSocket::SocketError error) {
    // The peer closing an open connection is reported as an error too; it is a close.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        return;
    }
    if (sink_ != nullptr) {
        sink_->transportError(socket_ != nullptr ? socket_->errorString().toStdString() : std::string());
    }
}

void QtTransport::onDisconnected() {
    onReadyRead();  // whatever arrived just before the close is still delivered, in order
    if (socket_ != nullptr && sink_ != nullptr) {
        sink_->transportClosed();
    }
}

}  // namespace zarn::platform
