// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/propertiesdialog.h"

#include "config/settingsstore.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Builds the port properties dialog in code and translates between a PortProperties and its
// widgets. The constructor lays out the widgets and connects their signals, loads the found
// devices, then fills the lists and selects the shown values. Signals keep the flow and echo
// members and the device description in step with the widgets. On OK, choice() composes a
// PortProperties from the widgets and the handler decides whether the dialog closes. List
// positions carry meaning: the port index is the port number less one, and the parity index stands
// for a letter.
template <typename W, typename... Args> W *make(QWidget *parent, const QString &name, Args &&...args)
{
    auto *w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(name);
    return w;
}

// Not editable, so the current text is one of the entries, or empty when nothing is selected.
QComboBox *makeList(QWidget *parent, const QString &name)
{
    auto *box = make<QComboBox>(parent, name);
    box->setEditable(false);
    return box;
}

void selectText(QComboBox *box, const QString &text)
{
    // findText gives -1 when nothing matches, which clears the selection. In the speed list "9600"
    // selects index 6, while "1234" leaves the list without a choice.
    box->setCurrentIndex(text.isEmpty() ? -1 : box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// The character at a position counted from 1, or the null character outside the text.
QChar charAt(const QString &s, int position)
{
    return position >= 1 && position <= s.size() ? s.at(position - 1) : QChar();
}

// An entry's detail (the device behind a "Com" entry, the maker and product of a device) shown
// beside its text in the drop-down list; the entry's own text stays what it is.
constexpr int DetailRole = Qt::UserRole + 1;

// Changes the text at painting time and not in the model, so findText and currentText still work
// with the bare entry, such as "Com1".
class DetailDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base class must run first: it fills option->text from the model, and the detail is
        // appended to that.
        QStyledItemDelegate::initStyleOption(option, index);
        const QString detail = index.data(DetailRole).toString();
        if (!detail.isEmpty() && detail != option->text)
            option->text += QStringLiteral("    ") + detail;
    }
};

// The drop-down list as wide as its widest entry with its detail, so that none is cut.
void fitPopup(QComboBox *box)
{
    // Measures the same text that DetailDelegate composes, with the same four blanks. Change both
    // together, or long entries are cut.
    const QFontMetrics fm(box->view()->font());
    int widest = box->width();
    for (int i = 0; i < box->count(); ++i) {
        QString text = box->itemText(i);
        const QString detail = box->itemData(i, DetailRole).toString();
        if (!detail.isEmpty() && detail != text)
            text += QStringLiteral("    ") + detail;
        // The 48 pixels are added to the text width, which does not include the view's margins or
        // a scroll bar.
        widest = std::max(widest, fm.horizontalAdvance(text) + 48);
    }
    box->view()->setMinimumWidth(widest);
}

}   // namespace

PropertiesDialog::PropertiesDialog(const PortProperties &shown, const SettingsStore &store, OkHandler ok,
                                   QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                  | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_shown(shown), m_store(store), m_ok(std::move(ok))
{
    setObjectName(QStringLiteral("frmProperties"));
    setWindowTitle(tr("CommPort Properties"));
    // The order matters: the widgets and connections must exist before the devices are loaded, and
    // m_found must be filled before the first device text is set, because describe() looks it up
    // there.
    buildLayout();
    setFoundDevices(DeviceCatalog::devices());

    LoadPropertySettings();
    // Load: centre on the screen at the size the layout needs.
    adjustSize();
    if (QScreen *s = screen()) {
        const QRect area = s->availableGeometry();
        // Starts from the area's own corner, which need not be 0,0 on a second screen. An area
        // 1920 wide starting at 1920 puts a dialog 400 wide at 1920 + 760 = 2680.
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
}

PropertiesDialog::~PropertiesDialog() = default;

void PropertiesDialog::buildLayout()
{
    auto *outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize);   // a fixed dialog border, at the size it needs
    m_tabSettings = make<QTabWidget>(this, QStringLiteral("tabSettings"));
    outer->addWidget(m_tabSettings);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabProperties"));
    m_tabSettings->addTab(page, tr("Properties"));
    auto *pageLayout = new QVBoxLayout(page);

    // fraSettings fills the tab's client area.
    m_fraSettings = make<QFrame>(page, QStringLiteral("fraSettings"));
    m_fraSettings->setFrameShape(QFrame::NoFrame);
    pageLayout->addWidget(m_fraSettings);
    QWidget *fra = m_fraSettings;
    auto *columns = new QHBoxLayout(fra);
    columns->setContentsMargins(0, 0, 0, 0);
    auto *left = new QVBoxLayout;
    columns->addLayout(left, 1);

    // The port number and the device behind it.
    auto *portGrid = new QGridLayout;
    portGrid->setHorizontalSpacing(8);
    auto *label1 = make<QLabel>(fra, QStringLiteral("Label1"), tr("&Port:"));
    m_cboPort = makeList(fra, QStringLiteral("cboPort"));
    // A view does not take ownership of its delegate, so the combo box is made its parent and
    // deletes it.
    m_cboPort->setItemDelegate(new DetailDelegate(m_cboPort));
    m_cboPort->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    label1->setBuddy(m_cboPort);
    portGrid->addWidget(label1, 0, 0);
    portGrid->addWidget(m_cboPort, 0, 1, Qt::AlignLeft);
    auto *label2 = make<QLabel>(fra, QStringLiteral("Label2"), tr("&Device:"));
    m_cboDevice = make<QComboBox>(fra, QStringLiteral("cboDevice"));
    m_cboDevice->setEditable(true);   // a device that is not plugged in now may be typed
    // Pressing Enter on a typed name leaves it in the edit field without adding it to the list.
    m_cboDevice->setInsertPolicy(QComboBox::NoInsert);
    m_cboDevice->setItemDelegate(new DetailDelegate(m_cboDevice));
    m_cboDevice->setToolTip(tr("The device behind the chosen port number; a USB adapter is "
                               "best named by its /dev/serial/by-id link, which stays the same "
                               "in any socket"));
    // Wide enough for a /dev/serial/by-id name of a common adapter.
    m_cboDevice->setMinimumWidth(fontMetrics().horizontalAdvance(
                                     QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"))
                                 + 40);
    label2->setBuddy(m_cboDevice);
    portGrid->addWidget(label2, 1, 0);
    portGrid->addWidget(m_cboDevice, 1, 1);
    m_lblPortDevice = make<QLabel>(fra, QStringLiteral("lblPortDevice"));
    m_lblPortDevice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lblPortDevice->setWordWrap(true);
    m_lblPortDevice->setEnabled(false);   // shown greyed: it describes, it is not a choice
    portGrid->addWidget(m_lblPortDevice, 2, 1);
    portGrid->setColumnStretch(1, 1);
    left->addLayout(portGrid);

    auto *frames = new QGridLayout;
    // Radio buttons exclude one another within the same parent. The group boxes for echo and flow
    // therefore keep the two choices independent.
    auto *fraSpeed = make<QGroupBox>(fra, QStringLiteral("fraSpeed"), tr("Maximum Speed"));
    auto *speedLayout = new QVBoxLayout(fraSpeed);
    m_cboSpeed = makeList(fraSpeed, QStringLiteral("cboSpeed"));
    speedLayout->addWidget(m_cboSpeed);
    frames->addWidget(fraSpeed, 0, 0);

    auto *fraEcho = make<QGroupBox>(fra, QStringLiteral("fraEcho"), tr("&Echo"));
    auto *echoLayout = new QHBoxLayout(fraEcho);   // Off and On on one line
    m_optEcho[0] = make<QRadioButton>(fraEcho, QStringLiteral("optEcho0"), tr("Off"));
    m_optEcho[1] = make<QRadioButton>(fraEcho, QStringLiteral("optEcho1"), tr("On"));
    echoLayout->addWidget(m_optEcho[0]);
    echoLayout->addWidget(m_optEcho[1]);
    echoLayout->addStretch(1);
    frames->addWidget(fraEcho, 0, 1);

    auto *fraConnection = make<QGroupBox>(fra, QStringLiteral("fraConnection"), tr("Connection Preferences"));
    auto *form = new QFormLayout(fraConnection);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_cboDataBits = makeList(fraConnection, QStringLiteral("cboDataBits"));
    m_cboParity = makeList(fraConnection, QStringLiteral("cboParity"));
    m_cboStopBits = makeList(fraConnection, QStringLiteral("cboStopBits"));
    form->addRow(make<QLabel>(fraConnection, QStringLiteral("Label3"), tr("Data Bits:")), m_cboDataBits);
    form->addRow(make<QLabel>(fraConnection, QStringLiteral("Label4"), tr("Parity:")), m_cboParity);
    form->addRow(make<QLabel>(fraConnection, QStringLiteral("Label5"), tr("Stop Bits:")), m_cboStopBits);
    frames->addWidget(fraConnection, 1, 0);

    auto *fraFlow = make<QGroupBox>(fra, QStringLiteral("fraFlow"), tr("&Flow Control"));
    auto *flowLayout = new QVBoxLayout(fraFlow);
    // In the order of the handshaking codes 0 to 3, since the option's index is stored as the
    // code.
    const QString flowCaptions[4] = {tr("None"), tr("Xon/Xoff"), tr("RTS"), tr("Xon/RTS")};
    for (int i = 0; i < 4; ++i) {
        m_optFlow[i] = make<QRadioButton>(fraFlow, QStringLiteral("optFlow%1").arg(i), flowCaptions[i]);
        flowLayout->addWidget(m_optFlow[i], 0, Qt::AlignLeft);   // the click area is the option itself
        // Clicked by the operator or selected by LoadPropertySettings: the option's Click.
        connect(m_optFlow[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // A change of choice emits toggled twice, once for the option switched off and once
            // for the one switched on; the second carries the new value.
            if (on)
                m_flowChoice = i;
        });
    }
    frames->addWidget(fraFlow, 1, 1);
    frames->setColumnStretch(0, 1);
    frames->setColumnStretch(1, 1);
    left->addLayout(frames);
    for (int i = 0; i < 2; ++i) {
        connect(m_optEcho[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                m_echoChoice = (i == 1);
        });
    }

    m_chkReconnect =
        make<QCheckBox>(fra, QStringLiteral("chkReconnect"), tr("&Reopen the port when its device comes back"));
    left->addWidget(m_chkReconnect);

    auto *buttons = new QVBoxLayout;
    m_cmdOK = make<QPushButton>(fra, QStringLiteral("cmdOK"), tr("OK"));
    m_cmdOK->setDefault(true);
    m_cmdCancel = make<QPushButton>(fra, QStringLiteral("cmdCancel"), tr("Cancel"));
    // Without this, Cancel would become the default button while it has the focus, and Enter would
    // discard the choices.
    m_cmdCancel->setAutoDefault(false);
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);
    buttons->addStretch(1);
    columns->addLayout(buttons);

    connect(m_cmdOK, &QPushButton::clicked, this, &PropertiesDialog::cmdOKClick);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Also emitted while the port list is cleared and refilled, so showPortDevice must cope with
    // index -1.
    connect(m_cboPort, &QComboBox::currentIndexChanged, this, &PropertiesDialog::showPortDevice);
    // Reacts to typing, to picking an entry and to setEditText, so the description follows the
    // device text however it changes.
    connect(m_cboDevice, &QComboBox::currentTextChanged, this, [this](const QString &name) {
        const QString about = DeviceCatalog::describe(name, m_found);
        m_lblPortDevice->setText(about);
        m_lblPortDevice->setToolTip(about);
    });
}

void PropertiesDialog::setFoundDevices(const QList<DeviceCatalog::Device> &found)
{
    m_found = found;
    // Taken before clear(), which empties the edit field too. A device typed by hand thus survives
    // a new list.
    const QString typed = m_cboDevice->currentText();
    m_cboDevice->clear();
    for (const DeviceCatalog::Device &d : found) {
        m_cboDevice->addItem(d.name);
        // The detail beside the name says what the name does not: the device's own name once.
        QStringList parts = d.description.split(QStringLiteral(", "));
        // For a device named /dev/ttyUSB0 described as "Adapter, /dev/ttyUSB0", the detail becomes
        // "Adapter". The tooltip keeps the whole description.
        parts.removeAll(d.name);
        m_cboDevice->setItemData(m_cboDevice->count() - 1, parts.join(QStringLiteral(", ")), DetailRole);
        m_cboDevice->setItemData(m_cboDevice->count() - 1, d.description, Qt::ToolTipRole);
    }
    fitPopup(m_cboDevice);
    // Filling the empty box selects its first entry. The selection is dropped first and the text
    // set afterwards, because dropping it clears the edit field.
    m_cboDevice->setCurrentIndex(-1);
    m_cboDevice->setEditText(typed);
}

// Index 3 is Com4, so the number looked up is index + 1. Text typed for the previously chosen port
// is replaced, and without a selection the field becomes empty.
void PropertiesDialog::showPortDevice(int index)
{
    // The device stored for the chosen number; choosing another one maps the number to it at OK.
    m_cboDevice->setEditText(index >= 0 ? m_store.portDevice(index + 1) : QString());
}

void PropertiesDialog::LoadPropertySettings()
{
    // Shows the configuration copied at construction, so calling this again discards what was
    // changed in the widgets since then.
    showConfiguration(m_shown);
}

void PropertiesDialog::showConfiguration(const PortProperties &p)
{
    // The device in p is not used here: the call looks it up in the store by port number.
    showConfiguration(p.settings, p.commPort, p.handshaking, p.echo);
    m_chkReconnect->setChecked(p.reconnect);
}

// Fills the lists before selecting in them, since a selection made earlier would be lost with the
// old entries. Nothing from an earlier call is kept in the lists, so it may be called repeatedly.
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
    // Item data belongs to existing entries, so this follows the filling; the popup is measured
    // after that because its width includes the details.
    for (int k = 1; k <= 16; ++k)
        m_cboPort->setItemData(k - 1, m_store.portDevice(k), DetailRole);
    fitPopup(m_cboPort);
    fill(m_cboSpeed,
         {QStringLiteral("110"), QStringLiteral("300"), QStringLiteral("600"), QStringLiteral("1200"),
          QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("14400"),
          QStringLiteral("19200"), QStringLiteral("28800"), QStringLiteral("38400"), QStringLiteral("56000"),
          QStringLiteral("57600"), QStringLiteral("115200"), QStringLiteral("128000"), QStringLiteral("256000")});
    fill(m_cboDataBits,
         {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")});
    // The names are translated, so the position is what counts. The switch below and the letters
    // in parityLetter() rely on this order.
    fill(m_cboParity, {tr("Even"), tr("Odd"), tr("None"), tr("Mark"), tr("Space")});
    fill(m_cboStopBits, {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")});

    // The settings string is read by positions from its end: "<speed>,<parity>,<data>,<stop>",
    // where the stop bits take three characters when they are "1.5".
    const int n = s.size();
    const int off = s.contains(QLatin1Char('.')) ? 2 : 0;
    const int speedLength = n - off - 6;
    // A text too short to hold a speed gives a length of zero or less. That must not reach left(),
    // which returns the whole string for a negative length.
    selectText(m_cboSpeed, speedLength > 0 ? s.left(speedLength) : QString());

    int parity = -1;
    // Outside the text charAt gives the null character, which falls to default and leaves parity
    // at -1, no selection.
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
    // A null character put into a QString would make a text of length one, not an empty one, hence
    // the test.
    selectText(m_cboDataBits, dataBits.isNull() ? QString() : QString(dataBits));
    selectText(m_cboStopBits, n > 0 ? s.right(off + 1) : QString());

    m_cboPort->setCurrentIndex(commPort >= 1 && commPort <= 16 ? commPort - 1 : -1);
    // Called outright because currentIndexChanged is not emitted when the index was already right,
    // and the device field must show the stored device even then.
    showPortDevice(m_cboPort->currentIndex());

    // An unknown code such as -1 checks no option, and m_flowChoice keeps the value it had, 0 in a
    // new dialog.
    if (handshaking >= 0 && handshaking <= 3)
        m_optFlow[handshaking]->setChecked(true);
    m_optEcho[echo ? 1 : 0]->setChecked(true);
}

namespace {

// The parity's letter in the settings text, by the list's order (the names are translated).
QString parityLetter(int index)
{
    // Index 2, "None", gives "N". Without a selection the index is -1 and the result is the empty
    // text.
    return index >= 0 && index < 5 ? QString(QLatin1Char("EONMS"[index])) : QString();
}

}   // namespace

PortProperties PropertiesDialog::choice() const
{
    PortProperties p;
    // With 9600, None, 8 and 1 selected this gives "9600,N,8,1". The commas stay even where a list
    // has no selection, for example ",N,8,1" without a speed.
    p.settings = m_cboSpeed->currentText().trimmed() + QLatin1Char(',') + parityLetter(m_cboParity->currentIndex())
        + QLatin1Char(',') + m_cboDataBits->currentText().trimmed() + QLatin1Char(',')
        + m_cboStopBits->currentText().trimmed();
    p.commPort = m_cboPort->currentIndex() + 1;   // 0 without a selection
    p.handshaking = m_flowChoice;
    p.echo = m_echoChoice;
    // A device belongs to a port number, so text left in the field is dropped when no port is
    // chosen.
    p.device = p.commPort >= 1 ? m_cboDevice->currentText().trimmed() : QString();
    p.reconnect = m_chkReconnect->isChecked();
    return p;
}

// The handler runs while the dialog is still open, so its warnings appear over it and the choices
// remain for another try. Without a handler OK simply closes.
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
        // QDialog would reject on Escape, so the event is accepted here and not passed on. Escape
        // with a modifier still goes to the base class.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void PropertiesDialogEditor::edit(const PortProperties &shown, const std::function<bool(const PortProperties &)> &ok)
{
    // The result of exec() is not needed: the choice has already gone through ok by the time the
    // dialog closes. exec() returns after closing, so the dialog can live on the stack and borrow
    // the store.
    PropertiesDialog dialog(shown, m_store, ok, m_parent);
    dialog.exec();
}
