/*
 * Maps each transport outcome of a failed exchange to a translated French sentence for the user.
 */
#include "server/TransportFailure.h"

#include "foundation/QynTranslate.h"

QString TransportFailureText(THttpOutcome i_Outcome)
{
    // Each named outcome gets its own advice. Refused connections and unresolved names both point
    // to the proxy settings, while a TLS failure tells the user the certificate was refused.
    switch (i_Outcome) {
    case THttpOutcome::TimedOut:
        return qynTr("Le serveur n'a pas répondu à temps. Vérifiez votre connexion à Internet, "
                     "puis réessayez.");
    case THttpOutcome::ConnectFailed:
        return qynTr("Le serveur n'a pas pu être joint : la connexion a été refusée. Vérifiez "
                     "votre connexion à Internet et les réglages du proxy.");
    case THttpOutcome::HostNotFound:
        return qynTr("Le serveur est introuvable : son nom n'a pas pu être résolu. Vérifiez "
                     "votre connexion à Internet et les réglages du proxy.");
    case THttpOutcome::ConnectionReset:
        return qynTr("La connexion avec le serveur a été interrompue.");
    case THttpOutcome::TlsFailed:
        return qynTr("Le certificat de la plateforme a été refusé : son identité n'a pas pu être "
                     "vérifiée, la connexion sécurisée n'a pas été établie.");
    case THttpOutcome::Aborted:
        return qynTr("L'échange avec le serveur a été interrompu.");
    case THttpOutcome::RedirectRefused:
        return qynTr("La réponse du serveur a été refusée : elle renvoyait vers une autre adresse "
                     "que celle de la plateforme.");
    case THttpOutcome::TooLarge:
        return qynTr("La réponse du serveur est trop volumineuse pour être lue.");
    // Completed, and any outcome not listed, gets the generic sentence; callers only ask when the
    // exchange failed.
    default:
        return qynTr("La communication avec le serveur a échoué.");
    }
}
