// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The central results schema on PostgreSQL (schema "kt_central"):
//
//   hosts        one row per host: its id, the role it alone sends under, its name
//   host_keys    the public keys each host signs its trail with (a new one when a key is lost)
//   audit        every audit row of every host, keyed by (host_id, seq), exactly as the host holds
//                it (the fields of its hash chain and the signature of its hash), with the role
//                that sent it and the server's receive time. A trigger refuses a row whose host id
//                is not bound to the inserting role (session_user), that does not continue the
//                host's chain, that differs from the row already held under its key, that is dated
//                ahead of the server's clock, or that is unsigned or signed by a key not (or no
//                longer) enrolled for the host; the same row sent again is skipped.
//   checkpoints  each host's signed checkpoints; one the host's trail on the server does not
//                extend is refused
//   results      the current count per (host_id, booth, cand_no): the newest, by the host's own
//                seq, of the counts whose signatures were checked
//   refused      rows and checkpoints whose signatures did not verify, set aside with the reason
//   resolutions  the returning officer's choice of host for a booth that two hosts reported
//
// PostgreSQL has no Ed25519 of its own, so the signatures are checked by the district's tool
// (kt-central, with libsodium) before anything counts: new rows wait as "pending" until its check
// marks them counted (count_checked) or sets them aside (refuse_rows); tally checks first.
// Everything that needs no cryptography is refused at once, in the host's own INSERT.
//
// A host's role needs USAGE on the schema, INSERT on audit and checkpoints, and EXECUTE on the two
// functions that say how far the server holds its own trail; nothing else: it cannot read, change
// or delete what any host sent. (The triggers run with the schema owner's rights.)
namespace CentralSchema {

// 2: the certification rows ("certify", "uncertify") are kinds of audit row.
// 3: hosts with roles and keys of their own, signed rows, checkpoints, the district's check and
//    resolutions.
constexpr int Version = 3;
inline QString name()
{
    return QStringLiteral("kt_central");
}
// The comment the schema carries; it names the version.
QString marker();

// The statements that create the schema, or bring an existing one up to date (idempotent).
QStringList createStatements();
// The GRANTs a host's role needs, for the given role name (quoted as an identifier); kt-central
// add-host gives them.
QStringList grantStatements(const QString &role);
QString quotedIdentifier(const QString &name);

// The hint every "schema missing" message carries.
inline QString initHint()
{
    return QStringLiteral("run kt-central init");
}

}   // namespace CentralSchema
