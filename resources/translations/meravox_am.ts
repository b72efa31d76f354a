<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="am" sourcelanguage="en">
<!-- Amharic interface texts. One <context> per class (or namespace) that calls tr()/translate().
     Texts that stay English in both languages are not wrapped in tr() and do not appear here. -->
<context>
    <name>SharedStore</name>
    <message>
        <source>Stopped — recording saved in Meravox</source>
        <translation>ተቋርጧል — ቅጂው በMeravox ተቀምጧል</translation>
    </message>
</context>
<context>
    <name>ProxyError</name>
    <message>
        <source>Something went wrong on our end. Please try again shortly.</source>
        <translation>የአገልጋይ ችግር ተከስቷል። እባክዎ ትንሽ ቆይተው ይሞክሩ።</translation>
    </message>
    <message>
        <source>That recording couldn&apos;t be read. Please try again.</source>
        <translation>ቅጂው ሊነበብ አልቻለም። እባክዎ እንደገና ይሞክሩ።</translation>
    </message>
    <message>
        <source>That recording was too short. Hold the button and speak for at least a second.</source>
        <translation>ቅጂው በጣም አጭር ነው። ቢያንስ ለአንድ ሰከንድ ተናገሩ።</translation>
    </message>
    <message>
        <source>That recording is too long. Try breaking it into shorter notes.</source>
        <translation>ቅጂው በጣም ረጅም ነው። እባክዎ በአጭሩ ይከፋፍሉት።</translation>
    </message>
    <message>
        <source>No audio was captured. Please try again.</source>
        <translation>ምንም ድምጽ አልተያዘም። እባክዎ እንደገና ይሞክሩ።</translation>
    </message>
    <message>
        <source>That recording couldn&apos;t be transcribed. Please try again.</source>
        <translation>ቅጂው መገልበጥ አልተቻለም። እባክዎ እንደገና ይሞክሩ።</translation>
    </message>
    <message>
        <source>Meravox is at capacity right now. Please try again shortly.</source>
        <translation>አገልግሎቱ አሁን በጣም ተጨናንቋል። እባክዎ ትንሽ ቆይተው ይሞክሩ።</translation>
    </message>
    <message>
        <source>The connection is too slow right now. Your recording is saved — tap Retry.</source>
        <translation>ግንኙነቱ አሁን በጣም ቀርፋፋ ነው። ቅጂዎ ተቀምጧል — እንደገና ለመሞከር ይንኩ።</translation>
    </message>
</context>
<context>
    <name>CloudError</name>
    <message>
        <source>No transcription service is configured.</source>
        <translation>የጽሑፍ መገልበጫ አገልግሎት አልተዋቀረም።</translation>
    </message>
    <message>
        <source>The transcription service sent a reply that couldn&apos;t be read.</source>
        <translation>የጽሑፍ መገልበጫ አገልግሎቱ የላከው ምላሽ ሊነበብ አልቻለም።</translation>
    </message>
</context>
<context>
    <name>NetworkError</name>
    <message>
        <source>The request timed out.</source>
        <translation>ጥያቄው ጊዜው አልፎበታል።</translation>
    </message>
    <message>
        <source>The network connection was lost.</source>
        <translation>የአውታረ መረብ ግንኙነቱ ተቋርጧል።</translation>
    </message>
    <message>
        <source>The Internet connection appears to be offline.</source>
        <translation>የኢንተርኔት ግንኙነት የተቋረጠ ይመስላል።</translation>
    </message>
    <message>
        <source>Could not connect to the server.</source>
        <translation>ከአገልጋዩ ጋር መገናኘት አልተቻለም።</translation>
    </message>
    <message>
        <source>A server with the specified hostname could not be found.</source>
        <translation>በተጠቀሰው ስም አገልጋይ ማግኘት አልተቻለም።</translation>
    </message>
    <message>
        <source>A secure connection to the server could not be made.</source>
        <translation>ከአገልጋዩ ጋር ደህንነቱ የተጠበቀ ግንኙነት መፍጠር አልተቻለም።</translation>
    </message>
    <message>
        <source>The request was cancelled.</source>
        <translation>ጥያቄው ተሰርዟል።</translation>
    </message>
    <message>
        <source>The request to the server failed.</source>
        <translation>ወደ አገልጋዩ የተላከው ጥያቄ አልተሳካም።</translation>
    </message>
</context>
<context>
    <name>RecorderError</name>
    <message>
        <source>Couldn't start recording (%1). Try again.</source>
        <translation>መቅዳት አልተጀመረም (%1)። እንደገና ይሞክሩ።</translation>
    </message>
    <message>
        <source>No microphone found. Check your input device in System Settings → Sound.</source>
        <translation>ማይክሮፎን አልተገኘም። በስርዓት ቅንብሮች → ድምጽ ውስጥ የግቤት መሳሪያዎን ያረጋግጡ።</translation>
    </message>
</context>
<context>
    <name>DecodeError</name>
    <message>
        <source>Can't read “%1” — check that it is an audio file.</source>
        <translation>«%1» ሊነበብ አልቻለም — የድምጽ ፋይል መሆኑን ያረጋግጡ።</translation>
    </message>
    <message>
        <source>“%1” has no audio track.</source>
        <translation>«%1» ውስጥ ድምጽ የለም።</translation>
    </message>
    <message>
        <source>“%1” is empty.</source>
        <translation>«%1» ባዶ ነው።</translation>
    </message>
</context>
</TS>
