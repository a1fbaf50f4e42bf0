// SPDX-License-Identifier: GPL-3.0-or-later
#include "central/centraldialog.h"

#include "central/centralconnection.h"
#include "central/enrolment.h"
#include "central/pgpassfile.h"
#include "common/errors.h"
#include "config/settingsstore.h"
#include "signing/keyfolder.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QSysInfo>
#include <QThread>
#include <QVBoxLayout>

namespace {

// Connects, checks the schema and the user's rights, and says what it found.
QPair<bool, QString> probe(const CentralSettings &settings, const QString &password)
{
    // Runs on the test's own thread and touches no widget. Qt ties a connection to the thread that
    // made it, so this one is created, used and, through its destructor, closed within this call;
    // the texts returned are copies that outlive it.
    CentralConnection conn(QStringLiteral("test"));
    if (!conn.open(ConnInfo::fromSettings(settings), 10, password))
        return {false, conn.problemText()};
    // Read before the checks, so that their failure messages can say that connecting itself worked
    // and which server answered.
    const QString version = conn.serverVersion();
    if (!conn.checkForwarding())
        return {false,
                QCoreApplication::translate("CentralDialog", "Connected to PostgreSQL %1, but %2")
                    .arg(version, conn.problemText())};
    // The server answers only for a host id bound to this user.
    if (!conn.confirmedRow(settings.hostId) && conn.problem() == CentralConnection::Problem::NotEnrolled)
        return {false,
                QCoreApplication::translate("CentralDialog", "Connected to PostgreSQL %1, but %2")
                    .arg(version, conn.problemText())};
    // A nullopt from confirmedRow() for a reason other than NotEnrolled also ends here as a
    // success, since the schema and the privileges have already been checked.
    return {
        true,
        QCoreApplication::translate("CentralDialog",
                                    "Connected to PostgreSQL %1 at %2: the central schema is there and this host is "
                                    "enrolled to forward its results as %3.")
            .arg(version, conn.target(), settings.user)};
}

}   // namespace

// Builds the widgets, reads the host key, lays out the form, connects the signals and fills the
// fields last. Widgets get this dialog as their parent, which deletes them.
CentralDialog::CentralDialog(SettingsStore &store, QWidget *parent, const QString &keyFolder)
    : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("frmCentral"));
    setWindowTitle(tr("Central Results"));

    txtHost = new QLineEdit(this);
    txtHost->setObjectName(QStringLiteral("txtHost"));
    txtHost->setPlaceholderText(tr("empty: forwarding off"));
    txtPort = new QSpinBox(this);
    txtPort->setObjectName(QStringLiteral("txtPort"));
    // Must be set before setSettings() fills in a port: a spin box clamps values to its range, and
    // the default range ends at 99.
    txtPort->setRange(1, 65535);
    txtDatabase = new QLineEdit(this);
    txtDatabase->setObjectName(QStringLiteral("txtDatabase"));
    txtUser = new QLineEdit(this);
    txtUser->setObjectName(QStringLiteral("txtUser"));
    cboSslMode = new QComboBox(this);
    cboSslMode->setObjectName(QStringLiteral("cboSslMode"));
    // The list must be filled before setSettings() runs, because setCurrentText() on a box that is
    // not editable only selects an entry that exists.
    cboSslMode->addItems(CentralSettings::sslModes());
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setPlaceholderText(tr("empty: keep the password file as it is"));
    txtHostName = new QLineEdit(this);
    txtHostName->setObjectName(QStringLiteral("txtHostName"));
    // Only a hint: a field left empty is read back by settings() as an empty name, not as this
    // text.
    txtHostName->setPlaceholderText(QSysInfo::machineHostName());
    lblHostId = new QLabel(this);
    lblHostId->setObjectName(QStringLiteral("lblHostId"));
    lblHostId->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblHostKey = new QLabel(this);
    lblHostKey->setObjectName(QStringLiteral("lblHostKey"));
    lblHostKey->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblHostKey->setWordWrap(true);
    txtEnrolment = new QLineEdit(this);
    txtEnrolment->setObjectName(QStringLiteral("txtEnrolment"));
    txtEnrolment->setPlaceholderText(tr("the line kt-central add-host printed for this host"));
    cmdEnrol = new QPushButton(tr("Apply Enrolment"), this);
    cmdEnrol->setObjectName(QStringLiteral("cmdEnrol"));
    // The key this host signs its audit trail with: made here if there is none yet, since the
    // district enrols the host by it.
    try {
        m_hostKey =
            KeyFolder(keyFolder.isEmpty() ? KeyFolder::defaultPath() : keyFolder).loadOrCreate()->verifier().text();
        lblHostKey->setText(m_hostKey);
    } catch (const OperationError &e) {
        // The dialog stays usable without a key. m_hostKey remains empty, so applyEnrolment()
        // turns down an enrolment that names a key.
        lblHostKey->setText(e.message());
    }
    cmdTest = new QPushButton(testConnectionText(), this);
    cmdTest->setObjectName(QStringLiteral("cmdTest"));
    lblTestResult = new QLabel(this);
    lblTestResult->setObjectName(QStringLiteral("lblTestResult"));
    lblTestResult->setWordWrap(true);
    lblTestResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long error wraps in room kept for it, below the fields: it neither squeezes them nor
    // narrows the dialog.
    lblTestResult->setMinimumHeight(lblTestResult->fontMetrics().lineSpacing() * 4);
    lblTestResult->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblTestResult->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::MinimumExpanding);
    // Widths are counted in letters of the current font, so the fields grow with it.
    for (QWidget *field : std::initializer_list<QWidget *>{txtHost, txtDatabase, txtUser, txtPassword, txtHostName})
        field->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 24);

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(tr("Server host:"), txtHost);
    form->addRow(tr("Port:"), txtPort);
    form->addRow(tr("Database:"), txtDatabase);
    form->addRow(tr("User:"), txtUser);
    form->addRow(tr("TLS mode:"), cboSslMode);
    form->addRow(tr("Password:"), txtPassword);
    form->addRow(tr("This host's name:"), txtHostName);
    form->addRow(tr("This host's id:"), lblHostId);
    form->addRow(tr("This host's key:"), lblHostKey);
    auto *enrolRow = new QHBoxLayout;
    enrolRow->addWidget(txtEnrolment, 1);
    enrolRow->addWidget(cmdEnrol);
    form->addRow(tr("Enrolment:"), enrolRow);
    auto *note = new QLabel(
        tr("A password typed here is kept only in %1 (readable by you alone).").arg(PgPassFile::path()), this);
    note->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(this);
    cmdOK = buttons->addButton(QDialogButtonBox::Ok);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = buttons->addButton(QDialogButtonBox::Cancel);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(cmdTest, 0, Qt::AlignLeft);
    // The stretch of 1 gives spare height to the result text instead of spreading it over the
    // fields.
    layout->addWidget(lblTestResult, 1);
    layout->addWidget(buttons);
    setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 44);

    // textEdited fires for typing only, not for setText(). With textChanged, loading settings
    // would run hostEdited() while the flag still described the previous settings.
    connect(txtHost, &QLineEdit::textEdited, this, &CentralDialog::hostEdited);
    // activated likewise fires only for the operator's own pick, so a mode that hostEdited() or
    // setSettings() selects does not count as chosen.
    connect(cboSslMode, qOverload<int>(&QComboBox::activated), this, [this] { m_sslModeChosen = true; });
    connect(cmdTest, &QPushButton::clicked, this, &CentralDialog::testConnection);
    connect(cmdEnrol, &QPushButton::clicked, this, [this] { applyEnrolment(txtEnrolment->text()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CentralDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CentralDialog::reject);

    // load() runs before ensureHostId(), so the id that call returns is copied in by hand before
    // the fields are filled.
    CentralSettings current = CentralSettings::load(store);
    current.hostId = CentralSettings::ensureHostId(store);
    setSettings(current);
}

CentralDialog::~CentralDialog() = default;

void CentralDialog::setSettings(const CentralSettings &s)
{
    // The id is kept here and settings() reads it from here; the label only displays it.
    m_hostId = s.hostId;
    txtHost->setText(s.host);
    txtPort->setValue(s.port);
    txtDatabase->setText(s.database);
    txtUser->setText(s.user);
    // An empty mode means that nobody has picked one. The box then shows the effective mode, and
    // editing the host may still change it.
    m_sslModeChosen = !s.sslMode.isEmpty();
    cboSslMode->setCurrentText(s.effectiveSslMode());
    txtHostName->setText(s.hostName);
    lblHostId->setText(s.hostId);
}

CentralSettings CentralDialog::settings() const
{
    CentralSettings s;
    s.host = txtHost->text().trimmed();
    s.port = txtPort->value();
    s.database = txtDatabase->text().trimmed();
    s.user = txtUser->text().trimmed();
    // The shown mode is returned even if it was never picked. Handing this result back to
    // setSettings() would turn it into a choice, which is why applyEnrolment() clears the mode
    // when the enrolment names none.
    s.sslMode = cboSslMode->currentText();
    s.hostName = txtHostName->text().trimmed();
    s.hostId = m_hostId;
    return s;
}

QString CentralDialog::testResult() const
{
    return lblTestResult->text();
}

void CentralDialog::hostEdited(const QString &host)
{
    // Until the operator picks a mode, it follows the host: verify-full for another machine.
    if (!m_sslModeChosen)
        cboSslMode->setCurrentText(CentralSettings::defaultSslMode(host));
}

void CentralDialog::testConnection()
{
    const CentralSettings s = settings();
    if (!s.enabled()) {
        // Goes through showTestResult() so that testFinished is emitted on this path too, and a
        // listener is not left waiting.
        showTestResult(false, tr("Enter the server's host first."));
        return;
    }
    m_testRunning = true;
    // The button stays off until showTestResult() turns it on again, so clicks cannot start a
    // second test beside this one.
    cmdTest->setEnabled(false);
    lblTestResult->setText(tr("Connecting to %1 ...").arg(s.describe()));
    const QString password = txtPassword->text();
    // The dialog may be closed and deleted while the thread is still connecting; the pointer then
    // becomes null by itself. Settings and password are captured as copies, so the thread needs
    // nothing from the dialog.
    QPointer<CentralDialog> self(this);
    QThread *thread = QThread::create([self, s, password] {
        const auto result = probe(s, password);
        QMetaObject::invokeMethod(
            qApp,
            [self, result] {
                // Posted to qApp, this runs on the GUI thread, where the dialog is also deleted,
                // so it cannot disappear between the check and the call. If it is gone, the result
                // is dropped.
                if (self)
                    self->showTestResult(result.first, result.second);
            },
            Qt::QueuedConnection);
    });
    // The thread has no parent and the dialog does not wait for it, so it deletes itself. This is
    // connected before start() so that a quick finish is not missed.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void CentralDialog::showTestResult(bool ok, const QString &text)
{
    m_testRunning = false;
    cmdTest->setEnabled(true);
    lblTestResult->setText(text);
    emit testFinished(ok, text);
}

// The fields change only after both the parsing and the key check have succeeded. Nothing is
// stored yet: that happens in accept().
bool CentralDialog::applyEnrolment(const QString &text)
{
    QString error;
    const auto enrolment = Enrolment::parse(text, &error);
    if (!enrolment) {
        showProblem(tr("This is not an enrolment: %1.").arg(error));
        return false;
    }
    if (enrolment->key != m_hostKey) {
        // Parsed only for the message: a readable key is named by its short id, an unreadable one
        // by its whole text.
        const auto key = VerifierKey::parse(enrolment->key);
        showProblem(tr("This enrolment is for the key %1, not for this host's key: it belongs to another "
                       "host, or this host's key was made anew. Give the district this host's key.")
                        .arg(key ? key->keyIdHex() : enrolment->key));
        return false;
    }
    // Starts from the fields as they stand, so what applyTo() does not set keeps the operator's
    // input.
    CentralSettings s = settings();
    enrolment->applyTo(s);
    if (enrolment->sslMode.isEmpty())
        s.sslMode.clear();   // the default for the server enrolled
    setSettings(s);
    txtEnrolment->clear();
    showProblem(tr("Enrolled as host %1 (id %2) on %3. Type the password the district gave for %4, then "
                   "OK.")
                    .arg(s.hostName, s.hostId, s.describe(), s.user));
    return true;
}

// Also used for the success message of an enrolment. Unlike showTestResult() it leaves the test's
// state alone and emits nothing, and a test still running replaces the text when it ends.
void CentralDialog::showProblem(const QString &text)
{
    lblTestResult->setText(text);
}

// Checks first, then writes the password, then the settings. Each failure shows its reason and
// returns with the dialog still open.
void CentralDialog::accept()
{
    const CentralSettings s = settings();
    // With forwarding off an empty database or user is fine. Past this check, enabled settings
    // have both, which the password entry below relies on.
    if (s.enabled() && (s.database.isEmpty() || s.user.isEmpty())) {
        showProblem(tr("Enter the database and the user, or clear the host to turn forwarding off."));
        return;
    }
    const QString password = txtPassword->text();
    if (!password.isEmpty()) {
        if (!s.enabled()) {
            showProblem(tr("A password needs the server's host, database and user."));
            return;
        }
        QString error;
        // libpq looks up its password file by host, port, database and user, so the entry is
        // stored under the same four values the settings will hold.
        if (!PgPassFile::store(s.host, s.port, s.database, s.user, password, &error)) {
            showProblem(error);
            return;
        }
        // If saving the settings then fails, pressing OK again finds the field empty and does not
        // write the password a second time.
        txtPassword->clear();
    }
    if (!s.save(m_store)) {
        showProblem(tr("The settings cannot be written to %1.").arg(m_store.filePath()));
        return;
    }
    QDialog::accept();
}
