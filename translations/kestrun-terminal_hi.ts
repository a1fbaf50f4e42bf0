<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="hi_IN" sourcelanguage="en">
<context>
    <name>BoothBoard</name>
    <message>
        <source>not known here (no central server is configured)</source>
        <translation>यहाँ ज्ञात नहीं (कोई केंद्रीय सर्वर तय नहीं है)</translation>
    </message>
    <message>
        <source>not known: %1</source>
        <translation>ज्ञात नहीं: %1</translation>
    </message>
    <message>
        <source>read from the central server at %1</source>
        <translation>%1 पर केंद्रीय सर्वर से पढ़ा</translation>
    </message>
    <message>
        <source>conflict at the district</source>
        <translation>ज़िले में टकराव</translation>
    </message>
    <message>
        <source>negative count</source>
        <translation>ऋणात्मक गिनती</translation>
    </message>
    <message>
        <source>pending mark</source>
        <translation>लंबित निशान</translation>
    </message>
    <message>
        <source>collected again</source>
        <translation>दोबारा एकत्रित</translation>
    </message>
    <message>
        <source>in progress</source>
        <translation>जारी</translation>
    </message>
    <message>
        <source>not started</source>
        <translation>शुरू नहीं हुआ</translation>
    </message>
    <message>
        <source>in more than one ward of VotersList (%1)</source>
        <translation>VotersList के एक से अधिक वार्ड में (%1)</translation>
    </message>
    <message>
        <source>not in VotersList</source>
        <translation>VotersList में नहीं</translation>
    </message>
    <message>
        <source>%1 votes stored, more than the %2 voters registered</source>
        <translation>%1 मत सहेजे गए, %2 पंजीकृत मतदाता से अधिक</translation>
    </message>
    <message>
        <source>collected %1 times, %2</source>
        <translation>%1 बार एकत्रित, %2</translation>
    </message>
    <message>
        <source>the hosts&apos; counts differ: %1</source>
        <translation>कंप्यूटरों की गिनती अलग है: %1</translation>
    </message>
    <message>
        <source>negative count (candidate %1)</source>
        <translation>ऋणात्मक गिनती (उम्मीदवार %1)</translation>
    </message>
    <message>
        <source>pending mark (candidate %1)</source>
        <translation>लंबित निशान (उम्मीदवार %1)</translation>
    </message>
    <message>
        <source>count %1 for candidate %2 echoed, acknowledgement not recorded; collect this booth again</source>
        <translation>उम्मीदवार %2 की गिनती %1 लौटाई गई, पुष्टि दर्ज नहीं हुई; इस बूथ का संग्रह दोबारा करें</translation>
    </message>
    <message>
        <source>in progress (candidate %1 of %2)</source>
        <translation>जारी (%2 में से उम्मीदवार %1)</translation>
    </message>
    <message>
        <source>incomplete (stopped at candidate %1)</source>
        <translation>अधूरा (उम्मीदवार %1 पर रुका)</translation>
    </message>
    <message>
        <source>abandoned: %1</source>
        <translation>छोड़ा गया: %1</translation>
    </message>
    <message>
        <source>no end recorded: the program ended during it</source>
        <translation>अंत दर्ज नहीं: इसी बीच प्रोग्राम बंद हो गया</translation>
    </message>
    <message>
        <source>no end recorded: still running, or the program ended during it</source>
        <translation>अंत दर्ज नहीं: अभी चल रहा है, या इसी बीच प्रोग्राम बंद हो गया</translation>
    </message>
    <message>
        <source>counts stored (no audit trail)</source>
        <translation>गिनती सहेजी गई (ऑडिट ट्रेल नहीं)</translation>
    </message>
    <message>
        <source>the database has no audit trail: whether the collection completed is not known</source>
        <translation>डेटाबेस में ऑडिट ट्रेल नहीं है: संग्रह पूरा हुआ या नहीं, यह ज्ञात नहीं</translation>
    </message>
    <message>
        <source>; %1 above the voters registered</source>
        <translation>; %1 पंजीकृत मतदाता से अधिक</translation>
    </message>
    <message>
        <source>the database has no audit trail: no collection can be shown complete</source>
        <translation>डेटाबेस में ऑडिट ट्रेल नहीं है: कोई संग्रह पूरा नहीं दिखाया जा सकता</translation>
    </message>
    <message>
        <source>booth %1: counts stored, but the booth is not in VotersList</source>
        <translation>बूथ %1: गिनती सहेजी गई, लेकिन बूथ VotersList में नहीं है</translation>
    </message>
    <message>
        <source>booth %1: %2</source>
        <translation>बूथ %1: %2</translation>
    </message>
    <message>
        <source>voters registered</source>
        <translation>पंजीकृत मतदाता</translation>
    </message>
    <message>
        <source>VotersList lists no booth</source>
        <translation>VotersList में कोई बूथ नहीं है</translation>
    </message>
    <message>
        <source>State</source>
        <translation>स्थिति</translation>
    </message>
    <message>
        <source>Ward</source>
        <translation>वार्ड</translation>
    </message>
    <message>
        <source>Booth</source>
        <translation>बूथ</translation>
    </message>
    <message>
        <source>Coll.</source>
        <translation>संग्रह</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>शुरू</translation>
    </message>
    <message>
        <source>Ended</source>
        <translation>समाप्त</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>कुल</translation>
    </message>
    <message>
        <source>Registered</source>
        <translation>पंजीकृत</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>टिप्पणी</translation>
    </message>
    <message>
        <source>District: %1</source>
        <translation>ज़िला: %1</translation>
    </message>
    <message>
        <source>Results certified at %1 (%2)
</source>
        <translation>परिणाम %1 पर प्रमाणित (%2)
</translation>
    </message>
    <message>
        <source>Results not certified
</source>
        <translation>परिणाम प्रमाणित नहीं
</translation>
    </message>
    <message>
        <source>incomplete</source>
        <translation>अधूरा</translation>
    </message>
    <message>
        <source>complete</source>
        <translation>पूरा</translation>
    </message>
</context>
<context>
    <name>BoothBoardModel</name>
    <message>
        <source>State</source>
        <translation>स्थिति</translation>
    </message>
    <message>
        <source>Ward</source>
        <translation>वार्ड</translation>
    </message>
    <message>
        <source>Booth</source>
        <translation>बूथ</translation>
    </message>
    <message>
        <source>Collections</source>
        <translation>संग्रह</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>शुरू</translation>
    </message>
    <message>
        <source>Ended</source>
        <translation>समाप्त</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>कुल</translation>
    </message>
    <message>
        <source>Registered</source>
        <translation>पंजीकृत</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>टिप्पणी</translation>
    </message>
    <message>
        <source>the database could not be read</source>
        <translation>डेटाबेस पढ़ा नहीं जा सका</translation>
    </message>
    <message>
        <source>Reading the booths...</source>
        <translation>बूथ पढ़े जा रहे हैं...</translation>
    </message>
    <message>
        <source>The booths cannot be read: %1</source>
        <translation>बूथ पढ़े नहीं जा सकते: %1</translation>
    </message>
    <message>
        <source>; district: %1</source>
        <translation>; ज़िला: %1</translation>
    </message>
    <message>
        <source>; results certified at %1 (%2)</source>
        <translation>; परिणाम %1 पर प्रमाणित (%2)</translation>
    </message>
    <message>
        <source>last collection started %1 UTC</source>
        <translation>पिछला संग्रह %1 UTC पर शुरू हुआ</translation>
    </message>
    <message>
        <source>ended %1 UTC</source>
        <translation>%1 UTC पर समाप्त</translation>
    </message>
</context>
<context>
    <name>BoothBoardView</name>
    <message>
        <source>Booths</source>
        <translation>बूथ</translation>
    </message>
</context>
<context>
    <name>BulkWriter</name>
    <message>
        <source>%1: not a SQLite connection</source>
        <translation>%1: SQLite कनेक्शन नहीं है</translation>
    </message>
    <message>
        <source>cannot start writing</source>
        <translation>लिखना शुरू नहीं हो सकता</translation>
    </message>
    <message>
        <source>%1: %2 is not a table of the election database</source>
        <translation>%1: %2 चुनाव डेटाबेस की तालिका नहीं है</translation>
    </message>
    <message>
        <source>cannot remove the rows of %1</source>
        <translation>%1 की पंक्तियाँ हटाई नहीं जा सकतीं</translation>
    </message>
    <message>
        <source>cannot write to %1</source>
        <translation>%1 में लिखा नहीं जा सकता</translation>
    </message>
    <message>
        <source>%1: no table to write to</source>
        <translation>%1: लिखने के लिए कोई तालिका नहीं</translation>
    </message>
    <message>
        <source>%1: the rows cannot be saved: %2</source>
        <translation>%1: पंक्तियाँ सहेजी नहीं जा सकतीं: %2</translation>
    </message>
</context>
<context>
    <name>CentralDialog</name>
    <message>
        <source>Connected to PostgreSQL %1, but %2</source>
        <translation>PostgreSQL %1 से जुड़ गए, लेकिन %2</translation>
    </message>
    <message>
        <source>Connected to PostgreSQL %1 at %2: the central schema is there and this host is enrolled to forward its results as %3.</source>
        <translation>%2 पर PostgreSQL %1 से जुड़ गए: केंद्रीय ढांचा मौजूद है और यह कंप्यूटर अपने परिणाम %3 के नाम से भेजने के लिए पंजीकृत है।</translation>
    </message>
    <message>
        <source>Central Results</source>
        <translation>केंद्रीय परिणाम</translation>
    </message>
    <message>
        <source>empty: forwarding off</source>
        <translation>खाली: भेजना बंद</translation>
    </message>
    <message>
        <source>empty: keep the password file as it is</source>
        <translation>खाली: पासवर्ड फ़ाइल जैसी है वैसी रहे</translation>
    </message>
    <message>
        <source>the line kt-central add-host printed for this host</source>
        <translation>इस कंप्यूटर के लिए kt-central add-host ने जो पंक्ति छापी</translation>
    </message>
    <message>
        <source>Apply Enrolment</source>
        <translation>पंजीकरण लागू करें</translation>
    </message>
    <message>
        <source>Server host:</source>
        <translation>सर्वर होस्ट:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>पोर्ट:</translation>
    </message>
    <message>
        <source>Database:</source>
        <translation>डेटाबेस:</translation>
    </message>
    <message>
        <source>User:</source>
        <translation>उपयोगकर्ता:</translation>
    </message>
    <message>
        <source>TLS mode:</source>
        <translation>TLS मोड:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>पासवर्ड:</translation>
    </message>
    <message>
        <source>This host&apos;s name:</source>
        <translation>इस कंप्यूटर का नाम:</translation>
    </message>
    <message>
        <source>This host&apos;s id:</source>
        <translation>इस कंप्यूटर की पहचान संख्या:</translation>
    </message>
    <message>
        <source>This host&apos;s key:</source>
        <translation>इस कंप्यूटर की कुंजी:</translation>
    </message>
    <message>
        <source>Enrolment:</source>
        <translation>पंजीकरण:</translation>
    </message>
    <message>
        <source>A password typed here is kept only in %1 (readable by you alone).</source>
        <translation>यहाँ लिखा पासवर्ड केवल %1 में रखा जाता है (जिसे केवल आप पढ़ सकते हैं)।</translation>
    </message>
    <message>
        <source>Enter the server&apos;s host first.</source>
        <translation>पहले सर्वर का होस्ट लिखें।</translation>
    </message>
    <message>
        <source>Connecting to %1 ...</source>
        <translation>%1 से जुड़ रहे हैं ...</translation>
    </message>
    <message>
        <source>This is not an enrolment: %1.</source>
        <translation>यह पंजीकरण नहीं है: %1।</translation>
    </message>
    <message>
        <source>This enrolment is for the key %1, not for this host&apos;s key: it belongs to another host, or this host&apos;s key was made anew. Give the district this host&apos;s key.</source>
        <translation>यह पंजीकरण कुंजी %1 के लिए है, इस कंप्यूटर की कुंजी के लिए नहीं: यह किसी दूसरे कंप्यूटर का है, या इस कंप्यूटर की कुंजी नई बनी है। ज़िले को इस कंप्यूटर की कुंजी दें।</translation>
    </message>
    <message>
        <source>Enrolled as host %1 (id %2) on %3. Type the password the district gave for %4, then OK.</source>
        <translation>%3 पर कंप्यूटर %1 (पहचान %2) के रूप में पंजीकृत। ज़िले ने %4 के लिए जो पासवर्ड दिया है वह लिखें, फिर ठीक है दबाएँ।</translation>
    </message>
    <message>
        <source>Enter the database and the user, or clear the host to turn forwarding off.</source>
        <translation>डेटाबेस और उपयोगकर्ता लिखें, या भेजना बंद करने के लिए होस्ट खाली करें।</translation>
    </message>
    <message>
        <source>A password needs the server&apos;s host, database and user.</source>
        <translation>पासवर्ड के लिए सर्वर का होस्ट, डेटाबेस और उपयोगकर्ता चाहिए।</translation>
    </message>
    <message>
        <source>The settings cannot be written to %1.</source>
        <translation>सेटिंग्स %1 में नहीं लिखी जा सकीं।</translation>
    </message>
</context>
<context>
    <name>CertificationCommand</name>
    <message>
        <source>Mark Results as Certified</source>
        <translation>परिणाम प्रमाणित करें</translation>
    </message>
    <message>
        <source>Undo Results Certification</source>
        <translation>परिणाम का प्रमाणन वापस लें</translation>
    </message>
    <message>
        <source>the results were certified on %1 (%2); Database &gt; Undo Results Certification... opens the collection again</source>
        <translation>परिणाम %1 को प्रमाणित किए गए (%2); डेटाबेस &gt; परिणाम का प्रमाणन वापस लें... से संग्रह फिर खुलता है</translation>
    </message>
    <message>
        <source>%1 is not possible now: %2</source>
        <translation>%1 अभी संभव नहीं है: %2</translation>
    </message>
    <message>
        <source>The results are certified already (%1).</source>
        <translation>परिणाम पहले ही प्रमाणित हैं (%1)।</translation>
    </message>
    <message>
        <source>The results are not certified: there is nothing to undo.</source>
        <translation>परिणाम प्रमाणित नहीं हैं: वापस लेने को कुछ नहीं है।</translation>
    </message>
    <message>
        <source>... and %1 more (View &gt; Booths shows them all)</source>
        <translation>... और %1 (देखें &gt; बूथ सब दिखाता है)</translation>
    </message>
    <message>
        <source>The results cannot be marked as certified yet: every booth must have completed its collection with no open flag.

%1</source>
        <translation>परिणाम अभी प्रमाणित नहीं किए जा सकते: हर बूथ का संग्रह बिना किसी खुले निशान के पूरा होना चाहिए।

%1</translation>
    </message>
    <message>
        <source>The returning officer&apos;s name:</source>
        <translation>निर्वाचन अधिकारी का नाम:</translation>
    </message>
    <message>
        <source>The name of the second person present:</source>
        <translation>उपस्थित दूसरे व्यक्ति का नाम:</translation>
    </message>
    <message>
        <source>The second person must be another person than the returning officer.</source>
        <translation>दूसरा व्यक्ति निर्वाचन अधिकारी से अलग होना चाहिए।</translation>
    </message>
    <message numerus="yes">
        <source>%Ln booth, %1 votes</source>
        <translation>
            <numerusform>%Ln बूथ, %1 मत</numerusform>
            <numerusform>%Ln बूथ, %1 मत</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln booths, %1 votes</source>
        <translation>
            <numerusform>%Ln बूथ, %1 मत</numerusform>
            <numerusform>%Ln बूथ, %1 मत</numerusform>
        </translation>
    </message>
    <message>
        <source>Mark the results of %1 as certified by %2, with %3 present?

From then on the report and the exports say &quot;certified&quot;, and no booth unit is collected until the certification is undone.

District: %4</source>
        <translation>%1 के परिणामों को %2 द्वारा, %3 की उपस्थिति में, प्रमाणित करें?

इसके बाद रिपोर्ट और निर्यात में &quot;certified&quot; (प्रमाणित) लिखा जाएगा, और प्रमाणन वापस लेने तक किसी बूथ यूनिट से संग्रह नहीं होगा।

ज़िला: %4</translation>
    </message>
    <message>
        <source>Undo the certification of the results (%1), as %2 with %3 present?

The results are then unofficial again and booth units can be collected.</source>
        <translation>परिणामों का प्रमाणन (%1) %2 के रूप में, %3 की उपस्थिति में, वापस लें?

तब परिणाम फिर अनौपचारिक होंगे और बूथ यूनिटों से संग्रह हो सकेगा।</translation>
    </message>
    <message>
        <source>The results changed while the questions were open (now %1): nothing was marked. Look at them again and repeat the step.</source>
        <translation>प्रश्न खुले रहते हुए परिणाम बदल गए (अब %1): कुछ भी प्रमाणित नहीं हुआ। उन्हें फिर देखें और यह चरण दोहराएँ।</translation>
    </message>
</context>
<context>
    <name>ColumnMapping</name>
    <message>
        <source>%1 has no source column: it will be empty</source>
        <translation>%1 का कोई स्रोत स्तंभ नहीं है: यह खाली रहेगा</translation>
    </message>
    <message>
        <source>%1 have no source column: they will be empty</source>
        <translation>%1 के कोई स्रोत स्तंभ नहीं हैं: ये खाली रहेंगे</translation>
    </message>
</context>
<context>
    <name>CommEventHandler</name>
    <message>
        <source>Change in CTS Detected</source>
        <translation>CTS में बदलाव मिला</translation>
    </message>
    <message>
        <source>Change in DSR Detected</source>
        <translation>DSR में बदलाव मिला</translation>
    </message>
    <message>
        <source>Change in CD Detected</source>
        <translation>CD में बदलाव मिला</translation>
    </message>
    <message>
        <source>The Phone is Ringing</source>
        <translation>फ़ोन की घंटी बज रही है</translation>
    </message>
    <message>
        <source>End of File Detected</source>
        <translation>फ़ाइल का अंत मिला</translation>
    </message>
    <message>
        <source>Break Received</source>
        <translation>ब्रेक प्राप्त हुआ</translation>
    </message>
    <message>
        <source>CTS Timeout</source>
        <translation>CTS का समय समाप्त</translation>
    </message>
    <message>
        <source>DSR Timeout</source>
        <translation>DSR का समय समाप्त</translation>
    </message>
    <message>
        <source>Framing Error</source>
        <translation>फ़्रेमिंग त्रुटि</translation>
    </message>
    <message>
        <source>Overrun Error</source>
        <translation>ओवररन त्रुटि</translation>
    </message>
    <message>
        <source>Carrier Detect Timeout</source>
        <translation>कैरियर डिटेक्ट का समय समाप्त</translation>
    </message>
    <message>
        <source>Receive Buffer Overflow</source>
        <translation>प्राप्ति बफ़र भर गया</translation>
    </message>
    <message>
        <source>Parity Error</source>
        <translation>पैरिटी त्रुटि</translation>
    </message>
    <message>
        <source>Transmit Buffer Full</source>
        <translation>भेजने का बफ़र भरा है</translation>
    </message>
    <message>
        <source>Error retrieving DCB</source>
        <translation>DCB पढ़ने में त्रुटि</translation>
    </message>
    <message>
        <source>Unknown error or event</source>
        <translation>अज्ञात त्रुटि या घटना</translation>
    </message>
    <message>
        <source>Click Cancel to quit, OK to ignore.</source>
        <translation>बंद करने के लिए &quot;रद्द करें&quot;, अनदेखा करने के लिए &quot;ठीक है&quot; दबाएँ।</translation>
    </message>
</context>
<context>
    <name>CommLog</name>
    <message>
        <source>The log file %1 cannot be written: %2</source>
        <translation>लॉग फ़ाइल %1 में लिखा नहीं जा सकता: %2</translation>
    </message>
    <message>
        <source>Bad file name or number</source>
        <translation>गलत फ़ाइल नाम या संख्या</translation>
    </message>
    <message>
        <source>Device I/O error</source>
        <translation>उपकरण इनपुट/आउटपुट त्रुटि</translation>
    </message>
    <message>
        <source>The log file %1 was removed or replaced</source>
        <translation>लॉग फ़ाइल %1 हटा दी गई या बदल दी गई</translation>
    </message>
</context>
<context>
    <name>Command</name>
    <message>
        <source>&amp;Open Log File...</source>
        <translation>लॉग फ़ाइल खोलें... (&amp;O)</translation>
    </message>
    <message>
        <source>Open Log File...</source>
        <translation>लॉग फ़ाइल खोलें...</translation>
    </message>
    <message>
        <source>&amp;Close Log File</source>
        <translation>लॉग फ़ाइल बंद करें (&amp;C)</translation>
    </message>
    <message>
        <source>Close Log File</source>
        <translation>लॉग फ़ाइल बंद करें</translation>
    </message>
    <message>
        <source>&amp;Import...</source>
        <translation>आयात करें... (&amp;I)</translation>
    </message>
    <message>
        <source>&amp;Save a Copy of the Election Database...</source>
        <translation>चुनाव डेटाबेस की प्रति सहेजें... (&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Transmit Text File...</source>
        <translation>टेक्स्ट फ़ाइल भेजें... (&amp;T)</translation>
    </message>
    <message>
        <source>Transmit Text File...</source>
        <translation>टेक्स्ट फ़ाइल भेजें...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>बाहर निकलें (&amp;X)</translation>
    </message>
    <message>
        <source>Port &amp;Open</source>
        <translation>पोर्ट खुला (&amp;O)</translation>
    </message>
    <message>
        <source>&amp;Properties...</source>
        <translation>गुण... (&amp;P)</translation>
    </message>
    <message>
        <source>Properties...</source>
        <translation>गुण...</translation>
    </message>
    <message>
        <source>&amp;InputLen...</source>
        <translation>InputLen... (&amp;I)</translation>
    </message>
    <message>
        <source>&amp;RThreshold...</source>
        <translation>RThreshold... (&amp;R)</translation>
    </message>
    <message>
        <source>&amp;SThreshold...</source>
        <translation>SThreshold... (&amp;S)</translation>
    </message>
    <message>
        <source>P&amp;arityReplace...</source>
        <translation>ParityReplace... (&amp;A)</translation>
    </message>
    <message>
        <source>&amp;DTREnable</source>
        <translation>DTREnable (&amp;D)</translation>
    </message>
    <message>
        <source>&amp;CDHolding...</source>
        <translation>CDHolding... (&amp;C)</translation>
    </message>
    <message>
        <source>CTSH&amp;olding...</source>
        <translation>CTSHolding... (&amp;O)</translation>
    </message>
    <message>
        <source>DSRHo&amp;lding...</source>
        <translation>DSRHolding... (&amp;L)</translation>
    </message>
    <message>
        <source>&amp;Dial Phone Number...</source>
        <translation>फ़ोन नंबर मिलाएँ... (&amp;D)</translation>
    </message>
    <message>
        <source>Dial Phone Number...</source>
        <translation>फ़ोन नंबर मिलाएँ...</translation>
    </message>
    <message>
        <source>&amp;Hang Up Phone</source>
        <translation>फ़ोन रखें (&amp;H)</translation>
    </message>
    <message>
        <source>Hang Up Phone</source>
        <translation>फ़ोन रखें</translation>
    </message>
    <message>
        <source>&amp;Voters</source>
        <translation>मतदाता (&amp;V)</translation>
    </message>
    <message>
        <source>&amp;Candidates</source>
        <translation>उम्मीदवार (&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Results</source>
        <translation>परिणाम (&amp;R)</translation>
    </message>
    <message>
        <source>Send Again from the &amp;First Record</source>
        <translation>पहले रिकॉर्ड से फिर भेजें (&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Abandon Results Collection</source>
        <translation>परिणाम संग्रह छोड़ें (&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Start a New Collection</source>
        <translation>नया संग्रह शुरू करें (&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Prepare Results Rows</source>
        <translation>परिणाम की पंक्तियाँ तैयार करें (&amp;P)</translation>
    </message>
    <message>
        <source>Results Rep&amp;ort...</source>
        <translation>परिणाम रिपोर्ट... (&amp;O)</translation>
    </message>
    <message>
        <source>Mark Results as Cer&amp;tified...</source>
        <translation>परिणाम प्रमाणित करें... (&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Undo Results Certification...</source>
        <translation>परिणाम का प्रमाणन वापस लें... (&amp;U)</translation>
    </message>
    <message>
        <source>Ce&amp;ntral Results...</source>
        <translation>केंद्रीय परिणाम... (&amp;N)</translation>
    </message>
    <message>
        <source>&amp;Monitor Pane</source>
        <translation>निगरानी पट्टी (&amp;M)</translation>
    </message>
    <message>
        <source>Traffic as &amp;Hex</source>
        <translation>आवाजाही हेक्स में (&amp;H)</translation>
    </message>
    <message>
        <source>&amp;Clear Traffic</source>
        <translation>आवाजाही मिटाएँ (&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Save Traffic As...</source>
        <translation>आवाजाही इस नाम से सहेजें... (&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Log Traffic to File...</source>
        <translation>आवाजाही फ़ाइल में लिखें... (&amp;L)</translation>
    </message>
    <message>
        <source>&amp;Booths</source>
        <translation>बूथ (&amp;B)</translation>
    </message>
    <message>
        <source>&amp;Keyboard Reference</source>
        <translation>कीबोर्ड जानकारी (&amp;K)</translation>
    </message>
    <message>
        <source>&amp;About Kestrun Terminal</source>
        <translation>Kestrun Terminal के बारे में (&amp;A)</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Displays this help and ends.</source>
        <translation>यह सहायता दिखाता है और बंद हो जाता है।</translation>
    </message>
    <message>
        <source>Displays the version and ends.</source>
        <translation>संस्करण दिखाता है और बंद हो जाता है।</translation>
    </message>
    <message>
        <source>Works in the per-user data folder (%1) instead of the current folder; the desktop menu entry starts the program so.</source>
        <translation>मौजूदा फ़ोल्डर की जगह उपयोगकर्ता के डेटा फ़ोल्डर (%1) में काम करता है; डेस्कटॉप मेनू की प्रविष्टि प्रोग्राम को ऐसे ही शुरू करती है।</translation>
    </message>
    <message>
        <source>Kestrun Terminal: the host end of the serial line to an election booth unit.
Without options it works in the current folder: the election database is
%1 there.</source>
        <translation>Kestrun Terminal: चुनाव बूथ यूनिट तक की सीरियल लाइन का होस्ट वाला सिरा।
विकल्पों के बिना यह मौजूदा फ़ोल्डर में काम करता है: चुनाव डेटाबेस
वहाँ की %1 है।</translation>
    </message>
    <message>
        <source>Usage: %1 [options]</source>
        <translation>उपयोग: %1 [विकल्प]</translation>
    </message>
    <message>
        <source>unexpected argument &quot;%1&quot;</source>
        <translation>अनपेक्षित तर्क &quot;%1&quot;</translation>
    </message>
    <message>
        <source>%1: %2
Try &quot;%1 --help&quot;.
</source>
        <translation>%1: %2
&quot;%1 --help&quot; आज़माएँ।
</translation>
    </message>
    <message>
        <source>no per-user data folder is known (HOME is not set)</source>
        <translation>उपयोगकर्ता का कोई डेटा फ़ोल्डर पता नहीं है (HOME तय नहीं है)</translation>
    </message>
    <message>
        <source>cannot create the data folder %1</source>
        <translation>डेटा फ़ोल्डर %1 बनाया नहीं जा सकता</translation>
    </message>
    <message>
        <source>cannot enter the data folder %1</source>
        <translation>डेटा फ़ोल्डर %1 में जाया नहीं जा सकता</translation>
    </message>
</context>
<context>
    <name>DatabaseBackup</name>
    <message>
        <source>%1: the copy %2 cannot be made: %3</source>
        <translation>%1: प्रति %2 बनाई नहीं जा सकती: %3</translation>
    </message>
    <message>
        <source>%1: the file does not exist</source>
        <translation>%1: फ़ाइल मौजूद नहीं है</translation>
    </message>
    <message>
        <source>%1: is not a sound database: %2</source>
        <translation>%1: सही डेटाबेस नहीं है: %2</translation>
    </message>
    <message>
        <source>%1: the copy&apos;s results cannot be read: %2</source>
        <translation>%1: प्रति के परिणाम पढ़े नहीं जा सकते: %2</translation>
    </message>
    <message>
        <source>%1: the copy cannot take its name: %2</source>
        <translation>%1: प्रति को उसका नाम नहीं दिया जा सकता: %2</translation>
    </message>
</context>
<context>
    <name>DeviceCatalog</name>
    <message>
        <source>points to %1, which is not present</source>
        <translation>%1 की ओर इशारा करता है, जो मौजूद नहीं है</translation>
    </message>
    <message>
        <source>not present on this machine</source>
        <translation>इस कंप्यूटर पर मौजूद नहीं</translation>
    </message>
    <message>
        <source>present</source>
        <translation>मौजूद</translation>
    </message>
    <message>
        <source>present, %1</source>
        <translation>मौजूद, %1</translation>
    </message>
</context>
<context>
    <name>Dialer</name>
    <message>
        <source>Enter Phone Number:</source>
        <translation>फ़ोन नंबर डालें:</translation>
    </message>
    <message>
        <source>Dial Number</source>
        <translation>नंबर डायल करें</translation>
    </message>
</context>
<context>
    <name>DisplayText</name>
    <message>
        <source>%1 s</source>
        <translation>%1 सेकंड</translation>
    </message>
    <message>
        <source>%1 min %2 s</source>
        <translation>%1 मिनट %2 सेकंड</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 घंटे %2 मिनट</translation>
    </message>
</context>
<context>
    <name>ElectionDatabase</name>
    <message>
        <source>%1: no column at ordinal %2 in table %3</source>
        <translation>%1: तालिका %3 में क्रम %2 पर कोई स्तंभ नहीं</translation>
    </message>
    <message>
        <source>%1: table %2 cannot be read: %3</source>
        <translation>%1: तालिका %2 पढ़ी नहीं जा सकती: %3</translation>
    </message>
    <message>
        <source>%1: cannot be written (%2); the voter and candidate lists can be loaded, but results cannot be stored</source>
        <translation>%1: लिखा नहीं जा सकता (%2); मतदाता और उम्मीदवार सूचियाँ भेजी जा सकती हैं, पर परिणाम रखे नहीं जा सकते</translation>
    </message>
    <message>
        <source>%1: cannot switch to write-ahead logging (the journal mode stays &quot;%2&quot;), so an open list can hold up the storing of a count</source>
        <translation>%1: write-ahead logging पर नहीं जा सकता (journal mode &quot;%2&quot; ही रहता है), इसलिए खुली सूची किसी गिनती को रखने में देर करा सकती है</translation>
    </message>
</context>
<context>
    <name>ElectionSchema</name>
    <message>
        <source>%1: already exists</source>
        <translation>%1: पहले से मौजूद है</translation>
    </message>
    <message>
        <source>%1: cannot be created: %2</source>
        <translation>%1: बनाया नहीं जा सकता: %2</translation>
    </message>
</context>
<context>
    <name>FileChoice</name>
    <message>
        <source>Replace existing file - %1?</source>
        <translation>मौजूदा फ़ाइल बदलें - %1?</translation>
    </message>
</context>
<context>
    <name>FrmCancelSend</name>
    <message>
        <source>Transmitting Text File - Kestrun Terminal</source>
        <translation>टेक्स्ट फ़ाइल भेजी जा रही है - Kestrun Terminal</translation>
    </message>
    <message>
        <source>Bytes sent</source>
        <translation>भेजे गए बाइट</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>रद्द करें</translation>
    </message>
    <message>
        <source>Starting: %1 bytes to send</source>
        <translation>शुरू: %1 बाइट भेजने हैं</translation>
    </message>
    <message>
        <source>%1 of %2 bytes</source>
        <translation>%2 में से %1 बाइट</translation>
    </message>
</context>
<context>
    <name>ImportDialog</name>
    <message>
        <source>Import</source>
        <translation>आयात</translation>
    </message>
    <message>
        <source>Source file</source>
        <translation>स्रोत फ़ाइल</translation>
    </message>
    <message>
        <source>Type the path of a CSV/TSV file or an Access database, or Browse...</source>
        <translation>CSV/TSV फ़ाइल या Access डेटाबेस का पथ लिखें, या ढूँढें... दबाएँ</translation>
    </message>
    <message>
        <source>Comma</source>
        <translation>अल्पविराम</translation>
    </message>
    <message>
        <source>Semicolon</source>
        <translation>अर्धविराम</translation>
    </message>
    <message>
        <source>Tab</source>
        <translation>टैब</translation>
    </message>
    <message>
        <source>&amp;Replace the table&apos;s rows</source>
        <translation>तालिका की पंक्तियाँ बदलें (&amp;R)</translation>
    </message>
    <message>
        <source>A&amp;ppend to the table</source>
        <translation>तालिका में जोड़ें (&amp;P)</translation>
    </message>
    <message>
        <source>Access &amp;table:</source>
        <translation>Access तालिका (&amp;T):</translation>
    </message>
    <message>
        <source>Import &amp;into:</source>
        <translation>इसमें आयात करें (&amp;I):</translation>
    </message>
    <message>
        <source>Column mapping</source>
        <translation>कॉलम मिलान</translation>
    </message>
    <message>
        <source>Column</source>
        <translation>कॉलम</translation>
    </message>
    <message>
        <source>From</source>
        <translation>कहाँ से</translation>
    </message>
    <message>
        <source>Preview of the rows as they will be stored</source>
        <translation>पंक्तियाँ जैसी सहेजी जाएँगी उनका पूर्वावलोकन</translation>
    </message>
    <message>
        <source>Import progress</source>
        <translation>आयात की प्रगति</translation>
    </message>
    <message>
        <source>Refused rows</source>
        <translation>अस्वीकृत पंक्तियाँ</translation>
    </message>
    <message>
        <source>&amp;Save List...</source>
        <translation>सूची सहेजें... (&amp;S)</translation>
    </message>
    <message>
        <source>Import the &amp;Others</source>
        <translation>बाकी आयात करें (&amp;O)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>रद्द करें</translation>
    </message>
    <message>
        <source>Cancelling: the import is rolled back...</source>
        <translation>रद्द हो रहा है: आयात वापस लिया जा रहा है...</translation>
    </message>
    <message>
        <source>Import from</source>
        <translation>यहाँ से आयात करें</translation>
    </message>
    <message>
        <source>Text files (*.csv;*.tsv;*.txt)|*.csv;*.tsv;*.txt|Access databases (*.mdb;*.accdb)|*.mdb;*.accdb|All files (*.*)|*.*</source>
        <translation>टेक्स्ट फ़ाइलें (*.csv;*.tsv;*.txt)|*.csv;*.tsv;*.txt|Access डेटाबेस (*.mdb;*.accdb)|*.mdb;*.accdb|सभी फ़ाइलें (*.*)|*.*</translation>
    </message>
    <message>
        <source>Reading %1...</source>
        <translation>%1 पढ़ी जा रही है...</translation>
    </message>
    <message>
        <source>%1: the file does not exist</source>
        <translation>%1: फ़ाइल मौजूद नहीं है</translation>
    </message>
    <message>
        <source>Type or choose the file to import from.</source>
        <translation>जिस फ़ाइल से आयात करना है उसे लिखें या चुनें।</translation>
    </message>
    <message>
        <source>Source of %1</source>
        <translation>%1 का स्रोत</translation>
    </message>
    <message>
        <source> Every row would be stored without %1: choose its source column above, or tick the box below to import it empty.</source>
        <translation> हर पंक्ति %1 के बिना सहेजी जाएगी: ऊपर उसका स्रोत कॉलम चुनें, या उसे खाली आयात करने के लिए नीचे का बॉक्स चुनें।</translation>
    </message>
    <message>
        <source>&amp;Allow %1 to stay empty</source>
        <translation>%1 को खाली रहने दें (&amp;A)</translation>
    </message>
    <message>
        <source>Access table %1</source>
        <translation>Access तालिका %1</translation>
    </message>
    <message>
        <source>%1: the first %2 rows as they will be stored; %3 of them would be refused (red; hold the mouse over a cell for the reason). Yellow: stored, with a warning.</source>
        <translation>%1: पहली %2 पंक्तियाँ जैसी सहेजी जाएँगी; इनमें से %3 अस्वीकार होंगी (लाल; कारण के लिए माउस खाने पर रखें)। पीला: चेतावनी के साथ सहेजी जाएगी।</translation>
    </message>
    <message>
        <source>Before it writes, %1 is copied beside itself (%1.before-import-&lt;date-time&gt;).</source>
        <translation>लिखने से पहले %1 की प्रति उसी के पास बनाई जाती है (%1.before-import-&lt;date-time&gt;)।</translation>
    </message>
    <message>
        <source>Importing...</source>
        <translation>आयात हो रहा है...</translation>
    </message>
    <message>
        <source>The database before the import is kept as %1.</source>
        <translation>आयात से पहले का डेटाबेस %1 के रूप में रखा गया है।</translation>
    </message>
    <message numerus="yes">
        <source>%Ln rows read...</source>
        <translation>
            <numerusform>%Ln पंक्ति पढ़ी गई...</numerusform>
            <numerusform>%Ln पंक्तियाँ पढ़ी गईं...</numerusform>
        </translation>
    </message>
    <message>
        <source>... and %1 more (Save List... writes them all)</source>
        <translation>... और %1 और (सूची सहेजें... सभी को लिखता है)</translation>
    </message>
    <message>
        <source>%1 rows are refused; %2 can be imported. Import the others, or Cancel (nothing is imported then).</source>
        <translation>%1 पंक्तियाँ अस्वीकार हैं; %2 आयात हो सकती हैं। बाकी आयात करें, या रद्द करें (तब कुछ भी आयात नहीं होगा)।</translation>
    </message>
    <message>
        <source>Save the Refused Rows</source>
        <translation>अस्वीकृत पंक्तियाँ सहेजें</translation>
    </message>
    <message>
        <source>CSV files (*.csv)|*.csv</source>
        <translation>CSV फ़ाइलें (*.csv)|*.csv</translation>
    </message>
    <message>
        <source>%1 already exists. Replace it?</source>
        <translation>%1 पहले से मौजूद है। उसे बदलें?</translation>
    </message>
    <message>
        <source>The refused rows are saved in %1.</source>
        <translation>अस्वीकृत पंक्तियाँ %1 में सहेजी गईं।</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>ढूँढें... (&amp;B)</translation>
    </message>
    <message>
        <source>&amp;Source:</source>
        <translation>स्रोत (&amp;S):</translation>
    </message>
    <message>
        <source>&amp;Delimiter:</source>
        <translation>विभाजक (&amp;D):</translation>
    </message>
    <message>
        <source>&amp;Encoding:</source>
        <translation>एन्कोडिंग (&amp;E):</translation>
    </message>
    <message>
        <source>&amp;Import</source>
        <translation>आयात करें (&amp;I)</translation>
    </message>
</context>
<context>
    <name>ImportJob</name>
    <message>
        <source>%1 is not a table that can be imported into (VotersList, CandList or ResultsList)</source>
        <translation>%1 ऐसी तालिका नहीं है जिसमें आयात किया जा सके (VotersList, CandList या ResultsList)</translation>
    </message>
    <message>
        <source>%1 is the election database itself; choose the file to import from</source>
        <translation>%1 स्वयं चुनाव डेटाबेस है; जिस फ़ाइल से आयात करना है उसे चुनें</translation>
    </message>
    <message>
        <source>%1 of %2 has no source column, so every row would be stored without it; nothing was imported. Choose its source column, or allow it to stay empty.</source>
        <translation>%2 के %1 का कोई स्रोत स्तंभ नहीं है, इसलिए हर पंक्ति इसके बिना रखी जाती; कुछ भी आयात नहीं हुआ। इसका स्रोत स्तंभ चुनें, या इसे खाली रहने दें।</translation>
    </message>
    <message>
        <source>Import cancelled; %1 is as it was.</source>
        <translation>आयात रद्द; %1 जैसा था वैसा है।</translation>
    </message>
    <message>
        <source>%1 holds no rows below its header line; nothing was imported.</source>
        <translation>%1 में शीर्ष पंक्ति के नीचे कोई पंक्ति नहीं है; कुछ भी आयात नहीं हुआ।</translation>
    </message>
    <message>
        <source>Table %1 holds no rows; nothing was imported.</source>
        <translation>तालिका %1 में कोई पंक्ति नहीं है; कुछ भी आयात नहीं हुआ।</translation>
    </message>
    <message>
        <source>All %1 rows were refused; nothing was imported.</source>
        <translation>सभी %1 पंक्तियाँ अस्वीकार हुईं; कुछ भी आयात नहीं हुआ।</translation>
    </message>
    <message>
        <source>Import cancelled: %1 rows were refused; nothing was imported.</source>
        <translation>आयात रद्द: %1 पंक्तियाँ अस्वीकार हुईं; कुछ भी आयात नहीं हुआ।</translation>
    </message>
    <message>
        <source>%1
Nothing was imported; the database is as it was.</source>
        <translation>%1
कुछ भी आयात नहीं हुआ; डेटाबेस जैसा था वैसा है।</translation>
    </message>
    <message>
        <source>%1 rows imported.</source>
        <translation>%1 पंक्तियाँ आयात हुईं।</translation>
    </message>
    <message>
        <source>%1 rows imported; the database before the import is kept as %2.</source>
        <translation>%1 पंक्तियाँ आयात हुईं; आयात से पहले का डेटाबेस %2 के रूप में रखा गया है।</translation>
    </message>
    <message>
        <source> %1 values are longer than the unit&apos;s field or hold characters the line cannot carry; they were stored as they are.</source>
        <translation> %1 मान यूनिट के फ़ील्ड से लंबे हैं या उनमें ऐसे अक्षर हैं जो लाइन नहीं ले जा सकती; उन्हें जैसे थे वैसे रखा गया।</translation>
    </message>
</context>
<context>
    <name>KtAudit</name>
    <message>
        <source>pending: booth %1, candidate %2: %3 (row %4); collect this booth again</source>
        <translation>लंबित: बूथ %1, उम्मीदवार %2: %3 (पंक्ति %4); इस बूथ को फिर से एकत्र करें</translation>
    </message>
    <message>
        <source>incomplete: booth %1: %2</source>
        <translation>अधूरा: बूथ %1: %2</translation>
    </message>
    <message>
        <source>unsigned: %1 carry no signature: they were written before this host signed its trail (not a sign of forgery; only the chain, a checkpoint taken since or the central copy speaks for them)
</source>
        <translation>बिना हस्ताक्षर: %1 पर कोई हस्ताक्षर नहीं है: ये इस होस्ट के अपनी ट्रेल पर हस्ताक्षर करने से पहले लिखी गई थीं (यह जालसाज़ी का संकेत नहीं है; इनकी पुष्टि केवल श्रृंखला, बाद में लिया गया चेकपॉइंट या केंद्रीय प्रति करती है)
</translation>
    </message>
    <message>
        <source>row 1</source>
        <translation>पंक्ति 1</translation>
    </message>
    <message>
        <source>rows 1 to %1</source>
        <translation>पंक्तियाँ 1 से %1 तक</translation>
    </message>
    <message>
        <source>signatures not checked: no public key (%1); give this host&apos;s with --key or --key-folder
</source>
        <translation>हस्ताक्षर जाँचे नहीं गए: कोई सार्वजनिक कुंजी नहीं (%1); इस होस्ट की कुंजी --key या --key-folder से दें
</translation>
    </message>
    <message>
        <source>signatures checked with %1
</source>
        <translation>हस्ताक्षर %1 से जाँचे गए
</translation>
    </message>
    <message>
        <source>signed: %1
</source>
        <translation>हस्ताक्षरित: %1
</translation>
    </message>
    <message>
        <source>kept checkpoint of %1 rows</source>
        <translation>%1 पंक्तियों का रखा गया चेकपॉइंट</translation>
    </message>
    <message>
        <source>%1: not a checkpoint: %2</source>
        <translation>%1: चेकपॉइंट नहीं है: %2</translation>
    </message>
    <message>
        <source>checkpoint: %1: %2
</source>
        <translation>चेकपॉइंट: %1: %2
</translation>
    </message>
    <message>
        <source>checkpoints kept in the file: %1
</source>
        <translation>फ़ाइल में रखे गए चेकपॉइंट: %1
</translation>
    </message>
    <message numerus="yes">
        <source>%1: %n audit rows
</source>
        <translation>
            <numerusform>%1: %n ऑडिट पंक्ति
</numerusform>
            <numerusform>%1: %n ऑडिट पंक्तियाँ
</numerusform>
        </translation>
    </message>
    <message>
        <source>verify: nothing differs, but not every row is proved by a signature (see above)
</source>
        <translation>जाँच: कुछ भी अलग नहीं है, पर हर पंक्ति हस्ताक्षर से प्रमाणित नहीं है (ऊपर देखें)
</translation>
    </message>
    <message>
        <source>verify: the trail is intact, signed throughout, and every audited count is the stored one
</source>
        <translation>जाँच: ट्रेल पूरी तरह सही है, हर जगह हस्ताक्षरित है, और हर ऑडिट की गई गिनती वही है जो रखी गई है
</translation>
    </message>
    <message numerus="yes">
        <source>verify: %n difference found
</source>
        <translation>
            <numerusform>जाँच: %n अंतर मिला
</numerusform>
            <numerusform>जाँच: %n अंतर मिले
</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>verify: %n differences found
</source>
        <translation>
            <numerusform>जाँच: %n अंतर मिला
</numerusform>
            <numerusform>जाँच: %n अंतर मिले
</numerusform>
        </translation>
    </message>
    <message>
        <source>the keys of %1</source>
        <translation>%1 की कुंजियाँ</translation>
    </message>
    <message>
        <source>kt-audit: --key %1: %2
</source>
        <translation>kt-audit: --key %1: %2
</translation>
    </message>
    <message>
        <source>the key(s) given</source>
        <translation>दी गई कुंजी/कुंजियाँ</translation>
    </message>
    <message>
        <source>Wrote %1: %2 events; the event ids in %3
</source>
        <translation>%1 लिखी गई: %2 घटनाएँ; घटना पहचान %3 में
</translation>
    </message>
    <message>
        <source>Checks and shows the results audit trail (table ResultsAudit) of an election database.

  verify      recompute the hash chain, check every row&apos;s signature, check that every
              ResultsList value equals the last audited count for it, that no count
              stands there without one, that no booth and candidate has two rows, and
              that the trail extends every checkpoint (--checkpoint, and those kept in
              the file); every row that differs is named
  show        print the trail (--csv: as CSV)
  checkpoint  print the latest checkpoint the host signed
  key         print this host&apos;s public key, for its enrolment
  export      write the trail as a NIST SP 1500-101 election event log (--nist-json FILE),
              and the documentation of its event ids (--documentation FILE, default beside
              it as FILE-documentation.json)

The database is opened read-only. Exit status: 0 intact (or written), 1 differences found
or no trail, 2 usage error, 3 the database cannot be read, 4 nothing differs but rows
carry no signature (written before this host signed its trail) or no key to check them.</source>
        <translation>चुनाव डेटाबेस की परिणाम ऑडिट ट्रेल (तालिका ResultsAudit) जाँचता और दिखाता है।

  verify      हैश श्रृंखला फिर से गिनें, हर पंक्ति का हस्ताक्षर जाँचें, जाँचें कि ResultsList
              का हर मान उसकी आख़िरी ऑडिट की गई गिनती के बराबर है, कि कोई गिनती
              बिना ऑडिट के नहीं है, कि किसी बूथ और उम्मीदवार की दो पंक्तियाँ नहीं हैं, और
              कि ट्रेल हर चेकपॉइंट को आगे बढ़ाती है (--checkpoint, और फ़ाइल में
              रखे गए); हर अलग पंक्ति का नाम दिया जाता है
  show        ट्रेल छापें (--csv: CSV के रूप में)
  checkpoint  होस्ट का हस्ताक्षर किया हुआ सबसे नया चेकपॉइंट छापें
  key         नामांकन के लिए इस होस्ट की सार्वजनिक कुंजी छापें
  export      ट्रेल को NIST SP 1500-101 चुनाव घटना लॉग के रूप में लिखें (--nist-json FILE),
              और उसकी घटना पहचानों का विवरण (--documentation FILE, डिफ़ॉल्ट उसी के पास
              FILE-documentation.json के रूप में)

डेटाबेस केवल पढ़ने के लिए खोला जाता है। निकास स्थिति: 0 सही (या लिखा गया), 1 अंतर मिले
या ट्रेल नहीं, 2 उपयोग की गलती, 3 डेटाबेस पढ़ा नहीं जा सकता, 4 कुछ अलग नहीं पर पंक्तियों
पर हस्ताक्षर नहीं (इस होस्ट के हस्ताक्षर शुरू होने से पहले लिखी गईं) या जाँचने को कुंजी नहीं।</translation>
    </message>
    <message>
        <source>The election database (default election1.mdb).</source>
        <translation>चुनाव डेटाबेस (डिफ़ॉल्ट election1.mdb)।</translation>
    </message>
    <message>
        <source>show: print CSV with a header row.</source>
        <translation>show: शीर्ष पंक्ति सहित CSV छापें।</translation>
    </message>
    <message>
        <source>verify: a checkpoint taken earlier (a file) that the trail must extend; may be repeated.</source>
        <translation>verify: पहले लिया गया चेकपॉइंट (एक फ़ाइल) जिसे ट्रेल को आगे बढ़ाना चाहिए; दोहराया जा सकता है।</translation>
    </message>
    <message>
        <source>verify: a public key to check signatures with, or a file of them (default: the keys of the key folder); may be repeated.</source>
        <translation>verify: हस्ताक्षर जाँचने के लिए सार्वजनिक कुंजी, या उनकी फ़ाइल (डिफ़ॉल्ट: कुंजी फ़ोल्डर की कुंजियाँ); दोहराया जा सकता है।</translation>
    </message>
    <message>
        <source>The folder of this host&apos;s signing key (default %1).</source>
        <translation>इस होस्ट की हस्ताक्षर कुंजी का फ़ोल्डर (डिफ़ॉल्ट %1)।</translation>
    </message>
    <message>
        <source>export: the election event log to write (JSON).</source>
        <translation>export: लिखा जाने वाला चुनाव घटना लॉग (JSON)।</translation>
    </message>
    <message>
        <source>export: where the documentation of the event ids goes.</source>
        <translation>export: घटना पहचानों का विवरण कहाँ जाए।</translation>
    </message>
    <message>
        <source>verify, show, checkpoint, key or export</source>
        <translation>verify, show, checkpoint, key या export</translation>
    </message>
    <message>
        <source>kt-audit: give one command: verify, show, checkpoint, key or export (--help lists the options)
</source>
        <translation>kt-audit: एक आदेश दें: verify, show, checkpoint, key या export (--help विकल्पों की सूची देता है)
</translation>
    </message>
    <message>
        <source>kt-audit: unknown command &quot;%1&quot;: verify, show, checkpoint, key or export
</source>
        <translation>kt-audit: अज्ञात आदेश &quot;%1&quot;: verify, show, checkpoint, key या export
</translation>
    </message>
    <message>
        <source>kt-audit: export takes --nist-json FILE (and --documentation FILE); the others take neither
</source>
        <translation>kt-audit: export के साथ --nist-json FILE (और --documentation FILE) दिया जाता है; बाकी आदेशों के साथ इनमें से कोई नहीं
</translation>
    </message>
    <message>
        <source>kt-audit: --csv goes with show
</source>
        <translation>kt-audit: --csv केवल show के साथ दिया जाता है
</translation>
    </message>
    <message>
        <source>kt-audit: --checkpoint and --key go with verify
</source>
        <translation>kt-audit: --checkpoint और --key केवल verify के साथ दिए जाते हैं
</translation>
    </message>
    <message>
        <source>kt-audit: %1 has no audit trail (table ResultsAudit is missing)
</source>
        <translation>kt-audit: %1 में कोई ऑडिट ट्रेल नहीं है (तालिका ResultsAudit नहीं है)
</translation>
    </message>
    <message>
        <source>kt-audit: %1 holds no checkpoint yet (one is signed after each completed collection)
</source>
        <translation>kt-audit: %1 में अभी कोई चेकपॉइंट नहीं है (हर पूरे हुए संग्रह के बाद एक पर हस्ताक्षर होता है)
</translation>
    </message>
</context>
<context>
    <name>KtCentral</name>
    <message>
        <source>add-host takes the host&apos;s name: kt-central add-host NAME --key KEY</source>
        <translation>add-host के साथ होस्ट का नाम दें: kt-central add-host NAME --key KEY</translation>
    </message>
    <message>
        <source>add-host needs the host&apos;s public key (--key; kt-audit key prints it on the host)</source>
        <translation>add-host को होस्ट की सार्वजनिक कुंजी चाहिए (--key; होस्ट पर kt-audit key उसे छापता है)</translation>
    </message>
    <message>
        <source>--unsigned-rows takes a number of rows</source>
        <translation>--unsigned-rows के साथ पंक्तियों की संख्या दें</translation>
    </message>
    <message>
        <source>--password-stdin: no password on standard input</source>
        <translation>--password-stdin: मानक इनपुट पर कोई पासवर्ड नहीं</translation>
    </message>
    <message>
        <source>--server: &quot;%1&quot; is not HOST or HOST:PORT</source>
        <translation>--server: &quot;%1&quot; HOST या HOST:PORT नहीं है</translation>
    </message>
    <message>
        <source>kt-central: note: the enrolment names the server as this connection reaches it (%1); give --server HOST[:PORT] for the address the hosts use
</source>
        <translation>kt-central: ध्यान दें: नामांकन में सर्वर का वह पता है जिससे यह कनेक्शन उस तक पहुँचता है (%1); होस्ट जो पता इस्तेमाल करते हैं उसके लिए --server HOST[:PORT] दें
</translation>
    </message>
    <message>
        <source>the local socket</source>
        <translation>स्थानीय सॉकेट</translation>
    </message>
    <message>
        <source>%1: add-host: %2</source>
        <translation>%1: add-host: %2</translation>
    </message>
    <message>
        <source>A new key is enrolled for host %1 (host id %2), key %3.
</source>
        <translation>होस्ट %1 (होस्ट पहचान %2) के लिए नई कुंजी नामांकित हुई, कुंजी %3।
</translation>
    </message>
    <message>
        <source>Host %1 (host id %2) is enrolled, key %3.
</source>
        <translation>होस्ट %1 (होस्ट पहचान %2) नामांकित हुआ, कुंजी %3।
</translation>
    </message>
    <message>
        <source>  The role has no password: set one with psql&apos;s \password %1, or let pg_hba.conf authenticate it otherwise.
</source>
        <translation>  इस भूमिका का कोई पासवर्ड नहीं है: psql के \password %1 से एक तय करें, या pg_hba.conf से इसकी पहचान किसी और तरह कराएँ।
</translation>
    </message>
    <message>
        <source>Give the host this enrolment (Database &gt; Central Results..., or a file); its operator types the password there:
</source>
        <translation>होस्ट को यह नामांकन दें (डेटाबेस &gt; केंद्रीय परिणाम..., या एक फ़ाइल); उसका ऑपरेटर वहाँ पासवर्ड टाइप करता है:
</translation>
    </message>
    <message>
        <source>The central results server of Kestrun Terminal: create its schema, enrol the hosts, check and tally the results, verify every host&apos;s audit trail.

Commands:
  init                 create the central schema or bring it up to date
  add-host NAME        make the host&apos;s own role bound to a host id and its public key
                       (--key), and print the host&apos;s enrolment
  check                check the signatures of what the hosts sent; what verifies counts
  tally                (checks first) totals per ward and candidate, the booths that
                       reported, conflicts
  resolve BOOTH        the counts of the booth that count are those of --host NAME
  verify               check every host&apos;s chain, signatures, roles and checkpoints,
                       the conflicts, and the results against the audited counts

The password comes from libpq&apos;s password file (~/.pgpass or PGPASSFILE).
Exit status: 0 success; 1 verify found problems, or add-host or resolve was refused;
2 usage error; 3 the server cannot be reached or lacks the schema; 4 verify found
nothing wrong, but rows are unsigned because they predate signing.</source>
        <translation>Kestrun Terminal का केंद्रीय परिणाम सर्वर: उसकी स्कीमा बनाएँ, होस्टों को नामांकित करें, परिणाम जाँचें और जोड़ें, हर होस्ट की ऑडिट ट्रेल जाँचें।

आदेश:
  init                 केंद्रीय स्कीमा बनाएँ या उसे नया करें
  add-host NAME        होस्ट की अपनी भूमिका बनाएँ, जो होस्ट पहचान और उसकी सार्वजनिक कुंजी
                       (--key) से बँधी हो, और होस्ट का नामांकन छापें
  check                होस्टों के भेजे हुए के हस्ताक्षर जाँचें; जो सही निकले वही गिना जाता है
  tally                (पहले जाँचता है) हर वार्ड और उम्मीदवार का जोड़, जिन बूथों ने
                       भेजा, टकराव
  resolve BOOTH        बूथ की मानी जाने वाली गिनती --host NAME की है
  verify               हर होस्ट की श्रृंखला, हस्ताक्षर, भूमिकाएँ और चेकपॉइंट,
                       टकराव, और ऑडिट की गई गिनतियों से परिणाम जाँचें

पासवर्ड libpq की पासवर्ड फ़ाइल (~/.pgpass या PGPASSFILE) से आता है।
निकास स्थिति: 0 सफल; 1 verify को समस्याएँ मिलीं, या add-host या resolve अस्वीकार हुआ;
2 उपयोग की गलती; 3 सर्वर तक पहुँचा नहीं जा सकता या उसमें स्कीमा नहीं; 4 verify को
कुछ गलत नहीं मिला, पर पंक्तियाँ बिना हस्ताक्षर हैं क्योंकि वे हस्ताक्षर से पहले की हैं।</translation>
    </message>
    <message>
        <source>libpq connection string, e.g. &quot;host=db port=5432 dbname=results user=district&quot; (default: the [Central] settings)</source>
        <translation>libpq कनेक्शन स्ट्रिंग, जैसे &quot;host=db port=5432 dbname=results user=district&quot; (डिफ़ॉल्ट: [Central] सेटिंग्स)</translation>
    </message>
    <message>
        <source>settings file to read instead of the user&apos;s</source>
        <translation>उपयोगकर्ता की फ़ाइल की जगह पढ़ी जाने वाली सेटिंग्स फ़ाइल</translation>
    </message>
    <message>
        <source>tally: print CSV</source>
        <translation>tally: CSV छापें</translation>
    </message>
    <message>
        <source>add-host: the host&apos;s public key, or a file holding it</source>
        <translation>add-host: होस्ट की सार्वजनिक कुंजी, या उसे रखने वाली फ़ाइल</translation>
    </message>
    <message>
        <source>add-host: the id the host sent under before it had a role of its own (default: a new id)</source>
        <translation>add-host: अपनी भूमिका मिलने से पहले होस्ट जिस पहचान से भेजता था (डिफ़ॉल्ट: नई पहचान)</translation>
    </message>
    <message>
        <source>add-host: how many of the host&apos;s first rows may come unsigned (a trail begun before hosts signed theirs, never sent; default 0)</source>
        <translation>add-host: होस्ट की पहली कितनी पंक्तियाँ बिना हस्ताक्षर आ सकती हैं (होस्टों के हस्ताक्षर शुरू होने से पहले शुरू हुई ट्रेल, कभी भेजी नहीं गई; डिफ़ॉल्ट 0)</translation>
    </message>
    <message>
        <source>add-host: the role&apos;s password from the first line of standard input</source>
        <translation>add-host: भूमिका का पासवर्ड, मानक इनपुट की पहली पंक्ति से</translation>
    </message>
    <message>
        <source>add-host: the server&apos;s address as the hosts reach it (default: this connection&apos;s)</source>
        <translation>add-host: सर्वर का वह पता जिससे होस्ट उस तक पहुँचते हैं (डिफ़ॉल्ट: इस कनेक्शन का)</translation>
    </message>
    <message>
        <source>add-host: the host is enrolled already and gets a new key (its old one was lost)</source>
        <translation>add-host: होस्ट पहले से नामांकित है और उसे नई कुंजी मिलती है (पुरानी खो गई थी)</translation>
    </message>
    <message>
        <source>resolve: the host whose counts of the booth count</source>
        <translation>resolve: वह होस्ट जिसकी बूथ की गिनती मानी जाएगी</translation>
    </message>
    <message>
        <source>resolve: why, for the record</source>
        <translation>resolve: कारण, रिकॉर्ड के लिए</translation>
    </message>
    <message>
        <source>init, add-host, check, tally, resolve or verify</source>
        <translation>init, add-host, check, tally, resolve या verify</translation>
    </message>
    <message>
        <source>give one command: %1 (see --help)</source>
        <translation>एक आदेश दें: %1 (--help देखें)</translation>
    </message>
    <message>
        <source>unknown command &quot;%1&quot;: %2</source>
        <translation>अज्ञात आदेश &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>%1 takes no argument</source>
        <translation>%1 के साथ कोई तर्क नहीं दिया जाता</translation>
    </message>
    <message>
        <source>resolve takes the booth and the host: kt-central resolve BOOTH --host NAME</source>
        <translation>resolve के साथ बूथ और होस्ट दें: kt-central resolve BOOTH --host NAME</translation>
    </message>
    <message>
        <source>no server: give --conninfo, or set [Central] Host in %1</source>
        <translation>कोई सर्वर नहीं: --conninfo दें, या %1 में [Central] Host तय करें</translation>
    </message>
    <message>
        <source>%1: the schema cannot be created: %2</source>
        <translation>%1: स्कीमा बनाई नहीं जा सकती: %2</translation>
    </message>
    <message>
        <source>%1: the signatures cannot be checked: %2</source>
        <translation>%1: हस्ताक्षर जाँचे नहीं जा सकते: %2</translation>
    </message>
    <message>
        <source>resolve: %1</source>
        <translation>resolve: %1</translation>
    </message>
    <message>
        <source>--key: %1</source>
        <translation>--key: %1</translation>
    </message>
    <message>
        <source>--conninfo: %1</source>
        <translation>--conninfo: %1</translation>
    </message>
</context>
<context>
    <name>KtImport</name>
    <message>
        <source>Imports FILE (delimited text, or an Access .mdb/.accdb database) into a table of the election database.</source>
        <translation>FILE (विभाजित टेक्स्ट, या Access .mdb/.accdb डेटाबेस) को चुनाव डेटाबेस की एक तालिका में आयात करता है।</translation>
    </message>
    <message>
        <source>The table to import into: VotersList, CandList or ResultsList.</source>
        <translation>जिस तालिका में आयात करना है: VotersList, CandList या ResultsList।</translation>
    </message>
    <message>
        <source>Append to the table&apos;s rows (default: replace them).</source>
        <translation>तालिका की पंक्तियों के बाद जोड़ें (डिफ़ॉल्ट: उन्हें बदल दें)।</translation>
    </message>
    <message>
        <source>Column pairs SOURCE=TARGET,... (SOURCE a column name or its number, 1 for the first).</source>
        <translation>स्तंभ जोड़े SOURCE=TARGET,... (SOURCE स्तंभ का नाम या उसकी संख्या, पहले के लिए 1)।</translation>
    </message>
    <message>
        <source>The table of an Access database to read (default: its first).</source>
        <translation>Access डेटाबेस की पढ़ी जाने वाली तालिका (डिफ़ॉल्ट: उसकी पहली)।</translation>
    </message>
    <message>
        <source>The election database (default: election1.mdb in the current folder).</source>
        <translation>चुनाव डेटाबेस (डिफ़ॉल्ट: मौजूदा फ़ोल्डर की election1.mdb)।</translation>
    </message>
    <message>
        <source>comma, semicolon or tab (default: detected).</source>
        <translation>comma, semicolon या tab (डिफ़ॉल्ट: अपने आप पहचाना गया)।</translation>
    </message>
    <message>
        <source>utf-8 or windows-1252 (default: detected).</source>
        <translation>utf-8 या windows-1252 (डिफ़ॉल्ट: अपने आप पहचाना गया)।</translation>
    </message>
    <message>
        <source>Let a name column (FName) that no source column fills stay empty instead of refusing the import (comma-separated, or given again).</source>
        <translation>जिस नाम स्तंभ (FName) को कोई स्रोत स्तंभ नहीं भरता, उसे आयात रोकने की जगह खाली रहने दें (अल्पविराम से अलग, या फिर से दिया गया)।</translation>
    </message>
    <message>
        <source>The file to import.</source>
        <translation>आयात की जाने वाली फ़ाइल।</translation>
    </message>
    <message>
        <source>give exactly one FILE to import (--help lists the options)</source>
        <translation>आयात के लिए ठीक एक FILE दें (--help विकल्पों की सूची देता है)</translation>
    </message>
    <message>
        <source>--table must be one of %1</source>
        <translation>--table इनमें से एक होना चाहिए: %1</translation>
    </message>
    <message>
        <source>--allow-empty: &quot;%1&quot; is not a column of %2</source>
        <translation>--allow-empty: &quot;%1&quot; %2 का स्तंभ नहीं है</translation>
    </message>
    <message>
        <source>%1: the election database does not exist</source>
        <translation>%1: चुनाव डेटाबेस मौजूद नहीं है</translation>
    </message>
    <message>
        <source>--delimiter must be comma, semicolon or tab</source>
        <translation>--delimiter comma, semicolon या tab होना चाहिए</translation>
    </message>
    <message>
        <source>--encoding must be utf-8 or windows-1252</source>
        <translation>--encoding utf-8 या windows-1252 होना चाहिए</translation>
    </message>
    <message>
        <source>--mapping: %1</source>
        <translation>--mapping: %1</translation>
    </message>
    <message>
        <source>kt-import: warning: %1
</source>
        <translation>kt-import: चेतावनी: %1
</translation>
    </message>
    <message numerus="yes">
        <source>kt-import: %n rows refused:
</source>
        <translation>
            <numerusform>kt-import: %n पंक्ति अस्वीकार:
</numerusform>
            <numerusform>kt-import: %n पंक्तियाँ अस्वीकार:
</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>  ... and %n more
</source>
        <translation>
            <numerusform>  ... और %n
</numerusform>
            <numerusform>  ... और %n
</numerusform>
        </translation>
    </message>
    <message>
        <source>kt-import: give its source with --mapping SOURCE=%1, or --allow-empty %1
</source>
        <translation>kt-import: इसका स्रोत --mapping SOURCE=%1 से दें, या --allow-empty %1
</translation>
    </message>
</context>
<context>
    <name>KtReport</name>
    <message>
        <source>Writes the results report (PDF), the results as CSV (or both: --pdf FILE --csv FILE) or in the NIST results format, the batch tallies, or prints the booth board.</source>
        <translation>परिणाम रिपोर्ट (PDF), परिणाम CSV के रूप में (या दोनों: --pdf FILE --csv FILE) या NIST परिणाम प्रारूप में, बैच गिनतियाँ लिखता है, या बूथ बोर्ड छापता है।</translation>
    </message>
    <message>
        <source>Write the report as PDF to FILE (the default, as results-report.pdf).</source>
        <translation>रिपोर्ट PDF के रूप में FILE में लिखें (डिफ़ॉल्ट, results-report.pdf के रूप में)।</translation>
    </message>
    <message>
        <source>Write the results as CSV to FILE.</source>
        <translation>परिणाम CSV के रूप में FILE में लिखें।</translation>
    </message>
    <message>
        <source>Write the results as a NIST SP 1500-100 ElectionReport (JSON) to FILE.</source>
        <translation>परिणाम NIST SP 1500-100 ElectionReport (JSON) के रूप में FILE में लिखें।</translation>
    </message>
    <message>
        <source>Write the results as a NIST SP 1500-100 ElectionReport (XML) to FILE.</source>
        <translation>परिणाम NIST SP 1500-100 ElectionReport (XML) के रूप में FILE में लिखें।</translation>
    </message>
    <message>
        <source>precinct-level (counts per booth, the default) or summary-contest (per ward).</source>
        <translation>precinct-level (हर बूथ की गिनती, डिफ़ॉल्ट) या summary-contest (हर वार्ड की)।</translation>
    </message>
    <message>
        <source>Print the booth board: every booth&apos;s state, most attention first.</source>
        <translation>बूथ बोर्ड छापें: हर बूथ की स्थिति, सबसे ज़्यादा ध्यान वाले पहले।</translation>
    </message>
    <message>
        <source>Write the booths&apos; counts for a batch-comparison audit (CSV) to FILE.</source>
        <translation>बैच-तुलना ऑडिट के लिए बूथों की गिनती (CSV) FILE में लिखें।</translation>
    </message>
    <message>
        <source>The election database (default: election1.mdb in the current folder).</source>
        <translation>चुनाव डेटाबेस (डिफ़ॉल्ट: मौजूदा फ़ोल्डर की election1.mdb)।</translation>
    </message>
    <message>
        <source>kt-report: give --pdf and/or --csv, or one of --nist-json, --nist-xml, --booths, --batch-tallies
</source>
        <translation>kt-report: --pdf और/या --csv दें, या --nist-json, --nist-xml, --booths, --batch-tallies में से एक
</translation>
    </message>
    <message>
        <source>kt-report: takes no file names without an option (--help lists them)
</source>
        <translation>kt-report: विकल्प के बिना फ़ाइल नाम नहीं लेता (--help उनकी सूची देता है)
</translation>
    </message>
    <message>
        <source>kt-report: --nist-format is precinct-level or summary-contest
</source>
        <translation>kt-report: --nist-format precinct-level या summary-contest होता है
</translation>
    </message>
    <message>
        <source>Wrote %1: %2 wards, %3 booths, %4 vote counts, status %5.
</source>
        <translation>%1 लिखी गई: %2 वार्ड, %3 बूथ, %4 मत गिनतियाँ, स्थिति %5।
</translation>
    </message>
    <message>
        <source>Wrote %1: %2 booths, %3 contest and candidate columns.
</source>
        <translation>%1 लिखी गई: %2 बूथ, %3 मुकाबला और उम्मीदवार स्तंभ।
</translation>
    </message>
    <message>
        <source>kt-report: not in the file, no counts stored yet: booth %1
</source>
        <translation>kt-report: फ़ाइल में नहीं, अभी कोई गिनती नहीं रखी गई: बूथ %1
</translation>
    </message>
    <message>
        <source>kt-report: not in the file, their ward not being known: booth %1
</source>
        <translation>kt-report: फ़ाइल में नहीं, उनका वार्ड पता नहीं है: बूथ %1
</translation>
    </message>
    <message numerus="yes">
        <source>Wrote %1: %n wards.
</source>
        <translation>
            <numerusform>%1 लिखी गई: %n वार्ड।
</numerusform>
            <numerusform>%1 लिखी गई: %n वार्ड।
</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Wrote %1: %n results.
</source>
        <translation>
            <numerusform>%1 लिखी गई: %n परिणाम।
</numerusform>
            <numerusform>%1 लिखी गई: %n परिणाम।
</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>KtSampleDb</name>
    <message>
        <source>Writes a sample election database (VotersList, CandList, ResultsList).</source>
        <translation>एक नमूना चुनाव डेटाबेस लिखता है (VotersList, CandList, ResultsList)।</translation>
    </message>
    <message>
        <source>The database file to write.</source>
        <translation>लिखी जाने वाली डेटाबेस फ़ाइल।</translation>
    </message>
    <message>
        <source>Number of voters.</source>
        <translation>मतदाताओं की संख्या।</translation>
    </message>
    <message>
        <source>Number of candidates.</source>
        <translation>उम्मीदवारों की संख्या।</translation>
    </message>
    <message>
        <source>Number of booths.</source>
        <translation>बूथों की संख्या।</translation>
    </message>
    <message>
        <source>Seed of the generated data.</source>
        <translation>बनाए गए डेटा का बीज (seed)।</translation>
    </message>
    <message>
        <source>Replace the file if it exists.</source>
        <translation>फ़ाइल मौजूद हो तो उसे बदल दें।</translation>
    </message>
    <message>
        <source>kt-make-sample-db: unexpected argument &quot;%1&quot;
Try &quot;kt-make-sample-db --help&quot;.
</source>
        <translation>kt-make-sample-db: अनपेक्षित तर्क &quot;%1&quot;
&quot;kt-make-sample-db --help&quot; आज़माएँ।
</translation>
    </message>
    <message>
        <source>kt-make-sample-db: --%1 wants a whole number from 0 to %2
</source>
        <translation>kt-make-sample-db: --%1 के लिए 0 से %2 तक की पूर्ण संख्या चाहिए
</translation>
    </message>
    <message>
        <source>kt-make-sample-db: %1 already exists and was left as it is (--force replaces it)
</source>
        <translation>kt-make-sample-db: %1 पहले से मौजूद है और जैसी थी वैसी छोड़ दी गई (--force उसे बदल देता है)
</translation>
    </message>
</context>
<context>
    <name>KtSettings</name>
    <message>
        <source>Reads and writes values of Kestrun Terminal&apos;s settings store
(~/.config/Kestrun Terminal/Kestrun Terminal.ini). --set and --get run in the order given;
each --get prints the value on a line of its own (a missing key prints an empty line).</source>
        <translation>Kestrun Terminal के सेटिंग्स भंडार के मान पढ़ता और लिखता है
(~/.config/Kestrun Terminal/Kestrun Terminal.ini)। --set और --get दिए गए क्रम में चलते हैं;
हर --get मान को अपनी अलग पंक्ति में छापता है (न मिलने वाली कुंजी खाली पंक्ति छापती है)।</translation>
    </message>
    <message>
        <source>Use this INI file instead of the user&apos;s store.</source>
        <translation>उपयोगकर्ता के भंडार की जगह यह INI फ़ाइल इस्तेमाल करें।</translation>
    </message>
    <message>
        <source>Write VALUE under SECTION/KEY.</source>
        <translation>VALUE को SECTION/KEY के अंतर्गत लिखें।</translation>
    </message>
    <message>
        <source>Print the value under SECTION/KEY.</source>
        <translation>SECTION/KEY के अंतर्गत का मान छापें।</translation>
    </message>
    <message>
        <source>kt-settings: %1
Try &quot;kt-settings --help&quot;.
</source>
        <translation>kt-settings: %1
&quot;kt-settings --help&quot; आज़माएँ।
</translation>
    </message>
    <message>
        <source>unexpected argument &quot;%1&quot;</source>
        <translation>अनपेक्षित तर्क &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--file is given once</source>
        <translation>--file केवल एक बार दिया जाता है</translation>
    </message>
    <message>
        <source>not SECTION/KEY: %1</source>
        <translation>SECTION/KEY नहीं है: %1</translation>
    </message>
    <message>
        <source>no value: %1</source>
        <translation>कोई मान नहीं: %1</translation>
    </message>
    <message>
        <source>nothing to do: give --set or --get</source>
        <translation>करने को कुछ नहीं: --set या --get दें</translation>
    </message>
    <message>
        <source>kt-settings: %1/%2 = &quot;%3&quot; is refused: %4
</source>
        <translation>kt-settings: %1/%2 = &quot;%3&quot; अस्वीकार: %4
</translation>
    </message>
    <message>
        <source>kt-settings: warning: %1/%2 is not a setting Kestrun Terminal reads
</source>
        <translation>kt-settings: चेतावनी: %1/%2 ऐसी सेटिंग नहीं है जिसे Kestrun Terminal पढ़ता है
</translation>
    </message>
    <message>
        <source>kt-settings: cannot write %1
</source>
        <translation>kt-settings: %1 लिखी नहीं जा सकती
</translation>
    </message>
</context>
<context>
    <name>LineStatus</name>
    <message>
        <source>%1 · closed</source>
        <translation>%1 · बंद</translation>
    </message>
    <message>
        <source>RTS/CTS + Xon/Xoff</source>
        <translation>RTS/CTS + Xon/Xoff</translation>
    </message>
    <message>
        <source>no flow control</source>
        <translation>कोई प्रवाह नियंत्रण नहीं</translation>
    </message>
</context>
<context>
    <name>LoadProgress</name>
    <message>
        <source>Voter</source>
        <translation>मतदाता</translation>
    </message>
    <message>
        <source>Candidate</source>
        <translation>उम्मीदवार</translation>
    </message>
    <message>
        <source>Voters</source>
        <translation>मतदाता</translation>
    </message>
    <message>
        <source>Candidates</source>
        <translation>उम्मीदवार</translation>
    </message>
    <message>
        <source>Voter list</source>
        <translation>मतदाता सूची</translation>
    </message>
    <message>
        <source>Candidate list</source>
        <translation>उम्मीदवार सूची</translation>
    </message>
    <message>
        <source> of %1</source>
        <translation> (कुल %1)</translation>
    </message>
    <message>
        <source>%1: end of %2</source>
        <translation>%1: %2 पूरे</translation>
    </message>
    <message>
        <source>%1 %2%3</source>
        <translation>%1 %2%3</translation>
    </message>
    <message>
        <source>%1 sent: %2 records in %3</source>
        <translation>%1 भेजी गई: %3 में %2 रिकॉर्ड</translation>
    </message>
    <message>
        <source>%1 sent: records %2 to %3 in %4</source>
        <translation>%1 भेजी गई: %4 में रिकॉर्ड %2 से %3</translation>
    </message>
    <message>
        <source>%1 stopped at record %2%3 after %4: the port was %5</source>
        <translation>%1 %4 बाद रिकॉर्ड %2%3 पर रुकी: पोर्ट %5</translation>
    </message>
    <message>
        <source>disconnected</source>
        <translation>अलग हो गया</translation>
    </message>
    <message>
        <source>closed</source>
        <translation>बंद हुआ</translation>
    </message>
    <message>
        <source>%1: back at record 1%2</source>
        <translation>%1: फिर रिकॉर्ड 1%2 पर</translation>
    </message>
    <message>
        <source>%1: record %2%3</source>
        <translation>%1: रिकॉर्ड %2%3</translation>
    </message>
</context>
<context>
    <name>LogCommands</name>
    <message>
        <source>Open Communications Log File</source>
        <translation>संचार लॉग फ़ाइल खोलें</translation>
    </message>
    <message>
        <source>Log Files (*.LOG)|*.log|All Files (*.*)|*.*</source>
        <translation>लॉग फ़ाइलें (*.LOG)|*.log|सभी फ़ाइलें (*.*)|*.*</translation>
    </message>
    <message>
        <source>Status: The terminal text is logged to %1</source>
        <translation>स्थिति: टर्मिनल का टेक्स्ट %1 में लिखा जा रहा है</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>&amp;File</source>
        <translation>फ़ाइल (&amp;F)</translation>
    </message>
    <message>
        <source>&amp;CommPort</source>
        <translation>कॉम पोर्ट (&amp;C)</translation>
    </message>
    <message>
        <source>&amp;MSComm</source>
        <translation>MSComm (&amp;M)</translation>
    </message>
    <message>
        <source>C&amp;all</source>
        <translation>कॉल (&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Database</source>
        <translation>डेटाबेस (&amp;D)</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>दृश्य (&amp;V)</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>सहायता (&amp;H)</translation>
    </message>
    <message>
        <source>&amp;System Language</source>
        <translation>सिस्टम की भाषा (&amp;S)</translation>
    </message>
    <message>
        <source>The language could not be saved in the settings file %1.</source>
        <translation>भाषा सेटिंग्स फ़ाइल %1 में सहेजी नहीं जा सकी।</translation>
    </message>
    <message>
        <source>The language changes when Kestrun Terminal is started again.</source>
        <translation>Kestrun Terminal दोबारा शुरू करने पर भाषा बदलेगी।</translation>
    </message>
    <message>
        <source>Tool bar</source>
        <translation>टूल बार</translation>
    </message>
    <message>
        <source>Toggles Port</source>
        <translation>पोर्ट खोलें/बंद करें</translation>
    </message>
    <message>
        <source>Port open (click to close it)</source>
        <translation>पोर्ट खुला है (बंद करने के लिए क्लिक करें)</translation>
    </message>
    <message>
        <source>Port closed (click to open it)</source>
        <translation>पोर्ट बंद है (खोलने के लिए क्लिक करें)</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>स्थिति:</translation>
    </message>
    <message>
        <source>Communications Port Status</source>
        <translation>संचार पोर्ट की स्थिति</translation>
    </message>
    <message>
        <source>Voter and candidate loads: where they stand, how they ended</source>
        <translation>मतदाता और उम्मीदवार सूची भेजना: कहाँ तक पहुँचा, कैसे पूरा हुआ</translation>
    </message>
    <message>
        <source>Candidates: record 88,888 of 88,888</source>
        <translation>उम्मीदवार: 88,888 में से रिकॉर्ड 88,888</translation>
    </message>
    <message>
        <source>Settings:</source>
        <translation>सेटिंग्स:</translation>
    </message>
    <message>
        <source>Communications Port Settings</source>
        <translation>संचार पोर्ट की सेटिंग्स</translation>
    </message>
    <message>
        <source>Settings: 115200,n,8,1.5</source>
        <translation>सेटिंग्स: 115200,n,8,1.5</translation>
    </message>
    <message>
        <source>Connect Time</source>
        <translation>जुड़ने का समय</translation>
    </message>
    <message>
        <source>Forwarding to the central results server</source>
        <translation>केंद्रीय परिणाम सर्वर को भेजना</translation>
    </message>
    <message>
        <source>Central: 8,888 waiting, last sent 88:88:88</source>
        <translation>केंद्रीय: 8,888 प्रतीक्षा में, अंतिम भेजा 88:88:88</translation>
    </message>
    <message>
        <source>Load progress</source>
        <translation>भेजने की प्रगति</translation>
    </message>
    <message>
        <source>Device and its settings</source>
        <translation>उपकरण और उसकी सेटिंग्स</translation>
    </message>
    <message>
        <source>Modem lines</source>
        <translation>मॉडेम लाइनें</translation>
    </message>
    <message>
        <source>Bytes received and sent since the port opened</source>
        <translation>पोर्ट खुलने के बाद से मिले और भेजे गए बाइट</translation>
    </message>
    <message>
        <source>Hex</source>
        <translation>हेक्स</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>मिटाएँ</translation>
    </message>
    <message>
        <source>Save As...</source>
        <translation>इस नाम से सहेजें...</translation>
    </message>
    <message>
        <source>Log to File...</source>
        <translation>फ़ाइल में लिखें...</translation>
    </message>
    <message>
        <source>Device: %1</source>
        <translation>उपकरण: %1</translation>
    </message>
    <message>
        <source>Bytes received and sent: none, the port is closed</source>
        <translation>मिले और भेजे गए बाइट: कोई नहीं, पोर्ट बंद है</translation>
    </message>
    <message>
        <source>Bytes received and sent: %1</source>
        <translation>मिले और भेजे गए बाइट: %1</translation>
    </message>
    <message>
        <source>: port closed</source>
        <translation>: पोर्ट बंद</translation>
    </message>
    <message>
        <source> on</source>
        <translation> चालू</translation>
    </message>
    <message>
        <source> off</source>
        <translation> बंद</translation>
    </message>
    <message>
        <source>Modem lines: not available</source>
        <translation>मॉडेम लाइनें: उपलब्ध नहीं</translation>
    </message>
    <message>
        <source>DTR, RTS, CTS, CD, DSR and RI are not available on this device</source>
        <translation>इस उपकरण पर DTR, RTS, CTS, CD, DSR और RI उपलब्ध नहीं हैं</translation>
    </message>
    <message>
        <source>Modem lines: %1</source>
        <translation>मॉडेम लाइनें: %1</translation>
    </message>
    <message>
        <source>City</source>
        <translation>शहर</translation>
    </message>
    <message>
        <source>Booth No</source>
        <translation>बूथ सं.</translation>
    </message>
    <message>
        <source>Ward No:</source>
        <translation>वार्ड सं.:</translation>
    </message>
    <message>
        <source>No.of Seats</source>
        <translation>सीटों की सं.</translation>
    </message>
    <message>
        <source>No.of Cand</source>
        <translation>उम्मीदवार सं.</translation>
    </message>
    <message>
        <source>seats</source>
        <translation>सीटें</translation>
    </message>
    <message>
        <source>The number of seats: sent to the unit when it asks ($11) during a voter load</source>
        <translation>सीटों की संख्या: मतदाता सूची भेजते समय यूनिट के पूछने ($11) पर भेजी जाती है</translation>
    </message>
    <message>
        <source>cands</source>
        <translation>उम्मीदवार</translation>
    </message>
    <message>
        <source>The number of candidates: sent to the unit when it asks ($12) during a voter load</source>
        <translation>उम्मीदवारों की संख्या: मतदाता सूची भेजते समय यूनिट के पूछने ($12) पर भेजी जाती है</translation>
    </message>
    <message>
        <source>Where the recordset of %1 in election1.mdb stands</source>
        <translation>election1.mdb में %1 के रिकॉर्ड कहाँ तक पहुँचे</translation>
    </message>
    <message>
        <source>Abandon</source>
        <translation>छोड़ें</translation>
    </message>
    <message>
        <source>Abandon the results collection in progress</source>
        <translation>चल रहा परिणाम संग्रह छोड़ें</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Keyboard&lt;/h3&gt;&lt;p&gt;Alt and the underlined letter opens a menu; in an open menu the underlined letter runs the item. F1 shows this page.&lt;/p&gt;&lt;p&gt;In the terminal views every key goes to the unit, Ctrl+letters included (as control characters): there a command&apos;s shortcut is Ctrl+Shift+letter.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;कीबोर्ड&lt;/h3&gt;&lt;p&gt;Alt और रेखांकित अक्षर से मेनू खुलता है; खुले मेनू में रेखांकित अक्षर से वह आदेश चलता है। F1 यह पृष्ठ दिखाता है।&lt;/p&gt;&lt;p&gt;टर्मिनल दृश्यों में हर कुंजी यूनिट को जाती है, Ctrl+अक्षर भी (नियंत्रण वर्ण के रूप में): वहाँ आदेश का शॉर्टकट Ctrl+Shift+अक्षर है।&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Keyboard Reference - Kestrun Terminal</source>
        <translation>कीबोर्ड जानकारी - Kestrun Terminal</translation>
    </message>
    <message>
        <source>&lt;b&gt;Kestrun Terminal %1&lt;/b&gt;&lt;p&gt;The host end of a serial line to an election booth unit: it loads the unit with the voter and candidate lists and collects its vote counts.&lt;/p&gt;&lt;p&gt;Licence: GPL-3.0-or-later (the GNU General Public License, version 3 or any later version). It comes with no warranty.&lt;/p&gt;&lt;p&gt;Data folder: %2&lt;br&gt;Election database: %3&lt;br&gt;Settings: %4&lt;/p&gt;</source>
        <translation>&lt;b&gt;Kestrun Terminal %1&lt;/b&gt;&lt;p&gt;चुनाव बूथ यूनिट से जुड़ी सीरियल लाइन का कंप्यूटर वाला सिरा: यह यूनिट में मतदाता और उम्मीदवार सूचियाँ भेजता है और उसकी मत गिनती लेता है।&lt;/p&gt;&lt;p&gt;लाइसेंस: GPL-3.0-or-later (GNU General Public License, संस्करण 3 या कोई बाद का संस्करण)। इसके साथ कोई वारंटी नहीं है।&lt;/p&gt;&lt;p&gt;डेटा फ़ोल्डर: %2&lt;br&gt;चुनाव डेटाबेस: %3&lt;br&gt;सेटिंग्स: %4&lt;/p&gt;</translation>
    </message>
    <message>
        <source>About Kestrun Terminal</source>
        <translation>Kestrun Terminal के बारे में</translation>
    </message>
    <message>
        <source>Status: </source>
        <translation>स्थिति: </translation>
    </message>
    <message>
        <source>Settings: </source>
        <translation>सेटिंग्स: </translation>
    </message>
    <message>
        <source>Lan&amp;guage</source>
        <translation>भाषा (&amp;G)</translation>
    </message>
</context>
<context>
    <name>MonitorPane</name>
    <message>
        <source>Monitor</source>
        <translation>निगरानी</translation>
    </message>
    <message>
        <source>Terminal</source>
        <translation>टर्मिनल</translation>
    </message>
    <message>
        <source>Traffic</source>
        <translation>आवाजाही</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>स्थिति</translation>
    </message>
    <message>
        <source>Monitor views</source>
        <translation>निगरानी दृश्य</translation>
    </message>
    <message>
        <source>Terminal: what the line shows; keys typed here are sent</source>
        <translation>टर्मिनल: लाइन जो दिखाती है; यहाँ दबाई कुंजियाँ भेजी जाती हैं</translation>
    </message>
    <message>
        <source>Terminal view</source>
        <translation>टर्मिनल दृश्य</translation>
    </message>
    <message>
        <source>What the line shows; keys typed here are sent to the unit</source>
        <translation>लाइन जो दिखाती है; यहाँ दबाई कुंजियाँ यूनिट को भेजी जाती हैं</translation>
    </message>
    <message>
        <source>Traffic view</source>
        <translation>आवाजाही दृश्य</translation>
    </message>
    <message>
        <source>Status texts</source>
        <translation>स्थिति संदेश</translation>
    </message>
    <message>
        <source>The last %1 status texts, with their times</source>
        <translation>पिछले %1 स्थिति संदेश, उनके समय के साथ</translation>
    </message>
    <message>
        <source>Dir</source>
        <translation>दिशा</translation>
    </message>
</context>
<context>
    <name>PropertiesDialog</name>
    <message>
        <source>CommPort Properties</source>
        <translation>कॉम पोर्ट के गुण</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>गुण</translation>
    </message>
    <message>
        <source>&amp;Port:</source>
        <translation>पोर्ट (&amp;P):</translation>
    </message>
    <message>
        <source>&amp;Device:</source>
        <translation>उपकरण (&amp;D):</translation>
    </message>
    <message>
        <source>The device behind the chosen port number; a USB adapter is best named by its /dev/serial/by-id link, which stays the same in any socket</source>
        <translation>चुने गए पोर्ट नंबर के पीछे का उपकरण; USB एडैप्टर को उसके /dev/serial/by-id लिंक से चुनना अच्छा है, जो किसी भी सॉकेट में वही रहता है</translation>
    </message>
    <message>
        <source>Maximum Speed</source>
        <translation>अधिकतम गति</translation>
    </message>
    <message>
        <source>&amp;Echo</source>
        <translation>इको (&amp;E)</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>बंद</translation>
    </message>
    <message>
        <source>On</source>
        <translation>चालू</translation>
    </message>
    <message>
        <source>Connection Preferences</source>
        <translation>कनेक्शन की पसंद</translation>
    </message>
    <message>
        <source>Data Bits:</source>
        <translation>डेटा बिट:</translation>
    </message>
    <message>
        <source>Parity:</source>
        <translation>पैरिटी:</translation>
    </message>
    <message>
        <source>Stop Bits:</source>
        <translation>स्टॉप बिट:</translation>
    </message>
    <message>
        <source>&amp;Flow Control</source>
        <translation>प्रवाह नियंत्रण (&amp;F)</translation>
    </message>
    <message>
        <source>None</source>
        <translation>कोई नहीं</translation>
    </message>
    <message>
        <source>&amp;Reopen the port when its device comes back</source>
        <translation>उपकरण वापस आने पर पोर्ट फिर खोलें (&amp;R)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ठीक है</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>रद्द करें</translation>
    </message>
    <message>
        <source>Even</source>
        <translation>सम</translation>
    </message>
    <message>
        <source>Odd</source>
        <translation>विषम</translation>
    </message>
    <message>
        <source>Mark</source>
        <translation>मार्क</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>स्पेस</translation>
    </message>
    <message>
        <source>Xon/Xoff</source>
        <translation>Xon/Xoff</translation>
    </message>
    <message>
        <source>RTS</source>
        <translation>RTS</translation>
    </message>
    <message>
        <source>Xon/RTS</source>
        <translation>Xon/RTS</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation>ठीक है</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>सहेजें</translation>
    </message>
    <message>
        <source>Save All</source>
        <translation>सभी सहेजें</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>खोलें</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>हाँ (&amp;Y)</translation>
    </message>
    <message>
        <source>Yes to &amp;All</source>
        <translation>सभी के लिए हाँ (&amp;A)</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>नहीं (&amp;N)</translation>
    </message>
    <message>
        <source>N&amp;o to All</source>
        <translation>सभी के लिए नहीं (&amp;O)</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>रोकें</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>फिर कोशिश करें</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>अनदेखा करें</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>बंद करें</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>रद्द करें</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>छोड़ दें</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>सहायता</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>लागू करें</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>पहले जैसा करें</translation>
    </message>
    <message>
        <source>Restore Defaults</source>
        <translation>मूल सेटिंग्स वापस लाएँ</translation>
    </message>
</context>
<context>
    <name>ReportDocument</name>
    <message>
        <source>(not in CandList)</source>
        <translation>(CandList में नहीं)</translation>
    </message>
    <message>
        <source>Totals per candidate</source>
        <translation>उम्मीदवार के अनुसार कुल</translation>
    </message>
    <message>
        <source>&lt;p class=&quot;small&quot;&gt;Database: %1 &amp;nbsp;&amp;nbsp; Report made: %2&lt;/p&gt;&lt;p&gt;&lt;b&gt;%3&lt;/b&gt;&lt;/p&gt;</source>
        <translation>&lt;p class=&quot;small&quot;&gt;डेटाबेस: %1 &amp;nbsp;&amp;nbsp; रिपोर्ट बनी: %2&lt;/p&gt;&lt;p&gt;&lt;b&gt;%3&lt;/b&gt;&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h1&gt;Results report&lt;/h1&gt;</source>
        <translation>&lt;h1&gt;परिणाम रिपोर्ट&lt;/h1&gt;</translation>
    </message>
    <message>
        <source>&lt;p class=&quot;small&quot;&gt;This database has no results audit trail: a booth counts as collected once one of its counts is other than 0.&lt;/p&gt;</source>
        <translation>&lt;p class=&quot;small&quot;&gt;इस डेटाबेस में परिणामों का ऑडिट ट्रेल नहीं है: किसी बूथ की कोई गिनती 0 से अलग होते ही वह बूथ एकत्रित माना जाता है।&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;There are no booths and no candidates in the database.&lt;/p&gt;</source>
        <translation>&lt;p&gt;डेटाबेस में कोई बूथ और कोई उम्मीदवार नहीं है।&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p class=&quot;small&quot;&gt;&lt;b&gt;Checkpoint of the results audit trail&lt;/b&gt;, signed by this host when its last collection completed. Whoever keeps this page can later prove that the trail still holds every row it names (kt-audit verify --checkpoint).&lt;/p&gt;&lt;pre class=&quot;checkpoint&quot; style=&quot;font-size: %3pt&quot;&gt;%1&lt;/pre&gt;&lt;p&gt;%2&lt;/p&gt;</source>
        <translation>&lt;p class=&quot;small&quot;&gt;&lt;b&gt;परिणामों के ऑडिट ट्रेल का चेकपॉइंट&lt;/b&gt;, जिस पर इस कंप्यूटर ने पिछला संग्रह पूरा होने पर हस्ताक्षर किए। जो यह पृष्ठ रखता है वह बाद में साबित कर सकता है कि ट्रेल में इसकी बताई हर पंक्ति अब भी है (kt-audit verify --checkpoint)।&lt;/p&gt;&lt;pre class=&quot;checkpoint&quot; style=&quot;font-size: %3pt&quot;&gt;%1&lt;/pre&gt;&lt;p&gt;%2&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Booths %1.&lt;/p&gt;</source>
        <translation>&lt;p&gt;बूथ %1।&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Booths not yet collected: %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;जिन बूथों का संग्रह अभी नहीं हुआ: %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>none</source>
        <translation>कोई नहीं</translation>
    </message>
    <message>
        <source>&lt;p&gt;Booths whose last collection did not complete (&lt;span class=&quot;mark&quot;&gt;!&lt;/span&gt;): %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;जिन बूथों का पिछला संग्रह पूरा नहीं हुआ (&lt;span class=&quot;mark&quot;&gt;!&lt;/span&gt;): %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Counts echoed to the unit, acknowledgement not recorded (&lt;span class=&quot;mark&quot;&gt;*&lt;/span&gt;): %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;यूनिट को लौटाई गई गिनती, जिसकी पुष्टि दर्ज नहीं हुई (&lt;span class=&quot;mark&quot;&gt;*&lt;/span&gt;): %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Booths collected again (the trail keeps both collections): %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;जिन बूथों का संग्रह दोबारा हुआ (ट्रेल में दोनों संग्रह रहते हैं): %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Negative counts sent by the unit, stored as sent: check the unit (&lt;span class=&quot;mark&quot;&gt;#&lt;/span&gt;): %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;यूनिट से आई ऋणात्मक गिनती, जैसी आई वैसी सहेजी गई: यूनिट जाँचें (&lt;span class=&quot;mark&quot;&gt;#&lt;/span&gt;): %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>%1: cannot be written: %2</source>
        <translation>%1: लिखी नहीं जा सकती: %2</translation>
    </message>
    <message>
        <source>Results report</source>
        <translation>परिणाम रिपोर्ट</translation>
    </message>
    <message>
        <source>%1: the PDF could not be written</source>
        <translation>%1: PDF लिखी नहीं जा सकी</translation>
    </message>
    <message>
        <source>Candidates</source>
        <translation>उम्मीदवार</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>क्र.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>नाम</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>कोड</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>कुल</translation>
    </message>
    <message>
        <source>Counts by booth, candidates %1 to %2</source>
        <translation>बूथ के अनुसार गिनती, उम्मीदवार %1 से %2</translation>
    </message>
    <message>
        <source>Counts by booth</source>
        <translation>बूथ के अनुसार गिनती</translation>
    </message>
    <message>
        <source>Booth</source>
        <translation>बूथ</translation>
    </message>
    <message>
        <source>Booth total</source>
        <translation>बूथ का कुल</translation>
    </message>
    <message>
        <source>Returning officer:</source>
        <translation>निर्वाचन अधिकारी:</translation>
    </message>
    <message>
        <source>Witness:</source>
        <translation>साक्षी:</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>दिनांक:</translation>
    </message>
</context>
<context>
    <name>ReportViewer</name>
    <message>
        <source>Results Report</source>
        <translation>परिणाम रिपोर्ट</translation>
    </message>
    <message>
        <source>Export &amp;PDF...</source>
        <translation>PDF निर्यात करें... (&amp;P)</translation>
    </message>
    <message>
        <source>Status: The results report is written to %1</source>
        <translation>स्थिति: परिणाम रिपोर्ट %1 में लिखी गई</translation>
    </message>
    <message>
        <source>Export &amp;CSV...</source>
        <translation>CSV निर्यात करें... (&amp;C)</translation>
    </message>
    <message>
        <source>Status: The results are written to %1 (%2 rows)</source>
        <translation>स्थिति: परिणाम %1 में लिखे गए (%2 पंक्तियाँ)</translation>
    </message>
    <message>
        <source>Export &amp;NIST JSON...</source>
        <translation>NIST JSON निर्यात करें... (&amp;N)</translation>
    </message>
    <message>
        <source>Status: The results in the NIST format are written to %1</source>
        <translation>स्थिति: NIST प्रारूप में परिणाम %1 में लिखे गए</translation>
    </message>
</context>
<context>
    <name>ResultsCollection</name>
    <message>
        <source>Status: Results: no collection: %1</source>
        <translation>स्थिति: परिणाम: कोई संग्रह नहीं: %1</translation>
    </message>
    <message numerus="yes">
        <source>Status: Results: booth %1 done, %n count stored</source>
        <translation>
            <numerusform>स्थिति: परिणाम: बूथ %1 पूरा, %n गिनती रखी गई</numerusform>
            <numerusform>स्थिति: परिणाम: बूथ %1 पूरा, %n गिनतियाँ रखी गईं</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Status: Results: booth %1 done, %n counts stored</source>
        <translation>
            <numerusform>स्थिति: परिणाम: बूथ %1 पूरा, %n गिनती रखी गई</numerusform>
            <numerusform>स्थिति: परिणाम: बूथ %1 पूरा, %n गिनतियाँ रखी गईं</numerusform>
        </translation>
    </message>
    <message>
        <source>the collection stopped before its booth number was acknowledged (%1 at %2).</source>
        <translation>बूथ संख्या की पुष्टि होने से पहले संग्रह रुक गया (%2 पर %1)।</translation>
    </message>
    <message>
        <source>the collection of booth %1 stopped at candidate %2 of %3 (%4 at %5).</source>
        <translation>बूथ %1 का संग्रह %3 में से उम्मीदवार %2 पर रुक गया (%5 पर %4)।</translation>
    </message>
    <message>
        <source>no collection was in progress, but the unit may be in the middle of its transmission (%1 at %2).</source>
        <translation>कोई संग्रह चल नहीं रहा था, पर यूनिट शायद अपने प्रसारण के बीच में है (%2 पर %1)।</translation>
    </message>
    <message numerus="yes">
        <source>%n count stored</source>
        <translation>
            <numerusform>%n गिनती रखी गई</numerusform>
            <numerusform>%n गिनतियाँ रखी गईं</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n counts stored</source>
        <translation>
            <numerusform>%n गिनती रखी गई</numerusform>
            <numerusform>%n गिनतियाँ रखी गईं</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, the last for candidate %2</source>
        <translation>%1, आख़िरी उम्मीदवार %2 की</translation>
    </message>
    <message>
        <source>abandoned: %1</source>
        <translation>छोड़ दिया गया: %1</translation>
    </message>
    <message>
        <source>the program ended during it</source>
        <translation>इसके दौरान प्रोग्राम बंद हो गया</translation>
    </message>
    <message>
        <source>the last collection, of booth %1 (started %2), did not complete: %3 (%4).</source>
        <translation>पिछला संग्रह, बूथ %1 का (%2 को शुरू), पूरा नहीं हुआ: %3 (%4)।</translation>
    </message>
    <message>
        <source>Status: Results: on hold; nothing is echoed until Start a New Collection</source>
        <translation>स्थिति: परिणाम: रुका हुआ; नया संग्रह शुरू करें चुनने तक कुछ भी वापस नहीं भेजा जाता</translation>
    </message>
    <message>
        <source>Results: %1 Nothing is echoed now. When the unit starts its transmission again, choose Start a New Collection.</source>
        <translation>परिणाम: %1 अभी कुछ भी वापस नहीं भेजा जाता। जब यूनिट अपना प्रसारण फिर से शुरू करे, तब नया संग्रह शुरू करें चुनें।</translation>
    </message>
    <message numerus="yes">
        <source> %n text ignored.</source>
        <translation>
            <numerusform> %n टेक्स्ट अनदेखा किया गया।</numerusform>
            <numerusform> %n टेक्स्ट अनदेखे किए गए।</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> %n texts ignored.</source>
        <translation>
            <numerusform> %n टेक्स्ट अनदेखा किया गया।</numerusform>
            <numerusform> %n टेक्स्ट अनदेखे किए गए।</numerusform>
        </translation>
    </message>
    <message>
        <source>Status: Results: the unit&apos;s next line starts a new collection</source>
        <translation>स्थिति: परिणाम: यूनिट की अगली पंक्ति से नया संग्रह शुरू होगा</translation>
    </message>
</context>
<context>
    <name>ResultsReport</name>
    <message>
        <source>booth %1, candidate %2: %3</source>
        <translation>बूथ %1, उम्मीदवार %2: %3</translation>
    </message>
    <message>
        <source>booth %1: %2</source>
        <translation>बूथ %1: %2</translation>
    </message>
    <message>
        <source>booth %1, candidate %2</source>
        <translation>बूथ %1, उम्मीदवार %2</translation>
    </message>
    <message>
        <source>%1 (wards %2)</source>
        <translation>%1 (वार्ड %2)</translation>
    </message>
    <message>
        <source>Ward %1</source>
        <translation>वार्ड %1</translation>
    </message>
    <message>
        <source>Ward not known</source>
        <translation>वार्ड ज्ञात नहीं</translation>
    </message>
    <message>
        <source>not in VotersList: booth %1</source>
        <translation>VotersList में नहीं: बूथ %1</translation>
    </message>
    <message>
        <source>in more than one ward of VotersList: booth %1</source>
        <translation>VotersList के एक से अधिक वार्ड में: बूथ %1</translation>
    </message>
    <message>
        <source>Unofficial results: not certified by the returning officer</source>
        <translation>अनौपचारिक परिणाम: निर्वाचन अधिकारी द्वारा प्रमाणित नहीं</translation>
    </message>
    <message>
        <source>Results certified on %1 (%2)</source>
        <translation>परिणाम %1 को प्रमाणित (%2)</translation>
    </message>
    <message>
        <source>%1: cannot be written: %2</source>
        <translation>%1: लिखी नहीं जा सकती: %2</translation>
    </message>
</context>
<context>
    <name>SerialPort</name>
    <message>
        <source>Invalid property value: %1 must be 0 to %2</source>
        <translation>गलत गुण मान: %1 का मान 0 से %2 तक होना चाहिए</translation>
    </message>
    <message>
        <source>Invalid Port Settings &quot;%1&quot;: %2</source>
        <translation>गलत पोर्ट सेटिंग्स &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>expected speed,parity,data bits,stop bits</source>
        <translation>अपेक्षित: गति,पैरिटी,डेटा बिट,स्टॉप बिट</translation>
    </message>
    <message>
        <source>the speed must be a positive whole number</source>
        <translation>गति धनात्मक पूर्ण संख्या होनी चाहिए</translation>
    </message>
    <message>
        <source>the parity must be E, M, N, O or S</source>
        <translation>पैरिटी E, M, N, O या S होनी चाहिए</translation>
    </message>
    <message>
        <source>the data bits must be 5, 6, 7 or 8</source>
        <translation>डेटा बिट 5, 6, 7 या 8 होने चाहिए</translation>
    </message>
    <message>
        <source>the stop bits must be 1, 1.5 or 2</source>
        <translation>स्टॉप बिट 1, 1.5 या 2 होने चाहिए</translation>
    </message>
    <message>
        <source>Port already open</source>
        <translation>पोर्ट पहले से खुला है</translation>
    </message>
    <message>
        <source>Cannot open %1: %2</source>
        <translation>%1 खोला नहीं जा सकता: %2</translation>
    </message>
    <message>
        <source>Invalid Port Number</source>
        <translation>गलत पोर्ट संख्या</translation>
    </message>
    <message>
        <source>Operation valid only when the port is closed</source>
        <translation>यह काम केवल पोर्ट बंद होने पर हो सकता है</translation>
    </message>
    <message>
        <source>Invalid property value: Handshaking must be 0 to 3</source>
        <translation>गलत गुण मान: Handshaking 0 से 3 तक होना चाहिए</translation>
    </message>
    <message>
        <source>Invalid property value: ParityReplace takes one character</source>
        <translation>गलत गुण मान: ParityReplace में एक ही अक्षर होता है</translation>
    </message>
</context>
<context>
    <name>SqliteConnection</name>
    <message>
        <source>it is on a read-only file system</source>
        <translation>यह केवल-पढ़ने वाले फ़ाइल सिस्टम पर है</translation>
    </message>
    <message>
        <source>the file is write-protected</source>
        <translation>फ़ाइल लिखने से सुरक्षित है</translation>
    </message>
    <message>
        <source>its folder %1 cannot be written</source>
        <translation>उसके फ़ोल्डर %1 में लिखा नहीं जा सकता</translation>
    </message>
    <message>
        <source>%1: the file does not exist</source>
        <translation>%1: फ़ाइल मौजूद नहीं है</translation>
    </message>
    <message>
        <source>%1: is not a file</source>
        <translation>%1: फ़ाइल नहीं है</translation>
    </message>
    <message>
        <source>%1: is empty (0 bytes), not an election database</source>
        <translation>%1: खाली है (0 बाइट), चुनाव डेटाबेस नहीं</translation>
    </message>
    <message>
        <source>it was opened read-only</source>
        <translation>इसे केवल पढ़ने के लिए खोला गया</translation>
    </message>
    <message>
        <source>%1: cannot be opened: %2</source>
        <translation>%1: खोला नहीं जा सकता: %2</translation>
    </message>
    <message>
        <source>%1: is an Access (Jet) database, not a SQLite database; it must be converted to SQLite first</source>
        <translation>%1: Access (Jet) डेटाबेस है, SQLite डेटाबेस नहीं; पहले इसे SQLite में बदलना होगा</translation>
    </message>
    <message>
        <source>%1: is not a SQLite database</source>
        <translation>%1: SQLite डेटाबेस नहीं है</translation>
    </message>
    <message>
        <source>%1: cannot be written (%2), and reading it read-only failed: %3</source>
        <translation>%1: लिखा नहीं जा सकता (%2), और केवल पढ़ने के लिए पढ़ना भी विफल रहा: %3</translation>
    </message>
    <message>
        <source>%1: cannot be read: %2</source>
        <translation>%1: पढ़ा नहीं जा सकता: %2</translation>
    </message>
    <message>
        <source>%1: table %2</source>
        <translation>%1: तालिका %2</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1 पढ़ी नहीं जा सकती: %2</translation>
    </message>
    <message>
        <source>%1 is missing</source>
        <translation>%1 नहीं है</translation>
    </message>
    <message>
        <source>%1 is a %2, not a table</source>
        <translation>%1 एक %2 है, तालिका नहीं</translation>
    </message>
    <message>
        <source>%1 has no column %2 (expected the columns %3, in this order)</source>
        <translation>%1 में स्तंभ %2 नहीं है (अपेक्षित स्तंभ %3, इसी क्रम में)</translation>
    </message>
    <message>
        <source>%1: column %2 is %3 where %4 is expected (expected the columns %5, in this order)</source>
        <translation>%1: स्तंभ %2 में %3 है जहाँ %4 अपेक्षित है (अपेक्षित स्तंभ %5, इसी क्रम में)</translation>
    </message>
</context>
<context>
    <name>TerminalSession</name>
    <message>
        <source>Results</source>
        <translation>परिणाम</translation>
    </message>
    <message>
        <source>The Access election database is being converted; wait until it is done.</source>
        <translation>Access चुनाव डेटाबेस बदला जा रहा है; इसके पूरा होने तक प्रतीक्षा करें।</translation>
    </message>
    <message>
        <source>The results are certified: undo the certification first (Database &gt; Undo Results Certification...).</source>
        <translation>परिणाम प्रमाणित हैं: पहले प्रमाणन वापस लें (डेटाबेस &gt; परिणाम का प्रमाणन वापस लें...)।</translation>
    </message>
    <message>
        <source>Address 1 (Address1, the first line)</source>
        <translation>पता 1 (Address1, पहली पंक्ति)</translation>
    </message>
    <message>
        <source>Address 2 (Address2, the second line)</source>
        <translation>पता 2 (Address2, दूसरी पंक्ति)</translation>
    </message>
    <message>
        <source>The election database went away: %1. No count is stored or acknowledged until it is back where it was; if it cannot be put back, close the program and start it again.</source>
        <translation>चुनाव डेटाबेस हट गया: %1। जब तक यह अपनी जगह वापस नहीं आता, कोई गिनती न रखी जाती है न उसकी पुष्टि होती है; अगर इसे वापस नहीं रखा जा सकता, तो प्रोग्राम बंद करके फिर शुरू करें।</translation>
    </message>
    <message>
        <source>Status: Reading the Access file %1...</source>
        <translation>स्थिति: Access फ़ाइल %1 पढ़ी जा रही है...</translation>
    </message>
    <message>
        <source>The election database %1 can be read but not written:
%2

The voter and candidate lists load as usual. A results collection cannot store its counts: it waits at the first count and says why. To collect results, let the file and its folder be written and start Kestrun Terminal again.</source>
        <translation>चुनाव डेटाबेस %1 पढ़ा जा सकता है पर लिखा नहीं जा सकता:
%2

मतदाता और उम्मीदवार सूचियाँ हमेशा की तरह भेजी जाती हैं। परिणाम संग्रह अपनी गिनतियाँ नहीं रख सकता: वह पहली गिनती पर रुककर कारण बताता है। परिणाम एकत्र करने के लिए फ़ाइल और उसके फ़ोल्डर में लिखने की अनुमति दें और Kestrun Terminal फिर से शुरू करें।</translation>
    </message>
    <message>
        <source>The election database %1 is used with a limit:
%2

The lists load and the counts are stored; storing a count can wait while a list is read.</source>
        <translation>चुनाव डेटाबेस %1 एक सीमा के साथ इस्तेमाल हो रहा है:
%2

सूचियाँ भेजी जाती हैं और गिनतियाँ रखी जाती हैं; सूची पढ़े जाते समय गिनती रखने में देर हो सकती है।</translation>
    </message>
    <message>
        <source>Put a usable election database there (kt-make-sample-db --database &quot;%1&quot; writes a sample one) and start Kestrun Terminal again.</source>
        <translation>वहाँ एक काम करने लायक चुनाव डेटाबेस रखें (kt-make-sample-db --database &quot;%1&quot; एक नमूना लिखता है) और Kestrun Terminal फिर से शुरू करें।</translation>
    </message>
    <message>
        <source>Create one with kt-make-sample-db (kt-make-sample-db --database &quot;%1&quot;) and start Kestrun Terminal again, or import your lists with File &gt; Import..., which creates it.</source>
        <translation>kt-make-sample-db से एक बनाएँ (kt-make-sample-db --database &quot;%1&quot;) और Kestrun Terminal फिर से शुरू करें, या फ़ाइल &gt; आयात करें... से अपनी सूचियाँ आयात करें, जो इसे बना देता है।</translation>
    </message>
    <message>
        <source>The election database %1 cannot be used:
%2

%3 Until then the terminal works; the voter and candidate loads get no answer from the tables that cannot be read.</source>
        <translation>चुनाव डेटाबेस %1 इस्तेमाल नहीं किया जा सकता:
%2

%3 तब तक टर्मिनल काम करता है; जो तालिकाएँ पढ़ी नहीं जा सकतीं, उनसे मतदाता और उम्मीदवार भेजने को कोई उत्तर नहीं मिलता।</translation>
    </message>
    <message>
        <source>%1 is empty: the unit receives an empty value</source>
        <translation>%1 खाली है: यूनिट को खाली मान मिलता है</translation>
    </message>
    <message>
        <source>Status: %1 is empty: the unit receives an empty value</source>
        <translation>स्थिति: %1 खाली है: यूनिट को खाली मान मिलता है</translation>
    </message>
    <message>
        <source>Status: No.of Seats and No.of Cand are empty: the unit receives empty values</source>
        <translation>स्थिति: सीटों की सं. और उम्मीदवार सं. खाली हैं: यूनिट को खाली मान मिलते हैं</translation>
    </message>
    <message>
        <source>Close the port?</source>
        <translation>पोर्ट बंद करें?</translation>
    </message>
    <message>
        <source>Abandon it?</source>
        <translation>इसे छोड़ दें?</translation>
    </message>
    <message>
        <source>A results collection is in progress: %1.</source>
        <translation>परिणाम संग्रह चल रहा है: %1।</translation>
    </message>
    <message>
        <source> %1 is acknowledged by the unit but not stored yet; it would be lost.</source>
        <translation> %1 की यूनिट ने पुष्टि कर दी है पर अभी रखी नहीं गई; वह खो जाएगी।</translation>
    </message>
    <message>
        <source>Results: not available</source>
        <translation>परिणाम: उपलब्ध नहीं</translation>
    </message>
    <message>
        <source>Results: %1 rows</source>
        <translation>परिणाम: %1 पंक्तियाँ</translation>
    </message>
    <message>
        <source>%1 is being sent. Start the %2 again from the first record?

The unit gets the first record&apos;s values from its next request on.</source>
        <translation>%1 भेजा जा रहा है। %2 को पहले रिकॉर्ड से फिर शुरू करें?

यूनिट को अपने अगले अनुरोध से पहले रिकॉर्ड के मान मिलेंगे।</translation>
    </message>
    <message>
        <source>Status: a copy of the election database is being written</source>
        <translation>स्थिति: चुनाव डेटाबेस की प्रति लिखी जा रही है</translation>
    </message>
    <message>
        <source>There is no election database to copy: %1 does not exist.</source>
        <translation>प्रति बनाने को कोई चुनाव डेटाबेस नहीं है: %1 मौजूद नहीं है।</translation>
    </message>
    <message>
        <source>Save a Copy of the Election Database</source>
        <translation>चुनाव डेटाबेस की प्रति सहेजें</translation>
    </message>
    <message>
        <source>Election Databases (*.mdb)|*.mdb|All Files (*.*)|*.*</source>
        <translation>चुनाव डेटाबेस (*.mdb)|*.mdb|सभी फ़ाइलें (*.*)|*.*</translation>
    </message>
    <message>
        <source>%1 is the election database itself; choose another name for the copy.</source>
        <translation>%1 स्वयं चुनाव डेटाबेस है; प्रति के लिए दूसरा नाम चुनें।</translation>
    </message>
    <message>
        <source>%1 already exists. Replace it?</source>
        <translation>%1 पहले से मौजूद है। इसे बदलें?</translation>
    </message>
    <message>
        <source>Status: saving a copy of the election database as %1</source>
        <translation>स्थिति: चुनाव डेटाबेस की प्रति %1 के रूप में सहेजी जा रही है</translation>
    </message>
    <message>
        <source>Status: a copy of the election database was saved as %1 and verified</source>
        <translation>स्थिति: चुनाव डेटाबेस की प्रति %1 के रूप में सहेजी और जाँची गई</translation>
    </message>
    <message>
        <source>Close the program?</source>
        <translation>प्रोग्राम बंद करें?</translation>
    </message>
    <message>
        <source>Data cannot be sent</source>
        <translation>डेटा भेजा नहीं जा सकता</translation>
    </message>
</context>
<context>
    <name>TextTransmitter</name>
    <message>
        <source>RTS/CTS and Xon/Xoff</source>
        <translation>RTS/CTS और Xon/Xoff</translation>
    </message>
    <message>
        <source>none</source>
        <translation>कोई नहीं</translation>
    </message>
    <message>
        <source>waiting for the far end: nothing sent for %1 s; flow control %2</source>
        <translation>दूसरे सिरे की प्रतीक्षा: %1 सेकंड से कुछ नहीं भेजा गया; प्रवाह नियंत्रण %2</translation>
    </message>
    <message>
        <source>Send Text File</source>
        <translation>टेक्स्ट फ़ाइल भेजें</translation>
    </message>
    <message>
        <source>Text Files (*.TXT)|*.txt|All Files (*.*)|*.*</source>
        <translation>टेक्स्ट फ़ाइलें (*.TXT)|*.txt|सभी फ़ाइलें (*.*)|*.*</translation>
    </message>
    <message>
        <source>%1 not found!</source>
        <translation>%1 नहीं मिली!</translation>
    </message>
    <message>
        <source>Transmitting Text File - %1</source>
        <translation>टेक्स्ट फ़ाइल भेजी जा रही है - %1</translation>
    </message>
    <message>
        <source>Stopped after %1 of %2 bytes: %3</source>
        <translation>%2 में से %1 बाइट के बाद रुका: %3</translation>
    </message>
    <message>
        <source>Cancelled after %1 of %2 bytes</source>
        <translation>%2 में से %1 बाइट के बाद रद्द किया गया</translation>
    </message>
    <message>
        <source>the port was closed</source>
        <translation>पोर्ट बंद हो गया</translation>
    </message>
    <message>
        <source>Sent %1 bytes in %2</source>
        <translation>%2 में %1 बाइट भेजे गए</translation>
    </message>
</context>
<context>
    <name>ToolCommandLine</name>
    <message>
        <source>The language of the messages: en, hi or mr (default: the system&apos;s).</source>
        <translation>संदेशों की भाषा: en, hi या mr (अपने आप: सिस्टम की)।</translation>
    </message>
    <message>
        <source>%1: %2
Try &quot;%1 --help&quot;.
</source>
        <translation>%1: %2
&quot;%1 --help&quot; आज़माएँ।
</translation>
    </message>
</context>
<context>
    <name>TrafficCommands</name>
    <message>
        <source>Text Files (*.txt)|*.txt|All Files (*.*)|*.*</source>
        <translation>टेक्स्ट फ़ाइलें (*.txt)|*.txt|सभी फ़ाइलें (*.*)|*.*</translation>
    </message>
    <message>
        <source>Save Traffic As</source>
        <translation>आवाजाही इस रूप में सहेजें</translation>
    </message>
    <message>
        <source>Status: The traffic view is saved in %1 (%2 lines)</source>
        <translation>स्थिति: आवाजाही का दृश्य %1 में सहेजा गया (%2 पंक्तियाँ)</translation>
    </message>
    <message>
        <source>Log Traffic to File</source>
        <translation>आवाजाही फ़ाइल में लिखें</translation>
    </message>
    <message>
        <source>Status: The traffic is logged to %1</source>
        <translation>स्थिति: आवाजाही %1 में लिखी जा रही है</translation>
    </message>
    <message>
        <source>Status: The traffic file %1 could not be written (%2); it was closed</source>
        <translation>स्थिति: आवाजाही फ़ाइल %1 में लिखा नहीं जा सका (%2); वह बंद कर दी गई</translation>
    </message>
</context>
</TS>
