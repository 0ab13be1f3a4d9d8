#pragma once
// Reads env.rest once and builds the two endpoint sets: the accounting platform's (scan trays,
// firms, companies, journals, upload, summary, ping, user) and the document-management
// server's. Each REST client takes a copy of one set.

#include "foundation/Outcome.h"
#include "server/Environment.h"
#include "server/URL.h"

#include <QStringList>

class TEnvironmentManager
{
public:
    // False for an empty name, a missing or malformed file, or no "env" object; the endpoint
    // sets then keep their previous contents. A relative "ca_file" is made absolute against
    // the file's own folder.
    bool LoadFromFile(const QString &i_Filename);
    TOutcome SaveToFile(const QString &i_Filename) const;

    const TEnvironment &Current() const { return FEnvironment; }
    TEnvironment &Current() { return FEnvironment; }
    const TConfigURL &URLScan() const { return FURLScan; }
    const TConfigURL &URLGED() const { return FURLGED; }
    const QString &URLManifestFile() const { return FEnvironment.ManifestFile(); }

    // Fills both sets from the environment (each base with its path appended as written).
    void BuildURLs();

    // The environment's server addresses that are not https, in the file's order (empty ones
    // skipped): the password form, the token and the documents would travel in clear. A
    // loopback host (localhost, 127.0.0.0/8, ::1) is accepted over plain http, for a platform
    // run on the same machine for testing.
    QStringList InsecureAddresses() const;

private:
    TEnvironment FEnvironment;
    TConfigURL FURLScan;
    TConfigURL FURLGED;
};

// Created and loaded at start-up by the shell; nullptr before.
extern TEnvironmentManager *gEnvironmentManager;
