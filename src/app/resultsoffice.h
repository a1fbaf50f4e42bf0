// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dataio/boothboard.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class TrailSigner;

class BoothBoardDisplay;
class BoothBoardModel;
class CentralForwarder;
class Prompter;
class QThread;
class ResultsCollection;
class ResultsWorker;
class SettingsStore;
class ViewUpdates;
class WindowControls;

// The results office's part of the session: the booth board (View > Booths) with what the district
// says about it, and the returning officer's step (Database > Mark Results as Certified... and its
// undoing), which closes the results collection while the results are certified.
class ResultsOffice : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        WindowControls &window;
        Prompter &prompter;
        SettingsStore &settings;
        ResultsCollection &results;
        ResultsWorker &worker;
        ViewUpdates &updates;
        std::function<QString()> databasePath;
        std::function<CentralForwarder *()> central;
        BoothBoardDisplay *display = nullptr;   // none: only the state is kept
        std::shared_ptr<TrailSigner> signer;    // signs the returning officer's rows
    };

    explicit ResultsOffice(const Services &services, QObject *parent = nullptr);
    ~ResultsOffice() override;

    // The database was opened (again): whether the results are certified, and the board afresh.
    void databaseOpened();
    void showBooths(bool visible);
    bool boothsVisible() const { return m_visible; }
    void certify(bool certify);
    bool certified() const { return m_certified; }
    // Once a second (Timer1): the district's tally is read again every minute while the board shows.
    void tick();
    BoothBoardModel &board() { return *m_board; }

private:
    void setCertification(const BoothTrail::Certification &certification);
    void refreshDistrict();

    Services m_services;
    std::unique_ptr<BoothBoardModel> m_board;
    bool m_visible = false;
    bool m_certified = false;
    DistrictConflicts m_district;
    std::unique_ptr<QThread> m_districtThread;
    int m_ticks = 0;
};
