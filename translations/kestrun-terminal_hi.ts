<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="hi_IN" sourcelanguage="en">
<context>
    <name>Command</name>
    <message>
        <source>&amp;Open Log File...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Log File...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Close Log File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close Log File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Import...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save a Copy of the Election Database...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Transmit Text File...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Transmit Text File...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port &amp;Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Properties...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Properties...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;InputLen...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;RThreshold...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;SThreshold...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>P&amp;arityReplace...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;DTREnable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;CDHolding...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CTSH&amp;olding...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DSRHo&amp;lding...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Dial Phone Number...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dial Phone Number...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Hang Up Phone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hang Up Phone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Voters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Candidates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send Again from the &amp;First Record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Abandon Results Collection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Start a New Collection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Prepare Results Rows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Results Rep&amp;ort...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mark Results as Cer&amp;tified...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Undo Results Certification...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ce&amp;ntral Results...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Monitor Pane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Traffic as &amp;Hex</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Clear Traffic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save Traffic As...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Log Traffic to File...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Booths</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Keyboard Reference</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About Kestrun Terminal</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DisplayText</name>
    <message>
        <source>%1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 min %2 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;CommPort</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;MSComm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;System Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The language could not be saved in the settings file %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The language changes when Kestrun Terminal is started again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tool bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Toggles Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port open (click to close it)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port closed (click to open it)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Communications Port Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Voter and candidate loads: where they stand, how they ended</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Candidates: record 88,888 of 88,888</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Communications Port Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings: 115200,n,8,1.5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forwarding to the central results server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Central: 8,888 waiting, last sent 88:88:88</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device and its settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modem lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bytes received and sent since the port opened</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RX 8,888,888 · TX 8,888,888</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hex</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save As...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log to File...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bytes received and sent: none, the port is closed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bytes received and sent: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: port closed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> on</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modem lines: not available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DTR, RTS, CTS, CD, DSR and RI are not available on this device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modem lines: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>City</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Booth No</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ward No:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No.of Seats</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No.of Cand</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>seats</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The number of seats: sent to the unit when it asks ($11) during a voter load</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The number of candidates: sent to the unit when it asks ($12) during a voter load</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Where the recordset of %1 in election1.mdb stands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Abandon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Abandon the results collection in progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;h3&gt;Keyboard&lt;/h3&gt;&lt;p&gt;Alt and the underlined letter opens a menu; in an open menu the underlined letter runs the item. F1 shows this page.&lt;/p&gt;&lt;p&gt;In the terminal views every key goes to the unit, Ctrl+letters included (as control characters): there a command&apos;s shortcut is Ctrl+Shift+letter.&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keyboard Reference - Kestrun Terminal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Kestrun Terminal %1&lt;/b&gt;&lt;p&gt;The host end of a serial line to an election booth unit: it loads the unit with the voter and candidate lists and collects its vote counts.&lt;/p&gt;&lt;p&gt;Licence: GPL-3.0-or-later (the GNU General Public License, version 3 or any later version). It comes with no warranty.&lt;/p&gt;&lt;p&gt;Data folder: %2&lt;br&gt;Election database: %3&lt;br&gt;Settings: %4&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About Kestrun Terminal</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ToolCommandLine</name>
    <message>
        <source>The language of the messages: en, hi or mr (default: the system&apos;s).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2
Try &quot;%1 --help&quot;.
</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
