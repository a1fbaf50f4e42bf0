// SPDX-License-Identifier: GPL-3.0-or-later
#include "central/districtreader.h"

#include "central/centralconnection.h"
#include "central/centralreport.h"
#include "central/centralsettings.h"
#include "central/conninfo.h"

namespace DistrictReader {

// Opens a short-lived connection, has CentralReport tally the results and keeps only the booths
// with conflicts. Each early return leaves ok false and puts the reason in problem, so a caller
// must look at ok before taking an empty byBooth to mean that no counts differ.
Reading readConflicts(const CentralSettings &settings, int connectTimeoutSeconds)
{
    Reading r;
    if (!settings.enabled()) {
        r.problem = QStringLiteral("no central server is configured");
        return r;
    }
    CentralConnection conn(QStringLiteral("district"));
    if (!conn.open(ConnInfo::fromSettings(settings), connectTimeoutSeconds)) {
        r.problem = conn.problemText();
        return r;
    }
    QList<CentralReport::WardTally> wards;
    QString error;
    // The tally takes in the whole district, so wards and booths without a conflict are dropped
    // below.
    if (!CentralReport::tally(conn.database(), &wards, &error)) {
        // A host's role has no right to read the results: the usual answer on a counting host.
        r.problem = error.contains(QLatin1String("permission denied"), Qt::CaseInsensitive)
            ? QStringLiteral("%1 does not let this host read the district's tally").arg(conn.target())
            : QStringLiteral("%1: %2").arg(conn.target(), error);
        return r;
    }
    for (const CentralReport::WardTally &w : std::as_const(wards)) {
        for (const CentralReport::BoothReport &b : w.booths) {
            // Appending keeps earlier entries if the same booth text turns up again, for instance
            // under another ward.
            if (!b.conflicts.isEmpty())
                r.byBooth[b.booth] << b.conflicts;
        }
    }
    // Set only once the whole tally has been gone through.
    r.ok = true;
    return r;
}

}   // namespace DistrictReader
