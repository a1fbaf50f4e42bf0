#include "config/propertiesdialog.h"

#include "config/settingsstore.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>

namespace {

// The layout is drawn in twips; 15 twips make one pixel at 96 dots per inch.
constexpr int tw(int twips)
{
    return (twips + 7) / 15;
}

QRect twRect(int left, int top, int width, int height)
{
    return QRect(tw(left), tw(top), tw(width), tw(height));
}

template <typename W, typename... Args>
W *make(QWidget *parent, const QString &name, Args &&...args)
{
    auto *w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(name);
    return w;
}

// A drop-down list at a place in twips; the height follows the style.
QComboBox *makeList(QWidget *parent, const QString &name, int left, int top, int width)
{
    auto *box = make<QComboBox>(parent, name);
    box->setEditable(false);
    box->move(tw(left), tw(top));
    box->resize(tw(width), box->sizeHint().height());
    return box;
}

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text, const QRect &place)
{
    auto *label = make<QLabel>(parent, name, text);
    label->setGeometry(place);
    return label;
}

void selectText(QComboBox *box, const QString &text)
{
    box->setCurrentIndex(text.isEmpty() ? -1 : box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// The character at a position counted from 1, or the null character outside the text.
QChar charAt(const QString &s, int position)
{
    return position >= 1 && position <= s.size() ? s.at(position - 1) : QChar();
}

} // namespace

PropertiesDialog::PropertiesDialog(const PortProperties &shown, const SettingsStore &store, OkHandler ok,
                                   QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                          | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_shown(shown)
    , m_store(store)
    , m_ok(std::move(ok))
{
    setObjectName(QStringLiteral("frmProperties"));
    setWindowTitle(QStringLiteral("CommPort Properties"));
    buildLayout();

    // Load: centre on the screen, then show the configuration.
    if (QScreen *s = screen()) {
        const QRect area = s->availableGeometry();
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
    LoadPropertySettings();
}

PropertiesDialog::~PropertiesDialog() = default;

void PropertiesDialog::buildLayout()
{
    setFixedSize(tw(6015), tw(4260));

    m_tabSettings = make<QTabWidget>(this, QStringLiteral("tabSettings"));
    m_tabSettings->setGeometry(twRect(90, 105, 5820, 4065));
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabProperties"));
    m_tabSettings->addTab(page, QStringLiteral("Properties"));

    // fraSettings sits at the top-left corner of the tab strip's client area.
    m_fraSettings = make<QFrame>(page, QStringLiteral("fraSettings"));
    m_fraSettings->setFrameShape(QFrame::NoFrame);
    m_fraSettings->setGeometry(twRect(0, 0, 5445, 3495));
    QWidget *fra = m_fraSettings;

    makeLabel(fra, QStringLiteral("Label1"), QStringLiteral("Port:"), twRect(330, 180, 495, 315));
    m_cboPort = makeList(fra, QStringLiteral("cboPort"), 900, 150, 1425);
    // Which device each "Com" entry stands for on this machine.
    m_lblPortDevice = makeLabel(fra, QStringLiteral("lblPortDevice"), QString(),
                                twRect(2400, 180, 3000, 315));
    m_lblPortDevice->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *fraSpeed = make<QGroupBox>(fra, QStringLiteral("fraSpeed"), QStringLiteral("Maximum Speed"));
    fraSpeed->setGeometry(twRect(180, 630, 2340, 870));
    m_cboSpeed = makeList(fraSpeed, QStringLiteral("cboSpeed"), 375, 330, 1695);

    auto *fraConnection = make<QGroupBox>(fra, QStringLiteral("fraConnection"),
                                          QStringLiteral("Connection Preferences"));
    fraConnection->setGeometry(twRect(180, 1635, 2325, 1770));
    makeLabel(fraConnection, QStringLiteral("Label3"), QStringLiteral("Data Bits:"), twRect(180, 375, 855, 315));
    m_cboDataBits = makeList(fraConnection, QStringLiteral("cboDataBits"), 1050, 330, 1140);
    makeLabel(fraConnection, QStringLiteral("Label4"), QStringLiteral("Parity:"), twRect(180, 855, 855, 315));
    m_cboParity = makeList(fraConnection, QStringLiteral("cboParity"), 1050, 810, 1140);
    makeLabel(fraConnection, QStringLiteral("Label5"), QStringLiteral("Stop Bits:"), twRect(180, 1320, 855, 315));
    m_cboStopBits = makeList(fraConnection, QStringLiteral("cboStopBits"), 1050, 1260, 1140);

    auto *fraEcho = make<QGroupBox>(fra, QStringLiteral("fraEcho"), QStringLiteral("&Echo"));
    fraEcho->setGeometry(twRect(2595, 630, 1590, 870));
    m_optEcho[0] = make<QRadioButton>(fraEcho, QStringLiteral("optEcho0"), QStringLiteral("Off"));
    m_optEcho[0]->setGeometry(twRect(135, 360, 660, 315));
    m_optEcho[1] = make<QRadioButton>(fraEcho, QStringLiteral("optEcho1"), QStringLiteral("On"));
    m_optEcho[1]->setGeometry(twRect(795, 420, 735, 315));

    auto *fraFlow = make<QGroupBox>(fra, QStringLiteral("fraFlow"), QStringLiteral("&Flow Control"));
    fraFlow->setGeometry(twRect(2595, 1635, 1620, 1770));
    const QString flowCaptions[4] = {QStringLiteral("None"), QStringLiteral("Xon/Xoff"),
                                     QStringLiteral("RTS"), QStringLiteral("Xon/RTS")};
    for (int i = 0; i < 4; ++i) {
        m_optFlow[i] = make<QRadioButton>(fraFlow, QStringLiteral("optFlow%1").arg(i), flowCaptions[i]);
        m_optFlow[i]->setGeometry(twRect(180, 345 + 300 * i, 1380, 300));
        // Clicked by the operator or selected by LoadPropertySettings: the option's Click.
        connect(m_optFlow[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                m_flowChoice = i;
        });
    }
    for (int i = 0; i < 2; ++i) {
        connect(m_optEcho[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                m_echoChoice = (i == 1);
        });
    }

    m_cmdOK = make<QPushButton>(fra, QStringLiteral("cmdOK"), QStringLiteral("OK"));
    m_cmdOK->setGeometry(twRect(4335, 705, 1080, 300));
    m_cmdOK->setDefault(true);
    m_cmdCancel = make<QPushButton>(fra, QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    m_cmdCancel->setGeometry(twRect(4335, 1065, 1080, 300));
    m_cmdCancel->setAutoDefault(false);

    connect(m_cmdOK, &QPushButton::clicked, this, &PropertiesDialog::cmdOKClick);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cboPort, &QComboBox::currentIndexChanged, this, &PropertiesDialog::showPortDevice);
}

void PropertiesDialog::showPortDevice(int index)
{
    const QString device = index >= 0 ? m_store.portDevice(index + 1) : QString();
    m_lblPortDevice->setText(device);
    m_lblPortDevice->setToolTip(device);
}

void PropertiesDialog::LoadPropertySettings()
{
    showConfiguration(m_shown);
}

void PropertiesDialog::showConfiguration(const PortProperties &p)
{
    showConfiguration(p.settings, p.commPort, p.handshaking, p.echo);
}

void PropertiesDialog::showConfiguration(const QString &s, int commPort, int handshaking, bool echo)
{
    const auto fill = [](QComboBox *box, const QStringList &entries) {
        box->clear();
        box->addItems(entries);
    };
    QStringList ports;
    for (int k = 1; k <= 16; ++k)
        ports << QStringLiteral("Com%1").arg(k);
    fill(m_cboPort, ports);
    fill(m_cboSpeed, {QStringLiteral("110"), QStringLiteral("300"), QStringLiteral("600"),
                      QStringLiteral("1200"), QStringLiteral("2400"), QStringLiteral("4800"),
                      QStringLiteral("9600"), QStringLiteral("14400"), QStringLiteral("19200"),
                      QStringLiteral("28800"), QStringLiteral("38400"), QStringLiteral("56000"),
                      QStringLiteral("57600"), QStringLiteral("115200"), QStringLiteral("128000"),
                      QStringLiteral("256000")});
    fill(m_cboDataBits, {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                         QStringLiteral("7"), QStringLiteral("8")});
    fill(m_cboParity, {QStringLiteral("Even"), QStringLiteral("Odd"), QStringLiteral("None"),
                       QStringLiteral("Mark"), QStringLiteral("Space")});
    fill(m_cboStopBits, {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")});

    // The settings string is read by positions from its end: "<speed>,<parity>,<data>,<stop>",
    // where the stop bits take three characters when they are "1.5".
    const int n = s.size();
    const int off = s.contains(QLatin1Char('.')) ? 2 : 0;
    const int speedLength = n - off - 6;
    selectText(m_cboSpeed, speedLength > 0 ? s.left(speedLength) : QString());

    int parity = -1;
    switch (charAt(s, n - off - 4).unicode()) {
    case 'e': parity = 0; break;
    case 'o': parity = 1; break;
    case 'n': parity = 2; break;
    case 'm': parity = 3; break;
    case 's': parity = 4; break;
    default: break;
    }
    m_cboParity->setCurrentIndex(parity);

    const QChar dataBits = charAt(s, n - off - 2);
    selectText(m_cboDataBits, dataBits.isNull() ? QString() : QString(dataBits));
    selectText(m_cboStopBits, n > 0 ? s.right(off + 1) : QString());

    m_cboPort->setCurrentIndex(commPort >= 1 && commPort <= 16 ? commPort - 1 : -1);
    showPortDevice(m_cboPort->currentIndex());

    if (handshaking >= 0 && handshaking <= 3)
        m_optFlow[handshaking]->setChecked(true);
    m_optEcho[echo ? 1 : 0]->setChecked(true);
}

PortProperties PropertiesDialog::choice() const
{
    PortProperties p;
    p.settings = m_cboSpeed->currentText().trimmed() + QLatin1Char(',')
        + m_cboParity->currentText().left(1) + QLatin1Char(',')
        + m_cboDataBits->currentText().trimmed() + QLatin1Char(',')
        + m_cboStopBits->currentText().trimmed();
    p.commPort = m_cboPort->currentIndex() + 1;   // 0 without a selection
    p.handshaking = m_flowChoice;
    p.echo = m_echoChoice;
    return p;
}

void PropertiesDialog::cmdOKClick()
{
    // A failing test of the OK sequence leaves the dialog open.
    if (!m_ok || m_ok(choice()))
        accept();
}

void PropertiesDialog::keyPressEvent(QKeyEvent *event)
{
    // No button answers Escape: only Cancel and the title bar's close button discard the choices.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void PropertiesDialogEditor::edit(const PortProperties &shown,
                                  const std::function<bool(const PortProperties &)> &ok)
{
    PropertiesDialog dialog(shown, m_store, ok, m_parent);
    dialog.exec();
}
