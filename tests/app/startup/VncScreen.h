#pragma once

#include <QImage>
#include <QPoint>
#include <QTcpSocket>

#include <chrono>
#include <optional>

namespace startuptest {

// The screen of an application run on Qt's VNC platform plugin
// (QT_QPA_PLATFORM=vnc:size=WxH:port=N), seen and driven from outside its
// process the way a VNC viewer does: the whole frame on request, and pointer
// clicks. Speaks RFB 3.3 without security, raw pixels only, on loopback.
class VncScreen
{
public:
    // Connects to the server on 127.0.0.1:`port`, retrying until it listens
    // or `within` has passed, and agrees on 32-bit true-colour pixels.
    bool connect(quint16 port, std::chrono::milliseconds within);

    // The whole screen as it is now, or nothing when the server does not answer.
    std::optional<QImage> grab();

    // A left click at `at`: the pointer moves there, presses, releases.
    bool click(QPoint at);

    QSize size() const { return _frame.size(); }

private:
    bool readExactly(char *data, qint64 count);
    bool write(const QByteArray &bytes);
    bool skipServerMessage(quint8 type);

    QTcpSocket _socket;
    QImage _frame;
};

} // namespace startuptest
