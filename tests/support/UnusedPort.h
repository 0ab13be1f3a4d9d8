#pragma once

#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A loopback port for a program that only takes a fixed port number (tinyproxy, the web
// engine's remote debugging). It is chosen below the system's ephemeral range: a port that the
// kernel handed out for port 0 is free again once probed, and any connection or server of the
// tests running beside this one may get it before the program binds it. Below that range only
// an explicit number takes a port. 0 when no free port was found.
inline int UnusedLoopbackPort()
{
    int firstEphemeral = 32768;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const int low =
            QString::fromLatin1(range.readAll()).simplified().split(u' ').value(0).toInt(&ok);
        if (ok && low > 12000)
            firstEphemeral = low;
    }
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int port = QRandomGenerator::global()->bounded(10000, firstEphemeral);
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            return 0;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<quint16>(port));
        const bool free = bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof(a)) == 0;
        close(fd);
        if (free)
            return port;
    }
    return 0;
}
