// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The central results schema on PostgreSQL (schema "kt_central"):
//
//   audit    every audit row of every host, keyed by (host_id, seq), exactly as the host holds it
//            (the fields of its hash chain) with the host's name and the server's receive time.
//            A trigger refuses a row that does not continue the host's chain (its row before is
//            missing, or its prev_hash is not that row's hash) or that differs from the row already
//            held under its key; the same row sent again is skipped (ON CONFLICT DO NOTHING).
//   results  the current count per (host_id, booth, cand_no): each count row inserted into audit
//            updates it in the same statement, and so in the same transaction, when it is newer
//            (a higher seq) than the count held.
//
// A host's user needs USAGE on the schema and INSERT on audit, nothing else: it cannot read,
// change or delete what any host sent, nor write results other than through audited rows. (Both
// triggers run with the schema owner's rights. PostgreSQL's upsert, and any UPDATE that finds
// its row, needs SELECT on the key columns besides INSERT and UPDATE, so results written by the
// host itself would need read access to them.)
namespace CentralSchema {

// 2: the certification rows ("certify", "uncertify") are kinds of audit row.
constexpr int Version = 2;
inline QString name()
{
    return QStringLiteral("kt_central");
}
// The comment the schema carries; it names the version.
QString marker();

// The statements that create the schema, or bring an existing one up to date (idempotent).
QStringList createStatements();
// The GRANTs a host's role needs, for the given role name (quoted as an identifier).
QStringList grantStatements(const QString &role);
QString quotedIdentifier(const QString &name);

// The hint every "schema missing" message carries.
inline QString initHint()
{
    return QStringLiteral("run kt-central init");
}

}   // namespace CentralSchema
