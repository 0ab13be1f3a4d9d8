#pragma once

// A private local page that sends the browser on to an address. An address that carries a
// secret (the online help's token) is handed to the desktop's opener as this page's file name
// instead, so that the secret never stands on a command line that every local user can read in
// the process list. The pages are owner-only files in an owner-only temporary folder
// (folianta-help-<pid>-*), removed with this object at the end of the run, or by the next run's
// start-up clean-up when this one was killed.

#include <QString>
#include <QUrl>

#include <memory>

class QTemporaryDir;

class TForwardingPage
{
public:
    TForwardingPage();
    ~TForwardingPage();
    TForwardingPage(const TForwardingPage &) = delete;
    TForwardingPage &operator=(const TForwardingPage &) = delete;

    // Writes a new page that forwards to i_Target (http or https only); the page's local file
    // path, or empty when the address is refused or the file cannot be written.
    QString Write(const QUrl &i_Target);

    // The page's text for an address: a refresh, a script and a link, each with the address
    // escaped for its place.
    static QByteArray PageText(const QUrl &i_Target);

private:
    std::unique_ptr<QTemporaryDir> m_Dir;
    int m_iCount = 0;
};
