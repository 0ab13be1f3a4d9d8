<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="fr_FR">
<context>
    <name></name>
    <message id="Impossible de charger les paramètres de configuration.">
        <source>Impossible de charger les paramètres de configuration.</source>
        <translation>Unable to load the configuration settings.</translation>
    </message>
    <message id="Impossible de se connecter au serveur.">
        <source>Impossible de se connecter au serveur.</source>
        <translation>Unable to connect to the server.</translation>
    </message>
    <message id="Impossible de récupérer les informations sur le serveur.">
        <source>Impossible de récupérer les informations sur le serveur.</source>
        <translation>Unable to retrieve the information from the server.</translation>
    </message>
    <message id="Documents à classer">
        <source>Documents à classer</source>
        <translation>Documents to file</translation>
    </message>
    <message id="Envoyer">
        <source>Envoyer</source>
        <translation>Send</translation>
    </message>
    <message id="Exception d'origine imprévue.">
        <source>Exception d'origine imprévue.</source>
        <translation>Exception of unexpected origin.</translation>
    </message>
</context>
</TS>
