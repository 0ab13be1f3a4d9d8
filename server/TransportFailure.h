#pragma once

// What the user is told, in French, about an exchange with a server that got no usable answer:
// a time-out, a refused connection, an unknown name, a broken connection, a refused
// certificate, a reply too large. Shared by the REST clients and the update download.

#include "platform/http/HttpTransport.h"

#include <QString>

QString TransportFailureText(THttpOutcome i_Outcome);
