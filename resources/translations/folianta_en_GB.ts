<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="fr_FR">
<context>
    <name></name>
    <message id="Impossible de charger les paramètres de configuration.">
        <source></source>
        <translation>Unable to load the configuration settings.</translation>
    </message>
    <message id="Impossible de se connecter au serveur.">
        <source></source>
        <translation type="vanished">Unable to connect to the server.</translation>
    </message>
    <message id="Impossible de récupérer les informations sur le serveur.">
        <source></source>
        <translation type="vanished">Unable to retrieve the information from the server.</translation>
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
        <translation type="vanished">Exception of unexpected origin.</translation>
    </message>
    <message id="Information">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Avertissement">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Erreur">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Question">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Confirmation">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Impossible de charger l'image %1.">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Veuillez sélectionner %1.">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="La saisie est invalide.">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Elle doit être comprise entre %1 et %2.">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="L'arborescence de la GED est invalide.">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Impossible de charger les données associées au fichier.">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Voulez-vous essayer à nouveau ?">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Libellé : ">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Détail : ">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Une erreur est survenue durant la conversion de %s.">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Le type de scanner est imprévu (%d).">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Le scanner est occupé.">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Veuillez sélectionner un scanner depuis la fenêtre de configuration.">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="La numérisation a été annulée.">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Aucun document n'a été détecté dans le bac.">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Le papier est coincé dans le scanner.">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Le capot du scanner est ouvert.">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="La numérisation a échoué.">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Une erreur est survenue durant la copie de %s.">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Une erreur est survenue durant l'import de %s.">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Le fichier %s ne peut pas être importé.">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Les fichiers suivants ne peuvent pas être importés :">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Import de document(s)">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Veuillez patienter...">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Import de documents (%d sur %d)">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="La connexion avec le serveur a été perdue.">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="La connexion est impossible, souhaitez-vous utiliser un proxy ?">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Ces paramètres ne s'appliquent qu'à cette application.">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Votre compte doit être activé pour utiliser cette application. Cliquez sur OK pour continuer.">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Serveur de développement">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Serveur de tests">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Serveur de démonstration">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Serveur indéterminé !">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Image TIF">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Document PDF">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="%d document">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="%d documents">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="La corbeille est vide.">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Aucun document à classer.">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Aucun document dans l'%s.">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Aucun document dans le %s.">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Aucun document dans ce dossier.">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Faites glisser un document ou cliquez sur Scanner pour récupérer des documents ici.">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Choisir un dossier">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Configurer la numérisation">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Scanner">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Scanner les documents dans le bac">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Envoyer les fichiers classés">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Aide">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Accéder à l'aide en ligne">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Utilisateur">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Cabinet">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Sélection du cabinet">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Bannette">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="GED">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Supprimer les pages sélectionnées">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Supprimer les documents sélectionnés">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Déplier tous les documents">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="CTRL + Flèche droite">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Plier tous les documents">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="CTRL + Flèche gauche">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Selectionner tous les documents">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="CTRL + A">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Aucun document dans ce dossier. ">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Faites glisser un document ou cliquez sur ">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Scanner pour récupérer des documents ici.">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Document en lecture seule">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Déverrouiller">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Pivoter à gauche">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Pivoter à droite">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Ajuster le contraste">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Zoom">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Commentaire">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Saisir un commentaire pour ce document">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Nom du fichier">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Effacer le type">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Type de pièce">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Emis le">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Date de classement">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Complément">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Note confidentielle">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Collab., Admin. Client, Utilisateur Client">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Collaborateur, Administrateur Client">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Collaborateur">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Visible par">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Appliquer">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Appliquer à tous les documents sélectionnés">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Sélection">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Saisir (même partiellement) le nom recherché">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Rechercher ...">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Valider">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Fermer la liste déroulante">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Annuler">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Veuillez patienter pendant l'envoi...">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Veuillez patienter durant le traitement...">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message id="Trace">
        <source></source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Folianta</name>
    <message>
        <source>Documents</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Corbeille</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
