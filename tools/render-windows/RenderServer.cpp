// Sample renderings of the server connection's windows.

#include "WindowCatalog.h"

#include "server/gui/F_ConfigProxy.h"
#include "server/gui/F_ServerResponse.h"
#include "server/gui/f_Update.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>

QYN_RENDER_WINDOW("server-proxy")
{
    // All fields of the proxy settings are filled and proxy use is enabled, so the form shows
    // every control with a value. The next picture uses a default-constructed object instead.
    TConfigProxy settings;
    settings.SetEnabled(true);
    settings.SetServer("proxy.cabinet-martin.fr");
    settings.SetPort(3128);
    settings.SetUsername("j.dupont");
    settings.SetPassword("secret");
    auto window = std::make_unique<TFrmConfigProxy>();
    window->SetObject(&settings);
    return window;
}

QYN_RENDER_WINDOW("server-proxy-disabled")
{
    TConfigProxy settings;
    auto window = std::make_unique<TFrmConfigProxy>();
    window->SetObject(&settings);
    return window;
}

QYN_RENDER_WINDOW("server-error-retry")
{
    // The two error pictures differ in the second constructor argument (true here, false below)
    // and in the reply body, JSON here and HTML below.
    auto window = std::make_unique<TFrmServerResponse>(nullptr, true);
    // The adjacent raw string literals join into one JSON object, which avoids escaping its
    // quotes.
    const QByteArray reply = R"({"error":{"code":422,"message":"Le journal est clôturé.",)"
                             R"("details":[{"field":"journal","reason":"closed"},)"
                             R"({"field":"date","reason":"out of period"}]},"request":"upload"})";
    window->SetMessage("L'envoi du document Document0004.pdf a échoué.\r\nCode : 422\r\n"
                       "Message : HTTP/1.1 422 Unprocessable Entity",
                       &reply);
    return window;
}

QYN_RENDER_WINDOW("server-error-close-html")
{
    auto window = std::make_unique<TFrmServerResponse>(nullptr, false);
    const QByteArray reply = "<html><body><h1>502 Bad Gateway</h1></body></html>";
    window->SetMessage("Le serveur ne répond pas.\r\nCode : 502\r\n"
                       "Message : HTTP/1.1 502 Bad Gateway",
                       &reply);
    return window;
}

QYN_RENDER_WINDOW("server-update")
{
    const QString dir = QDir::temp().filePath("folianta-render-update");
    // The update manager gets a temporary directory with a trailing slash. Automatic download is
    // switched off and the progress bar is set by hand, so the picture shows a partial download.
    auto window = std::make_unique<TFrmUpdate>(
        nullptr, std::make_unique<TUpdateManager>(dir + "/", QString()));
    window->SetAutoStartDownload(false);
    window->PBar()->setValue(42);
    return window;
}
