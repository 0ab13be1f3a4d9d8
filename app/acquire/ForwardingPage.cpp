/*
 * Write accepts only valid http and https addresses. On the first call it creates one owner-only
 * temporary folder and keeps it for later pages, then writes each page under a new numbered name
 * with the text from PageText. PageText puts the address into the page three ways, escaping each
 * for HTML text or for a JavaScript string.
 */
#include "app/acquire/ForwardingPage.h"

#include "foundation/QynFileTracer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

TForwardingPage::TForwardingPage() = default;

// Defined here rather than in the header, because destroying the unique_ptr needs the complete
// QTemporaryDir that the header only declares.
TForwardingPage::~TForwardingPage() = default;

QByteArray TForwardingPage::PageText(const QUrl &i_Target)
{
    const QString address = i_Target.toString(QUrl::FullyEncoded);
    const QString html = address.toHtmlEscaped();
    // A JSON string is a JavaScript string; "<" escaped so that it can never end the script.
    QString script =
        QString::fromUtf8(QJsonDocument(QJsonArray{address}).toJson(QJsonDocument::Compact));
    // A compact one-element JSON array reads ["…"]; cutting the first and last characters leaves
    // the quoted string literal.
    script = script.mid(1, script.size() - 2).replace(QLatin1Char('<'), QStringLiteral("\\u003c"));
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                          "<meta name=\"referrer\" content=\"no-referrer\">"
                          "<meta http-equiv=\"refresh\" content=\"0;url=%1\">"
                          "<script>location.replace(%2);</script></head>"
                          "<body><a href=\"%1\">%1</a></body></html>\n")
        .arg(html, script)
        .toUtf8();
}

QString TForwardingPage::Write(const QUrl &i_Target)
{
    const QString scheme = i_Target.scheme().toLower();
    if (!i_Target.isValid() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return {};
    if (!m_Dir) {
        // QTemporaryDir creates its folder for the owner only. The name carries the process id,
        // so that the start-up clean-up removes what a killed run left (RunLeftovers).
        m_Dir = std::make_unique<QTemporaryDir>(
            QDir::tempPath() +
            QStringLiteral("/folianta-help-%1-XXXXXX").arg(QCoreApplication::applicationPid()));
        if (!m_Dir->isValid()) {
            QynTrace(QStringLiteral("No temporary folder for the forwarding page"));
            // Reset, so that the next call tries to create the folder again.
            m_Dir.reset();
            return {};
        }
    }
    // Raised even when the write fails, so a name is never tried twice; the first page is
    // open-1.html.
    const QString path = m_Dir->filePath(QStringLiteral("open-%1.html").arg(++m_iCount));
    QFile page(path);
    // NewOnly refuses a file that already exists, so no page is written over another.
    if (!page.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        page.write(PageText(i_Target)) < 0 || !page.flush()) {
        QynTrace(QStringLiteral("The forwarding page could not be written"));
        page.remove();
        return {};
    }
    return path;
}
