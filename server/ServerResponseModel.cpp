/*
 * Builds the texts of the server-error window and turns the reply body into a JSON tree when it
 * holds an object or array.
 */
#include "server/ServerResponseModel.h"

#include "foundation/QynFileTracer.h"
#include "foundation/QynTranslate.h"

// ComposeMessage("Échec", "Code : 404") gives "Échec\r\nCode : 404\r\n" followed by the retry
// question.
QString TServerResponseModel::ComposeMessage(const QString &i_StrText, const QString &i_StrDetail)
{
    QString msg = i_StrText;
    if (!i_StrDetail.isEmpty())
        msg += "\r\n" + i_StrDetail;
    return msg + "\r\n" + qynTr("Voulez-vous essayer à nouveau ?");
}

std::optional<nlohmann::ordered_json> TServerResponseModel::ParseDetail(const QByteArray &i_Body)
{
    // A blank or whitespace-only body is answered without parsing.
    if (i_Body.trimmed().isEmpty())
        return std::nullopt;
    try {
        auto json = TqynJSON::Parse(i_Body);
        // A bare number or string is valid JSON but gives no tree, so only objects and arrays are
        // kept.
        if (!json.is_object() && !json.is_array())
            return std::nullopt;
        return json;
    } catch (const std::exception &e) {
        // An unreadable detail only loses the detail: the server's message is shown.
        QynTraceExc("!!! server detail unreadable", e);
        return std::nullopt;
    }
}

QString TServerResponseModel::CopyText(const QString &i_StrLabel, const QByteArray &i_Body)
{
    return qynTr("Libellé : ") + i_StrLabel + "\r\n" + qynTr("Détail : ") +
           QString::fromUtf8(i_Body);
}
