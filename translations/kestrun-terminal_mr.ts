<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="mr_IN" sourcelanguage="en">
<context>
    <name>BoothBoard</name>
    <message>
        <source>not known here (no central server is configured)</source>
        <translation>येथे माहीत नाही (केंद्रीय सर्व्हर ठरवलेला नाही)</translation>
    </message>
    <message>
        <source>not known: %1</source>
        <translation>माहीत नाही: %1</translation>
    </message>
    <message>
        <source>read from the central server at %1</source>
        <translation>%1 वाजता केंद्रीय सर्व्हरवरून वाचले</translation>
    </message>
    <message>
        <source>conflict at the district</source>
        <translation>जिल्ह्यात विसंगती</translation>
    </message>
    <message>
        <source>negative count</source>
        <translation>ऋण मोजणी</translation>
    </message>
    <message>
        <source>pending mark</source>
        <translation>प्रलंबित खूण</translation>
    </message>
    <message>
        <source>collected again</source>
        <translation>पुन्हा संकलित</translation>
    </message>
    <message>
        <source>in progress</source>
        <translation>चालू</translation>
    </message>
    <message>
        <source>not started</source>
        <translation>सुरू झाले नाही</translation>
    </message>
    <message>
        <source>in more than one ward of VotersList (%1)</source>
        <translation>VotersList च्या एकापेक्षा जास्त प्रभागांत (%1)</translation>
    </message>
    <message>
        <source>not in VotersList</source>
        <translation>VotersList मध्ये नाही</translation>
    </message>
    <message>
        <source>%1 votes stored, more than the %2 voters registered</source>
        <translation>%1 मते जतन केली, %2 नोंदणीकृत मतदार पेक्षा जास्त</translation>
    </message>
    <message>
        <source>collected %1 times, %2</source>
        <translation>%1 वेळा संकलित, %2</translation>
    </message>
    <message>
        <source>the hosts&apos; counts differ: %1</source>
        <translation>संगणकांच्या मोजण्या वेगळ्या आहेत: %1</translation>
    </message>
    <message>
        <source>negative count (candidate %1)</source>
        <translation>ऋण मोजणी (उमेदवार %1)</translation>
    </message>
    <message>
        <source>pending mark (candidate %1)</source>
        <translation>प्रलंबित खूण (उमेदवार %1)</translation>
    </message>
    <message>
        <source>count %1 for candidate %2 echoed, acknowledgement not recorded; collect this booth again</source>
        <translation>उमेदवार %2 ची मोजणी %1 परत पाठवली, पोच नोंदली गेली नाही; या बूथचे संकलन पुन्हा करा</translation>
    </message>
    <message>
        <source>in progress (candidate %1 of %2)</source>
        <translation>चालू (%2 पैकी उमेदवार %1)</translation>
    </message>
    <message>
        <source>incomplete (stopped at candidate %1)</source>
        <translation>अपूर्ण (उमेदवार %1 वर थांबले)</translation>
    </message>
    <message>
        <source>abandoned: %1</source>
        <translation>सोडून दिले: %1</translation>
    </message>
    <message>
        <source>no end recorded: the program ended during it</source>
        <translation>शेवट नोंदला नाही: यादरम्यान प्रोग्राम बंद झाला</translation>
    </message>
    <message>
        <source>no end recorded: still running, or the program ended during it</source>
        <translation>शेवट नोंदला नाही: अजून चालू आहे, किंवा यादरम्यान प्रोग्राम बंद झाला</translation>
    </message>
    <message>
        <source>counts stored (no audit trail)</source>
        <translation>मोजणी जतन केली (ऑडिट ट्रेल नाही)</translation>
    </message>
    <message>
        <source>the database has no audit trail: whether the collection completed is not known</source>
        <translation>डेटाबेसमध्ये ऑडिट ट्रेल नाही: संकलन पूर्ण झाले की नाही हे माहीत नाही</translation>
    </message>
    <message>
        <source>; %1 above the voters registered</source>
        <translation>; %1 नोंदणीकृत मतदार पेक्षा जास्त</translation>
    </message>
    <message>
        <source>the database has no audit trail: no collection can be shown complete</source>
        <translation>डेटाबेसमध्ये ऑडिट ट्रेल नाही: कोणतेही संकलन पूर्ण दाखवता येत नाही</translation>
    </message>
    <message>
        <source>booth %1: counts stored, but the booth is not in VotersList</source>
        <translation>बूथ %1: मोजणी जतन केली, पण बूथ VotersList मध्ये नाही</translation>
    </message>
    <message>
        <source>booth %1: %2</source>
        <translation>बूथ %1: %2</translation>
    </message>
    <message>
        <source>voters registered</source>
        <translation>नोंदणीकृत मतदार</translation>
    </message>
    <message>
        <source>VotersList lists no booth</source>
        <translation>VotersList मध्ये एकही बूथ नाही</translation>
    </message>
    <message>
        <source>State</source>
        <translation>स्थिती</translation>
    </message>
    <message>
        <source>Ward</source>
        <translation>प्रभाग</translation>
    </message>
    <message>
        <source>Booth</source>
        <translation>बूथ</translation>
    </message>
    <message>
        <source>Coll.</source>
        <translation>संकलन</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>सुरू</translation>
    </message>
    <message>
        <source>Ended</source>
        <translation>संपले</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>एकूण</translation>
    </message>
    <message>
        <source>Registered</source>
        <translation>नोंदणीकृत</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>टिपा</translation>
    </message>
    <message>
        <source>District: %1</source>
        <translation>जिल्हा: %1</translation>
    </message>
    <message>
        <source>Results certified at %1 (%2)
</source>
        <translation>निकाल %1 वाजता प्रमाणित (%2)
</translation>
    </message>
    <message>
        <source>Results not certified
</source>
        <translation>निकाल प्रमाणित नाहीत
</translation>
    </message>
    <message>
        <source>incomplete</source>
        <translation>अपूर्ण</translation>
    </message>
    <message>
        <source>complete</source>
        <translation>पूर्ण</translation>
    </message>
</context>
<context>
    <name>BoothBoardModel</name>
    <message>
        <source>State</source>
        <translation>स्थिती</translation>
    </message>
    <message>
        <source>Ward</source>
        <translation>प्रभाग</translation>
    </message>
    <message>
        <source>Booth</source>
        <translation>बूथ</translation>
    </message>
    <message>
        <source>Collections</source>
        <translation>संकलने</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>सुरू</translation>
    </message>
    <message>
        <source>Ended</source>
        <translation>संपले</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>एकूण</translation>
    </message>
    <message>
        <source>Registered</source>
        <translation>नोंदणीकृत</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>टिपा</translation>
    </message>
    <message>
        <source>the database could not be read</source>
        <translation>डेटाबेस वाचता आला नाही</translation>
    </message>
    <message>
        <source>Reading the booths...</source>
        <translation>बूथ वाचले जात आहेत...</translation>
    </message>
    <message>
        <source>The booths cannot be read: %1</source>
        <translation>बूथ वाचता येत नाहीत: %1</translation>
    </message>
    <message>
        <source>; district: %1</source>
        <translation>; जिल्हा: %1</translation>
    </message>
    <message>
        <source>; results certified at %1 (%2)</source>
        <translation>; निकाल %1 वाजता प्रमाणित (%2)</translation>
    </message>
    <message>
        <source>last collection started %1 UTC</source>
        <translation>शेवटचे संकलन %1 UTC ला सुरू झाले</translation>
    </message>
    <message>
        <source>ended %1 UTC</source>
        <translation>%1 UTC ला संपले</translation>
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
        <translation>%1: SQLite कनेक्शन नाही</translation>
    </message>
    <message>
        <source>cannot start writing</source>
        <translation>लिहिणे सुरू करता येत नाही</translation>
    </message>
    <message>
        <source>%1: %2 is not a table of the election database</source>
        <translation>%1: %2 हा निवडणूक डेटाबेसचा तक्ता नाही</translation>
    </message>
    <message>
        <source>cannot remove the rows of %1</source>
        <translation>%1 च्या ओळी काढता येत नाहीत</translation>
    </message>
    <message>
        <source>cannot write to %1</source>
        <translation>%1 मध्ये लिहिता येत नाही</translation>
    </message>
    <message>
        <source>%1: no table to write to</source>
        <translation>%1: लिहिण्यासाठी तक्ता नाही</translation>
    </message>
    <message>
        <source>%1: the rows cannot be saved: %2</source>
        <translation>%1: ओळी जतन करता येत नाहीत: %2</translation>
    </message>
</context>
<context>
    <name>CentralDialog</name>
    <message>
        <source>Connected to PostgreSQL %1, but %2</source>
        <translation>PostgreSQL %1 शी जोडले, पण %2</translation>
    </message>
    <message>
        <source>Connected to PostgreSQL %1 at %2: the central schema is there and this host is enrolled to forward its results as %3.</source>
        <translation>%2 येथे PostgreSQL %1 शी जोडले: केंद्रीय रचना आहे आणि हा संगणक आपले निकाल %3 या नावाने पाठवण्यासाठी नोंदलेला आहे.</translation>
    </message>
    <message>
        <source>Central Results</source>
        <translation>केंद्रीय निकाल</translation>
    </message>
    <message>
        <source>empty: forwarding off</source>
        <translation>रिकामे: पाठवणे बंद</translation>
    </message>
    <message>
        <source>empty: keep the password file as it is</source>
        <translation>रिकामे: पासवर्ड फाइल आहे तशीच ठेवा</translation>
    </message>
    <message>
        <source>the line kt-central add-host printed for this host</source>
        <translation>या संगणकासाठी kt-central add-host ने छापलेली ओळ</translation>
    </message>
    <message>
        <source>Apply Enrolment</source>
        <translation>नोंदणी लागू करा</translation>
    </message>
    <message>
        <source>Server host:</source>
        <translation>सर्व्हर होस्ट:</translation>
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
        <translation>वापरकर्ता:</translation>
    </message>
    <message>
        <source>TLS mode:</source>
        <translation>TLS पद्धत:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>पासवर्ड:</translation>
    </message>
    <message>
        <source>This host&apos;s name:</source>
        <translation>या संगणकाचे नाव:</translation>
    </message>
    <message>
        <source>This host&apos;s id:</source>
        <translation>या संगणकाचा ओळख क्रमांक:</translation>
    </message>
    <message>
        <source>This host&apos;s key:</source>
        <translation>या संगणकाची किल्ली:</translation>
    </message>
    <message>
        <source>Enrolment:</source>
        <translation>नोंदणी:</translation>
    </message>
    <message>
        <source>A password typed here is kept only in %1 (readable by you alone).</source>
        <translation>येथे लिहिलेला पासवर्ड फक्त %1 मध्ये ठेवला जातो (जो फक्त तुम्ही वाचू शकता).</translation>
    </message>
    <message>
        <source>Enter the server&apos;s host first.</source>
        <translation>आधी सर्व्हरचा होस्ट लिहा.</translation>
    </message>
    <message>
        <source>Connecting to %1 ...</source>
        <translation>%1 शी जोडत आहे ...</translation>
    </message>
    <message>
        <source>This is not an enrolment: %1.</source>
        <translation>ही नोंदणी नाही: %1.</translation>
    </message>
    <message>
        <source>This enrolment is for the key %1, not for this host&apos;s key: it belongs to another host, or this host&apos;s key was made anew. Give the district this host&apos;s key.</source>
        <translation>ही नोंदणी किल्ली %1 साठी आहे, या संगणकाच्या किल्लीसाठी नाही: ती दुसऱ्या संगणकाची आहे, किंवा या संगणकाची किल्ली नव्याने बनली आहे. जिल्ह्याला या संगणकाची किल्ली द्या.</translation>
    </message>
    <message>
        <source>Enrolled as host %1 (id %2) on %3. Type the password the district gave for %4, then OK.</source>
        <translation>%3 वर संगणक %1 (ओळख %2) म्हणून नोंदले. जिल्ह्याने %4 साठी दिलेला पासवर्ड लिहा, मग ठीक आहे दाबा.</translation>
    </message>
    <message>
        <source>Enter the database and the user, or clear the host to turn forwarding off.</source>
        <translation>डेटाबेस आणि वापरकर्ता लिहा, किंवा पाठवणे बंद करण्यासाठी होस्ट रिकामा करा.</translation>
    </message>
    <message>
        <source>A password needs the server&apos;s host, database and user.</source>
        <translation>पासवर्डसाठी सर्व्हरचा होस्ट, डेटाबेस आणि वापरकर्ता हवा.</translation>
    </message>
    <message>
        <source>The settings cannot be written to %1.</source>
        <translation>सेटिंग्ज %1 मध्ये लिहिता आल्या नाहीत.</translation>
    </message>
</context>
<context>
    <name>CertificationCommand</name>
    <message>
        <source>Mark Results as Certified</source>
        <translation>निकाल प्रमाणित करा</translation>
    </message>
    <message>
        <source>Undo Results Certification</source>
        <translation>निकालाचे प्रमाणन मागे घ्या</translation>
    </message>
    <message>
        <source>the results were certified on %1 (%2); Database &gt; Undo Results Certification... opens the collection again</source>
        <translation>निकाल %1 रोजी प्रमाणित झाले (%2); डेटाबेस &gt; निकालाचे प्रमाणन मागे घ्या... ने संकलन पुन्हा सुरू होते</translation>
    </message>
    <message>
        <source>%1 is not possible now: %2</source>
        <translation>%1 आता शक्य नाही: %2</translation>
    </message>
    <message>
        <source>The results are certified already (%1).</source>
        <translation>निकाल आधीच प्रमाणित आहेत (%1).</translation>
    </message>
    <message>
        <source>The results are not certified: there is nothing to undo.</source>
        <translation>निकाल प्रमाणित नाहीत: मागे घेण्यासारखे काही नाही.</translation>
    </message>
    <message>
        <source>... and %1 more (View &gt; Booths shows them all)</source>
        <translation>... आणखी %1 (दृश्य &gt; बूथ सर्व दाखवते)</translation>
    </message>
    <message>
        <source>The results cannot be marked as certified yet: every booth must have completed its collection with no open flag.

%1</source>
        <translation>निकाल अजून प्रमाणित करता येत नाहीत: प्रत्येक बूथचे संकलन कोणत्याही उघड्या खुणेशिवाय पूर्ण व्हायला हवे.

%1</translation>
    </message>
    <message>
        <source>The returning officer&apos;s name:</source>
        <translation>निर्णय अधिकाऱ्याचे नाव:</translation>
    </message>
    <message>
        <source>The name of the second person present:</source>
        <translation>उपस्थित दुसऱ्या व्यक्तीचे नाव:</translation>
    </message>
    <message>
        <source>The second person must be another person than the returning officer.</source>
        <translation>दुसरी व्यक्ती निर्णय अधिकाऱ्याहून वेगळी असावी.</translation>
    </message>
    <message numerus="yes">
        <source>%Ln booth, %1 votes</source>
        <translation>
            <numerusform>%Ln बूथ, %1 मते</numerusform>
            <numerusform>%Ln बूथ, %1 मते</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln booths, %1 votes</source>
        <translation>
            <numerusform>%Ln बूथ, %1 मते</numerusform>
            <numerusform>%Ln बूथ, %1 मते</numerusform>
        </translation>
    </message>
    <message>
        <source>Mark the results of %1 as certified by %2, with %3 present?

From then on the report and the exports say &quot;certified&quot;, and no booth unit is collected until the certification is undone.

District: %4</source>
        <translation>%1 चे निकाल %2 यांनी, %3 यांच्या उपस्थितीत, प्रमाणित करायचे?

त्यानंतर अहवाल आणि निर्यातीत &quot;certified&quot; (प्रमाणित) असे लिहिले जाईल, आणि प्रमाणन मागे घेईपर्यंत कोणत्याही बूथ युनिटकडून संकलन होणार नाही.

जिल्हा: %4</translation>
    </message>
    <message>
        <source>Undo the certification of the results (%1), as %2 with %3 present?

The results are then unofficial again and booth units can be collected.</source>
        <translation>निकालांचे प्रमाणन (%1) %2 म्हणून, %3 यांच्या उपस्थितीत, मागे घ्यायचे?

मग निकाल पुन्हा अनधिकृत होतील आणि बूथ युनिटकडून संकलन करता येईल.</translation>
    </message>
    <message>
        <source>The results changed while the questions were open (now %1): nothing was marked. Look at them again and repeat the step.</source>
        <translation>प्रश्न उघडे असताना निकाल बदलले (आता %1): काहीही प्रमाणित झाले नाही. ते पुन्हा पाहा आणि ही पायरी पुन्हा करा.</translation>
    </message>
</context>
<context>
    <name>ColumnMapping</name>
    <message>
        <source>%1 has no source column: it will be empty</source>
        <translation>%1 ला स्रोत स्तंभ नाही: तो रिकामा राहील</translation>
    </message>
    <message>
        <source>%1 have no source column: they will be empty</source>
        <translation>%1 यांना स्रोत स्तंभ नाहीत: ते रिकामे राहतील</translation>
    </message>
</context>
<context>
    <name>CommEventHandler</name>
    <message>
        <source>Change in CTS Detected</source>
        <translation>CTS मध्ये बदल आढळला</translation>
    </message>
    <message>
        <source>Change in DSR Detected</source>
        <translation>DSR मध्ये बदल आढळला</translation>
    </message>
    <message>
        <source>Change in CD Detected</source>
        <translation>CD मध्ये बदल आढळला</translation>
    </message>
    <message>
        <source>The Phone is Ringing</source>
        <translation>फोन वाजत आहे</translation>
    </message>
    <message>
        <source>End of File Detected</source>
        <translation>फाइलचा शेवट आढळला</translation>
    </message>
    <message>
        <source>Break Received</source>
        <translation>ब्रेक मिळाला</translation>
    </message>
    <message>
        <source>CTS Timeout</source>
        <translation>CTS ची वेळ संपली</translation>
    </message>
    <message>
        <source>DSR Timeout</source>
        <translation>DSR ची वेळ संपली</translation>
    </message>
    <message>
        <source>Framing Error</source>
        <translation>फ्रेमिंग त्रुटी</translation>
    </message>
    <message>
        <source>Overrun Error</source>
        <translation>ओव्हररन त्रुटी</translation>
    </message>
    <message>
        <source>Carrier Detect Timeout</source>
        <translation>कॅरिअर डिटेक्टची वेळ संपली</translation>
    </message>
    <message>
        <source>Receive Buffer Overflow</source>
        <translation>प्राप्ती बफर भरला</translation>
    </message>
    <message>
        <source>Parity Error</source>
        <translation>पॅरिटी त्रुटी</translation>
    </message>
    <message>
        <source>Transmit Buffer Full</source>
        <translation>पाठवणी बफर भरला आहे</translation>
    </message>
    <message>
        <source>Error retrieving DCB</source>
        <translation>DCB वाचताना त्रुटी</translation>
    </message>
    <message>
        <source>Unknown error or event</source>
        <translation>अज्ञात त्रुटी किंवा घटना</translation>
    </message>
    <message>
        <source>Click Cancel to quit, OK to ignore.</source>
        <translation>बंद करण्यासाठी &quot;रद्द करा&quot;, दुर्लक्ष करण्यासाठी &quot;ठीक आहे&quot; दाबा.</translation>
    </message>
</context>
<context>
    <name>CommLog</name>
    <message>
        <source>The log file %1 cannot be written: %2</source>
        <translation>लॉग फाइल %1 मध्ये लिहिता येत नाही: %2</translation>
    </message>
    <message>
        <source>Bad file name or number</source>
        <translation>चुकीचे फाइल नाव किंवा क्रमांक</translation>
    </message>
    <message>
        <source>Device I/O error</source>
        <translation>उपकरण इनपुट/आउटपुट त्रुटी</translation>
    </message>
    <message>
        <source>The log file %1 was removed or replaced</source>
        <translation>लॉग फाइल %1 काढली गेली किंवा बदलली गेली</translation>
    </message>
</context>
<context>
    <name>Command</name>
    <message>
        <source>&amp;Open Log File...</source>
        <translation>लॉग फाइल उघडा... (&amp;O)</translation>
    </message>
    <message>
        <source>Open Log File...</source>
        <translation>लॉग फाइल उघडा...</translation>
    </message>
    <message>
        <source>&amp;Close Log File</source>
        <translation>लॉग फाइल बंद करा (&amp;C)</translation>
    </message>
    <message>
        <source>Close Log File</source>
        <translation>लॉग फाइल बंद करा</translation>
    </message>
    <message>
        <source>&amp;Import...</source>
        <translation>आयात करा... (&amp;I)</translation>
    </message>
    <message>
        <source>&amp;Save a Copy of the Election Database...</source>
        <translation>निवडणूक डेटाबेसची प्रत जतन करा... (&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Transmit Text File...</source>
        <translation>मजकूर फाइल पाठवा... (&amp;T)</translation>
    </message>
    <message>
        <source>Transmit Text File...</source>
        <translation>मजकूर फाइल पाठवा...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>बाहेर पडा (&amp;X)</translation>
    </message>
    <message>
        <source>Port &amp;Open</source>
        <translation>पोर्ट उघडा (&amp;O)</translation>
    </message>
    <message>
        <source>&amp;Properties...</source>
        <translation>गुणधर्म... (&amp;P)</translation>
    </message>
    <message>
        <source>Properties...</source>
        <translation>गुणधर्म...</translation>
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
        <translation>फोन नंबर लावा... (&amp;D)</translation>
    </message>
    <message>
        <source>Dial Phone Number...</source>
        <translation>फोन नंबर लावा...</translation>
    </message>
    <message>
        <source>&amp;Hang Up Phone</source>
        <translation>फोन ठेवा (&amp;H)</translation>
    </message>
    <message>
        <source>Hang Up Phone</source>
        <translation>फोन ठेवा</translation>
    </message>
    <message>
        <source>&amp;Voters</source>
        <translation>मतदार (&amp;V)</translation>
    </message>
    <message>
        <source>&amp;Candidates</source>
        <translation>उमेदवार (&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Results</source>
        <translation>निकाल (&amp;R)</translation>
    </message>
    <message>
        <source>Send Again from the &amp;First Record</source>
        <translation>पहिल्या नोंदीपासून पुन्हा पाठवा (&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Abandon Results Collection</source>
        <translation>निकाल संकलन सोडून द्या (&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Start a New Collection</source>
        <translation>नवीन संकलन सुरू करा (&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Prepare Results Rows</source>
        <translation>निकालाच्या ओळी तयार करा (&amp;P)</translation>
    </message>
    <message>
        <source>Results Rep&amp;ort...</source>
        <translation>निकाल अहवाल... (&amp;O)</translation>
    </message>
    <message>
        <source>Mark Results as Cer&amp;tified...</source>
        <translation>निकाल प्रमाणित करा... (&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Undo Results Certification...</source>
        <translation>निकालाचे प्रमाणन मागे घ्या... (&amp;U)</translation>
    </message>
    <message>
        <source>Ce&amp;ntral Results...</source>
        <translation>केंद्रीय निकाल... (&amp;N)</translation>
    </message>
    <message>
        <source>&amp;Monitor Pane</source>
        <translation>देखरेख पट्टी (&amp;M)</translation>
    </message>
    <message>
        <source>Traffic as &amp;Hex</source>
        <translation>वाहतूक हेक्समध्ये (&amp;H)</translation>
    </message>
    <message>
        <source>&amp;Clear Traffic</source>
        <translation>वाहतूक पुसा (&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Save Traffic As...</source>
        <translation>वाहतूक या नावाने जतन करा... (&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Log Traffic to File...</source>
        <translation>वाहतूक फाइलमध्ये लिहा... (&amp;L)</translation>
    </message>
    <message>
        <source>&amp;Booths</source>
        <translation>बूथ (&amp;B)</translation>
    </message>
    <message>
        <source>&amp;Keyboard Reference</source>
        <translation>कीबोर्ड माहिती (&amp;K)</translation>
    </message>
    <message>
        <source>&amp;About Kestrun Terminal</source>
        <translation>Kestrun Terminal विषयी (&amp;A)</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Displays this help and ends.</source>
        <translation>ही मदत दाखवतो आणि बंद होतो.</translation>
    </message>
    <message>
        <source>Displays the version and ends.</source>
        <translation>आवृत्ती दाखवतो आणि बंद होतो.</translation>
    </message>
    <message>
        <source>Works in the per-user data folder (%1) instead of the current folder; the desktop menu entry starts the program so.</source>
        <translation>सध्याच्या फोल्डरऐवजी वापरकर्त्याच्या डेटा फोल्डरमध्ये (%1) काम करतो; डेस्कटॉप मेनूतील नोंद प्रोग्राम असाच सुरू करते.</translation>
    </message>
    <message>
        <source>Kestrun Terminal: the host end of the serial line to an election booth unit.
Without options it works in the current folder: the election database is
%1 there.</source>
        <translation>Kestrun Terminal: निवडणूक बूथ युनिटपर्यंतच्या सिरीयल लाइनचे होस्टकडील टोक.
पर्यायांशिवाय तो सध्याच्या फोल्डरमध्ये काम करतो: निवडणूक डेटाबेस
तिथली %1 आहे.</translation>
    </message>
    <message>
        <source>Usage: %1 [options]</source>
        <translation>वापर: %1 [पर्याय]</translation>
    </message>
    <message>
        <source>unexpected argument &quot;%1&quot;</source>
        <translation>अनपेक्षित मूल्य &quot;%1&quot;</translation>
    </message>
    <message>
        <source>%1: %2
Try &quot;%1 --help&quot;.
</source>
        <translation>%1: %2
&quot;%1 --help&quot; वापरून पाहा.
</translation>
    </message>
    <message>
        <source>no per-user data folder is known (HOME is not set)</source>
        <translation>वापरकर्त्याचे कोणतेही डेटा फोल्डर माहीत नाही (HOME ठरवलेले नाही)</translation>
    </message>
    <message>
        <source>cannot create the data folder %1</source>
        <translation>डेटा फोल्डर %1 तयार करता येत नाही</translation>
    </message>
    <message>
        <source>cannot enter the data folder %1</source>
        <translation>डेटा फोल्डर %1 मध्ये जाता येत नाही</translation>
    </message>
</context>
<context>
    <name>DatabaseBackup</name>
    <message>
        <source>%1: the copy %2 cannot be made: %3</source>
        <translation>%1: प्रत %2 तयार करता येत नाही: %3</translation>
    </message>
    <message>
        <source>%1: the file does not exist</source>
        <translation>%1: फाइल अस्तित्वात नाही</translation>
    </message>
    <message>
        <source>%1: is not a sound database: %2</source>
        <translation>%1: सुस्थितीतला डेटाबेस नाही: %2</translation>
    </message>
    <message>
        <source>%1: the copy&apos;s results cannot be read: %2</source>
        <translation>%1: प्रतीतील निकाल वाचता येत नाहीत: %2</translation>
    </message>
    <message>
        <source>%1: the copy cannot take its name: %2</source>
        <translation>%1: प्रतीला तिचे नाव देता येत नाही: %2</translation>
    </message>
</context>
<context>
    <name>DeviceCatalog</name>
    <message>
        <source>points to %1, which is not present</source>
        <translation>%1 कडे निर्देश करतो, जे उपलब्ध नाही</translation>
    </message>
    <message>
        <source>not present on this machine</source>
        <translation>या संगणकावर उपलब्ध नाही</translation>
    </message>
    <message>
        <source>present</source>
        <translation>उपलब्ध</translation>
    </message>
    <message>
        <source>present, %1</source>
        <translation>उपलब्ध, %1</translation>
    </message>
</context>
<context>
    <name>Dialer</name>
    <message>
        <source>Enter Phone Number:</source>
        <translation>फोन नंबर टाका:</translation>
    </message>
    <message>
        <source>Dial Number</source>
        <translation>नंबर डायल करा</translation>
    </message>
</context>
<context>
    <name>DisplayText</name>
    <message>
        <source>%1 s</source>
        <translation>%1 सेकंद</translation>
    </message>
    <message>
        <source>%1 min %2 s</source>
        <translation>%1 मिनिटे %2 सेकंद</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 तास %2 मिनिटे</translation>
    </message>
</context>
<context>
    <name>ElectionDatabase</name>
    <message>
        <source>%1: no column at ordinal %2 in table %3</source>
        <translation>%1: तक्ता %3 मध्ये क्रम %2 वर स्तंभ नाही</translation>
    </message>
    <message>
        <source>%1: table %2 cannot be read: %3</source>
        <translation>%1: तक्ता %2 वाचता येत नाही: %3</translation>
    </message>
    <message>
        <source>%1: cannot be written (%2); the voter and candidate lists can be loaded, but results cannot be stored</source>
        <translation>%1: लिहिता येत नाही (%2); मतदार आणि उमेदवार याद्या पाठवता येतात, पण निकाल साठवता येत नाहीत</translation>
    </message>
    <message>
        <source>%1: cannot switch to write-ahead logging (the journal mode stays &quot;%2&quot;), so an open list can hold up the storing of a count</source>
        <translation>%1: write-ahead logging वर जाता येत नाही (journal mode &quot;%2&quot; च राहतो), त्यामुळे उघडी यादी गणना साठवण्यास अडथळा आणू शकते</translation>
    </message>
</context>
<context>
    <name>ElectionSchema</name>
    <message>
        <source>%1: already exists</source>
        <translation>%1: आधीच अस्तित्वात आहे</translation>
    </message>
    <message>
        <source>%1: cannot be created: %2</source>
        <translation>%1: तयार करता येत नाही: %2</translation>
    </message>
</context>
<context>
    <name>FileChoice</name>
    <message>
        <source>Replace existing file - %1?</source>
        <translation>असलेली फाइल बदलायची - %1?</translation>
    </message>
</context>
<context>
    <name>FrmCancelSend</name>
    <message>
        <source>Transmitting Text File - Kestrun Terminal</source>
        <translation>मजकूर फाइल पाठवली जात आहे - Kestrun Terminal</translation>
    </message>
    <message>
        <source>Bytes sent</source>
        <translation>पाठवलेले बाइट</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>रद्द करा</translation>
    </message>
    <message>
        <source>Starting: %1 bytes to send</source>
        <translation>सुरुवात: %1 बाइट पाठवायचे आहेत</translation>
    </message>
    <message>
        <source>%1 of %2 bytes</source>
        <translation>%2 पैकी %1 बाइट</translation>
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
        <translation>स्रोत फाइल</translation>
    </message>
    <message>
        <source>Type the path of a CSV/TSV file or an Access database, or Browse...</source>
        <translation>CSV/TSV फाइल किंवा Access डेटाबेसचा मार्ग लिहा, किंवा शोधा... दाबा</translation>
    </message>
    <message>
        <source>Comma</source>
        <translation>स्वल्पविराम</translation>
    </message>
    <message>
        <source>Semicolon</source>
        <translation>अर्धविराम</translation>
    </message>
    <message>
        <source>Tab</source>
        <translation>टॅब</translation>
    </message>
    <message>
        <source>&amp;Replace the table&apos;s rows</source>
        <translation>तक्त्यातील ओळी बदला (&amp;R)</translation>
    </message>
    <message>
        <source>A&amp;ppend to the table</source>
        <translation>तक्त्यात जोडा (&amp;P)</translation>
    </message>
    <message>
        <source>Access &amp;table:</source>
        <translation>Access तक्ता (&amp;T):</translation>
    </message>
    <message>
        <source>Import &amp;into:</source>
        <translation>यात आयात करा (&amp;I):</translation>
    </message>
    <message>
        <source>Column mapping</source>
        <translation>स्तंभ जुळवणी</translation>
    </message>
    <message>
        <source>Column</source>
        <translation>स्तंभ</translation>
    </message>
    <message>
        <source>From</source>
        <translation>कोठून</translation>
    </message>
    <message>
        <source>Preview of the rows as they will be stored</source>
        <translation>ओळी जशा जतन होतील त्यांचे पूर्वदृश्य</translation>
    </message>
    <message>
        <source>Import progress</source>
        <translation>आयातीची प्रगती</translation>
    </message>
    <message>
        <source>Refused rows</source>
        <translation>नाकारलेल्या ओळी</translation>
    </message>
    <message>
        <source>&amp;Save List...</source>
        <translation>यादी जतन करा... (&amp;S)</translation>
    </message>
    <message>
        <source>Import the &amp;Others</source>
        <translation>उरलेल्या आयात करा (&amp;O)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>रद्द करा</translation>
    </message>
    <message>
        <source>Cancelling: the import is rolled back...</source>
        <translation>रद्द होत आहे: आयात मागे घेतली जात आहे...</translation>
    </message>
    <message>
        <source>Import from</source>
        <translation>येथून आयात करा</translation>
    </message>
    <message>
        <source>Text files (*.csv;*.tsv;*.txt)|*.csv;*.tsv;*.txt|Access databases (*.mdb;*.accdb)|*.mdb;*.accdb|All files (*.*)|*.*</source>
        <translation>मजकूर फाइल (*.csv;*.tsv;*.txt)|*.csv;*.tsv;*.txt|Access डेटाबेस (*.mdb;*.accdb)|*.mdb;*.accdb|सर्व फाइल (*.*)|*.*</translation>
    </message>
    <message>
        <source>Reading %1...</source>
        <translation>%1 वाचली जात आहे...</translation>
    </message>
    <message>
        <source>%1: the file does not exist</source>
        <translation>%1: फाइल अस्तित्वात नाही</translation>
    </message>
    <message>
        <source>Type or choose the file to import from.</source>
        <translation>ज्या फाइलमधून आयात करायची ती लिहा किंवा निवडा.</translation>
    </message>
    <message>
        <source>Source of %1</source>
        <translation>%1 चा स्रोत</translation>
    </message>
    <message>
        <source> Every row would be stored without %1: choose its source column above, or tick the box below to import it empty.</source>
        <translation> प्रत्येक ओळ %1 शिवाय जतन होईल: वर त्याचा स्रोत स्तंभ निवडा, किंवा ते रिकामे आयात करण्यासाठी खालील चौकट निवडा.</translation>
    </message>
    <message>
        <source>&amp;Allow %1 to stay empty</source>
        <translation>%1 रिकामे राहू द्या (&amp;A)</translation>
    </message>
    <message>
        <source>Access table %1</source>
        <translation>Access तक्ता %1</translation>
    </message>
    <message>
        <source>%1: the first %2 rows as they will be stored; %3 of them would be refused (red; hold the mouse over a cell for the reason). Yellow: stored, with a warning.</source>
        <translation>%1: पहिल्या %2 ओळी जशा जतन होतील; त्यापैकी %3 नाकारल्या जातील (लाल; कारणासाठी माउस चौकटीवर ठेवा). पिवळे: इशाऱ्यासह जतन होईल.</translation>
    </message>
    <message>
        <source>Before it writes, %1 is copied beside itself (%1.before-import-&lt;date-time&gt;).</source>
        <translation>लिहिण्यापूर्वी %1 ची प्रत त्याच्याच शेजारी बनवली जाते (%1.before-import-&lt;date-time&gt;).</translation>
    </message>
    <message>
        <source>Importing...</source>
        <translation>आयात होत आहे...</translation>
    </message>
    <message>
        <source>The database before the import is kept as %1.</source>
        <translation>आयातीपूर्वीचा डेटाबेस %1 म्हणून ठेवला आहे.</translation>
    </message>
    <message numerus="yes">
        <source>%Ln rows read...</source>
        <translation>
            <numerusform>%Ln ओळ वाचली...</numerusform>
            <numerusform>%Ln ओळी वाचल्या...</numerusform>
        </translation>
    </message>
    <message>
        <source>... and %1 more (Save List... writes them all)</source>
        <translation>... आणि आणखी %1 (यादी जतन करा... सर्व लिहिते)</translation>
    </message>
    <message>
        <source>%1 rows are refused; %2 can be imported. Import the others, or Cancel (nothing is imported then).</source>
        <translation>%1 ओळी नाकारल्या आहेत; %2 आयात होऊ शकतात. उरलेल्या आयात करा, किंवा रद्द करा (तेव्हा काहीच आयात होणार नाही).</translation>
    </message>
    <message>
        <source>Save the Refused Rows</source>
        <translation>नाकारलेल्या ओळी जतन करा</translation>
    </message>
    <message>
        <source>CSV files (*.csv)|*.csv</source>
        <translation>CSV फाइल (*.csv)|*.csv</translation>
    </message>
    <message>
        <source>%1 already exists. Replace it?</source>
        <translation>%1 आधीपासून आहे. ती बदलायची?</translation>
    </message>
    <message>
        <source>The refused rows are saved in %1.</source>
        <translation>नाकारलेल्या ओळी %1 मध्ये जतन केल्या.</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>शोधा... (&amp;B)</translation>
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
        <translation>आयात करा (&amp;I)</translation>
    </message>
</context>
<context>
    <name>ImportJob</name>
    <message>
        <source>%1 is not a table that can be imported into (VotersList, CandList or ResultsList)</source>
        <translation>%1 हा आयात करता येईल असा तक्ता नाही (VotersList, CandList किंवा ResultsList)</translation>
    </message>
    <message>
        <source>%1 is the election database itself; choose the file to import from</source>
        <translation>%1 हाच निवडणूक डेटाबेस आहे; ज्या फाइलमधून आयात करायचे ती निवडा</translation>
    </message>
    <message>
        <source>%1 of %2 has no source column, so every row would be stored without it; nothing was imported. Choose its source column, or allow it to stay empty.</source>
        <translation>%2 मधील %1 ला स्रोत स्तंभ नाही, त्यामुळे प्रत्येक ओळ त्याशिवाय साठवली गेली असती; काहीही आयात झाले नाही. त्याचा स्रोत स्तंभ निवडा, किंवा तो रिकामा राहू द्या.</translation>
    </message>
    <message>
        <source>Import cancelled; %1 is as it was.</source>
        <translation>आयात रद्द; %1 जसा होता तसाच आहे.</translation>
    </message>
    <message>
        <source>%1 holds no rows below its header line; nothing was imported.</source>
        <translation>%1 मध्ये शीर्ष ओळीखाली एकही ओळ नाही; काहीही आयात झाले नाही.</translation>
    </message>
    <message>
        <source>Table %1 holds no rows; nothing was imported.</source>
        <translation>तक्ता %1 मध्ये एकही ओळ नाही; काहीही आयात झाले नाही.</translation>
    </message>
    <message>
        <source>All %1 rows were refused; nothing was imported.</source>
        <translation>सर्व %1 ओळी नाकारल्या; काहीही आयात झाले नाही.</translation>
    </message>
    <message>
        <source>Import cancelled: %1 rows were refused; nothing was imported.</source>
        <translation>आयात रद्द: %1 ओळी नाकारल्या; काहीही आयात झाले नाही.</translation>
    </message>
    <message>
        <source>%1
Nothing was imported; the database is as it was.</source>
        <translation>%1
काहीही आयात झाले नाही; डेटाबेस जसा होता तसाच आहे.</translation>
    </message>
    <message>
        <source>%1 rows imported.</source>
        <translation>%1 ओळी आयात झाल्या.</translation>
    </message>
    <message>
        <source>%1 rows imported; the database before the import is kept as %2.</source>
        <translation>%1 ओळी आयात झाल्या; आयातीपूर्वीचा डेटाबेस %2 म्हणून ठेवला आहे.</translation>
    </message>
    <message>
        <source> %1 values are longer than the unit&apos;s field or hold characters the line cannot carry; they were stored as they are.</source>
        <translation> %1 मूल्ये युनिटच्या फील्डपेक्षा लांब आहेत किंवा त्यांत लाइन वाहून नेऊ शकत नाही अशी अक्षरे आहेत; ती जशी होती तशी साठवली.</translation>
    </message>
</context>
<context>
    <name>KtAudit</name>
    <message>
        <source>pending: booth %1, candidate %2: %3 (row %4); collect this booth again</source>
        <translation>प्रलंबित: बूथ %1, उमेदवार %2: %3 (ओळ %4); हा बूथ पुन्हा गोळा करा</translation>
    </message>
    <message>
        <source>incomplete: booth %1: %2</source>
        <translation>अपूर्ण: बूथ %1: %2</translation>
    </message>
    <message>
        <source>unsigned: %1 carry no signature: they were written before this host signed its trail (not a sign of forgery; only the chain, a checkpoint taken since or the central copy speaks for them)
</source>
        <translation>स्वाक्षरीविना: %1 वर स्वाक्षरी नाही: या होस्टने आपल्या ट्रेलवर स्वाक्षरी करण्यापूर्वी त्या लिहिल्या गेल्या (हे बनावटगिरीचे लक्षण नाही; त्यांची खात्री फक्त साखळी, नंतर घेतलेला चेकपॉइंट किंवा केंद्रीय प्रत देते)
</translation>
    </message>
    <message>
        <source>row 1</source>
        <translation>ओळ 1</translation>
    </message>
    <message>
        <source>rows 1 to %1</source>
        <translation>ओळी 1 ते %1</translation>
    </message>
    <message>
        <source>signatures not checked: no public key (%1); give this host&apos;s with --key or --key-folder
</source>
        <translation>स्वाक्षऱ्या तपासल्या नाहीत: सार्वजनिक की नाही (%1); या होस्टची की --key किंवा --key-folder ने द्या
</translation>
    </message>
    <message>
        <source>signatures checked with %1
</source>
        <translation>स्वाक्षऱ्या %1 ने तपासल्या
</translation>
    </message>
    <message>
        <source>signed: %1
</source>
        <translation>स्वाक्षरीत: %1
</translation>
    </message>
    <message>
        <source>kept checkpoint of %1 rows</source>
        <translation>%1 ओळींचा ठेवलेला चेकपॉइंट</translation>
    </message>
    <message>
        <source>%1: not a checkpoint: %2</source>
        <translation>%1: चेकपॉइंट नाही: %2</translation>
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
        <translation>फाइलमध्ये ठेवलेले चेकपॉइंट: %1
</translation>
    </message>
    <message numerus="yes">
        <source>%1: %n audit rows
</source>
        <translation>
            <numerusform>%1: %n ऑडिट ओळ
</numerusform>
            <numerusform>%1: %n ऑडिट ओळी
</numerusform>
        </translation>
    </message>
    <message>
        <source>verify: nothing differs, but not every row is proved by a signature (see above)
</source>
        <translation>तपासणी: काहीही वेगळे नाही, पण प्रत्येक ओळ स्वाक्षरीने सिद्ध होत नाही (वर पाहा)
</translation>
    </message>
    <message>
        <source>verify: the trail is intact, signed throughout, and every audited count is the stored one
</source>
        <translation>तपासणी: ट्रेल अखंड आहे, सर्वत्र स्वाक्षरीत आहे, आणि प्रत्येक ऑडिट केलेली गणना साठवलेलीच आहे
</translation>
    </message>
    <message numerus="yes">
        <source>verify: %n difference found
</source>
        <translation>
            <numerusform>तपासणी: %n फरक आढळला
</numerusform>
            <numerusform>तपासणी: %n फरक आढळले
</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>verify: %n differences found
</source>
        <translation>
            <numerusform>तपासणी: %n फरक आढळला
</numerusform>
            <numerusform>तपासणी: %n फरक आढळले
</numerusform>
        </translation>
    </message>
    <message>
        <source>the keys of %1</source>
        <translation>%1 मधील की</translation>
    </message>
    <message>
        <source>kt-audit: --key %1: %2
</source>
        <translation>kt-audit: --key %1: %2
</translation>
    </message>
    <message>
        <source>the key(s) given</source>
        <translation>दिलेली की</translation>
    </message>
    <message>
        <source>Wrote %1: %2 events; the event ids in %3
</source>
        <translation>%1 लिहिली: %2 घटना; घटना ओळख %3 मध्ये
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
        <translation>निवडणूक डेटाबेसचा निकाल ऑडिट ट्रेल (ResultsAudit तक्ता) तपासतो आणि दाखवतो.

  verify      हॅश साखळी पुन्हा मोजा, प्रत्येक ओळीची स्वाक्षरी तपासा, तपासा की ResultsList
              मधील प्रत्येक मूल्य त्याच्या शेवटच्या ऑडिट केलेल्या गणनेइतके आहे, की कोणतीही
              गणना ऑडिटशिवाय नाही, की कोणत्याही बूथ आणि उमेदवाराच्या दोन ओळी नाहीत, आणि
              की ट्रेल प्रत्येक चेकपॉइंट पुढे नेतो (--checkpoint, आणि फाइलमध्ये
              ठेवलेले); वेगळी असलेली प्रत्येक ओळ नावाने सांगितली जाते
  show        ट्रेल छापा (--csv: CSV म्हणून)
  checkpoint  होस्टने स्वाक्षरी केलेला सर्वात नवा चेकपॉइंट छापा
  key         नोंदणीसाठी या होस्टची सार्वजनिक की छापा
  export      ट्रेल NIST SP 1500-101 निवडणूक घटना लॉग म्हणून लिहा (--nist-json FILE),
              आणि त्याच्या घटना ओळखींचे वर्णन (--documentation FILE, डीफॉल्ट त्याच्या शेजारी
              FILE-documentation.json म्हणून)

डेटाबेस फक्त वाचण्यासाठी उघडला जातो. निर्गम स्थिती: 0 अखंड (किंवा लिहिले), 1 फरक आढळले
किंवा ट्रेल नाही, 2 वापराची चूक, 3 डेटाबेस वाचता येत नाही, 4 काहीही वेगळे नाही पण ओळींवर
स्वाक्षरी नाही (या होस्टने स्वाक्षरी सुरू करण्यापूर्वी लिहिलेल्या) किंवा तपासायला की नाही.</translation>
    </message>
    <message>
        <source>The election database (default election1.mdb).</source>
        <translation>निवडणूक डेटाबेस (डीफॉल्ट election1.mdb).</translation>
    </message>
    <message>
        <source>show: print CSV with a header row.</source>
        <translation>show: शीर्ष ओळीसह CSV छापा.</translation>
    </message>
    <message>
        <source>verify: a checkpoint taken earlier (a file) that the trail must extend; may be repeated.</source>
        <translation>verify: आधी घेतलेला चेकपॉइंट (एक फाइल) जो ट्रेलने पुढे न्यायला हवा; पुन्हा देता येतो.</translation>
    </message>
    <message>
        <source>verify: a public key to check signatures with, or a file of them (default: the keys of the key folder); may be repeated.</source>
        <translation>verify: स्वाक्षऱ्या तपासण्यासाठी सार्वजनिक की, किंवा त्यांची फाइल (डीफॉल्ट: की फोल्डरमधील की); पुन्हा देता येते.</translation>
    </message>
    <message>
        <source>The folder of this host&apos;s signing key (default %1).</source>
        <translation>या होस्टच्या स्वाक्षरी कीचे फोल्डर (डीफॉल्ट %1).</translation>
    </message>
    <message>
        <source>export: the election event log to write (JSON).</source>
        <translation>export: लिहायचा निवडणूक घटना लॉग (JSON).</translation>
    </message>
    <message>
        <source>export: where the documentation of the event ids goes.</source>
        <translation>export: घटना ओळखींचे वर्णन कुठे जावे.</translation>
    </message>
    <message>
        <source>verify, show, checkpoint, key or export</source>
        <translation>verify, show, checkpoint, key किंवा export</translation>
    </message>
    <message>
        <source>kt-audit: give one command: verify, show, checkpoint, key or export (--help lists the options)
</source>
        <translation>kt-audit: एक आदेश द्या: verify, show, checkpoint, key किंवा export (--help पर्यायांची यादी देतो)
</translation>
    </message>
    <message>
        <source>kt-audit: unknown command &quot;%1&quot;: verify, show, checkpoint, key or export
</source>
        <translation>kt-audit: अज्ञात आदेश &quot;%1&quot;: verify, show, checkpoint, key किंवा export
</translation>
    </message>
    <message>
        <source>kt-audit: export takes --nist-json FILE (and --documentation FILE); the others take neither
</source>
        <translation>kt-audit: export ला --nist-json FILE (आणि --documentation FILE) लागते; बाकीच्या आदेशांना यापैकी काहीच नाही
</translation>
    </message>
    <message>
        <source>kt-audit: --csv goes with show
</source>
        <translation>kt-audit: --csv फक्त show सोबत दिला जातो
</translation>
    </message>
    <message>
        <source>kt-audit: --checkpoint and --key go with verify
</source>
        <translation>kt-audit: --checkpoint आणि --key फक्त verify सोबत दिले जातात
</translation>
    </message>
    <message>
        <source>kt-audit: %1 has no audit trail (table ResultsAudit is missing)
</source>
        <translation>kt-audit: %1 मध्ये ऑडिट ट्रेल नाही (ResultsAudit तक्ता नाही)
</translation>
    </message>
    <message>
        <source>kt-audit: %1 holds no checkpoint yet (one is signed after each completed collection)
</source>
        <translation>kt-audit: %1 मध्ये अजून चेकपॉइंट नाही (प्रत्येक पूर्ण झालेल्या संकलनानंतर एकावर स्वाक्षरी होते)
</translation>
    </message>
</context>
<context>
    <name>KtCentral</name>
    <message>
        <source>add-host takes the host&apos;s name: kt-central add-host NAME --key KEY</source>
        <translation>add-host सोबत होस्टचे नाव द्या: kt-central add-host NAME --key KEY</translation>
    </message>
    <message>
        <source>add-host needs the host&apos;s public key (--key; kt-audit key prints it on the host)</source>
        <translation>add-host ला होस्टची सार्वजनिक की हवी (--key; होस्टवर kt-audit key ती छापतो)</translation>
    </message>
    <message>
        <source>--unsigned-rows takes a number of rows</source>
        <translation>--unsigned-rows सोबत ओळींची संख्या द्या</translation>
    </message>
    <message>
        <source>--password-stdin: no password on standard input</source>
        <translation>--password-stdin: मानक इनपुटवर पासवर्ड नाही</translation>
    </message>
    <message>
        <source>--server: &quot;%1&quot; is not HOST or HOST:PORT</source>
        <translation>--server: &quot;%1&quot; हे HOST किंवा HOST:PORT नाही</translation>
    </message>
    <message>
        <source>kt-central: note: the enrolment names the server as this connection reaches it (%1); give --server HOST[:PORT] for the address the hosts use
</source>
        <translation>kt-central: लक्षात घ्या: नोंदणीत सर्वरचा तो पत्ता आहे ज्याने हे कनेक्शन तिथे पोहोचते (%1); होस्ट वापरतात त्या पत्त्यासाठी --server HOST[:PORT] द्या
</translation>
    </message>
    <message>
        <source>the local socket</source>
        <translation>स्थानिक सॉकेट</translation>
    </message>
    <message>
        <source>%1: add-host: %2</source>
        <translation>%1: add-host: %2</translation>
    </message>
    <message>
        <source>A new key is enrolled for host %1 (host id %2), key %3.
</source>
        <translation>होस्ट %1 (होस्ट ओळख %2) साठी नवी की नोंदवली, की %3.
</translation>
    </message>
    <message>
        <source>Host %1 (host id %2) is enrolled, key %3.
</source>
        <translation>होस्ट %1 (होस्ट ओळख %2) नोंदवला, की %3.
</translation>
    </message>
    <message>
        <source>  The role has no password: set one with psql&apos;s \password %1, or let pg_hba.conf authenticate it otherwise.
</source>
        <translation>  या भूमिकेला पासवर्ड नाही: psql च्या \password %1 ने एक ठरवा, किंवा pg_hba.conf ने तिची ओळख दुसऱ्या प्रकारे पटवा.
</translation>
    </message>
    <message>
        <source>Give the host this enrolment (Database &gt; Central Results..., or a file); its operator types the password there:
</source>
        <translation>होस्टला ही नोंदणी द्या (डेटाबेस &gt; केंद्रीय निकाल..., किंवा एक फाइल); त्याचा ऑपरेटर तिथे पासवर्ड टाइप करतो:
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
        <translation>Kestrun Terminal चा केंद्रीय निकाल सर्वर: त्याचा स्कीमा तयार करा, होस्टची नोंदणी करा, निकाल तपासा आणि बेरीज करा, प्रत्येक होस्टचा ऑडिट ट्रेल तपासा.

आदेश:
  init                 केंद्रीय स्कीमा तयार करा किंवा अद्ययावत करा
  add-host NAME        होस्टची स्वतःची भूमिका तयार करा, जी होस्ट ओळख आणि त्याच्या सार्वजनिक कीशी
                       (--key) बांधलेली असेल, आणि होस्टची नोंदणी छापा
  check                होस्टनी पाठवलेल्याच्या स्वाक्षऱ्या तपासा; जे बरोबर ठरते तेच मोजले जाते
  tally                (आधी तपासतो) प्रत्येक वॉर्ड आणि उमेदवाराची बेरीज, ज्या बूथनी
                       पाठवले ते, संघर्ष
  resolve BOOTH        बूथची ग्राह्य गणना --host NAME ची आहे
  verify               प्रत्येक होस्टची साखळी, स्वाक्षऱ्या, भूमिका आणि चेकपॉइंट,
                       संघर्ष, आणि ऑडिट केलेल्या गणनांशी निकाल तपासा

पासवर्ड libpq च्या पासवर्ड फाइलमधून (~/.pgpass किंवा PGPASSFILE) येतो.
निर्गम स्थिती: 0 यशस्वी; 1 verify ला समस्या आढळल्या, किंवा add-host किंवा resolve नाकारले;
2 वापराची चूक; 3 सर्वरपर्यंत पोहोचता येत नाही किंवा त्यात स्कीमा नाही; 4 verify ला
काहीही चूक आढळली नाही, पण ओळी स्वाक्षरीविना आहेत कारण त्या स्वाक्षरीपूर्वीच्या आहेत.</translation>
    </message>
    <message>
        <source>libpq connection string, e.g. &quot;host=db port=5432 dbname=results user=district&quot; (default: the [Central] settings)</source>
        <translation>libpq कनेक्शन स्ट्रिंग, उदा. &quot;host=db port=5432 dbname=results user=district&quot; (डीफॉल्ट: [Central] सेटिंग्ज)</translation>
    </message>
    <message>
        <source>settings file to read instead of the user&apos;s</source>
        <translation>वापरकर्त्याच्या फाइलऐवजी वाचायची सेटिंग्ज फाइल</translation>
    </message>
    <message>
        <source>tally: print CSV</source>
        <translation>tally: CSV छापा</translation>
    </message>
    <message>
        <source>add-host: the host&apos;s public key, or a file holding it</source>
        <translation>add-host: होस्टची सार्वजनिक की, किंवा ती असलेली फाइल</translation>
    </message>
    <message>
        <source>add-host: the id the host sent under before it had a role of its own (default: a new id)</source>
        <translation>add-host: स्वतःची भूमिका मिळण्यापूर्वी होस्ट ज्या ओळखीने पाठवत होता (डीफॉल्ट: नवी ओळख)</translation>
    </message>
    <message>
        <source>add-host: how many of the host&apos;s first rows may come unsigned (a trail begun before hosts signed theirs, never sent; default 0)</source>
        <translation>add-host: होस्टच्या पहिल्या किती ओळी स्वाक्षरीविना येऊ शकतात (होस्ट स्वाक्षरी करू लागण्यापूर्वी सुरू झालेला ट्रेल, कधीही न पाठवलेला; डीफॉल्ट 0)</translation>
    </message>
    <message>
        <source>add-host: the role&apos;s password from the first line of standard input</source>
        <translation>add-host: भूमिकेचा पासवर्ड, मानक इनपुटच्या पहिल्या ओळीतून</translation>
    </message>
    <message>
        <source>add-host: the server&apos;s address as the hosts reach it (default: this connection&apos;s)</source>
        <translation>add-host: होस्ट ज्या पत्त्याने सर्वरपर्यंत पोहोचतात तो पत्ता (डीफॉल्ट: या कनेक्शनचा)</translation>
    </message>
    <message>
        <source>add-host: the host is enrolled already and gets a new key (its old one was lost)</source>
        <translation>add-host: होस्ट आधीच नोंदवलेला आहे आणि त्याला नवी की मिळते (जुनी हरवली होती)</translation>
    </message>
    <message>
        <source>resolve: the host whose counts of the booth count</source>
        <translation>resolve: तो होस्ट ज्याची बूथची गणना ग्राह्य धरली जाईल</translation>
    </message>
    <message>
        <source>resolve: why, for the record</source>
        <translation>resolve: कारण, नोंदीसाठी</translation>
    </message>
    <message>
        <source>init, add-host, check, tally, resolve or verify</source>
        <translation>init, add-host, check, tally, resolve किंवा verify</translation>
    </message>
    <message>
        <source>give one command: %1 (see --help)</source>
        <translation>एक आदेश द्या: %1 (--help पाहा)</translation>
    </message>
    <message>
        <source>unknown command &quot;%1&quot;: %2</source>
        <translation>अज्ञात आदेश &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>%1 takes no argument</source>
        <translation>%1 सोबत कोणतेही मूल्य दिले जात नाही</translation>
    </message>
    <message>
        <source>resolve takes the booth and the host: kt-central resolve BOOTH --host NAME</source>
        <translation>resolve सोबत बूथ आणि होस्ट द्या: kt-central resolve BOOTH --host NAME</translation>
    </message>
    <message>
        <source>no server: give --conninfo, or set [Central] Host in %1</source>
        <translation>सर्वर नाही: --conninfo द्या, किंवा %1 मध्ये [Central] Host ठरवा</translation>
    </message>
    <message>
        <source>%1: the schema cannot be created: %2</source>
        <translation>%1: स्कीमा तयार करता येत नाही: %2</translation>
    </message>
    <message>
        <source>%1: the signatures cannot be checked: %2</source>
        <translation>%1: स्वाक्षऱ्या तपासता येत नाहीत: %2</translation>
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
        <translation>FILE (विभाजित मजकूर, किंवा Access .mdb/.accdb डेटाबेस) निवडणूक डेटाबेसच्या एका तक्त्यात आयात करतो.</translation>
    </message>
    <message>
        <source>The table to import into: VotersList, CandList or ResultsList.</source>
        <translation>ज्या तक्त्यात आयात करायचे: VotersList, CandList किंवा ResultsList.</translation>
    </message>
    <message>
        <source>Append to the table&apos;s rows (default: replace them).</source>
        <translation>तक्त्याच्या ओळींनंतर जोडा (डीफॉल्ट: त्या बदला).</translation>
    </message>
    <message>
        <source>Column pairs SOURCE=TARGET,... (SOURCE a column name or its number, 1 for the first).</source>
        <translation>स्तंभ जोड्या SOURCE=TARGET,... (SOURCE स्तंभाचे नाव किंवा त्याचा क्रमांक, पहिल्यासाठी 1).</translation>
    </message>
    <message>
        <source>The table of an Access database to read (default: its first).</source>
        <translation>Access डेटाबेसचा वाचायचा तक्ता (डीफॉल्ट: त्याचा पहिला).</translation>
    </message>
    <message>
        <source>The election database (default: election1.mdb in the current folder).</source>
        <translation>निवडणूक डेटाबेस (डीफॉल्ट: सध्याच्या फोल्डरमधील election1.mdb).</translation>
    </message>
    <message>
        <source>comma, semicolon or tab (default: detected).</source>
        <translation>comma, semicolon किंवा tab (डीफॉल्ट: आपोआप ओळखलेले).</translation>
    </message>
    <message>
        <source>utf-8 or windows-1252 (default: detected).</source>
        <translation>utf-8 किंवा windows-1252 (डीफॉल्ट: आपोआप ओळखलेले).</translation>
    </message>
    <message>
        <source>Let a name column (FName) that no source column fills stay empty instead of refusing the import (comma-separated, or given again).</source>
        <translation>ज्या नाव स्तंभाला (FName) कोणताही स्रोत स्तंभ भरत नाही, तो आयात नाकारण्याऐवजी रिकामा राहू द्या (स्वल्पविरामाने वेगळे, किंवा पुन्हा दिलेले).</translation>
    </message>
    <message>
        <source>The file to import.</source>
        <translation>आयात करायची फाइल.</translation>
    </message>
    <message>
        <source>give exactly one FILE to import (--help lists the options)</source>
        <translation>आयातीसाठी नेमकी एक FILE द्या (--help पर्यायांची यादी देतो)</translation>
    </message>
    <message>
        <source>--table must be one of %1</source>
        <translation>--table यांपैकी एक असावा: %1</translation>
    </message>
    <message>
        <source>--allow-empty: &quot;%1&quot; is not a column of %2</source>
        <translation>--allow-empty: &quot;%1&quot; हा %2 चा स्तंभ नाही</translation>
    </message>
    <message>
        <source>%1: the election database does not exist</source>
        <translation>%1: निवडणूक डेटाबेस अस्तित्वात नाही</translation>
    </message>
    <message>
        <source>--delimiter must be comma, semicolon or tab</source>
        <translation>--delimiter comma, semicolon किंवा tab असावा</translation>
    </message>
    <message>
        <source>--encoding must be utf-8 or windows-1252</source>
        <translation>--encoding utf-8 किंवा windows-1252 असावे</translation>
    </message>
    <message>
        <source>--mapping: %1</source>
        <translation>--mapping: %1</translation>
    </message>
    <message>
        <source>kt-import: warning: %1
</source>
        <translation>kt-import: इशारा: %1
</translation>
    </message>
    <message numerus="yes">
        <source>kt-import: %n rows refused:
</source>
        <translation>
            <numerusform>kt-import: %n ओळ नाकारली:
</numerusform>
            <numerusform>kt-import: %n ओळी नाकारल्या:
</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>  ... and %n more
</source>
        <translation>
            <numerusform>  ... आणखी %n
</numerusform>
            <numerusform>  ... आणखी %n
</numerusform>
        </translation>
    </message>
    <message>
        <source>kt-import: give its source with --mapping SOURCE=%1, or --allow-empty %1
</source>
        <translation>kt-import: त्याचा स्रोत --mapping SOURCE=%1 ने द्या, किंवा --allow-empty %1
</translation>
    </message>
</context>
<context>
    <name>KtReport</name>
    <message>
        <source>Writes the results report (PDF), the results as CSV (or both: --pdf FILE --csv FILE) or in the NIST results format, the batch tallies, or prints the booth board.</source>
        <translation>निकाल अहवाल (PDF), निकाल CSV म्हणून (किंवा दोन्ही: --pdf FILE --csv FILE) किंवा NIST निकाल स्वरूपात, बॅच गणना लिहितो, किंवा बूथ बोर्ड छापतो.</translation>
    </message>
    <message>
        <source>Write the report as PDF to FILE (the default, as results-report.pdf).</source>
        <translation>अहवाल PDF म्हणून FILE मध्ये लिहा (डीफॉल्ट, results-report.pdf म्हणून).</translation>
    </message>
    <message>
        <source>Write the results as CSV to FILE.</source>
        <translation>निकाल CSV म्हणून FILE मध्ये लिहा.</translation>
    </message>
    <message>
        <source>Write the results as a NIST SP 1500-100 ElectionReport (JSON) to FILE.</source>
        <translation>निकाल NIST SP 1500-100 ElectionReport (JSON) म्हणून FILE मध्ये लिहा.</translation>
    </message>
    <message>
        <source>Write the results as a NIST SP 1500-100 ElectionReport (XML) to FILE.</source>
        <translation>निकाल NIST SP 1500-100 ElectionReport (XML) म्हणून FILE मध्ये लिहा.</translation>
    </message>
    <message>
        <source>precinct-level (counts per booth, the default) or summary-contest (per ward).</source>
        <translation>precinct-level (प्रत्येक बूथची गणना, डीफॉल्ट) किंवा summary-contest (प्रत्येक वॉर्डची).</translation>
    </message>
    <message>
        <source>Print the booth board: every booth&apos;s state, most attention first.</source>
        <translation>बूथ बोर्ड छापा: प्रत्येक बूथची स्थिती, सर्वाधिक लक्ष हवे असलेले आधी.</translation>
    </message>
    <message>
        <source>Write the booths&apos; counts for a batch-comparison audit (CSV) to FILE.</source>
        <translation>बॅच-तुलना ऑडिटसाठी बूथच्या गणना (CSV) FILE मध्ये लिहा.</translation>
    </message>
    <message>
        <source>The election database (default: election1.mdb in the current folder).</source>
        <translation>निवडणूक डेटाबेस (डीफॉल्ट: सध्याच्या फोल्डरमधील election1.mdb).</translation>
    </message>
    <message>
        <source>kt-report: give --pdf and/or --csv, or one of --nist-json, --nist-xml, --booths, --batch-tallies
</source>
        <translation>kt-report: --pdf आणि/किंवा --csv द्या, किंवा --nist-json, --nist-xml, --booths, --batch-tallies यांपैकी एक
</translation>
    </message>
    <message>
        <source>kt-report: takes no file names without an option (--help lists them)
</source>
        <translation>kt-report: पर्यायाशिवाय फाइल नावे घेत नाही (--help त्यांची यादी देतो)
</translation>
    </message>
    <message>
        <source>kt-report: --nist-format is precinct-level or summary-contest
</source>
        <translation>kt-report: --nist-format हे precinct-level किंवा summary-contest असते
</translation>
    </message>
    <message>
        <source>Wrote %1: %2 wards, %3 booths, %4 vote counts, status %5.
</source>
        <translation>%1 लिहिली: %2 वॉर्ड, %3 बूथ, %4 मत गणना, स्थिती %5.
</translation>
    </message>
    <message>
        <source>Wrote %1: %2 booths, %3 contest and candidate columns.
</source>
        <translation>%1 लिहिली: %2 बूथ, %3 लढत आणि उमेदवार स्तंभ.
</translation>
    </message>
    <message>
        <source>kt-report: not in the file, no counts stored yet: booth %1
</source>
        <translation>kt-report: फाइलमध्ये नाही, अजून गणना साठवलेली नाही: बूथ %1
</translation>
    </message>
    <message>
        <source>kt-report: not in the file, their ward not being known: booth %1
</source>
        <translation>kt-report: फाइलमध्ये नाही, त्यांचा वॉर्ड माहीत नाही: बूथ %1
</translation>
    </message>
    <message numerus="yes">
        <source>Wrote %1: %n wards.
</source>
        <translation>
            <numerusform>%1 लिहिली: %n वॉर्ड.
</numerusform>
            <numerusform>%1 लिहिली: %n वॉर्ड.
</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Wrote %1: %n results.
</source>
        <translation>
            <numerusform>%1 लिहिली: %n निकाल.
</numerusform>
            <numerusform>%1 लिहिली: %n निकाल.
</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>KtSampleDb</name>
    <message>
        <source>Writes a sample election database (VotersList, CandList, ResultsList).</source>
        <translation>एक नमुना निवडणूक डेटाबेस लिहितो (VotersList, CandList, ResultsList).</translation>
    </message>
    <message>
        <source>The database file to write.</source>
        <translation>लिहायची डेटाबेस फाइल.</translation>
    </message>
    <message>
        <source>Number of voters.</source>
        <translation>मतदारांची संख्या.</translation>
    </message>
    <message>
        <source>Number of candidates.</source>
        <translation>उमेदवारांची संख्या.</translation>
    </message>
    <message>
        <source>Number of booths.</source>
        <translation>बूथची संख्या.</translation>
    </message>
    <message>
        <source>Seed of the generated data.</source>
        <translation>तयार केलेल्या डेटाचे बीज (seed).</translation>
    </message>
    <message>
        <source>Replace the file if it exists.</source>
        <translation>फाइल असल्यास ती बदला.</translation>
    </message>
    <message>
        <source>kt-make-sample-db: unexpected argument &quot;%1&quot;
Try &quot;kt-make-sample-db --help&quot;.
</source>
        <translation>kt-make-sample-db: अनपेक्षित मूल्य &quot;%1&quot;
&quot;kt-make-sample-db --help&quot; वापरून पाहा.
</translation>
    </message>
    <message>
        <source>kt-make-sample-db: --%1 wants a whole number from 0 to %2
</source>
        <translation>kt-make-sample-db: --%1 साठी 0 ते %2 पर्यंतची पूर्ण संख्या हवी
</translation>
    </message>
    <message>
        <source>kt-make-sample-db: %1 already exists and was left as it is (--force replaces it)
</source>
        <translation>kt-make-sample-db: %1 आधीच अस्तित्वात आहे आणि जशी होती तशी ठेवली (--force ती बदलतो)
</translation>
    </message>
</context>
<context>
    <name>KtSettings</name>
    <message>
        <source>Reads and writes values of Kestrun Terminal&apos;s settings store
(~/.config/Kestrun Terminal/Kestrun Terminal.ini). --set and --get run in the order given;
each --get prints the value on a line of its own (a missing key prints an empty line).</source>
        <translation>Kestrun Terminal च्या सेटिंग्ज साठ्यातील मूल्ये वाचतो आणि लिहितो
(~/.config/Kestrun Terminal/Kestrun Terminal.ini). --set आणि --get दिलेल्या क्रमाने चालतात;
प्रत्येक --get मूल्य स्वतंत्र ओळीत छापतो (नसलेली की रिकामी ओळ छापते).</translation>
    </message>
    <message>
        <source>Use this INI file instead of the user&apos;s store.</source>
        <translation>वापरकर्त्याच्या साठ्याऐवजी ही INI फाइल वापरा.</translation>
    </message>
    <message>
        <source>Write VALUE under SECTION/KEY.</source>
        <translation>VALUE हे SECTION/KEY खाली लिहा.</translation>
    </message>
    <message>
        <source>Print the value under SECTION/KEY.</source>
        <translation>SECTION/KEY खालचे मूल्य छापा.</translation>
    </message>
    <message>
        <source>kt-settings: %1
Try &quot;kt-settings --help&quot;.
</source>
        <translation>kt-settings: %1
&quot;kt-settings --help&quot; वापरून पाहा.
</translation>
    </message>
    <message>
        <source>unexpected argument &quot;%1&quot;</source>
        <translation>अनपेक्षित मूल्य &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--file is given once</source>
        <translation>--file फक्त एकदाच दिला जातो</translation>
    </message>
    <message>
        <source>not SECTION/KEY: %1</source>
        <translation>SECTION/KEY नाही: %1</translation>
    </message>
    <message>
        <source>no value: %1</source>
        <translation>मूल्य नाही: %1</translation>
    </message>
    <message>
        <source>nothing to do: give --set or --get</source>
        <translation>करण्यासारखे काही नाही: --set किंवा --get द्या</translation>
    </message>
    <message>
        <source>kt-settings: %1/%2 = &quot;%3&quot; is refused: %4
</source>
        <translation>kt-settings: %1/%2 = &quot;%3&quot; नाकारले: %4
</translation>
    </message>
    <message>
        <source>kt-settings: warning: %1/%2 is not a setting Kestrun Terminal reads
</source>
        <translation>kt-settings: इशारा: %1/%2 ही Kestrun Terminal वाचत असलेली सेटिंग नाही
</translation>
    </message>
    <message>
        <source>kt-settings: cannot write %1
</source>
        <translation>kt-settings: %1 लिहिता येत नाही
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
        <translation>प्रवाह नियंत्रण नाही</translation>
    </message>
</context>
<context>
    <name>LoadProgress</name>
    <message>
        <source>Voter</source>
        <translation>मतदार</translation>
    </message>
    <message>
        <source>Candidate</source>
        <translation>उमेदवार</translation>
    </message>
    <message>
        <source>Voters</source>
        <translation>मतदार</translation>
    </message>
    <message>
        <source>Candidates</source>
        <translation>उमेदवार</translation>
    </message>
    <message>
        <source>Voter list</source>
        <translation>मतदार यादी</translation>
    </message>
    <message>
        <source>Candidate list</source>
        <translation>उमेदवार यादी</translation>
    </message>
    <message>
        <source> of %1</source>
        <translation> (एकूण %1)</translation>
    </message>
    <message>
        <source>%1: end of %2</source>
        <translation>%1: %2 पूर्ण</translation>
    </message>
    <message>
        <source>%1 %2%3</source>
        <translation>%1 %2%3</translation>
    </message>
    <message>
        <source>%1 sent: %2 records in %3</source>
        <translation>%1 पाठवली: %3 मध्ये %2 नोंदी</translation>
    </message>
    <message>
        <source>%1 sent: records %2 to %3 in %4</source>
        <translation>%1 पाठवली: %4 मध्ये नोंदी %2 ते %3</translation>
    </message>
    <message>
        <source>%1 stopped at record %2%3 after %4: the port was %5</source>
        <translation>%1 %4 नंतर नोंद %2%3 वर थांबली: पोर्ट %5</translation>
    </message>
    <message>
        <source>disconnected</source>
        <translation>तुटला</translation>
    </message>
    <message>
        <source>closed</source>
        <translation>बंद झाला</translation>
    </message>
    <message>
        <source>%1: back at record 1%2</source>
        <translation>%1: पुन्हा नोंद 1%2 वर</translation>
    </message>
    <message>
        <source>%1: record %2%3</source>
        <translation>%1: नोंद %2%3</translation>
    </message>
</context>
<context>
    <name>LogCommands</name>
    <message>
        <source>Open Communications Log File</source>
        <translation>संपर्क लॉग फाइल उघडा</translation>
    </message>
    <message>
        <source>Log Files (*.LOG)|*.log|All Files (*.*)|*.*</source>
        <translation>लॉग फाइली (*.LOG)|*.log|सर्व फाइली (*.*)|*.*</translation>
    </message>
    <message>
        <source>Status: The terminal text is logged to %1</source>
        <translation>स्थिती: टर्मिनलचा मजकूर %1 मध्ये लिहिला जात आहे</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>&amp;File</source>
        <translation>फाइल (&amp;F)</translation>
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
        <translation>मदत (&amp;H)</translation>
    </message>
    <message>
        <source>&amp;System Language</source>
        <translation>सिस्टमची भाषा (&amp;S)</translation>
    </message>
    <message>
        <source>The language could not be saved in the settings file %1.</source>
        <translation>भाषा सेटिंग्ज फाइल %1 मध्ये जतन करता आली नाही.</translation>
    </message>
    <message>
        <source>The language changes when Kestrun Terminal is started again.</source>
        <translation>Kestrun Terminal पुन्हा सुरू केल्यावर भाषा बदलेल.</translation>
    </message>
    <message>
        <source>Tool bar</source>
        <translation>टूल बार</translation>
    </message>
    <message>
        <source>Toggles Port</source>
        <translation>पोर्ट उघडा/बंद करा</translation>
    </message>
    <message>
        <source>Port open (click to close it)</source>
        <translation>पोर्ट उघडा आहे (बंद करण्यासाठी क्लिक करा)</translation>
    </message>
    <message>
        <source>Port closed (click to open it)</source>
        <translation>पोर्ट बंद आहे (उघडण्यासाठी क्लिक करा)</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>स्थिती:</translation>
    </message>
    <message>
        <source>Communications Port Status</source>
        <translation>संपर्क पोर्टची स्थिती</translation>
    </message>
    <message>
        <source>Voter and candidate loads: where they stand, how they ended</source>
        <translation>मतदार आणि उमेदवार याद्या पाठवणे: कुठपर्यंत आले, कसे संपले</translation>
    </message>
    <message>
        <source>Candidates: record 88,888 of 88,888</source>
        <translation>उमेदवार: 88,888 पैकी नोंद 88,888</translation>
    </message>
    <message>
        <source>Settings:</source>
        <translation>सेटिंग्ज:</translation>
    </message>
    <message>
        <source>Communications Port Settings</source>
        <translation>संपर्क पोर्टच्या सेटिंग्ज</translation>
    </message>
    <message>
        <source>Settings: 115200,n,8,1.5</source>
        <translation>सेटिंग्ज: 115200,n,8,1.5</translation>
    </message>
    <message>
        <source>Connect Time</source>
        <translation>जोडणीचा वेळ</translation>
    </message>
    <message>
        <source>Forwarding to the central results server</source>
        <translation>केंद्रीय निकाल सर्व्हरला पाठवणे</translation>
    </message>
    <message>
        <source>Central: 8,888 waiting, last sent 88:88:88</source>
        <translation>केंद्रीय: 8,888 प्रतीक्षेत, शेवटचे पाठवले 88:88:88</translation>
    </message>
    <message>
        <source>Load progress</source>
        <translation>पाठवण्याची प्रगती</translation>
    </message>
    <message>
        <source>Device and its settings</source>
        <translation>उपकरण आणि त्याच्या सेटिंग्ज</translation>
    </message>
    <message>
        <source>Modem lines</source>
        <translation>मॉडेम लाइन</translation>
    </message>
    <message>
        <source>Bytes received and sent since the port opened</source>
        <translation>पोर्ट उघडल्यापासून मिळालेले आणि पाठवलेले बाइट</translation>
    </message>
    <message>
        <source>Hex</source>
        <translation>हेक्स</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>पुसा</translation>
    </message>
    <message>
        <source>Save As...</source>
        <translation>या नावाने जतन करा...</translation>
    </message>
    <message>
        <source>Log to File...</source>
        <translation>फाइलमध्ये लिहा...</translation>
    </message>
    <message>
        <source>Device: %1</source>
        <translation>उपकरण: %1</translation>
    </message>
    <message>
        <source>Bytes received and sent: none, the port is closed</source>
        <translation>मिळालेले आणि पाठवलेले बाइट: एकही नाही, पोर्ट बंद आहे</translation>
    </message>
    <message>
        <source>Bytes received and sent: %1</source>
        <translation>मिळालेले आणि पाठवलेले बाइट: %1</translation>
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
        <translation>मॉडेम लाइन: उपलब्ध नाहीत</translation>
    </message>
    <message>
        <source>DTR, RTS, CTS, CD, DSR and RI are not available on this device</source>
        <translation>या उपकरणावर DTR, RTS, CTS, CD, DSR आणि RI उपलब्ध नाहीत</translation>
    </message>
    <message>
        <source>Modem lines: %1</source>
        <translation>मॉडेम लाइन: %1</translation>
    </message>
    <message>
        <source>City</source>
        <translation>शहर</translation>
    </message>
    <message>
        <source>Booth No</source>
        <translation>बूथ क्र.</translation>
    </message>
    <message>
        <source>Ward No:</source>
        <translation>प्रभाग क्र.:</translation>
    </message>
    <message>
        <source>No.of Seats</source>
        <translation>जागांची सं.</translation>
    </message>
    <message>
        <source>No.of Cand</source>
        <translation>उमेदवार सं.</translation>
    </message>
    <message>
        <source>seats</source>
        <translation>जागा</translation>
    </message>
    <message>
        <source>The number of seats: sent to the unit when it asks ($11) during a voter load</source>
        <translation>जागांची संख्या: मतदार यादी पाठवताना युनिटने विचारल्यावर ($11) पाठवली जाते</translation>
    </message>
    <message>
        <source>cands</source>
        <translation>उमेदवार</translation>
    </message>
    <message>
        <source>The number of candidates: sent to the unit when it asks ($12) during a voter load</source>
        <translation>उमेदवारांची संख्या: मतदार यादी पाठवताना युनिटने विचारल्यावर ($12) पाठवली जाते</translation>
    </message>
    <message>
        <source>Where the recordset of %1 in election1.mdb stands</source>
        <translation>election1.mdb मधील %1 च्या नोंदी कुठपर्यंत आल्या</translation>
    </message>
    <message>
        <source>Abandon</source>
        <translation>सोडून द्या</translation>
    </message>
    <message>
        <source>Abandon the results collection in progress</source>
        <translation>चालू निकाल संकलन सोडून द्या</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Keyboard&lt;/h3&gt;&lt;p&gt;Alt and the underlined letter opens a menu; in an open menu the underlined letter runs the item. F1 shows this page.&lt;/p&gt;&lt;p&gt;In the terminal views every key goes to the unit, Ctrl+letters included (as control characters): there a command&apos;s shortcut is Ctrl+Shift+letter.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;कीबोर्ड&lt;/h3&gt;&lt;p&gt;Alt आणि अधोरेखित अक्षराने मेनू उघडतो; उघड्या मेनूत अधोरेखित अक्षराने तो आदेश चालतो. F1 हे पान दाखवते.&lt;/p&gt;&lt;p&gt;टर्मिनल दृश्यांमध्ये प्रत्येक कळ युनिटकडे जाते, Ctrl+अक्षरसुद्धा (नियंत्रण अक्षर म्हणून): तिथे आदेशाचा शॉर्टकट Ctrl+Shift+अक्षर आहे.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Keyboard Reference - Kestrun Terminal</source>
        <translation>कीबोर्ड माहिती - Kestrun Terminal</translation>
    </message>
    <message>
        <source>&lt;b&gt;Kestrun Terminal %1&lt;/b&gt;&lt;p&gt;The host end of a serial line to an election booth unit: it loads the unit with the voter and candidate lists and collects its vote counts.&lt;/p&gt;&lt;p&gt;Licence: GPL-3.0-or-later (the GNU General Public License, version 3 or any later version). It comes with no warranty.&lt;/p&gt;&lt;p&gt;Data folder: %2&lt;br&gt;Election database: %3&lt;br&gt;Settings: %4&lt;/p&gt;</source>
        <translation>&lt;b&gt;Kestrun Terminal %1&lt;/b&gt;&lt;p&gt;निवडणूक बूथ युनिटला जोडलेल्या सीरियल लाइनचे संगणकाकडील टोक: हे युनिटमध्ये मतदार आणि उमेदवार याद्या भरते आणि त्याची मतमोजणी घेते.&lt;/p&gt;&lt;p&gt;परवाना: GPL-3.0-or-later (GNU General Public License, आवृत्ती 3 किंवा पुढील कोणतीही आवृत्ती). याला कोणतीही हमी नाही.&lt;/p&gt;&lt;p&gt;डेटा फोल्डर: %2&lt;br&gt;निवडणूक डेटाबेस: %3&lt;br&gt;सेटिंग्ज: %4&lt;/p&gt;</translation>
    </message>
    <message>
        <source>About Kestrun Terminal</source>
        <translation>Kestrun Terminal विषयी</translation>
    </message>
    <message>
        <source>Status: </source>
        <translation>स्थिती: </translation>
    </message>
    <message>
        <source>Settings: </source>
        <translation>सेटिंग्ज: </translation>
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
        <translation>देखरेख</translation>
    </message>
    <message>
        <source>Terminal</source>
        <translation>टर्मिनल</translation>
    </message>
    <message>
        <source>Traffic</source>
        <translation>वाहतूक</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>स्थिती</translation>
    </message>
    <message>
        <source>Monitor views</source>
        <translation>देखरेख दृश्ये</translation>
    </message>
    <message>
        <source>Terminal: what the line shows; keys typed here are sent</source>
        <translation>टर्मिनल: लाइन जे दाखवते; येथे दाबलेल्या कळा पाठवल्या जातात</translation>
    </message>
    <message>
        <source>Terminal view</source>
        <translation>टर्मिनल दृश्य</translation>
    </message>
    <message>
        <source>What the line shows; keys typed here are sent to the unit</source>
        <translation>लाइन जे दाखवते; येथे दाबलेल्या कळा युनिटला पाठवल्या जातात</translation>
    </message>
    <message>
        <source>Traffic view</source>
        <translation>वाहतूक दृश्य</translation>
    </message>
    <message>
        <source>Status texts</source>
        <translation>स्थिती संदेश</translation>
    </message>
    <message>
        <source>The last %1 status texts, with their times</source>
        <translation>शेवटचे %1 स्थिती संदेश, त्यांच्या वेळेसह</translation>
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
        <translation>कॉम पोर्टचे गुणधर्म</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>गुणधर्म</translation>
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
        <translation>निवडलेल्या पोर्ट क्रमांकामागील उपकरण; USB अडॅप्टर त्याच्या /dev/serial/by-id दुव्याने निवडणे चांगले, जो कोणत्याही सॉकेटमध्ये तोच राहतो</translation>
    </message>
    <message>
        <source>Maximum Speed</source>
        <translation>कमाल वेग</translation>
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
        <translation>जोडणीच्या पसंती</translation>
    </message>
    <message>
        <source>Data Bits:</source>
        <translation>डेटा बिट:</translation>
    </message>
    <message>
        <source>Parity:</source>
        <translation>पॅरिटी:</translation>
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
        <translation>काहीही नाही</translation>
    </message>
    <message>
        <source>&amp;Reopen the port when its device comes back</source>
        <translation>उपकरण परत आल्यावर पोर्ट पुन्हा उघडा (&amp;R)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ठीक आहे</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>रद्द करा</translation>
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
        <translation>ठीक आहे</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>जतन करा</translation>
    </message>
    <message>
        <source>Save All</source>
        <translation>सर्व जतन करा</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>उघडा</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>होय (&amp;Y)</translation>
    </message>
    <message>
        <source>Yes to &amp;All</source>
        <translation>सर्वांसाठी होय (&amp;A)</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>नाही (&amp;N)</translation>
    </message>
    <message>
        <source>N&amp;o to All</source>
        <translation>सर्वांसाठी नाही (&amp;O)</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>थांबवा</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>पुन्हा प्रयत्न करा</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>दुर्लक्ष करा</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>बंद करा</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>रद्द करा</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>टाकून द्या</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>मदत</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>लागू करा</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>पूर्ववत करा</translation>
    </message>
    <message>
        <source>Restore Defaults</source>
        <translation>मूळ सेटिंग्ज परत आणा</translation>
    </message>
</context>
<context>
    <name>ReportDocument</name>
    <message>
        <source>(not in CandList)</source>
        <translation>(CandList मध्ये नाही)</translation>
    </message>
    <message>
        <source>Totals per candidate</source>
        <translation>उमेदवारनिहाय एकूण</translation>
    </message>
    <message>
        <source>&lt;p class=&quot;small&quot;&gt;Database: %1 &amp;nbsp;&amp;nbsp; Report made: %2&lt;/p&gt;&lt;p&gt;&lt;b&gt;%3&lt;/b&gt;&lt;/p&gt;</source>
        <translation>&lt;p class=&quot;small&quot;&gt;डेटाबेस: %1 &amp;nbsp;&amp;nbsp; अहवाल बनवला: %2&lt;/p&gt;&lt;p&gt;&lt;b&gt;%3&lt;/b&gt;&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h1&gt;Results report&lt;/h1&gt;</source>
        <translation>&lt;h1&gt;निकाल अहवाल&lt;/h1&gt;</translation>
    </message>
    <message>
        <source>&lt;p class=&quot;small&quot;&gt;This database has no results audit trail: a booth counts as collected once one of its counts is other than 0.&lt;/p&gt;</source>
        <translation>&lt;p class=&quot;small&quot;&gt;या डेटाबेसमध्ये निकालांचा ऑडिट ट्रेल नाही: बूथची एखादी मोजणी 0 पेक्षा वेगळी होताच तो बूथ संकलित मानला जातो.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;There are no booths and no candidates in the database.&lt;/p&gt;</source>
        <translation>&lt;p&gt;डेटाबेसमध्ये एकही बूथ आणि एकही उमेदवार नाही.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p class=&quot;small&quot;&gt;&lt;b&gt;Checkpoint of the results audit trail&lt;/b&gt;, signed by this host when its last collection completed. Whoever keeps this page can later prove that the trail still holds every row it names (kt-audit verify --checkpoint).&lt;/p&gt;&lt;pre class=&quot;checkpoint&quot; style=&quot;font-size: %3pt&quot;&gt;%1&lt;/pre&gt;&lt;p&gt;%2&lt;/p&gt;</source>
        <translation>&lt;p class=&quot;small&quot;&gt;&lt;b&gt;निकालांच्या ऑडिट ट्रेलचा चेकपॉइंट&lt;/b&gt;, ज्यावर या संगणकाने शेवटचे संकलन पूर्ण झाल्यावर स्वाक्षरी केली. जो हे पान ठेवतो तो नंतर सिद्ध करू शकतो की ट्रेलमध्ये यात सांगितलेली प्रत्येक ओळ अजूनही आहे (kt-audit verify --checkpoint).&lt;/p&gt;&lt;pre class=&quot;checkpoint&quot; style=&quot;font-size: %3pt&quot;&gt;%1&lt;/pre&gt;&lt;p&gt;%2&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Booths %1.&lt;/p&gt;</source>
        <translation>&lt;p&gt;बूथ %1.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Booths not yet collected: %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;ज्या बूथचे संकलन अजून झाले नाही: %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>none</source>
        <translation>एकही नाही</translation>
    </message>
    <message>
        <source>&lt;p&gt;Booths whose last collection did not complete (&lt;span class=&quot;mark&quot;&gt;!&lt;/span&gt;): %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;ज्या बूथचे शेवटचे संकलन पूर्ण झाले नाही (&lt;span class=&quot;mark&quot;&gt;!&lt;/span&gt;): %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Counts echoed to the unit, acknowledgement not recorded (&lt;span class=&quot;mark&quot;&gt;*&lt;/span&gt;): %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;युनिटला परत पाठवलेली मोजणी, जिची पोच नोंदली गेली नाही (&lt;span class=&quot;mark&quot;&gt;*&lt;/span&gt;): %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Booths collected again (the trail keeps both collections): %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;ज्या बूथचे संकलन पुन्हा झाले (ट्रेलमध्ये दोन्ही संकलने राहतात): %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Negative counts sent by the unit, stored as sent: check the unit (&lt;span class=&quot;mark&quot;&gt;#&lt;/span&gt;): %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;युनिटकडून आलेली ऋण मोजणी, जशी आली तशी जतन केली: युनिट तपासा (&lt;span class=&quot;mark&quot;&gt;#&lt;/span&gt;): %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>%1: cannot be written: %2</source>
        <translation>%1: लिहिता येत नाही: %2</translation>
    </message>
    <message>
        <source>Results report</source>
        <translation>निकाल अहवाल</translation>
    </message>
    <message>
        <source>%1: the PDF could not be written</source>
        <translation>%1: PDF लिहिता आली नाही</translation>
    </message>
    <message>
        <source>Candidates</source>
        <translation>उमेदवार</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>क्र.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>नाव</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>कोड</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>एकूण</translation>
    </message>
    <message>
        <source>Counts by booth, candidates %1 to %2</source>
        <translation>बूथनिहाय मोजणी, उमेदवार %1 ते %2</translation>
    </message>
    <message>
        <source>Counts by booth</source>
        <translation>बूथनिहाय मोजणी</translation>
    </message>
    <message>
        <source>Booth</source>
        <translation>बूथ</translation>
    </message>
    <message>
        <source>Booth total</source>
        <translation>बूथची एकूण</translation>
    </message>
    <message>
        <source>Returning officer:</source>
        <translation>निवडणूक निर्णय अधिकारी:</translation>
    </message>
    <message>
        <source>Witness:</source>
        <translation>साक्षीदार:</translation>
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
        <translation>निकाल अहवाल</translation>
    </message>
    <message>
        <source>Export &amp;PDF...</source>
        <translation>PDF निर्यात करा... (&amp;P)</translation>
    </message>
    <message>
        <source>Status: The results report is written to %1</source>
        <translation>स्थिती: निकाल अहवाल %1 मध्ये लिहिला</translation>
    </message>
    <message>
        <source>Export &amp;CSV...</source>
        <translation>CSV निर्यात करा... (&amp;C)</translation>
    </message>
    <message>
        <source>Status: The results are written to %1 (%2 rows)</source>
        <translation>स्थिती: निकाल %1 मध्ये लिहिले (%2 ओळी)</translation>
    </message>
    <message>
        <source>Export &amp;NIST JSON...</source>
        <translation>NIST JSON निर्यात करा... (&amp;N)</translation>
    </message>
    <message>
        <source>Status: The results in the NIST format are written to %1</source>
        <translation>स्थिती: NIST स्वरूपातील निकाल %1 मध्ये लिहिले</translation>
    </message>
</context>
<context>
    <name>ResultsCollection</name>
    <message>
        <source>Status: Results: no collection: %1</source>
        <translation>स्थिती: निकाल: संकलन नाही: %1</translation>
    </message>
    <message numerus="yes">
        <source>Status: Results: booth %1 done, %n count stored</source>
        <translation>
            <numerusform>स्थिती: निकाल: बूथ %1 पूर्ण, %n गणना साठवली</numerusform>
            <numerusform>स्थिती: निकाल: बूथ %1 पूर्ण, %n गणना साठवल्या</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Status: Results: booth %1 done, %n counts stored</source>
        <translation>
            <numerusform>स्थिती: निकाल: बूथ %1 पूर्ण, %n गणना साठवली</numerusform>
            <numerusform>स्थिती: निकाल: बूथ %1 पूर्ण, %n गणना साठवल्या</numerusform>
        </translation>
    </message>
    <message>
        <source>the collection stopped before its booth number was acknowledged (%1 at %2).</source>
        <translation>बूथ क्रमांकाची पोच येण्यापूर्वी संकलन थांबले (%2 वाजता %1).</translation>
    </message>
    <message>
        <source>the collection of booth %1 stopped at candidate %2 of %3 (%4 at %5).</source>
        <translation>बूथ %1 चे संकलन %3 पैकी उमेदवार %2 वर थांबले (%5 वाजता %4).</translation>
    </message>
    <message>
        <source>no collection was in progress, but the unit may be in the middle of its transmission (%1 at %2).</source>
        <translation>कोणतेही संकलन चालू नव्हते, पण युनिट कदाचित आपल्या पाठवणीच्या मध्ये आहे (%2 वाजता %1).</translation>
    </message>
    <message numerus="yes">
        <source>%n count stored</source>
        <translation>
            <numerusform>%n गणना साठवली</numerusform>
            <numerusform>%n गणना साठवल्या</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n counts stored</source>
        <translation>
            <numerusform>%n गणना साठवली</numerusform>
            <numerusform>%n गणना साठवल्या</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, the last for candidate %2</source>
        <translation>%1, शेवटची उमेदवार %2 ची</translation>
    </message>
    <message>
        <source>abandoned: %1</source>
        <translation>सोडून दिले: %1</translation>
    </message>
    <message>
        <source>the program ended during it</source>
        <translation>त्यादरम्यान प्रोग्राम बंद झाला</translation>
    </message>
    <message>
        <source>the last collection, of booth %1 (started %2), did not complete: %3 (%4).</source>
        <translation>मागील संकलन, बूथ %1 चे (%2 रोजी सुरू), पूर्ण झाले नाही: %3 (%4).</translation>
    </message>
    <message>
        <source>Status: Results: on hold; nothing is echoed until Start a New Collection</source>
        <translation>स्थिती: निकाल: थांबवलेले; नवीन संकलन सुरू करा निवडेपर्यंत काहीही परत पाठवले जात नाही</translation>
    </message>
    <message>
        <source>Results: %1 Nothing is echoed now. When the unit starts its transmission again, choose Start a New Collection.</source>
        <translation>निकाल: %1 आता काहीही परत पाठवले जात नाही. युनिट आपली पाठवणी पुन्हा सुरू करेल तेव्हा नवीन संकलन सुरू करा निवडा.</translation>
    </message>
    <message numerus="yes">
        <source> %n text ignored.</source>
        <translation>
            <numerusform> %n मजकूर दुर्लक्षित केला.</numerusform>
            <numerusform> %n मजकूर दुर्लक्षित केले.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> %n texts ignored.</source>
        <translation>
            <numerusform> %n मजकूर दुर्लक्षित केला.</numerusform>
            <numerusform> %n मजकूर दुर्लक्षित केले.</numerusform>
        </translation>
    </message>
    <message>
        <source>Status: Results: the unit&apos;s next line starts a new collection</source>
        <translation>स्थिती: निकाल: युनिटची पुढची ओळ नवीन संकलन सुरू करेल</translation>
    </message>
</context>
<context>
    <name>ResultsReport</name>
    <message>
        <source>booth %1, candidate %2: %3</source>
        <translation>बूथ %1, उमेदवार %2: %3</translation>
    </message>
    <message>
        <source>booth %1: %2</source>
        <translation>बूथ %1: %2</translation>
    </message>
    <message>
        <source>booth %1, candidate %2</source>
        <translation>बूथ %1, उमेदवार %2</translation>
    </message>
    <message>
        <source>%1 (wards %2)</source>
        <translation>%1 (प्रभाग %2)</translation>
    </message>
    <message>
        <source>Ward %1</source>
        <translation>प्रभाग %1</translation>
    </message>
    <message>
        <source>Ward not known</source>
        <translation>प्रभाग माहीत नाही</translation>
    </message>
    <message>
        <source>not in VotersList: booth %1</source>
        <translation>VotersList मध्ये नाही: बूथ %1</translation>
    </message>
    <message>
        <source>in more than one ward of VotersList: booth %1</source>
        <translation>VotersList च्या एकापेक्षा जास्त प्रभागांत: बूथ %1</translation>
    </message>
    <message>
        <source>Unofficial results: not certified by the returning officer</source>
        <translation>अनधिकृत निकाल: निवडणूक निर्णय अधिकाऱ्यांनी प्रमाणित केलेले नाहीत</translation>
    </message>
    <message>
        <source>Results certified on %1 (%2)</source>
        <translation>निकाल %1 रोजी प्रमाणित (%2)</translation>
    </message>
    <message>
        <source>%1: cannot be written: %2</source>
        <translation>%1: लिहिता येत नाही: %2</translation>
    </message>
</context>
<context>
    <name>SerialPort</name>
    <message>
        <source>Invalid property value: %1 must be 0 to %2</source>
        <translation>चुकीचे गुणधर्म मूल्य: %1 हे 0 ते %2 असावे</translation>
    </message>
    <message>
        <source>Invalid Port Settings &quot;%1&quot;: %2</source>
        <translation>चुकीच्या पोर्ट सेटिंग्ज &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>expected speed,parity,data bits,stop bits</source>
        <translation>अपेक्षित: वेग,पॅरिटी,डेटा बिट,स्टॉप बिट</translation>
    </message>
    <message>
        <source>the speed must be a positive whole number</source>
        <translation>वेग धन पूर्ण संख्या असावा</translation>
    </message>
    <message>
        <source>the parity must be E, M, N, O or S</source>
        <translation>पॅरिटी E, M, N, O किंवा S असावी</translation>
    </message>
    <message>
        <source>the data bits must be 5, 6, 7 or 8</source>
        <translation>डेटा बिट 5, 6, 7 किंवा 8 असावेत</translation>
    </message>
    <message>
        <source>the stop bits must be 1, 1.5 or 2</source>
        <translation>स्टॉप बिट 1, 1.5 किंवा 2 असावेत</translation>
    </message>
    <message>
        <source>Port already open</source>
        <translation>पोर्ट आधीच उघडा आहे</translation>
    </message>
    <message>
        <source>Cannot open %1: %2</source>
        <translation>%1 उघडता येत नाही: %2</translation>
    </message>
    <message>
        <source>Invalid Port Number</source>
        <translation>चुकीचा पोर्ट क्रमांक</translation>
    </message>
    <message>
        <source>Operation valid only when the port is closed</source>
        <translation>हे काम फक्त पोर्ट बंद असताना करता येते</translation>
    </message>
    <message>
        <source>Invalid property value: Handshaking must be 0 to 3</source>
        <translation>चुकीचे गुणधर्म मूल्य: Handshaking 0 ते 3 असावे</translation>
    </message>
    <message>
        <source>Invalid property value: ParityReplace takes one character</source>
        <translation>चुकीचे गुणधर्म मूल्य: ParityReplace मध्ये एकच अक्षर असते</translation>
    </message>
</context>
<context>
    <name>SqliteConnection</name>
    <message>
        <source>it is on a read-only file system</source>
        <translation>ती फक्त-वाचन फाइल सिस्टमवर आहे</translation>
    </message>
    <message>
        <source>the file is write-protected</source>
        <translation>फाइल लेखन-संरक्षित आहे</translation>
    </message>
    <message>
        <source>its folder %1 cannot be written</source>
        <translation>तिच्या फोल्डर %1 मध्ये लिहिता येत नाही</translation>
    </message>
    <message>
        <source>%1: the file does not exist</source>
        <translation>%1: फाइल अस्तित्वात नाही</translation>
    </message>
    <message>
        <source>%1: is not a file</source>
        <translation>%1: फाइल नाही</translation>
    </message>
    <message>
        <source>%1: is empty (0 bytes), not an election database</source>
        <translation>%1: रिकामी आहे (0 बाइट), निवडणूक डेटाबेस नाही</translation>
    </message>
    <message>
        <source>it was opened read-only</source>
        <translation>ती फक्त वाचण्यासाठी उघडली</translation>
    </message>
    <message>
        <source>%1: cannot be opened: %2</source>
        <translation>%1: उघडता येत नाही: %2</translation>
    </message>
    <message>
        <source>%1: is an Access (Jet) database, not a SQLite database; it must be converted to SQLite first</source>
        <translation>%1: Access (Jet) डेटाबेस आहे, SQLite डेटाबेस नाही; आधी तो SQLite मध्ये रूपांतरित करायला हवा</translation>
    </message>
    <message>
        <source>%1: is not a SQLite database</source>
        <translation>%1: SQLite डेटाबेस नाही</translation>
    </message>
    <message>
        <source>%1: cannot be written (%2), and reading it read-only failed: %3</source>
        <translation>%1: लिहिता येत नाही (%2), आणि फक्त-वाचन म्हणून वाचणेही अयशस्वी: %3</translation>
    </message>
    <message>
        <source>%1: cannot be read: %2</source>
        <translation>%1: वाचता येत नाही: %2</translation>
    </message>
    <message>
        <source>%1: table %2</source>
        <translation>%1: तक्ता %2</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1 वाचता येत नाही: %2</translation>
    </message>
    <message>
        <source>%1 is missing</source>
        <translation>%1 नाही</translation>
    </message>
    <message>
        <source>%1 is a %2, not a table</source>
        <translation>%1 हा %2 आहे, तक्ता नाही</translation>
    </message>
    <message>
        <source>%1 has no column %2 (expected the columns %3, in this order)</source>
        <translation>%1 मध्ये स्तंभ %2 नाही (अपेक्षित स्तंभ %3, याच क्रमाने)</translation>
    </message>
    <message>
        <source>%1: column %2 is %3 where %4 is expected (expected the columns %5, in this order)</source>
        <translation>%1: स्तंभ %2 मध्ये %3 आहे जिथे %4 अपेक्षित आहे (अपेक्षित स्तंभ %5, याच क्रमाने)</translation>
    </message>
</context>
<context>
    <name>TerminalSession</name>
    <message>
        <source>Results</source>
        <translation>निकाल</translation>
    </message>
    <message>
        <source>The Access election database is being converted; wait until it is done.</source>
        <translation>Access निवडणूक डेटाबेस रूपांतरित होत आहे; ते पूर्ण होईपर्यंत थांबा.</translation>
    </message>
    <message>
        <source>The results are certified: undo the certification first (Database &gt; Undo Results Certification...).</source>
        <translation>निकाल प्रमाणित आहेत: आधी प्रमाणन मागे घ्या (डेटाबेस &gt; निकालाचे प्रमाणन मागे घ्या...).</translation>
    </message>
    <message>
        <source>Address 1 (Address1, the first line)</source>
        <translation>पत्ता 1 (Address1, पहिली ओळ)</translation>
    </message>
    <message>
        <source>Address 2 (Address2, the second line)</source>
        <translation>पत्ता 2 (Address2, दुसरी ओळ)</translation>
    </message>
    <message>
        <source>The election database went away: %1. No count is stored or acknowledged until it is back where it was; if it cannot be put back, close the program and start it again.</source>
        <translation>निवडणूक डेटाबेस नाहीसा झाला: %1. तो पुन्हा जागेवर येईपर्यंत कोणतीही गणना साठवली जात नाही वा तिची पोच दिली जात नाही; तो परत ठेवता येत नसेल, तर प्रोग्राम बंद करून पुन्हा सुरू करा.</translation>
    </message>
    <message>
        <source>Status: Reading the Access file %1...</source>
        <translation>स्थिती: Access फाइल %1 वाचली जात आहे...</translation>
    </message>
    <message>
        <source>The election database %1 can be read but not written:
%2

The voter and candidate lists load as usual. A results collection cannot store its counts: it waits at the first count and says why. To collect results, let the file and its folder be written and start Kestrun Terminal again.</source>
        <translation>निवडणूक डेटाबेस %1 वाचता येतो पण लिहिता येत नाही:
%2

मतदार आणि उमेदवार याद्या नेहमीप्रमाणे पाठवल्या जातात. निकाल संकलन आपल्या गणना साठवू शकत नाही: ते पहिल्या गणनेवर थांबून कारण सांगते. निकाल गोळा करण्यासाठी फाइल आणि तिच्या फोल्डरमध्ये लिहू द्या आणि Kestrun Terminal पुन्हा सुरू करा.</translation>
    </message>
    <message>
        <source>The election database %1 is used with a limit:
%2

The lists load and the counts are stored; storing a count can wait while a list is read.</source>
        <translation>निवडणूक डेटाबेस %1 एका मर्यादेसह वापरला जात आहे:
%2

याद्या पाठवल्या जातात आणि गणना साठवल्या जातात; यादी वाचली जात असताना गणना साठवायला वेळ लागू शकतो.</translation>
    </message>
    <message>
        <source>Put a usable election database there (kt-make-sample-db --database &quot;%1&quot; writes a sample one) and start Kestrun Terminal again.</source>
        <translation>तिथे वापरता येईल असा निवडणूक डेटाबेस ठेवा (kt-make-sample-db --database &quot;%1&quot; एक नमुना लिहितो) आणि Kestrun Terminal पुन्हा सुरू करा.</translation>
    </message>
    <message>
        <source>Create one with kt-make-sample-db (kt-make-sample-db --database &quot;%1&quot;) and start Kestrun Terminal again, or import your lists with File &gt; Import..., which creates it.</source>
        <translation>kt-make-sample-db ने एक तयार करा (kt-make-sample-db --database &quot;%1&quot;) आणि Kestrun Terminal पुन्हा सुरू करा, किंवा फाइल &gt; आयात करा... ने आपल्या याद्या आयात करा, जे तो तयार करते.</translation>
    </message>
    <message>
        <source>The election database %1 cannot be used:
%2

%3 Until then the terminal works; the voter and candidate loads get no answer from the tables that cannot be read.</source>
        <translation>निवडणूक डेटाबेस %1 वापरता येत नाही:
%2

%3 तोपर्यंत टर्मिनल काम करतो; जे तक्ते वाचता येत नाहीत, त्यांच्याकडून मतदार आणि उमेदवार पाठवणीला उत्तर मिळत नाही.</translation>
    </message>
    <message>
        <source>%1 is empty: the unit receives an empty value</source>
        <translation>%1 रिकामे आहे: युनिटला रिकामे मूल्य मिळते</translation>
    </message>
    <message>
        <source>Status: %1 is empty: the unit receives an empty value</source>
        <translation>स्थिती: %1 रिकामे आहे: युनिटला रिकामे मूल्य मिळते</translation>
    </message>
    <message>
        <source>Status: No.of Seats and No.of Cand are empty: the unit receives empty values</source>
        <translation>स्थिती: जागांची सं. आणि उमेदवार सं. रिकामे आहेत: युनिटला रिकामी मूल्ये मिळतात</translation>
    </message>
    <message>
        <source>Close the port?</source>
        <translation>पोर्ट बंद करायचा?</translation>
    </message>
    <message>
        <source>Abandon it?</source>
        <translation>ते सोडून द्यायचे?</translation>
    </message>
    <message>
        <source>A results collection is in progress: %1.</source>
        <translation>निकाल संकलन चालू आहे: %1.</translation>
    </message>
    <message>
        <source> %1 is acknowledged by the unit but not stored yet; it would be lost.</source>
        <translation> %1 ची युनिटने पोच दिली आहे पण अजून साठवलेली नाही; ती हरवेल.</translation>
    </message>
    <message>
        <source>Results: not available</source>
        <translation>निकाल: उपलब्ध नाहीत</translation>
    </message>
    <message>
        <source>Results: %1 rows</source>
        <translation>निकाल: %1 ओळी</translation>
    </message>
    <message>
        <source>%1 is being sent. Start the %2 again from the first record?

The unit gets the first record&apos;s values from its next request on.</source>
        <translation>%1 पाठवले जात आहे. %2 पहिल्या नोंदीपासून पुन्हा सुरू करायचे?

युनिटला त्याच्या पुढच्या विनंतीपासून पहिल्या नोंदीची मूल्ये मिळतील.</translation>
    </message>
    <message>
        <source>Status: a copy of the election database is being written</source>
        <translation>स्थिती: निवडणूक डेटाबेसची प्रत लिहिली जात आहे</translation>
    </message>
    <message>
        <source>There is no election database to copy: %1 does not exist.</source>
        <translation>प्रत काढायला निवडणूक डेटाबेस नाही: %1 अस्तित्वात नाही.</translation>
    </message>
    <message>
        <source>Save a Copy of the Election Database</source>
        <translation>निवडणूक डेटाबेसची प्रत जतन करा</translation>
    </message>
    <message>
        <source>Election Databases (*.mdb)|*.mdb|All Files (*.*)|*.*</source>
        <translation>निवडणूक डेटाबेस (*.mdb)|*.mdb|सर्व फाइली (*.*)|*.*</translation>
    </message>
    <message>
        <source>%1 is the election database itself; choose another name for the copy.</source>
        <translation>%1 हाच निवडणूक डेटाबेस आहे; प्रतीसाठी दुसरे नाव निवडा.</translation>
    </message>
    <message>
        <source>%1 already exists. Replace it?</source>
        <translation>%1 आधीच अस्तित्वात आहे. ती बदलायची?</translation>
    </message>
    <message>
        <source>Status: saving a copy of the election database as %1</source>
        <translation>स्थिती: निवडणूक डेटाबेसची प्रत %1 म्हणून जतन होत आहे</translation>
    </message>
    <message>
        <source>Status: a copy of the election database was saved as %1 and verified</source>
        <translation>स्थिती: निवडणूक डेटाबेसची प्रत %1 म्हणून जतन केली आणि तपासली</translation>
    </message>
    <message>
        <source>Close the program?</source>
        <translation>प्रोग्राम बंद करायचा?</translation>
    </message>
    <message>
        <source>Data cannot be sent</source>
        <translation>डेटा पाठवता येत नाही</translation>
    </message>
</context>
<context>
    <name>TextTransmitter</name>
    <message>
        <source>RTS/CTS and Xon/Xoff</source>
        <translation>RTS/CTS आणि Xon/Xoff</translation>
    </message>
    <message>
        <source>none</source>
        <translation>काहीही नाही</translation>
    </message>
    <message>
        <source>waiting for the far end: nothing sent for %1 s; flow control %2</source>
        <translation>दुसऱ्या टोकाची वाट: %1 सेकंद काहीही पाठवले नाही; प्रवाह नियंत्रण %2</translation>
    </message>
    <message>
        <source>Send Text File</source>
        <translation>मजकूर फाइल पाठवा</translation>
    </message>
    <message>
        <source>Text Files (*.TXT)|*.txt|All Files (*.*)|*.*</source>
        <translation>मजकूर फाइली (*.TXT)|*.txt|सर्व फाइली (*.*)|*.*</translation>
    </message>
    <message>
        <source>%1 not found!</source>
        <translation>%1 सापडली नाही!</translation>
    </message>
    <message>
        <source>Transmitting Text File - %1</source>
        <translation>मजकूर फाइल पाठवली जात आहे - %1</translation>
    </message>
    <message>
        <source>Stopped after %1 of %2 bytes: %3</source>
        <translation>%2 पैकी %1 बाइटनंतर थांबले: %3</translation>
    </message>
    <message>
        <source>Cancelled after %1 of %2 bytes</source>
        <translation>%2 पैकी %1 बाइटनंतर रद्द केले</translation>
    </message>
    <message>
        <source>the port was closed</source>
        <translation>पोर्ट बंद झाला</translation>
    </message>
    <message>
        <source>Sent %1 bytes in %2</source>
        <translation>%2 मध्ये %1 बाइट पाठवले</translation>
    </message>
</context>
<context>
    <name>ToolCommandLine</name>
    <message>
        <source>The language of the messages: en, hi or mr (default: the system&apos;s).</source>
        <translation>संदेशांची भाषा: en, hi किंवा mr (आपोआप: सिस्टमची).</translation>
    </message>
    <message>
        <source>%1: %2
Try &quot;%1 --help&quot;.
</source>
        <translation>%1: %2
&quot;%1 --help&quot; वापरून पाहा.
</translation>
    </message>
</context>
<context>
    <name>TrafficCommands</name>
    <message>
        <source>Text Files (*.txt)|*.txt|All Files (*.*)|*.*</source>
        <translation>मजकूर फाइली (*.txt)|*.txt|सर्व फाइली (*.*)|*.*</translation>
    </message>
    <message>
        <source>Save Traffic As</source>
        <translation>वाहतूक या नावाने जतन करा</translation>
    </message>
    <message>
        <source>Status: The traffic view is saved in %1 (%2 lines)</source>
        <translation>स्थिती: वाहतूक दृश्य %1 मध्ये जतन केले (%2 ओळी)</translation>
    </message>
    <message>
        <source>Log Traffic to File</source>
        <translation>वाहतूक फाइलमध्ये लिहा</translation>
    </message>
    <message>
        <source>Status: The traffic is logged to %1</source>
        <translation>स्थिती: वाहतूक %1 मध्ये लिहिली जात आहे</translation>
    </message>
    <message>
        <source>Status: The traffic file %1 could not be written (%2); it was closed</source>
        <translation>स्थिती: वाहतूक फाइल %1 मध्ये लिहिता आले नाही (%2); ती बंद केली</translation>
    </message>
</context>
</TS>
