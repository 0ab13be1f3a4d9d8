#pragma once

// Whether a server's certificate chain ends at one of the platform's own certificate
// authorities (the "ca_file" setting of env.rest) and is valid for the host. Only those
// authorities are trust anchors: the system's store plays no part, so a chain that the
// system would trust but that is not issued under the private authority is refused.

#include <QByteArray>
#include <QList>
#include <QString>

namespace PrivateCaTrust {

// i_ChainDer: the server's certificate first, then the intermediates it sent (DER).
// i_AuthoritiesDer: the trusted authorities (DER). i_StrHost: a DNS name or an IP address.
// False when any list is empty, a certificate cannot be read, or verification fails.
bool IsChainTrusted(const QList<QByteArray> &i_ChainDer, const QString &i_StrHost,
                    const QList<QByteArray> &i_AuthoritiesDer);

} // namespace PrivateCaTrust
