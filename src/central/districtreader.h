// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

struct CentralSettings;

// What the central server's tally says about the district's booths that this host's booth board
// shows: the booths whose hosts' counts differ. Read on a connection of its own, for the thread
// that calls it (it blocks up to the connect timeout). A host's own role may not read the tally;
// the problem then says so.
namespace DistrictReader {

struct Reading
{
    bool ok = false;
    QString problem;                       // why the tally could not be read
    QHash<QString, QStringList> byBooth;   // booth text -> "candidate 2: host-a=10, host-b=12"
};

Reading readConflicts(const CentralSettings &settings, int connectTimeoutSeconds = 5);

}   // namespace DistrictReader
