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
    <name>ImpactPeriod</name>
    <message>
        <source>7 days</source>
        <translation>7 ቀናት</translation>
    </message>
    <message>
        <source>30 days</source>
        <translation>30 ቀናት</translation>
    </message>
    <message>
        <source>All time</source>
        <translation>ሁሉም</translation>
    </message>
</context>
<context>
    <name>ImpactModel</name>
    <message>
        <source>Your voice at work</source>
        <translation>የድምፅዎ ተፅዕኖ</translation>
    </message>
    <message>
        <source>See the words you did not have to type—and the time your voice gave back.</source>
        <translation>ያልተየቡትን ቃላት እና ያተረፉትን ጊዜ ይመልከቱ።</translation>
    </message>
    <message>
        <source>Words saved from typing</source>
        <translation>ከመተየብ የዳኑ ቃላት</translation>
    </message>
    <message>
        <source>Every one was written with your voice.</source>
        <translation>እያንዳንዱ ቃል በድምፅዎ የተጻፈ ነው።</translation>
    </message>
    <message>
        <source>estimated time saved</source>
        <translation>የተገመተ ጊዜ ቁጠባ</translation>
    </message>
    <message>
        <source>Voice sessions</source>
        <translation>የድምፅ ጽሑፎች</translation>
    </message>
    <message>
        <source>Voice time</source>
        <translation>የንግግር ጊዜ</translation>
    </message>
    <message>
        <source>Words per session</source>
        <translation>ቃላት በክፍለ ጊዜ</translation>
    </message>
    <message>
        <source>Where your words came from</source>
        <translation>ቃላትዎ ከየት እንደመጡ</translation>
    </message>
    <message>
        <source>%1 words</source>
        <translation>%1 ቃላት</translation>
    </message>
    <message>
        <source>%1 spoken · %2 saved</source>
        <translation>%1 ንግግር · %2 ተቆጥቧል</translation>
    </message>
    <message>
        <source>Free whenever it runs on this computer</source>
        <translation>በዚህ ኮምፒውተር ላይ ሲሠራ ነጻ ነው</translation>
    </message>
    <message>
        <source>All on this computer · free, no daily minutes used</source>
        <translation>ሁሉም በዚህ ኮምፒውተር ላይ · ነጻ</translation>
    </message>
    <message>
        <source>%1 of %2 on this computer · free</source>
        <translation>%1/%2 በዚህ ኮምፒውተር ላይ · ነጻ</translation>
    </message>
    <message>
        <source>Amharic</source>
        <translation>አማርኛ</translation>
    </message>
    <message>
        <source>Cloud · counts toward your daily minutes</source>
        <translation>በደመና · ከዕለታዊ ደቂቃዎችዎ ይቀነሳል</translation>
    </message>
    <message>
        <source>%1-day voice streak</source>
        <translation>%1 ቀን ተከታታይ</translation>
    </message>
    <message>
        <source>You used Meravox on %1 active days in this period.</source>
        <translation>በዚህ ጊዜ %1 ቀናት Meravoxን ተጠቅመዋል።</translation>
    </message>
    <message>
        <source>Helping Amharic grow</source>
        <translation>አማርኛን በማጎልበት ላይ</translation>
    </message>
    <message>
        <source>These totals are calculated only from history stored on this computer.</source>
        <translation>እነዚህ ቁጥሮች ከመሣሪያዎ ላይ ካለው ታሪክ ብቻ ይሰላሉ።</translation>
    </message>
    <message>
        <source>"Time saved" is an estimate — it assumes 20 words a minute typing Fidel and 40 typing Latin.</source>
        <translation>«የተቆጠበ ጊዜ» ግምት ነው — በደቂቃ 20 ቃላት ለፊደል፣ 40 ለላቲን ተወስዷል።</translation>
    </message>
    <message>
        <source>Your first saved keystroke starts here</source>
        <translation>የመጀመሪያው ቃልዎ እዚህ ይጀምራል</translation>
    </message>
    <message>
        <source>Open Dictate and speak what you would otherwise type.</source>
        <translation>Dictateን ይክፈቱ እና የሚጽፉትን ይናገሩ።</translation>
    </message>
    <message>
        <source>Choose Dictate in the sidebar</source>
        <translation>ከጎን ምናሌው መጻፍን ይምረጡ</translation>
    </message>
</context>
<context>
    <name>FileJobs</name>
    <message>
        <source>First %1 of %2</source>
        <translation>የመጀመሪያው %1 ከ%2</translation>
    </message>
    <message>
        <source>That isn't an audio file.</source>
        <translation>ይህ የድምጽ ፋይል አይደለም።</translation>
    </message>
    <message>
        <source>“%1” never arrived from the app it was dragged from.</source>
        <translation>«%1» ከላኪው መተግበሪያ አልደረሰም።</translation>
    </message>
</context>
<context>
    <name>ModelInstallError</name>
    <message>
        <source>The English model isn't installed. Install the package pocketsphinx-en-us.</source>
        <translation>የእንግሊዝኛ ሞዴሉ አልተጫነም። pocketsphinx-en-us የተባለውን ጥቅል ይጫኑ።</translation>
    </message>
</context>
<context>
    <name>ShortcutError</name>
    <message>
        <source>Another application already uses this shortcut. Choose a different one.</source>
        <translation>ሌላ መተግበሪያ ይህን አቋራጭ እየተጠቀመ ነው። ሌላ ይምረጡ።</translation>
    </message>
    <message>
        <source>This shortcut can't be used. Combine a key with Ctrl, Alt or Super.</source>
        <translation>ይህን አቋራጭ መጠቀም አይቻልም። አንድ ቁልፍ ከCtrl፣ Alt ወይም Super ጋር ያጣምሩ።</translation>
    </message>
    <message>
        <source>Global shortcuts aren't available on this desktop. Bind "meravox --toggle" to a key in your system's keyboard settings.</source>
        <translation>በዚህ ዴስክቶፕ ላይ ዓለም አቀፍ አቋራጮች አይገኙም። "meravox --toggle"ን በስርዓቱ የቁልፍ ሰሌዳ ቅንብሮች ውስጥ ለአንድ ቁልፍ ይመድቡ።</translation>
    </message>
    <message>
        <source>%1 doesn't start dictation: another application already uses it. Choose a different shortcut in Settings, or bind "meravox --toggle" to a key in your system's keyboard settings.</source>
        <translation>%1 መቅዳትን አያስጀምርም፤ ሌላ መተግበሪያ እየተጠቀመበት ነው። በቅንብሮች ውስጥ ሌላ አቋራጭ ይምረጡ፣ ወይም "meravox --toggle"ን በስርዓቱ የቁልፍ ሰሌዳ ቅንብሮች ውስጥ ለአንድ ቁልፍ ይመድቡ።</translation>
    </message>
    <message>
        <source>%1 can't be used to start dictation. Choose a different shortcut in Settings, or bind "meravox --toggle" to a key in your system's keyboard settings.</source>
        <translation>%1 መቅዳትን ለመጀመር መጠቀም አይቻልም። በቅንብሮች ውስጥ ሌላ አቋራጭ ይምረጡ፣ ወይም "meravox --toggle"ን በስርዓቱ የቁልፍ ሰሌዳ ቅንብሮች ውስጥ ለአንድ ቁልፍ ይመድቡ።</translation>
    </message>
</context>
<context>
    <name>ShortcutNotice</name>
    <message>
        <source>The Meravox shortcut doesn't work</source>
        <translation>የMeravox አቋራጭ አይሰራም</translation>
    </message>
</context>
<context>
    <name>ProxyError</name>
    <message>
        <source>Something went wrong on our end. Please try again shortly.</source>
        <translation>የአገልጋይ ችግር ተከስቷል። እባክዎ ትንሽ ቆይተው ይሞክሩ።</translation>
    </message>
    <message>
        <source>That recording couldn't be read. Please try again.</source>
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
        <source>That recording couldn't be transcribed. Please try again.</source>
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
        <source>The transcription service sent a reply that couldn't be read.</source>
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
<context>
    <name>AppState</name>
    <message>
        <source>No audio captured. Try again.</source>
        <translation>ምንም ድምጽ አልተቀዳም። እንደገና ይሞክሩ።</translation>
    </message>
    <message>
        <source>Couldn't hear any speech.</source>
        <translation>ንግግር አልተሰማም።</translation>
    </message>
    <message>
        <source>Couldn't save your history: %1</source>
        <translation>ታሪክዎን ማስቀመጥ አልተቻለም፦ %1</translation>
    </message>
</context>
<context>
    <name>QuotaModel</name>
    <message>
        <source>You've used today's free minutes. Create an account in Settings for 7 minutes a day.</source>
        <translation>የዛሬው ነፃ ደቂቃዎች አልቀዋል። በቅንብሮች ውስጥ መለያ ይፍጠሩ — በቀን 7 ደቂቃ።</translation>
    </message>
    <message>
        <source>You've used today's 7 minutes. Your minutes reset at midnight.</source>
        <translation>የዛሬው 7 ደቂቃ አልቋል። እኩለ ሌሊት ላይ ይታደሳል።</translation>
    </message>
    <message>
        <source>Daily limit reached.</source>
        <translation>የዛሬው ገደብ ደርሷል።</translation>
    </message>
    <message>
        <source>The connection is too slow right now. Please try again in a moment.</source>
        <translation>ግንኙነቱ አሁን በጣም ቀርፋፋ ነው። እባክዎ ትንሽ ቆይተው እንደገና ይሞክሩ።</translation>
    </message>
</context>
<context>
    <name>DictationLanguage</name>
    <message>
        <source>Amharic only</source>
        <translation>አማርኛ ብቻ</translation>
    </message>
    <message>
        <source>Amharic + English</source>
        <translation>አማርኛ + English</translation>
    </message>
    <message>
        <source>English only</source>
        <translation>English ብቻ</translation>
    </message>
</context>
<context>
    <name>LocalEnglishReadiness</name>
    <message>
        <source>The system speech service got stuck. Meravox is restarting itself to fix it…</source>
        <translation>የስርዓቱ የንግግር አገልግሎት ተጣብቋል። Meravox ራሱን እንደገና በማስጀመር ላይ ነው…</translation>
    </message>
    <message>
        <source>The model installed but didn't become ready. Quit and reopen Meravox.</source>
        <translation>ሞዴሉ ተጭኗል ግን ዝግጁ አልሆነም። Meravoxን ዘግተው እንደገና ይክፈቱ።</translation>
    </message>
    <message>
        <source>The on-device English model isn't ready (%1). Retry it in Settings, or switch to "Amharic + English".</source>
        <translation>የእንግሊዝኛ ሞዴል በዚህ ኮምፒውተር ላይ ዝግጁ አይደለም (%1)። በቅንብሮች ውስጥ እንደገና ይሞክሩ፣ ወይም ወደ «አማርኛ + English» ይቀይሩ።</translation>
    </message>
    <message>
        <source>"English only" runs entirely on this computer, and the model isn't ready yet. Download it in Settings, or switch to "Amharic + English".</source>
        <translation>«English ብቻ» ሙሉ በሙሉ በዚህ ኮምፒውተር ላይ ይሠራል፣ ሞዴሉ ግን ገና ዝግጁ አይደለም። በቅንብሮች ውስጥ ያውርዱት፣ ወይም ወደ «አማርኛ + English» ይቀይሩ።</translation>
    </message>
</context>
<context>
    <name>RecordButton</name>
    <message>
        <source>Stop and transcribe</source>
        <translation>አቁም እና ጻፍ</translation>
    </message>
    <message>
        <source>Start dictating</source>
        <translation>መቅዳት ጀምር</translation>
    </message>
</context>
<context>
    <name>StatusLabel</name>
    <message>
        <source>Listening…</source>
        <translation>በማዳመጥ ላይ…</translation>
    </message>
    <message>
        <source>Transcribing…</source>
        <translation>በመጻፍ ላይ…</translation>
    </message>
    <message>
        <source>Tap to start</source>
        <translation>ለመጀመር ይንኩ</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>ተጠናቀቀ</translation>
    </message>
</context>
<context>
    <name>QuotaChip</name>
    <message>
        <source>Limit reached</source>
        <translation>ገደቡ ደርሷል</translation>
    </message>
    <message>
        <source>Daily limit reached</source>
        <translation>የዛሬው ገደብ ደርሷል</translation>
    </message>
    <message>
        <source>%1 min left today</source>
        <translation>ዛሬ %1 ደቂቃ ይቀራል</translation>
    </message>
    <message>
        <source>%1 minutes left today</source>
        <translation>ዛሬ %1 ደቂቃ ይቀራል</translation>
    </message>
</context>
<context>
    <name>TranscriptBox</name>
    <message>
        <source>Your words appear here</source>
        <translation>የተናገሩት እዚህ ይታያል</translation>
    </message>
    <message>
        <source>or drop an audio file here or on the menu-bar icon</source>
        <translation>ወይም የድምጽ ፋይል እዚህ ወይም አዶው ላይ ይጣሉ</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>ቅዳ</translation>
    </message>
</context>
<context>
    <name>GearMenu</name>
    <message>
        <source>More</source>
        <translation>ተጨማሪ</translation>
    </message>
    <message>
        <source>Open Meravox…</source>
        <translation>Meravox ክፈት…</translation>
    </message>
    <message>
        <source>Open audio file…</source>
        <translation>የድምጽ ፋይል ክፈት…</translation>
    </message>
    <message>
        <source>Check for updates…</source>
        <translation>ዝማኔ ፈልግ…</translation>
    </message>
    <message>
        <source>Quit Meravox</source>
        <translation>ውጣ</translation>
    </message>
</context>
<context>
    <name>ChooseAudioFiles</name>
    <message>
        <source>Choose audio to transcribe</source>
        <translation>የሚጻፍ የድምጽ ፋይል ይምረጡ</translation>
    </message>
    <message>
        <source>Transcribe</source>
        <translation>ጻፍ</translation>
    </message>
    <message>
        <source>Audio and video files (%1)</source>
        <translation>የድምጽ እና የቪዲዮ ፋይሎች (%1)</translation>
    </message>
</context>
<context>
    <name>DropTargetOverlay</name>
    <message>
        <source>Drop to transcribe</source>
        <translation>ለመጻፍ እዚህ ይጣሉ</translation>
    </message>
</context>
<context>
    <name>FilePromptCard</name>
    <message>
        <source>This note is %1. You have %2 left today.</source>
        <translation>ይህ ፋይል %1 ነው፤ ዛሬ የቀረዎት %2 ነው።</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>ሰርዝ</translation>
    </message>
    <message>
        <source>Transcribe first %1</source>
        <translation>የመጀመሪያውን %1 ጻፍ</translation>
    </message>
</context>
<context>
    <name>DictationHUDView</name>
    <message>
        <source>Done</source>
        <translation>ተጠናቋል</translation>
    </message>
    <message>
        <source>Pasted · %1 words</source>
        <translation>ገብቷል · %1 ቃላት</translation>
    </message>
    <message>
        <source>Copied — press Ctrl+V</source>
        <translation>ተቀድቷል — Ctrl+V ይጫኑ</translation>
    </message>
    <message>
        <source>Ready · %1 words</source>
        <translation>ዝግጁ · %1 ቃላት</translation>
    </message>
    <message>
        <source>Copied · %1 words</source>
        <translation>ተቀድቷል · %1 ቃላት</translation>
    </message>
    <message>
        <source>15 min max</source>
        <translation>የ15 ደቂቃ ገደብ</translation>
    </message>
    <message>
        <source>Daily limit</source>
        <translation>የዛሬ ገደብ</translation>
    </message>
    <message>
        <source>pasted</source>
        <translation>ገብቷል</translation>
    </message>
    <message>
        <source>press Ctrl+V</source>
        <translation>Ctrl+V ይጫኑ</translation>
    </message>
    <message>
        <source>copied</source>
        <translation>ተቀድቷል</translation>
    </message>
    <message>
        <source>ready</source>
        <translation>ዝግጁ</translation>
    </message>
    <message>
        <source>Waiting for your answer…</source>
        <translation>መልስዎን በመጠበቅ ላይ…</translation>
    </message>
    <message>
        <source>Transcribing…</source>
        <translation>በመተርጎም ላይ…</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>ሰርዝ</translation>
    </message>
    <message>
        <source>Stop and transcribe</source>
        <translation>አቁም</translation>
    </message>
</context>
<context>
    <name>StatusItemController</name>
    <message>
        <source>Open Meravox…</source>
        <translation>Meravox ክፈት…</translation>
    </message>
    <message>
        <source>Open audio file…</source>
        <translation>የድምጽ ፋይል ክፈት…</translation>
    </message>
    <message>
        <source>Check for updates…</source>
        <translation>ዝማኔ ፈልግ…</translation>
    </message>
    <message>
        <source>Quit Meravox</source>
        <translation>ውጣ</translation>
    </message>
</context>
<context>
    <name>UpdateError</name>
    <message>
        <source>Updates are not set up in this build of Meravox.</source>
        <translation>በዚህ የMeravox ግንባታ ውስጥ ዝማኔዎች አልተዘጋጁም።</translation>
    </message>
    <message>
        <source>The key that checks updates is not valid.</source>
        <translation>ዝማኔዎችን የሚያረጋግጠው ቁልፍ ትክክል አይደለም።</translation>
    </message>
    <message>
        <source>The update server answered with an error (HTTP %1).</source>
        <translation>የዝማኔ አገልጋዩ በስህተት መለሰ (HTTP %1)።</translation>
    </message>
    <message>
        <source>The list of updates is not signed, so it was ignored.</source>
        <translation>የዝማኔዎች ዝርዝር ስላልተፈረመ ችላ ተብሏል።</translation>
    </message>
    <message>
        <source>The list of updates has a wrong signature, so it was ignored.</source>
        <translation>የዝማኔዎች ዝርዝር የተሳሳተ ፊርማ ስላለው ችላ ተብሏል።</translation>
    </message>
    <message>
        <source>The list of updates could not be read.</source>
        <translation>የዝማኔዎች ዝርዝር ሊነበብ አልቻለም።</translation>
    </message>
</context>
<context>
    <name>UpdateService</name>
    <message>
        <source>Could not check for updates</source>
        <translation>ዝማኔዎችን መፈተሽ አልተቻለም</translation>
    </message>
    <message>
        <source>Meravox is up to date</source>
        <translation>Meravox የቅርብ ጊዜው ስሪት ነው</translation>
    </message>
    <message>
        <source>You have version %1, the newest.</source>
        <translation>ያለዎት ስሪት %1 ነው፤ ከሁሉም አዲሱ ይህ ነው።</translation>
    </message>
    <message>
        <source>Meravox %1 is available</source>
        <translation>Meravox %1 ወጥቷል</translation>
    </message>
    <message>
        <source>A new version of Meravox is out. Choose Download to open its page.</source>
        <translation>አዲስ የMeravox ስሪት ወጥቷል። ገጹን ለመክፈት «አውርድ»ን ይምረጡ።</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>አውርድ</translation>
    </message>
</context>
<context>
    <name>MainTab</name>
    <message>
        <source>Impact</source>
        <translation>ተፅዕኖ</translation>
    </message>
    <message>
        <source>Dictate</source>
        <translation>መጻፍ</translation>
    </message>
    <message>
        <source>History</source>
        <translation>ታሪክ</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>ቅንብሮች</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>መለያ</translation>
    </message>
</context>
<context>
    <name>MainSidebar</name>
    <message>
        <source>Recording</source>
        <translation>በመቅዳት ላይ</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>ዝግጁ</translation>
    </message>
</context>
<context>
    <name>MicButton</name>
    <message>
        <source>Stop and transcribe</source>
        <translation>አቁም እና ጻፍ</translation>
    </message>
    <message>
        <source>Start dictating</source>
        <translation>መቅዳት ጀምር</translation>
    </message>
</context>
<context>
    <name>DictateView</name>
    <message>
        <source>Speak, we&apos;ll write it</source>
        <translation>ተናገሩ፣ እኛ እንጽፋለን</translation>
    </message>
    <message>
        <source>Press %1 to dictate into any app, or drop an audio file here.</source>
        <translation>%1 በማንኛውም መተግበሪያ ውስጥ ለመጻፍ ይጫኑ፣ ወይም የድምጽ ፋይል እዚህ ይጣሉ።</translation>
    </message>
    <message>
        <source>Transcribing…</source>
        <translation>በመጻፍ ላይ…</translation>
    </message>
    <message>
        <source>Tap the mic to start</source>
        <translation>ለመጀመር ማይክሮፎኑን ይንኩ</translation>
    </message>
    <message>
        <source>Your transcript appears here</source>
        <translation>የተጻፈው ጽሑፍ እዚህ ይታያል</translation>
    </message>
    <message>
        <source>or drop an audio file anywhere in this window</source>
        <translation>ወይም የድምጽ ፋይል በዚህ መስኮት ውስጥ በማንኛውም ቦታ ይጣሉ</translation>
    </message>
    <message>
        <source>Audio file…</source>
        <translation>የድምጽ ፋይል…</translation>
    </message>
    <message>
        <source>Transcribe an audio file — you can also drop one anywhere in this window</source>
        <translation>የድምጽ ፋይል ይጻፉ — በዚህ መስኮት ውስጥ በማንኛውም ቦታ መጣልም ይችላሉ</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>ቅዳ</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>አጽዳ</translation>
    </message>
</context>
<context>
    <name>SpellingController</name>
    <message>
        <source>Keep as written</source>
        <translation>እንደተጻፈ ይቆይ</translation>
    </message>
    <message>
        <source>Type a correction…</source>
        <translation>እርማት ይጻፉ…</translation>
    </message>
    <message>
        <source>Correction</source>
        <translation>እርማት</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>ተካ</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>ተው</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <translation>%1 ቀልብስ</translation>
    </message>
</context>
<context>
    <name>AmharicTextEditor</name>
    <message>
        <source>Add “%1” to Dictionary</source>
        <translation>“%1” ወደ መዝገበ ቃላት ጨምር</translation>
    </message>
</context>
</TS>
