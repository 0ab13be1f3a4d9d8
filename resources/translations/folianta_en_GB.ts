<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="fr_FR">
<context>
    <name></name>
    <message id="Impossible de charger les paramètres de configuration.">
        <source></source>
        <translation>Unable to load the configuration settings.</translation>
    </message>
    <message id="Documents à classer">
        <source></source>
        <translation>Documents to file</translation>
    </message>
    <message id="Envoyer">
        <source></source>
        <translation>Send</translation>
    </message>
    <message id="Exception d'origine imprévue.">
        <source></source>
        <translation>Exception of unexpected origin.</translation>
    </message>
    <message id="Information">
        <source></source>
        <translation>Information</translation>
    </message>
    <message id="Avertissement">
        <source></source>
        <translation>Warning</translation>
    </message>
    <message id="Erreur">
        <source></source>
        <translation>Error</translation>
    </message>
    <message id="Question">
        <source></source>
        <translation>Question</translation>
    </message>
    <message id="Confirmation">
        <source></source>
        <translation>Confirmation</translation>
    </message>
    <message id="Impossible de charger l'image %1.">
        <source></source>
        <translation>Unable to load the image %1.</translation>
    </message>
    <message id="Veuillez sélectionner %1.">
        <source></source>
        <translation>Please select %1.</translation>
    </message>
    <message id="La saisie est invalide.">
        <source></source>
        <translation>The input is invalid.</translation>
    </message>
    <message id="Elle doit être comprise entre %1 et %2.">
        <source></source>
        <translation>It must be between %1 and %2.</translation>
    </message>
    <message id="L'arborescence de la GED est invalide.">
        <source></source>
        <translation>The document-management tree is invalid.</translation>
    </message>
    <message id="Impossible de charger les données associées au fichier.">
        <source></source>
        <translation>Unable to load the data associated with the file.</translation>
    </message>
    <message id="Voulez-vous essayer à nouveau ?">
        <source></source>
        <translation>Do you want to try again?</translation>
    </message>
    <message id="Libellé : ">
        <source></source>
        <translation>Label: </translation>
    </message>
    <message id="Détail : ">
        <source></source>
        <translation>Detail: </translation>
    </message>
    <message id="Une erreur est survenue durant la conversion de %s.">
        <source></source>
        <translation>An error occurred while converting %s.</translation>
    </message>
    <message id="Le type de scanner est imprévu (%d).">
        <source></source>
        <translation>Unexpected scanner type (%d).</translation>
    </message>
    <message id="Le scanner est occupé.">
        <source></source>
        <translation>The scanner is busy.</translation>
    </message>
    <message id="Veuillez sélectionner un scanner depuis la fenêtre de configuration.">
        <source></source>
        <translation>Please select a scanner in the configuration window.</translation>
    </message>
    <message id="La numérisation a été annulée.">
        <source></source>
        <translation>Scanning was cancelled.</translation>
    </message>
    <message id="Aucun document n'a été détecté dans le bac.">
        <source></source>
        <translation>No document was detected in the feeder.</translation>
    </message>
    <message id="Le papier est coincé dans le scanner.">
        <source></source>
        <translation>Paper is jammed in the scanner.</translation>
    </message>
    <message id="Le capot du scanner est ouvert.">
        <source></source>
        <translation>The scanner cover is open.</translation>
    </message>
    <message id="La numérisation a échoué.">
        <source></source>
        <translation>Scanning failed.</translation>
    </message>
    <message id="Une erreur est survenue durant la copie de %s.">
        <source></source>
        <translation>An error occurred while copying %s.</translation>
    </message>
    <message id="Une erreur est survenue durant l'import de %s.">
        <source></source>
        <translation>An error occurred while importing %s.</translation>
    </message>
    <message id="Le fichier est vide.">
        <source></source>
        <translation>The file is empty.</translation>
    </message>
    <message id="Le fichier n'a pas pu être examiné dans les limites de temps et de mémoire.">
        <source></source>
        <translation>The file could not be examined within the time and memory limits.</translation>
    </message>
    <message id="Le fichier n'a pas pu être converti dans les limites de temps et de mémoire.">
        <source></source>
        <translation>The file could not be converted within the time and memory limits.</translation>
    </message>
    <message id="Le fichier n'est pas un fichier ordinaire (tube, périphérique ou lien vers l'un d'eux).">
        <source></source>
        <translation>The file is not a regular file (a pipe, a device or a link to one).</translation>
    </message>
    <message id="La page %d demande trop de mémoire pour être convertie (%d Mo, plus que les %d Mo permis).">
        <source></source>
        <translation>Page %d needs too much memory to be converted (%d MB, more than the %d MB allowed).</translation>
    </message>
    <message id="Le fichier a été modifié pendant sa copie : recommencez quand il ne change plus.">
        <source></source>
        <translation>The file was changed while it was copied: try again once it no longer changes.</translation>
    </message>
    <message id="Le fichier est un lien vers un fichier qui n'existe plus, ou une boucle de liens.">
        <source></source>
        <translation>The file is a link to a file that no longer exists, or a loop of links.</translation>
    </message>
    <message id="Le fichier PDF est endommagé ou mal construit : la page %d n'a pas pu être lue.">
        <source></source>
        <translation>The PDF file is damaged or badly built: page %d could not be read.</translation>
    </message>
    <message id="Le fichier PDF est endommagé ou mal construit : ses pages n'ont pas pu être lues.">
        <source></source>
        <translation>The PDF file is damaged or badly built: its pages could not be read.</translation>
    </message>
    <message id="L'image demande trop de mémoire pour être affichée (%d Mo, plus que les %d Mo permis).">
        <source></source>
        <translation>The picture needs too much memory to be shown (%d MB, more than the %d MB allowed).</translation>
    </message>
    <message id="Le fichier %s ne peut pas être importé.">
        <source></source>
        <translation>The file %s cannot be imported.</translation>
    </message>
    <message id="Les fichiers suivants ne peuvent pas être importés :">
        <source></source>
        <translation>The following files cannot be imported:</translation>
    </message>
    <message id="Import de document(s)">
        <source></source>
        <translation>Importing document(s)</translation>
    </message>
    <message id="Veuillez patienter...">
        <source></source>
        <translation>Please wait...</translation>
    </message>
    <message id="Import de documents (%d sur %d)">
        <source></source>
        <translation>Importing documents (%d of %d)</translation>
    </message>
    <message id="La connexion avec le serveur a été perdue.">
        <source></source>
        <translation>The connection to the server was lost.</translation>
    </message>
    <message id="La connexion est impossible, souhaitez-vous utiliser un proxy ?">
        <source></source>
        <translation>Unable to connect. Do you want to use a proxy?</translation>
    </message>
    <message id="Ces paramètres ne s'appliquent qu'à cette application.">
        <source></source>
        <translation>These settings apply to this application only.</translation>
    </message>
    <message id="Votre compte doit être activé pour utiliser cette application. Cliquez sur OK pour continuer.">
        <source></source>
        <translation>Your account must be activated to use this application. Click OK to continue.</translation>
    </message>
    <message id="Serveur de développement">
        <source></source>
        <translation>Development server</translation>
    </message>
    <message id="Serveur de tests">
        <source></source>
        <translation>Test server</translation>
    </message>
    <message id="Serveur de démonstration">
        <source></source>
        <translation>Demonstration server</translation>
    </message>
    <message id="Serveur indéterminé !">
        <source></source>
        <translation>Unknown server!</translation>
    </message>
    <message id="Image TIF">
        <source></source>
        <translation>TIF image</translation>
    </message>
    <message id="Document PDF">
        <source></source>
        <translation>PDF document</translation>
    </message>
    <message id="%d document">
        <source></source>
        <translation>%d document</translation>
    </message>
    <message id="%d documents">
        <source></source>
        <translation>%d documents</translation>
    </message>
    <message id="La corbeille est vide.">
        <source></source>
        <translation>The trash is empty.</translation>
    </message>
    <message id="Aucun document à classer.">
        <source></source>
        <translation>No documents to file.</translation>
    </message>
    <message id="Aucun document dans l'espace %s.">
        <source></source>
        <translation>No documents in the %s space.</translation>
    </message>
    <message id="Aucun document dans ce dossier.">
        <source></source>
        <translation>No documents in this folder.</translation>
    </message>
    <message id="Faites glisser un document ou cliquez sur Scanner pour récupérer des documents ici.">
        <source></source>
        <translation>Drag a document here or click Scan to bring documents here.</translation>
    </message>
    <message id="Choisir un dossier">
        <source></source>
        <translation>Choose a company</translation>
    </message>
    <message id="Configurer la numérisation">
        <source></source>
        <translation>Configure scanning</translation>
    </message>
    <message id="Scanner">
        <source></source>
        <translation>Scan</translation>
    </message>
    <message id="Scanner les documents dans le bac">
        <source></source>
        <translation>Scan the documents into the tray</translation>
    </message>
    <message id="Envoyer les fichiers classés">
        <source></source>
        <translation>Send the filed documents</translation>
    </message>
    <message id="Aide">
        <source></source>
        <translation>Help</translation>
    </message>
    <message id="Accéder à l'aide en ligne">
        <source></source>
        <translation>Open the online help</translation>
    </message>
    <message id="Utilisateur">
        <source></source>
        <translation>User</translation>
    </message>
    <message id="Cabinet">
        <source></source>
        <translation>Firm</translation>
    </message>
    <message id="Sélection du cabinet">
        <source></source>
        <translation>Firm selection</translation>
    </message>
    <message id="Bannette">
        <source></source>
        <translation>Tray</translation>
    </message>
    <message id="GED">
        <source></source>
        <translation>Document management</translation>
    </message>
    <message id="Supprimer les pages sélectionnées">
        <source></source>
        <translation>Delete the selected pages</translation>
    </message>
    <message id="Supprimer les documents sélectionnés">
        <source></source>
        <translation>Delete the selected documents</translation>
    </message>
    <message id="Déplier tous les documents">
        <source></source>
        <translation>Expand all documents</translation>
    </message>
    <message id="CTRL + Flèche droite">
        <source></source>
        <translation>CTRL + Right arrow</translation>
    </message>
    <message id="Plier tous les documents">
        <source></source>
        <translation>Collapse all documents</translation>
    </message>
    <message id="CTRL + Flèche gauche">
        <source></source>
        <translation>CTRL + Left arrow</translation>
    </message>
    <message id="Selectionner tous les documents">
        <source></source>
        <translation>Select all documents</translation>
    </message>
    <message id="CTRL + A">
        <source></source>
        <translation>CTRL + A</translation>
    </message>
    <message id="Aucun document dans ce dossier. ">
        <source></source>
        <translation>No documents in this folder. </translation>
    </message>
    <message id="Faites glisser un document ou cliquez sur ">
        <source></source>
        <translation>Drag a document here or click </translation>
    </message>
    <message id="Scanner pour récupérer des documents ici.">
        <source></source>
        <translation>Scan to bring documents here.</translation>
    </message>
    <message id="Document en lecture seule">
        <source></source>
        <translation>Read-only document</translation>
    </message>
    <message id="Déverrouiller">
        <source></source>
        <translation>Unlock</translation>
    </message>
    <message id="Pivoter à gauche">
        <source></source>
        <translation>Rotate left</translation>
    </message>
    <message id="Pivoter à droite">
        <source></source>
        <translation>Rotate right</translation>
    </message>
    <message id="Ajuster le contraste">
        <source></source>
        <translation>Adjust the contrast</translation>
    </message>
    <message id="Zoom">
        <source></source>
        <translation>Zoom</translation>
    </message>
    <message id="Commentaire">
        <source></source>
        <translation>Comment</translation>
    </message>
    <message id="Saisir un commentaire pour ce document">
        <source></source>
        <translation>Enter a comment for this document</translation>
    </message>
    <message id="Nom du fichier">
        <source></source>
        <translation>File name</translation>
    </message>
    <message id="Effacer le type">
        <source></source>
        <translation>Clear the type</translation>
    </message>
    <message id="Type de pièce">
        <source></source>
        <translation>Document type</translation>
    </message>
    <message id="Emis le">
        <source></source>
        <translation>Issued on</translation>
    </message>
    <message id="Date de classement">
        <source></source>
        <translation>Filing date</translation>
    </message>
    <message id="Complément">
        <source></source>
        <translation>Additional information</translation>
    </message>
    <message id="Note confidentielle">
        <source></source>
        <translation>Confidential note</translation>
    </message>
    <message id="Collab., Admin. Client, Utilisateur Client">
        <source></source>
        <translation>Staff, Client admin., Client user</translation>
    </message>
    <message id="Collaborateur, Administrateur Client">
        <source></source>
        <translation>Staff, Client administrator</translation>
    </message>
    <message id="Collaborateur">
        <source></source>
        <translation>Staff</translation>
    </message>
    <message id="Visible par">
        <source></source>
        <translation>Visible to</translation>
    </message>
    <message id="Appliquer">
        <source></source>
        <translation>Apply</translation>
    </message>
    <message id="Appliquer à tous les documents sélectionnés">
        <source></source>
        <translation>Apply to all selected documents</translation>
    </message>
    <message id="Sélection">
        <source></source>
        <translation>Selection</translation>
    </message>
    <message id="Saisir (même partiellement) le nom recherché">
        <source></source>
        <translation>Type the name you are looking for (even partly)</translation>
    </message>
    <message id="Rechercher ...">
        <source></source>
        <translation>Search ...</translation>
    </message>
    <message id="Valider">
        <source></source>
        <translation>Confirm</translation>
    </message>
    <message id="Fermer la liste déroulante">
        <source></source>
        <translation>Close the drop-down list</translation>
    </message>
    <message id="Annuler">
        <source></source>
        <translation>Cancel</translation>
    </message>
    <message id="Veuillez patienter pendant l'envoi...">
        <source></source>
        <translation>Please wait while sending...</translation>
    </message>
    <message id="Veuillez patienter durant le traitement...">
        <source></source>
        <translation>Please wait while processing...</translation>
    </message>
    <message id="Trace">
        <source></source>
        <translation>Trace</translation>
    </message>
    <message id="Téléchargement interrompu.">
        <source></source>
        <translation>Download interrupted.</translation>
    </message>
    <message id="Impossible de télécharger la nouvelle version.">
        <source></source>
        <translation>Unable to download the new version.</translation>
    </message>
    <message id="Processus abandonné.">
        <source></source>
        <translation>Process aborted.</translation>
    </message>
    <message id="Une erreur est survenue lors du téléchargement du paquetage d'installation.">
        <source></source>
        <translation>An error occurred while downloading the installation package.</translation>
    </message>
    <message id="Le paquetage d'installation a été téléchargé dans « %1 », mais il n'a pas pu être ouvert : aucun programme de ce poste ne sait l'ouvrir.">
        <source></source>
        <translation>The installation package was downloaded to “%1”, but it could not be opened: no program on this computer can open it.</translation>
    </message>
    <message id="Ouvrez-le depuis ce dossier ou contactez le Service Support.">
        <source></source>
        <translation>Open it from that folder or contact the Support Service.</translation>
    </message>
    <message id="Il est recommandé de réessayer ultérieurement.">
        <source></source>
        <translation>Please try again later.</translation>
    </message>
    <message id="Le paquetage d'installation semble corrompu.">
        <source></source>
        <translation>The installation package seems to be corrupted.</translation>
    </message>
    <message id="Nous vous invitons à contacter le Service Support.">
        <source></source>
        <translation>Please contact the Support Service.</translation>
    </message>
    <message id="Recherche de mises à jour">
        <source></source>
        <translation>Checking for updates</translation>
    </message>
    <message id="Code : ">
        <source></source>
        <translation>Code: </translation>
    </message>
    <message id="Message : ">
        <source></source>
        <translation>Message: </translation>
    </message>
    <message id="Erreur lors du téléchargement des informations utilisateur !">
        <source></source>
        <translation>Error while downloading the user information!</translation>
    </message>
    <message id="Il n'y a aucune information associée à l'utilisateur.">
        <source></source>
        <translation>There is no information associated with the user.</translation>
    </message>
    <message id="Erreur lors du téléchargement de la liste des cabinets.">
        <source></source>
        <translation>Error while downloading the list of firms.</translation>
    </message>
    <message id="Il n'y a aucun cabinet associé à votre compte utilisateur.">
        <source></source>
        <translation>There is no firm associated with your user account.</translation>
    </message>
    <message id="Erreur lors du téléchargement de la liste des dossiers.">
        <source></source>
        <translation>Error while downloading the list of companies.</translation>
    </message>
    <message id="Il n'y a aucun dossier associé à votre compte utilisateur.">
        <source></source>
        <translation>There is no company associated with your user account.</translation>
    </message>
    <message id="Erreur lors du téléchargement de la liste des bannettes.">
        <source></source>
        <translation>Error while downloading the list of trays.</translation>
    </message>
    <message id="Il n'y a aucun journal comptable associé au dossier sélectionné.">
        <source></source>
        <translation>There is no accounting journal associated with the selected company.</translation>
    </message>
    <message id="Erreur lors du téléchargement des types de documents autorisés.">
        <source></source>
        <translation>Error while downloading the allowed document types.</translation>
    </message>
    <message id="Erreur lors du téléchargement des répertoires du dossier.">
        <source></source>
        <translation>Error while downloading the company&apos;s folders.</translation>
    </message>
    <message id="Erreur lors de l'envoi du fichier %1.">
        <source></source>
        <translation>Error while sending the file %1.</translation>
    </message>
    <message id="Erreur lors de l'envoi du mail récapitulatif.">
        <source></source>
        <translation>Error while sending the summary e-mail.</translation>
    </message>
    <message id="Erreur lors de l'envoi de ping.">
        <source></source>
        <translation>Error while sending the ping.</translation>
    </message>
    <message id="Paramètres proxy">
        <source></source>
        <translation>Proxy settings</translation>
    </message>
    <message id="Utiliser un serveur proxy">
        <source></source>
        <translation>Use a proxy server</translation>
    </message>
    <message id="Adresse">
        <source></source>
        <translation>Address</translation>
    </message>
    <message id="Port">
        <source></source>
        <translation>Port</translation>
    </message>
    <message id="Mot de passe">
        <source></source>
        <translation>Password</translation>
    </message>
    <message id="Voir le mot de passe">
        <source></source>
        <translation>Show the password</translation>
    </message>
    <message id="Ok">
        <source></source>
        <translation>OK</translation>
    </message>
    <message id="Détail">
        <source></source>
        <translation>Detail</translation>
    </message>
    <message id="Copier dans le presse-papier">
        <source></source>
        <translation>Copy to the clipboard</translation>
    </message>
    <message id="Abandonner">
        <source></source>
        <translation>Abort</translation>
    </message>
    <message id="Réessayer">
        <source></source>
        <translation>Retry</translation>
    </message>
    <message id="Ignorer">
        <source></source>
        <translation>Ignore</translation>
    </message>
    <message id="Fermer">
        <source></source>
        <translation>Close</translation>
    </message>
    <message id="Téléchargement en cours...">
        <source></source>
        <translation>Downloading...</translation>
    </message>
    <message id="Contraste">
        <source></source>
        <translation>Contrast</translation>
    </message>
    <message id="Original">
        <source></source>
        <translation>Original</translation>
    </message>
    <message id="En cours">
        <source></source>
        <translation>Current</translation>
    </message>
    <message id="Ajuster le contraste à l'aide de la souris :">
        <source></source>
        <translation>Adjust the contrast with the mouse:</translation>
    </message>
    <message id="vers la gauche pour un document clair, vers la droite pour un document foncé.">
        <source></source>
        <translation>to the left for a light document, to the right for a dark document.</translation>
    </message>
    <message id="Restaurer la valeur précédente">
        <source></source>
        <translation>Restore the previous value</translation>
    </message>
    <message id="Informations scanner">
        <source></source>
        <translation>Scanner information</translation>
    </message>
    <message id="Rafraîchir">
        <source></source>
        <translation>Refresh</translation>
    </message>
    <message id="Copier les informations">
        <source></source>
        <translation>Copy the information</translation>
    </message>
    <message id="Journal">
        <source></source>
        <translation>Log</translation>
    </message>
    <message id="Lancer le paramétrage">
        <source></source>
        <translation>Open the settings</translation>
    </message>
    <message id="Lancer une numérisation">
        <source></source>
        <translation>Start a scan</translation>
    </message>
    <message id="OK.">
        <source></source>
        <translation>OK.</translation>
    </message>
    <message id="Dernière erreur retournée :">
        <source></source>
        <translation>Last error returned:</translation>
    </message>
    <message id="Le scanner ne supporte pas cette fonctionnalité.">
        <source></source>
        <translation>The scanner does not support this feature.</translation>
    </message>
    <message id="Lancer une numérisation pour accéder au paramétrage ?">
        <source></source>
        <translation>Start a scan to reach the settings?</translation>
    </message>
    <message id="OUI">
        <source></source>
        <translation>YES</translation>
    </message>
    <message id="NON">
        <source></source>
        <translation>NO</translation>
    </message>
    <message id="non communiqué">
        <source></source>
        <translation>not given</translation>
    </message>
    <message id="plage">
        <source></source>
        <translation>range</translation>
    </message>
    <message id="pas">
        <source></source>
        <translation>step</translation>
    </message>
    <message id="Généralités">
        <source></source>
        <translation>General</translation>
    </message>
    <message id="Nom du scanner">
        <source></source>
        <translation>Scanner name</translation>
    </message>
    <message id="Fabricant">
        <source></source>
        <translation>Manufacturer</translation>
    </message>
    <message id="Nom du produit">
        <source></source>
        <translation>Product name</translation>
    </message>
    <message id="Famille">
        <source></source>
        <translation>Family</translation>
    </message>
    <message id="Version info">
        <source></source>
        <translation>Version info</translation>
    </message>
    <message id="En ligne">
        <source></source>
        <translation>Online</translation>
    </message>
    <message id="Acquisition Twain">
        <source></source>
        <translation>TWAIN acquisition</translation>
    </message>
    <message id="Support de fonctionnalités">
        <source></source>
        <translation>Supported features</translation>
    </message>
    <message id="Gestion du recto/verso">
        <source></source>
        <translation>Duplex handling</translation>
    </message>
    <message id="Détection du papier">
        <source></source>
        <translation>Paper detection</translation>
    </message>
    <message id="Feeder chargé">
        <source></source>
        <translation>Feeder loaded</translation>
    </message>
    <message id="Fonctionnalités activées">
        <source></source>
        <translation>Enabled features</translation>
    </message>
    <message id="Recto/verso">
        <source></source>
        <translation>Duplex</translation>
    </message>
    <message id="Feeder activé">
        <source></source>
        <translation>Feeder enabled</translation>
    </message>
    <message id="Auto feeder">
        <source></source>
        <translation>Auto feeder</translation>
    </message>
    <message id="Paramètre de numérisation">
        <source></source>
        <translation>Scan setting</translation>
    </message>
    <message id="Mémoire tampon utilisée">
        <source></source>
        <translation>Buffer memory used</translation>
    </message>
    <message id="Numérisation automatique">
        <source></source>
        <translation>Automatic scanning</translation>
    </message>
    <message id="Redressement">
        <source></source>
        <translation>Deskew</translation>
    </message>
    <message id="Détection auto des bords">
        <source></source>
        <translation>Automatic border detection</translation>
    </message>
    <message id="Luminosité automatique">
        <source></source>
        <translation>Automatic brightness</translation>
    </message>
    <message id="Rotation automatique">
        <source></source>
        <translation>Automatic rotation</translation>
    </message>
    <message id="Suppression automatique des pages blanches">
        <source></source>
        <translation>Automatic blank page removal</translation>
    </message>
    <message id="Luminosité">
        <source></source>
        <translation>Brightness</translation>
    </message>
    <message id="Seuil de détection noir &amp; blanc">
        <source></source>
        <translation>Black &amp; white threshold</translation>
    </message>
    <message id="Gamma">
        <source></source>
        <translation>Gamma</translation>
    </message>
    <message id="Eclairage">
        <source></source>
        <translation>Lighting</translation>
    </message>
    <message id="Ombrage">
        <source></source>
        <translation>Shadow</translation>
    </message>
    <message id="Nb bits de profondeur">
        <source></source>
        <translation>Bit depth</translation>
    </message>
    <message id="Résolution X">
        <source></source>
        <translation>X resolution</translation>
    </message>
    <message id="Résolution Y">
        <source></source>
        <translation>Y resolution</translation>
    </message>
    <message id="Taille physique">
        <source></source>
        <translation>Physical size</translation>
    </message>
    <message id="Palette">
        <source></source>
        <translation>Palette</translation>
    </message>
    <message id="Orientation">
        <source></source>
        <translation>Orientation</translation>
    </message>
    <message id="Rotation">
        <source></source>
        <translation>Rotation</translation>
    </message>
    <message id="Configuration">
        <source></source>
        <translation>Configuration</translation>
    </message>
    <message id="Numérisation">
        <source></source>
        <translation>Scanning</translation>
    </message>
    <message id="Dépannage">
        <source></source>
        <translation>Troubleshooting</translation>
    </message>
    <message id="&amp;Ok">
        <source></source>
        <translation>&amp;OK</translation>
    </message>
    <message id="&amp;Annuler">
        <source></source>
        <translation>&amp;Cancel</translation>
    </message>
    <message id="Liste des scanners installés">
        <source></source>
        <translation>Installed scanners</translation>
    </message>
    <message id="Aucun scanner n'a été trouvé. Vérifiez qu'il est branché et allumé, puis rouvrez cette fenêtre.">
        <source></source>
        <translation>No scanner was found. Check that it is plugged in and switched on, then open this window again.</translation>
    </message>
    <message id="Mémoire tampon TWAIN">
        <source></source>
        <translation>TWAIN buffer memory</translation>
    </message>
    <message id=" Mode ">
        <source></source>
        <translation> Mode </translation>
    </message>
    <message id="Paramètres avancés...">
        <source></source>
        <translation>Advanced settings...</translation>
    </message>
    <message id="Commandez un scanner 100% compatible">
        <source></source>
        <translation>Order a 100% compatible scanner</translation>
    </message>
    <message id="Commandez votre scanner et bénéficiez d’un tarif spécialement négocié pour les clients Bel Ostara, en cliquant ici.">
        <source></source>
        <translation>Click here to order your scanner at a price specially negotiated for Bel Ostara customers.</translation>
    </message>
    <message id="Paramètres">
        <source></source>
        <translation>Settings</translation>
    </message>
    <message id="Résolution (DPI)">
        <source></source>
        <translation>Resolution (DPI)</translation>
    </message>
    <message id="Monochrome">
        <source></source>
        <translation>Monochrome</translation>
    </message>
    <message id="Niveau de gris">
        <source></source>
        <translation>Greyscale</translation>
    </message>
    <message id="Couleur 24 bits">
        <source></source>
        <translation>24-bit colour</translation>
    </message>
    <message id="Palette de couleurs">
        <source></source>
        <translation>Colour palette</translation>
    </message>
    <message id="Chargeur">
        <source></source>
        <translation>Feeder</translation>
    </message>
    <message id="Plateau">
        <source></source>
        <translation>Flatbed</translation>
    </message>
    <message id="Automatique">
        <source></source>
        <translation>Automatic</translation>
    </message>
    <message id="Emplacement des documents">
        <source></source>
        <translation>Document location</translation>
    </message>
    <message id="Format">
        <source></source>
        <translation>Format</translation>
    </message>
    <message id="Pages par document">
        <source></source>
        <translation>Pages per document</translation>
    </message>
    <message id="Mettre 0 pour faire du multi-pages.">
        <source></source>
        <translation>Enter 0 for multi-page documents.</translation>
    </message>
    <message id="Recto verso">
        <source></source>
        <translation>Duplex</translation>
    </message>
    <message id="Ignorer les pages blanches">
        <source></source>
        <translation>Skip blank pages</translation>
    </message>
    <message id="% blanc">
        <source></source>
        <translation>% white</translation>
    </message>
    <message id="99% pour le noir et blanc et 95% dans les autres cas.">
        <source></source>
        <translation>99% for black and white, 95% otherwise.</translation>
    </message>
    <message id="Suppression des archives antérieures à (jours)">
        <source></source>
        <translation>Delete archives older than (days)</translation>
    </message>
    <message id="Détection automatique des séparateurs">
        <source></source>
        <translation>Automatic separator detection</translation>
    </message>
    <message id="la résolution">
        <source></source>
        <translation>the resolution</translation>
    </message>
    <message id="la palette de couleurs">
        <source></source>
        <translation>the colour palette</translation>
    </message>
    <message id="le mode">
        <source></source>
        <translation>the mode</translation>
    </message>
    <message id="le format">
        <source></source>
        <translation>the format</translation>
    </message>
    <message id="Impossible d'enregistrer la configuration de la numérisation.">
        <source></source>
        <translation>Unable to save the scan configuration.</translation>
    </message>
    <message id="Envoi de document(s)">
        <source></source>
        <translation>Sending document(s)</translation>
    </message>
    <message id="Veuillez patienter pendant l'envoi (%d sur %d)...">
        <source></source>
        <translation>Please wait while sending (%d of %d)...</translation>
    </message>
    <message id="Le document %s a été envoyé mais n'a pas pu être archivé : il reste dans sa bannette.">
        <source></source>
        <translation>The document %s was sent but could not be archived: it stays in its tray.</translation>
    </message>
    <message id="Le document %s a déjà été reçu par la plateforme, mais son fichier d'origine est introuvable : il ne peut pas être archivé. Il reste dans sa bannette et ne sera plus envoyé. Vérifiez qu'il figure sur la plateforme, puis supprimez-le de la bannette.">
        <source></source>
        <translation>The platform already received the document %s, but its original file cannot be found: it cannot be archived. It stays in its tray and will not be sent again. Check that it is on the platform, then delete it from the tray.</translation>
    </message>
    <message id="Le document %s a été envoyé et archivé, mais n'a pas pu être retiré de sa bannette : il est peut-être ouvert dans un autre programme. Fermez ce programme ; le document sera retiré au prochain envoi, sans être envoyé à nouveau.">
        <source></source>
        <translation>The document %s was sent and archived, but could not be removed from its tray: another program may have it open. Close that program; the document will be removed at the next send, without being sent again.</translation>
    </message>
    <message id="Le document %s a été envoyé, mais le registre des envois n'a pas pu l'enregistrer : l'envoi est arrêté. Vérifiez l'espace libre du disque et vos droits sur le dossier de la société avant de relancer l'envoi.">
        <source></source>
        <translation>The document %s was sent, but the send register could not record it: the send is stopped. Check the free disk space and your rights on the company folder before sending again.</translation>
    </message>
    <message id="Le registre des envois %s ne peut pas être écrit : l'envoi est arrêté et aucun document n'a été envoyé. Vérifiez l'espace libre du disque et vos droits sur ce dossier, puis relancez l'envoi.">
        <source></source>
        <translation>The send register %s cannot be written: the send is stopped and no document was sent. Check the free disk space and your rights on this folder, then send again.</translation>
    </message>
    <message id="Le récapitulatif a été envoyé, mais le registre des envois n'a pas pu l'enregistrer : l'envoi est arrêté. Vérifiez l'espace libre du disque et vos droits sur le dossier de la société avant de relancer l'envoi.">
        <source></source>
        <translation>The summary was sent, but the send register could not record it: the send is stopped. Check the free disk space and your rights on the company folder before sending again.</translation>
    </message>
    <message id="Voulez-vous envoyer tous les documents classés ?">
        <source></source>
        <translation>Do you want to send all filed documents?</translation>
    </message>
    <message id="Impossible de procéder à l'envoi, car le(s) fichier(s) suivant(s) dépasse(nt) la taille autorisée :">
        <source></source>
        <translation>Unable to send, because the following file(s) exceed(s) the allowed size:</translation>
    </message>
    <message id="Informations techniques : ">
        <source></source>
        <translation>Technical information: </translation>
    </message>
    <message id="Chargement des dossiers...">
        <source></source>
        <translation>Loading companies...</translation>
    </message>
    <message id="Veuillez sélectionner la société.">
        <source></source>
        <translation>Please select the company.</translation>
    </message>
    <message id="Le dossier &quot;%s&quot; ne peut pas être ouvert : son identifiant n'est pas valide.">
        <source></source>
        <translation>The company &quot;%s&quot; cannot be opened: its identifier is not valid.</translation>
    </message>
    <message id=" [%s]">
        <source></source>
        <translation> [%s]</translation>
    </message>
    <message id="Le journal &quot;%s&quot; est ignoré : son identifiant n'est pas valide.">
        <source></source>
        <translation>The journal &quot;%s&quot; is skipped: its identifier is not valid.</translation>
    </message>
    <message id="Dossier dans %s">
        <source></source>
        <translation>Company in %s</translation>
    </message>
    <message id=" version ">
        <source></source>
        <translation> version </translation>
    </message>
    <message id="Accessibilité GED">
        <source></source>
        <translation>Document-management access</translation>
    </message>
    <message id="L'application n'a pas pu déterminer votre accès GED.">
        <source></source>
        <translation>The application could not determine your document-management access.</translation>
    </message>
    <message id="Souhaitez-vous vraiment vider la corbeille ?">
        <source></source>
        <translation>Do you really want to empty the trash?</translation>
    </message>
    <message id="Les éléments seront supprimés définitivement.">
        <source></source>
        <translation>The items will be deleted permanently.</translation>
    </message>
    <message id="Fermeture de l'application">
        <source></source>
        <translation>Closing the application</translation>
    </message>
    <message id="Une erreur est survenue durant le traitement de mise à jour.">
        <source></source>
        <translation>An error occurred during the update.</translation>
    </message>
    <message id="l'envoi est terminé.">
        <source></source>
        <translation>sending is complete.</translation>
    </message>
    <message id="une erreur est survenue et nécessite votre attention.">
        <source></source>
        <translation>an error occurred and needs your attention.</translation>
    </message>
    <message id="Document Microsoft Word">
        <source></source>
        <translation>Microsoft Word document</translation>
    </message>
    <message id="Document Microsoft Excel">
        <source></source>
        <translation>Microsoft Excel document</translation>
    </message>
    <message id="Document Microsoft Powerpoint">
        <source></source>
        <translation>Microsoft PowerPoint document</translation>
    </message>
    <message id="Document texte avec séparateur de colonnes">
        <source></source>
        <translation>Text document with column separators</translation>
    </message>
    <message id="Image (JPG)">
        <source></source>
        <translation>Image (JPG)</translation>
    </message>
    <message id="Image (JPEG)">
        <source></source>
        <translation>Image (JPEG)</translation>
    </message>
    <message id="Image (PNG)">
        <source></source>
        <translation>Image (PNG)</translation>
    </message>
    <message id="Fichier texte">
        <source></source>
        <translation>Text file</translation>
    </message>
    <message id="Fichier HTML">
        <source></source>
        <translation>HTML file</translation>
    </message>
    <message id="Fichier MSG">
        <source></source>
        <translation>MSG file</translation>
    </message>
    <message id="Fichier XML">
        <source></source>
        <translation>XML file</translation>
    </message>
    <message id="Une nouvelle version de l'application est disponible.">
        <source></source>
        <translation>A new version of the application is available.</translation>
    </message>
    <message id="Voulez-vous l'installer ?">
        <source></source>
        <translation>Do you want to install it?</translation>
    </message>
    <message id="Documents">
        <source></source>
        <translation>Documents</translation>
    </message>
    <message id="Corbeille">
        <source></source>
        <translation>Trash</translation>
    </message>
    <message id="OK">
        <source></source>
        <translation>OK</translation>
    </message>
    <message id="Oui">
        <source></source>
        <translation>Yes</translation>
    </message>
    <message id="Non">
        <source></source>
        <translation>No</translation>
    </message>
    <message id="L'objet d'acquisition n'est pas spécifié.">
        <source></source>
        <translation>The acquisition object is not specified.</translation>
    </message>
    <message id="Déplacement de document(s)">
        <source></source>
        <translation>Moving document(s)</translation>
    </message>
    <message id="Le fichier %s ne peut pas être déplacé.">
        <source></source>
        <translation>The file %s cannot be moved.</translation>
    </message>
    <message id="Les fichiers suivants ne peuvent pas être déplacés :">
        <source></source>
        <translation>The following files cannot be moved:</translation>
    </message>
    <message id="Document">
        <source></source>
        <translation>Document</translation>
    </message>
    <message id="Si vous dévérouillez ce PDF, ce dernier perdra son état de document original, ainsi que ses éventuelles signatures numériques.">
        <source></source>
        <translation>If you unlock this PDF, it will lose its status of original document, and any digital signatures it carries.</translation>
    </message>
    <message id="Souhaitez-vous continuer ?">
        <source></source>
        <translation>Do you want to continue?</translation>
    </message>
    <message id="CTRL + Suppr">
        <source></source>
        <translation>CTRL + Del</translation>
    </message>
    <message id="CTRL + MAJ + Suppr">
        <source></source>
        <translation>CTRL + SHIFT + Del</translation>
    </message>
    <message id="Passer le document en modification">
        <source></source>
        <translation>Make the document editable</translation>
    </message>
    <message id="Le nom du document ne peut pas être vide.">
        <source></source>
        <translation>The document name cannot be empty.</translation>
    </message>
    <message id="Le nom du document ne peut contenir aucun des caractères &quot; * / : &lt; &gt; \ |.">
        <source></source>
        <translation>The document name cannot contain any of the characters &quot; * / : &lt; &gt; \ |.</translation>
    </message>
    <message id="Une erreur est survenue durant l'enregistrement de %s.">
        <source></source>
        <translation>An error occurred while saving %s.</translation>
    </message>
    <message id="Une erreur est survenue durant l'ajustement du contraste de %s.">
        <source></source>
        <translation>An error occurred while adjusting the contrast of %s.</translation>
    </message>
    <message id="Une erreur est survenue durant le déverrouillage de %s.">
        <source></source>
        <translation>An error occurred while unlocking %s.</translation>
    </message>
    <message id="Ce nom de document est déjà utilisé.">
        <source></source>
        <translation>This document name is already used.</translation>
    </message>
    <message id="La palette de couleurs est imprévue (%d).">
        <source></source>
        <translation>Unexpected colour palette (%d).</translation>
    </message>
    <message id="Les pages déjà numérisées ont été enregistrées (%d).">
        <source></source>
        <translation>The pages already scanned were saved (%d).</translation>
    </message>
    <message id="Page %d">
        <source></source>
        <translation>Page %d</translation>
    </message>
    <message id="Une erreur est survenue durant le chargement de la page %d de %s.">
        <source></source>
        <translation>An error occurred while loading page %d of %s.</translation>
    </message>
    <message id="Une erreur est survenue durant le chargement de %s.">
        <source></source>
        <translation>An error occurred while loading %s.</translation>
    </message>
    <message id="Une erreur est survenue durant la génération de l'aperçu de %s.">
        <source></source>
        <translation>An error occurred while making the preview of %s.</translation>
    </message>
    <message id="Une erreur est survenue durant le traitement de %s.">
        <source></source>
        <translation>An error occurred while processing %s.</translation>
    </message>
    <message id="Une erreur est survenue durant le traitement du document.">
        <source></source>
        <translation>An error occurred while processing the document.</translation>
    </message>
    <message id="%s est invalide ou n'existe pas.">
        <source></source>
        <translation>%s is invalid or does not exist.</translation>
    </message>
    <message id="Rotation de document">
        <source></source>
        <translation>Document rotation</translation>
    </message>
    <message id="La rotation n'est pas permise lorsque plusieurs documents sont sélectionnés.">
        <source></source>
        <translation>Rotation is not allowed when several documents are selected.</translation>
    </message>
    <message id="La sélection n'est pas prise en charge.">
        <source></source>
        <translation>The selection is not supported.</translation>
    </message>
    <message id="Remplacer la page">
        <source></source>
        <translation>Replace the page</translation>
    </message>
    <message id="Ajouter une page">
        <source></source>
        <translation>Add one page</translation>
    </message>
    <message id="Ajouter une page recto verso">
        <source></source>
        <translation>Add one double-sided page</translation>
    </message>
    <message id="Ajouter toutes les pages">
        <source></source>
        <translation>Add all pages</translation>
    </message>
    <message id="Ajouter toutes les pages recto verso">
        <source></source>
        <translation>Add all pages double-sided</translation>
    </message>
    <message id="Déplacer à la position d'avant">
        <source></source>
        <translation>Move to the previous position</translation>
    </message>
    <message id="Déplacer à la position d'après">
        <source></source>
        <translation>Move to the next position</translation>
    </message>
    <message id="Déplacer vers un nouveau document">
        <source></source>
        <translation>Move to a new document</translation>
    </message>
    <message id="Fusionner les documents sélectionnés">
        <source></source>
        <translation>Merge the selected documents</translation>
    </message>
    <message id="Découper le document">
        <source></source>
        <translation>Split the document</translation>
    </message>
    <message id="1 page par document">
        <source></source>
        <translation>1 page per document</translation>
    </message>
    <message id="2 pages par document">
        <source></source>
        <translation>2 pages per document</translation>
    </message>
    <message id="3 pages par document">
        <source></source>
        <translation>3 pages per document</translation>
    </message>
    <message id="4 pages par document">
        <source></source>
        <translation>4 pages per document</translation>
    </message>
    <message id="L'application va redémarrer.">
        <source></source>
        <translation>The application will restart.</translation>
    </message>
    <message id="Merci de vérifier qu'un scanner est correctement sélectionné et cliquez sur OK pour continuer.">
        <source></source>
        <translation>Please check that a scanner is properly selected and click OK to continue.</translation>
    </message>
    <message id="Numérisation en cours...">
        <source></source>
        <translation>Scanning...</translation>
    </message>
    <message id="Ce nom de document n'est pas valide.">
        <source></source>
        <translation>This document name is not valid.</translation>
    </message>
    <message id="Une erreur est survenue durant la fusion des documents.">
        <source></source>
        <translation>An error occurred while merging the documents.</translation>
    </message>
    <message id="Une erreur est survenue durant le déplacement de la page.">
        <source></source>
        <translation>An error occurred while moving the page.</translation>
    </message>
    <message id="La sélection est invalide">
        <source></source>
        <translation>The selection is invalid</translation>
    </message>
    <message id="Veuillez sélectionner au moins 2 documents.">
        <source></source>
        <translation>Please select at least 2 documents.</translation>
    </message>
    <message id="Le document en cours n'a pas pu être enregistré : l'envoi n'a pas eu lieu.">
        <source></source>
        <translation>The current document could not be saved: nothing was sent.</translation>
    </message>
    <message id="Détail technique : ">
        <source></source>
        <translation>Technical detail: </translation>
    </message>
    <message id="Le dossier &quot;%s&quot; est déjà ouvert dans une autre fenêtre du programme (%s, processus %s). Fermez cette fenêtre, puis choisissez à nouveau ce dossier.">
        <source></source>
        <translation>The company &quot;%s&quot; is already open in another window of the program (%s, process %s). Close that window, then choose this folder again.</translation>
    </message>
    <message id="Le dossier &quot;%s&quot; ne peut pas être ouvert : le verrou &quot;%s&quot;, laissé par un programme qui ne fonctionne plus, ne peut être ni repris ni supprimé. Supprimez-le, puis choisissez à nouveau ce dossier.">
        <source></source>
        <translation>The company &quot;%s&quot; cannot be opened: the lock &quot;%s&quot;, left by a program that no longer runs, can be neither taken over nor removed. Delete it, then choose this folder again.</translation>
    </message>
    <message id="Le dossier &quot;%s&quot; ne peut pas être ouvert : son dossier de travail n'est pas accessible en écriture.">
        <source></source>
        <translation>The company &quot;%s&quot; cannot be opened: its working folder cannot be written to.</translation>
    </message>
    <message id="Le disque est plein : libérez de la place puis recommencez.">
        <source></source>
        <translation>The disk is full: free some space, then try again.</translation>
    </message>
    <message id="Le serveur n'a pas répondu à temps. Vérifiez votre connexion à Internet, puis réessayez.">
        <source></source>
        <translation>The server did not answer in time. Check your Internet connection, then try again.</translation>
    </message>
    <message id="Le serveur n'a pas pu être joint : la connexion a été refusée. Vérifiez votre connexion à Internet et les réglages du proxy.">
        <source></source>
        <translation>The server could not be reached: the connection was refused. Check your Internet connection and the proxy settings.</translation>
    </message>
    <message id="Le serveur est introuvable : son nom n'a pas pu être résolu. Vérifiez votre connexion à Internet et les réglages du proxy.">
        <source></source>
        <translation>The server cannot be found: its name could not be resolved. Check your Internet connection and the proxy settings.</translation>
    </message>
    <message id="La connexion avec le serveur a été interrompue.">
        <source></source>
        <translation>The connection with the server was broken.</translation>
    </message>
    <message id="Le certificat de la plateforme a été refusé : son identité n'a pas pu être vérifiée, la connexion sécurisée n'a pas été établie.">
        <source></source>
        <translation>The platform&apos;s certificate was refused: its identity could not be verified, so no secure connection was made.</translation>
    </message>
    <message id="L'échange avec le serveur a été interrompu.">
        <source></source>
        <translation>The exchange with the server was interrupted.</translation>
    </message>
    <message id="La communication avec le serveur a échoué.">
        <source></source>
        <translation>The communication with the server failed.</translation>
    </message>
    <message id="Aucun document">
        <source></source>
        <translation>No documents</translation>
    </message>
    <message id="Menu des documents">
        <source></source>
        <translation>Documents menu</translation>
    </message>
    <message id="Le document n'a pas pu être renommé en %s.">
        <source></source>
        <translation>The document could not be renamed to %s.</translation>
    </message>
    <message id="La réponse du serveur est trop volumineuse pour être lue.">
        <source></source>
        <translation>The server&apos;s reply is too large to be read.</translation>
    </message>
    <message id="Noir &amp; blanc">
        <source></source>
        <translation>Black &amp; white</translation>
    </message>
    <message id="Niveaux de gris">
        <source></source>
        <translation>Greyscale</translation>
    </message>
    <message id="Full RGB">
        <source></source>
        <translation>Full RGB</translation>
    </message>
    <message id="Aucune page n'a été conservée : toutes les pages numérisées étaient blanches.">
        <source></source>
        <translation>No page was kept: all the scanned pages were blank.</translation>
    </message>
    <message id="Connexion impossible">
        <source></source>
        <translation>Unable to connect</translation>
    </message>
    <message id="La plateforme ne peut pas être jointe pour le moment.">
        <source></source>
        <translation>The platform cannot be reached at the moment.</translation>
    </message>
    <message id="Vérifiez votre connexion à Internet et les paramètres du proxy, puis réessayez.">
        <source></source>
        <translation>Check your Internet connection and the proxy settings, then try again.</translation>
    </message>
    <message id="Non envoyé : la connexion avec le serveur a été perdue.">
        <source></source>
        <translation>Not sent: the connection to the server was lost.</translation>
    </message>
    <message id="La connexion n'a pas pu être établie de façon sûre : la plateforme a transmis plusieurs jetons de connexion différents.">
        <source></source>
        <translation>The login could not be completed safely: the platform sent several different login tokens.</translation>
    </message>
    <message id="Veuillez vous connecter à nouveau.">
        <source></source>
        <translation>Please log in again.</translation>
    </message>
    <message id="Le certificat de la plateforme a été refusé.">
        <source></source>
        <translation>The platform&apos;s certificate was refused.</translation>
    </message>
    <message id="Son identité n'a pas pu être vérifiée : la connexion sécurisée n'a pas été établie. Contactez le Service Support si le problème persiste.">
        <source></source>
        <translation>Its identity could not be verified, so no secure connection was made. Contact the Support Service if the problem persists.</translation>
    </message>
    <message id="La page de connexion de la plateforme n'a pas pu être chargée.">
        <source></source>
        <translation>The platform&apos;s login page could not be loaded.</translation>
    </message>
    <message id="La plateforme n'a pas donné de réponse utilisable. Réessayez dans quelques instants.">
        <source></source>
        <translation>The platform gave no usable answer. Try again in a few moments.</translation>
    </message>
    <message id="Recherche de mises à jour...">
        <source></source>
        <translation>Checking for updates...</translation>
    </message>
    <message id="L'adresse de la plateforme n'est pas sécurisée : elle doit commencer par https://.">
        <source></source>
        <translation>The platform&apos;s address is not secure: it must start with https://.</translation>
    </message>
    <message id="Le programme ne peut pas s'y connecter. Faites corriger le fichier env.rest du dossier du programme.">
        <source></source>
        <translation>The program cannot connect to it. Have the env.rest file in the program folder corrected.</translation>
    </message>
    <message id="Un fichier nécessaire est introuvable : il a peut-être été déplacé ou supprimé.">
        <source></source>
        <translation>A file that is needed cannot be found: it may have been moved or deleted.</translation>
    </message>
    <message id="Le programme n'a pas le droit de lire ou d'écrire ce fichier ou son dossier.">
        <source></source>
        <translation>The program is not allowed to read or write this file or its folder.</translation>
    </message>
    <message id="Le nom du fichier est trop long : choisissez un nom plus court.">
        <source></source>
        <translation>The file name is too long: choose a shorter name.</translation>
    </message>
    <message id="Une page ne peut pas être lue : son fichier est peut-être endommagé.">
        <source></source>
        <translation>A page cannot be read: its file may be damaged.</translation>
    </message>
    <message id="Le fichier n'a pas pu être lu ou écrit.">
        <source></source>
        <translation>The file could not be read or written.</translation>
    </message>
    <message id="Un nom de document ne peut pas contenir le caractère « %s » : choisissez-en un autre.">
        <source></source>
        <translation>A document name cannot hold the character “%s”: choose another one.</translation>
    </message>
    <message id="Le scanner ne sait pas numériser le recto et le verso : seul le recto de chaque feuille est numérisé, et les documents sont comptés en feuilles.">
        <source></source>
        <translation>The scanner cannot scan both sides: only the front of each sheet is scanned, and documents are counted in sheets.</translation>
    </message>
    <message id="Une erreur est survenue durant la suppression de %s.">
        <source></source>
        <translation>An error occurred while deleting %s.</translation>
    </message>
    <message id="Une erreur est survenue durant la suppression des pages de %s.">
        <source></source>
        <translation>An error occurred while deleting pages of %s.</translation>
    </message>
    <message id="Une erreur est survenue durant le déplacement de %s.">
        <source></source>
        <translation>An error occurred while moving %s.</translation>
    </message>
    <message id="Une erreur est survenue durant le déplacement des pages de %s.">
        <source></source>
        <translation>An error occurred while moving pages of %s.</translation>
    </message>
    <message id="Le scanner choisi ne numérise pas le recto verso.">
        <source></source>
        <translation>The chosen scanner does not scan both sides.</translation>
    </message>
    <message id="Le fichier %s n'a pas été importé : le dossier ouvert lors du dépôt a été fermé avant que l'import ne commence.">
        <source></source>
        <translation>The file %s was not imported: the company open when it was dropped was closed before the import began.</translation>
    </message>
    <message id="Les fichiers suivants n'ont pas été importés : le dossier ouvert lors du dépôt a été fermé avant que l'import ne commence.">
        <source></source>
        <translation>The following files were not imported: the company open when they were dropped was closed before the import began.</translation>
    </message>
    <message id="Le fichier %s n'a pas été importé : la bannette sur laquelle il a été déposé ne peut plus être ouverte.">
        <source></source>
        <translation>The file %s was not imported: the tray it was dropped on can no longer be opened.</translation>
    </message>
    <message id="Les fichiers suivants n'ont pas été importés : la bannette sur laquelle ils ont été déposés ne peut plus être ouverte.">
        <source></source>
        <translation>The following files were not imported: the tray they were dropped on can no longer be opened.</translation>
    </message>
    <message id="Import de %s en attente : il commencera à la fin de l'opération en cours.">
        <source></source>
        <translation>Import of %s waiting: it will begin when the current operation ends.</translation>
    </message>
    <message id="Import de %s dans %s en attente : il commencera à la fin de l'opération en cours.">
        <source></source>
        <translation>Import of %s into %s waiting: it will begin when the current operation ends.</translation>
    </message>
    <message id="La connexion a été fermée par le serveur avant sa réponse.">
        <source></source>
        <translation>The server closed the connection before its answer.</translation>
    </message>
    <message id="La numérisation ne peut pas commencer.">
        <source></source>
        <translation>The scan cannot start.</translation>
    </message>
    <message id="La modification ne peut pas commencer.">
        <source></source>
        <translation>The change cannot start.</translation>
    </message>
    <message id="Les pages déplacées n'ont pas pu être retirées de %s, et leurs nouveaux documents (%s) n'ont pas pu être supprimés : ces pages figurent maintenant dans les deux. Supprimez l'un des deux exemplaires avant l'envoi, sinon ces pages seront envoyées deux fois.">
        <source></source>
        <translation>The moved pages could not be removed from %s, and their new documents (%s) could not be deleted: these pages are now in both. Delete one of the two copies before sending, or these pages will be sent twice.</translation>
    </message>
    <message id="Le registre des envois %s ne peut pas être lu : %s. L'envoi est arrêté et aucun document n'a été envoyé. Faites vérifier ce fichier par la personne qui gère votre poste avant de relancer l'envoi.">
        <source></source>
        <translation>The send record %s cannot be read: %s. The send is stopped and no document was sent. Have this file checked by the person who looks after your computer before sending again.</translation>
    </message>
    <message id="ce n'est pas un fichier ordinaire">
        <source></source>
        <translation>it is not a regular file</translation>
    </message>
    <message id="il dépasse %s octets">
        <source></source>
        <translation>it exceeds %s bytes</translation>
    </message>
    <message id="Les pages de %s n'ont pas pu être pivotées.">
        <source></source>
        <translation>The pages of %s could not be turned.</translation>
    </message>
    <message id="Document concerné : %s.">
        <source></source>
        <translation>Document: %s.</translation>
    </message>
    <message id="La liste des scanners n'a pas pu être lue.">
        <source></source>
        <translation>The list of scanners could not be read.</translation>
    </message>
    <message id="Ses métadonnées n'ont pas pu y être remises : elles restent dans l'archive, avec la copie envoyée (%s).">
        <source></source>
        <translation>Its metadata could not be put back there: it stays in the archive, with the copy sent (%s).</translation>
    </message>
    <message id="Documents concernés : %s.">
        <source></source>
        <translation>Documents: %s.</translation>
    </message>
    <message id="Les pages suivantes de %s n'ont pas pu être pivotées : %s.">
        <source></source>
        <translation>The following pages of %s could not be turned: %s.</translation>
    </message>
    <message id="Le nom refusé reste enregistré dans les informations du document.">
        <source></source>
        <translation>The refused name stays recorded in the document's information.</translation>
    </message>
    <message id="Les informations n'ont pas pu être enregistrées pour %s des %s documents sélectionnés.">
        <source></source>
        <translation>The information could not be saved for %s of the %s selected documents.</translation>
    </message>
    <message id="le mot de passe du proxy n'a pas pu être chiffré (%1)">
        <source></source>
        <translation>the proxy password could not be enciphered (%1)</translation>
    </message>
    <message id="Les paramètres du proxy n'ont pas pu être enregistrés : ils servent jusqu'à la fermeture du programme.">
        <source></source>
        <translation>The proxy settings could not be saved: they apply until the program is closed.</translation>
    </message>
    <message id="le programme n'a pas le droit de le lire">
        <source></source>
        <translation>the program is not allowed to read it</translation>
    </message>
    <message id="le système n'a pas pu le lire">
        <source></source>
        <translation>the system could not read it</translation>
    </message>
    <message id="il est endommagé à la ligne %s">
        <source></source>
        <translation>it is damaged at line %s</translation>
    </message>
    <message id="Le registre des envois %s n'a pas pu être mis à jour à la fin de l'envoi. Le programme garde ce qui a été envoyé et réessaiera en quittant la société ; libérez de la place sur le disque ou vérifiez vos droits sur ce dossier avant de fermer le programme.">
        <source></source>
        <translation>The send record %s could not be updated at the end of the send. The program keeps what was sent and will try again when you leave the company; free some disk space or check your rights on this folder before closing the program.</translation>
    </message>
    <message id="Le registre des envois %s n'a pas pu être mis à jour avant la fermeture du programme : un document déjà reçu par la plateforme pourra être envoyé à nouveau, ou manquer au récapitulatif. Vérifiez sur la plateforme les derniers documents envoyés.">
        <source></source>
        <translation>The send record %s could not be updated before the program closed: a document the platform already received may be sent again, or be missing from the summary. Check the last documents sent on the platform.</translation>
    </message>
    <message id="Le registre des envois de la société %s n'a pas pu être mis à jour. Le programme réessaiera à sa fermeture ; libérez d'ici là de la place sur le disque ou vérifiez vos droits sur le dossier de la société, sans quoi un document déjà reçu par la plateforme pourra être envoyé à nouveau, ou manquer au récapitulatif.">
        <source></source>
        <translation>The send record of the company %s could not be updated. The program will try again when it closes; until then, free some disk space or check your rights on the company's folder, otherwise a document the platform already received may be sent again, or be missing from the summary.</translation>
    </message>
    <message id="Le dossier &quot;%s&quot; ne peut pas être ouvert : le disque de son dossier de travail est plein. Libérez de la place, puis choisissez à nouveau ce dossier.">
        <source></source>
        <translation>The folder "%s" cannot be opened: the disk of its working folder is full. Free some space, then choose this folder again.</translation>
    </message>
    <message id="La réponse du serveur a été refusée : elle renvoyait vers une autre adresse que celle de la plateforme.">
        <source></source>
        <translation>The server&apos;s reply was refused: it pointed to another address than the platform&apos;s.</translation>
    </message>
    <message id="Les modifications de %s ne sont pas enregistrées.">
        <source></source>
        <translation>The changes to %s are not saved.</translation>
    </message>
    <message id="Réessayer : les enregistrer de nouveau, une fois la cause corrigée.">
        <source></source>
        <translation>Retry: save them again, once the cause is fixed.</translation>
    </message>
    <message id="Ignorer : fermer %s sans enregistrer ces modifications.">
        <source></source>
        <translation>Ignore: close %s without saving these changes.</translation>
    </message>
    <message id="Abandonner : garder le document ouvert avec ses modifications.">
        <source></source>
        <translation>Abort: keep the document open with its changes.</translation>
    </message>
</context>
</TS>
