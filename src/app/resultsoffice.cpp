// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/resultsoffice.h"

#include "app/logging.h"
#include "central/centralforwarder.h"
#include "central/centralsettings.h"
#include "central/districtreader.h"
#include "common/controls.h"
#include "common/errors.h"
#include "common/windowcontrols.h"
#include "database/resultsreadout.h"
#include "database/resultsworker.h"
#include "dataio/boothboardmodel.h"
#include "dataio/certification.h"
#include "exchange/resultscollection.h"
#include "exchange/viewupdates.h"

#include <QThread>

// Holds the certified state, the booth board's model and the district's conflicts, and passes
// changes on to the window, the collection and the board. Audit rows reach the board from the
// worker's commits, or from certify() when its command wrote one. The certified state goes through
// setCertification() both at opening and after a command. The district's tally is read on a
// separate thread and handed back as a queued call, so the board is updated on this object's
// thread.
ResultsOffice::ResultsOffice(const Services &services, QObject *parent)
    : QObject(parent), m_services(services), m_board(std::make_unique<BoothBoardModel>())
{
    // The board follows every committed audit row and the collection running now, and shows
    // what changed at the screen's update tick.
    BoothBoardModel *board = m_board.get();
    board->setPendingNotifier([this] { m_services.updates.changed(); });
    m_services.updates.addSource({[board] { return board->hasPending(); }, [board] { board->showPending(); }});
    connect(&m_services.worker, &ResultsWorker::auditRowCommitted, board, &BoothBoardModel::apply);
    board->setLiveCollection(QString());   // the window knows which collection runs: none yet
    connect(&m_services.results, &ResultsCollection::stageChanged, board,
            [this, board] { board->setLiveCollection(m_services.results.collectionId()); });
}

ResultsOffice::~ResultsOffice()
{
    // Destroying a running QThread aborts the program, and the reader still posts to this object,
    // so its end is awaited first.
    if (m_districtThread)
        m_districtThread->wait();
}

void ResultsOffice::databaseOpened()
{
    // One short read at start-up (and after an import): whether collections are closed.
    BoothTrail::Certification certification;
    try {
        certification = ResultsReadout::readCertification(m_services.databasePath());
    } catch (const OperationError &e) {
        qCWarning(lcApp) << "certification:" << e.message();
    }
    setCertification(certification);
    if (m_board->loaded() || m_board->loading())
        m_board->load(m_services.databasePath());
}

// Keeps exactly one of the two commands enabled: with certified true, Certify is off and Uncertify
// on.
void ResultsOffice::setCertification(const BoothTrail::Certification &certification)
{
    m_certified = certification.certified;
    m_services.results.setClosed(CertificationCommand::closedReason(certification));
    m_services.window.setCommandEnabled(Command::CertifyResults, !m_certified);
    m_services.window.setCommandEnabled(Command::UncertifyResults, m_certified);
}

void ResultsOffice::certify(bool certify)
{
    ResultsCollection &results = m_services.results;
    CertificationCommand command(
        {m_services.prompter, m_services.databasePath(),
         [&results] {
             return results.running()
                 ? QStringLiteral("a results collection is in progress (%1)").arg(results.progressText())
                 : QString();
         },
         [this] { return m_district; }, m_services.signer});
    const CertificationCommand::Outcome outcome = certify ? command.certify() : command.undo();
    if (!outcome.written)
        return;
    // The row went in on a connection of the command's own: the board and the forwarder hear of
    // it here.
    m_board->apply(outcome.row);
    // Asked for anew at each use, because the session replaces the forwarder when the central
    // settings change; null while forwarding is off.
    if (CentralForwarder *central = m_services.central())
        central->notifyAppended();
    BoothTrail::Certification certification;
    certification.certified = certify;
    certification.seq = outcome.row.seq;
    certification.timeUtc = outcome.row.timeUtc;
    certification.reason = outcome.row.reason;
    setCertification(certification);
    m_services.window.setPanelText(
        Panel::Status,
        certify ? QStringLiteral("Status: Results marked as certified; no booth unit is collected "
                                 "until the certification is undone")
                : QStringLiteral("Status: Certification undone; booth units can be collected again"));
}

void ResultsOffice::showBooths(bool visible)
{
    m_visible = visible;
    if (m_services.display)
        m_services.display->setBoardVisible(visible);
    m_services.window.setCommandChecked(Command::BoothBoard, visible);
    if (!visible)
        return;
    // Only the first showing loads the board; afterwards the committed rows keep it current, even
    // while hidden.
    if (!m_board->loaded() && !m_board->loading())
        m_board->load(m_services.databasePath());
    refreshDistrict();
}

void ResultsOffice::tick()
{
    // Ticks count only while the board shows, as && skips the increment otherwise. From 0, the
    // 60th tick reaches 60 and refreshes, which sets the count back to 0.
    if (m_visible && ++m_ticks >= 60)
        refreshDistrict();
}

void ResultsOffice::refreshDistrict()
{
    // Reset before the early returns, so a refresh that is skipped also waits another 60 ticks.
    m_ticks = 0;
    const CentralSettings settings = CentralSettings::load(m_services.settings);
    if (!settings.enabled()) {
        m_district = DistrictConflicts();
        m_board->setDistrict(m_district);
        return;
    }
    // One reading at a time: while a slow server holds the last one, this refresh is dropped, not
    // queued.
    if (m_districtThread && m_districtThread->isRunning())
        return;
    if (m_districtThread)
        m_districtThread->wait();
    // The tally is read on a thread of its own: a server that does not answer holds nothing here.
    m_districtThread.reset(QThread::create([this, settings] {
        // The settings were captured by value, so this thread works on its own copy and leaves the
        // store alone.
        const DistrictReader::Reading reading = DistrictReader::readConflicts(settings);
        // The board and m_district belong to this object's thread, so the result is queued there
        // instead of being set here.
        QMetaObject::invokeMethod(
            this,
            [this, reading] {
                m_district = DistrictConflicts::fromReading(reading.ok, reading.problem, reading.byBooth);
                m_board->setDistrict(m_district);
            },
            Qt::QueuedConnection);
    }));
    m_districtThread->setObjectName(QStringLiteral("kt-district"));
    m_districtThread->start();
}
