// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "central/centralsettings.h"

#include <QString>
#include <optional>

// What a host needs to forward to the central server, as kt-central add-host prints it on one
// line for the Central Results dialog to take:
//
//   kestrun-enrolment host=results.example port=5432 dbname=results user=booth-3
//     hostid=6f1c2a4e-... name=booth-3 key=<the host's public key>
//
// (one line; values percent-encoded). It names the server, the host's own role and id, and the
// public key the server checks the host's signatures with, so the host can see that the key
// enrolled is its own. No password: that goes only into the password file.
struct Enrolment
{
    QString host;
    int port = CentralSettings::DefaultPort;
    QString database;
    QString user;
    QString hostId;
    QString hostName;
    QString key;       // verifier-key text
    QString sslMode;   // empty: the host's default

    QString text() const;
    // nullopt with *error set when the text is not an enrolment.
    static std::optional<Enrolment> parse(const QString &text, QString *error);
    // The [Central] settings it gives (the host's other settings kept).
    void applyTo(CentralSettings &settings) const;
    static QString prefix() { return QStringLiteral("kestrun-enrolment"); }
};
