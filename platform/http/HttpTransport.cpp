/*
 * Looks up a reply header by name, ignoring case; first match wins.
 */
#include "platform/http/HttpTransport.h"

QByteArray THttpResponse::Header(const QByteArray &i_Name) const
{
    for (const auto &h : Headers) {
        if (h.first.compare(i_Name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    // Missing header yields empty, same as a header sent empty.
    return {};
}
