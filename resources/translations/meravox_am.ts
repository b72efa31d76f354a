<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="am" sourcelanguage="en">
<!-- Amharic interface texts. One <context> per class (or namespace) that calls tr()/translate().
     Texts that stay English in both languages are not wrapped in tr() and do not appear here. -->
<context>
    <name>KeyboardHandoff</name>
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
    <message>
        <source>Meravox can add its shortcut to GNOME's keyboard shortcuts. Turn on "Use a GNOME keyboard shortcut" in Settings → Shortcut.</source>
        <translation>Meravox አቋራጩን በGNOME የቁልፍ ሰሌዳ አቋራጮች ላይ ማከል ይችላል። በቅንብሮች → አቋራጭ ውስጥ "የGNOME የቁልፍ ሰሌዳ አቋራጭ ይጠቀሙ"ን ያብሩ።</translation>
    </message>
    <message>
        <source>GNOME's keyboard shortcuts couldn't be changed. Bind "meravox --toggle" to a key in GNOME's keyboard settings.</source>
        <translation>የGNOME የቁልፍ ሰሌዳ አቋራጮችን መቀየር አልተቻለም። "meravox --toggle"ን በGNOME የቁልፍ ሰሌዳ ቅንብሮች ውስጥ ለአንድ ቁልፍ ይመድቡ።</translation>
    </message>
    <message>
        <source>This desktop sets shortcuts in its own configuration. Add this line to it: %1</source>
        <translation>ይህ ዴስክቶፕ አቋራጮችን በራሱ ውቅር ውስጥ ያዘጋጃል። ይህን መስመር ወደ ውቅሩ ያክሉ፦ %1</translation>
    </message>
    <message>
        <source>%1 doesn't start dictation yet. Turn on "Use a GNOME keyboard shortcut" in Meravox's Settings → Shortcut, or bind "meravox --toggle" to a key in GNOME's keyboard settings.</source>
        <translation>%1 ገና መቅዳትን አያስጀምርም። በMeravox ቅንብሮች → አቋራጭ ውስጥ "የGNOME የቁልፍ ሰሌዳ አቋራጭ ይጠቀሙ"ን ያብሩ፣ ወይም "meravox --toggle"ን በGNOME የቁልፍ ሰሌዳ ቅንብሮች ውስጥ ለአንድ ቁልፍ ይመድቡ።</translation>
    </message>
    <message>
        <source>%1 doesn't start dictation yet: this desktop sets shortcuts in its own configuration. Add this line to it and reload it: %2</source>
        <translation>%1 ገና መቅዳትን አያስጀምርም፤ ይህ ዴስክቶፕ አቋራጮችን በራሱ ውቅር ውስጥ ያዘጋጃል። ይህን መስመር ወደ ውቅሩ ያክሉና እንደገና ይጫኑት፦ %2</translation>
    </message>
</context>
<context>
    <name>PortalGlobalShortcut</name>
    <message>
        <source>Start or stop dictation</source>
        <translation>መቅዳትን ጀምር ወይም አቁም</translation>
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
    <name>ShortcutRecorder</name>
    <message>
        <source>Click and press the new shortcut.</source>
        <translation>ይጫኑና አዲሱን አቋራጭ ይጫኑ።</translation>
    </message>
    <message>
        <source>Press a shortcut…</source>
        <translation>አቋራጭ ይጫኑ…</translation>
    </message>
</context>
<context>
    <name>SettingsView</name>
    <message>
        <source>Free</source>
        <translation>ነፃ</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>መለያ</translation>
    </message>
    <message>
        <source>Beta</source>
        <translation>ቤታ</translation>
    </message>
    <message>
        <source>Unlimited</source>
        <translation>ያልተገደበ</translation>
    </message>
    <message>
        <source>Not yet known</source>
        <translation>ገና አልታወቀም</translation>
    </message>
    <message>
        <source>3 minutes a day. Create an account to get 7 minutes a day.</source>
        <translation>በቀን 3 ደቂቃ። መለያ ሲፈጥሩ በቀን 7 ደቂቃ ይሆናል።</translation>
    </message>
    <message>
        <source>7 minutes a day.</source>
        <translation>በቀን 7 ደቂቃ።</translation>
    </message>
    <message>
        <source>All features unlocked.</source>
        <translation>ሁሉም አገልግሎቶች ተከፍተዋል።</translation>
    </message>
    <message>
        <source>Shows up after your first dictation.</source>
        <translation>የመጀመሪያውን ጽሑፍ ከጻፉ በኋላ ይታያል።</translation>
    </message>
</context>
<context>
    <name>PlanSection</name>
    <message>
        <source>Plan</source>
        <translation>ዕቅድ</translation>
    </message>
</context>
<context>
    <name>GeneralSection</name>
    <message>
        <source>General</source>
        <translation>አጠቃላይ</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>ሲገቡ በራስ-ሰር ይጀምር</translation>
    </message>
    <message>
        <source>Meravox is ready in the system tray whenever your computer starts.</source>
        <translation>ኮምፒውተሩ ሲከፈት Meravox በስርዓት ትሪው ውስጥ ዝግጁ ይሆናል።</translation>
    </message>
</context>
<context>
    <name>LanguageSection</name>
    <message>
        <source>Language</source>
        <translation>ቋንቋ</translation>
    </message>
    <message>
        <source>App language</source>
        <translation>የመተግበሪያ ቋንቋ</translation>
    </message>
    <message>
        <source>Dictation language</source>
        <translation>የመናገሪያ ቋንቋ</translation>
    </message>
    <message>
        <source>English words are written in Ge'ez script.</source>
        <translation>እንግሊዝኛ ቃላት በግዕዝ ይጻፋሉ።</translation>
    </message>
    <message>
        <source>Detects both. Genuinely English words stay in Latin script.</source>
        <translation>አማርኛና እንግሊዝኛ ይለያል፤ የእንግሊዝኛ ቃላት በላቲን ይጻፋሉ።</translation>
    </message>
    <message>
        <source>Runs on this computer — instant, offline, and it doesn't count against your daily minutes.</source>
        <translation>በዚህ ኮምፒውተር ላይ ይሠራል — ፈጣን፣ ከመስመር ውጭ፣ ያለ ገደብ። ድምፅዎ አይላክም።</translation>
    </message>
    <message>
        <source>Speed up English automatically</source>
        <translation>እንግሊዝኛን በዚህ ኮምፒውተር ላይ በፍጥነት</translation>
    </message>
    <message>
        <source>When you speak only English, it's transcribed instantly on this computer. Amharic still goes to the cloud as usual — you don't have to switch anything.</source>
        <translation>እንግሊዝኛ ብቻ ሲናገሩ ወዲያውኑ በዚህ ኮምፒውተር ላይ ይጻፋል። አማርኛ እንደተለመደው በደመና።</translation>
    </message>
    <message>
        <source>This mode can't write Amharic — it hears everything as English.</source>
        <translation>ይህ ሁነታ አማርኛን አይጽፍም — ሁሉንም እንደ እንግሊዝኛ ይሰማል።</translation>
    </message>
    <message>
        <source>"Amharic + English" now detects English on its own and is just as fast, and Amharic still works. You only need this mode to guarantee nothing ever leaves your computer.</source>
        <translation>«አማርኛ + English» አሁን እንግሊዝኛን በራሱ ይለያል፣ እኩል ፈጣን ነው፣ አማርኛም ይሠራል። ይህ ሁነታ የሚያስፈልገው ምንም ነገር ከኮምፒውተርዎ እንዳይወጣ ለማረጋገጥ ብቻ ነው።</translation>
    </message>
    <message>
        <source>Switch to Amharic + English</source>
        <translation>ወደ «አማርኛ + English» ቀይር</translation>
    </message>
</context>
<context>
    <name>LocalModelRow</name>
    <message>
        <source>Checking…</source>
        <translation>በመፈተሽ ላይ…</translation>
    </message>
    <message>
        <source>On-device English isn't available on this computer. Use "Amharic + English" instead.</source>
        <translation>በዚህ ኮምፒውተር ላይ እንግሊዝኛን በመሣሪያው ላይ መጻፍ አይቻልም። በምትኩ «አማርኛ + English»ን ይጠቀሙ።</translation>
    </message>
    <message>
        <source>Check again</source>
        <translation>እንደገና ፈትሽ</translation>
    </message>
    <message>
        <source>Ready — English runs on this computer.</source>
        <translation>ዝግጁ — በዚህ ኮምፒውተር ላይ ይሠራል።</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>እንደገና ሞክር</translation>
    </message>
</context>
<context>
    <name>AccuracySection</name>
    <message>
        <source>Accuracy</source>
        <translation>ትክክለኛነት</translation>
    </message>
    <message>
        <source>Auto-copy</source>
        <translation>በራስ-ሰር ቅዳ</translation>
    </message>
    <message>
        <source>Puts the finished transcript on the clipboard.</source>
        <translation>ከተጻፈ በኋላ ጽሑፉን ወደ ቅንጥብ ሰሌዳ ያስቀምጣል።</translation>
    </message>
    <message>
        <source>Add punctuation</source>
        <translation>ሥርዓተ ነጥብ ጨምር</translation>
    </message>
    <message>
        <source>Safe Amharic spelling and orthography are always applied. This also adds punctuation without changing words.</source>
        <translation>ደህንነቱ የተጠበቀ የአማርኛ ፊደል አጻጻፍ ሁልጊዜ ይተገበራል። ይህ ደግሞ ቃላትን ሳይቀይር ሥርዓተ ነጥብ ይጨምራል።</translation>
    </message>
</context>
<context>
    <name>DictionarySection</name>
    <message>
        <source>Personal dictionary</source>
        <translation>የግል መዝገበ ቃላት</translation>
    </message>
    <message>
        <source>Names and special terms — helps them transcribe correctly.</source>
        <translation>ስሞችና ልዩ ቃላት — ጽሑፉ በተሻለ እንዲጻፉ ይረዳል።</translation>
    </message>
    <message>
        <source>Add a word</source>
        <translation>ቃል ጨምር</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>ጨምር</translation>
    </message>
    <message>
        <source>Empty for now</source>
        <translation>ገና ባዶ ነው</translation>
    </message>
    <message>
        <source>Kept spellings: </source>
        <translation>“እንደተጻፈ ይቆይ” የተባሉ ቃላት፦ </translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>ዳግም አስጀምር</translation>
    </message>
</context>
<context>
    <name>FlowChips</name>
    <message>
        <source>Remove %1</source>
        <translation>%1ን አስወግድ</translation>
    </message>
</context>
<context>
    <name>ShortcutSection</name>
    <message>
        <source>Shortcut</source>
        <translation>አቋራጭ</translation>
    </message>
    <message>
        <source>Dictation shortcut</source>
        <translation>የመቅዳት አቋራጭ</translation>
    </message>
    <message>
        <source>Tap once to start, again to stop.</source>
        <translation>አንድ ጊዜ ለመጀመር፣ እንደገና ለማቆም ይጫኑ።</translation>
    </message>
    <message>
        <source>This desktop doesn't let apps set a global shortcut. Add a shortcut in your system's keyboard settings that runs this command:</source>
        <translation>ይህ ዴስክቶፕ መተግበሪያዎች ዓለም አቀፍ አቋራጭ እንዲያዘጋጁ አይፈቅድም። በስርዓቱ የቁልፍ ሰሌዳ ቅንብሮች ውስጥ ይህን ትዕዛዝ የሚያሄድ አቋራጭ ያክሉ፦</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>ቅዳ</translation>
    </message>
</context>
<context>
    <name>ShortcutWayOffer</name>
    <message>
        <source>Use a GNOME keyboard shortcut</source>
        <translation>የGNOME የቁልፍ ሰሌዳ አቋራጭ ይጠቀሙ</translation>
    </message>
    <message>
        <source>Meravox adds %1 to GNOME's keyboard shortcuts, where it runs "meravox --toggle". Turn this off to remove it.</source>
        <translation>Meravox %1ን በGNOME የቁልፍ ሰሌዳ አቋራጮች ላይ ያክላል፤ እዚያም "meravox --toggle"ን ያሄዳል። ለማስወገድ ይህን ያጥፉ።</translation>
    </message>
    <message>
        <source>This desktop sets shortcuts in its own configuration. Add this line to it, then reload it:</source>
        <translation>ይህ ዴስክቶፕ አቋራጮችን በራሱ ውቅር ውስጥ ያዘጋጃል። ይህን መስመር ወደ ውቅሩ ያክሉና ውቅሩን እንደገና ይጫኑ፦</translation>
    </message>
    <message>
        <source>This desktop doesn't let apps set a global shortcut. Add a shortcut in your system's keyboard settings that runs this command:</source>
        <translation>ይህ ዴስክቶፕ መተግበሪያዎች ዓለም አቀፍ አቋራጭ እንዲያዘጋጁ አይፈቅድም። በስርዓቱ የቁልፍ ሰሌዳ ቅንብሮች ውስጥ ይህን ትዕዛዝ የሚያሄድ አቋራጭ ያክሉ፦</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>ቅዳ</translation>
    </message>
</context>
<context>
    <name>MicrophoneSection</name>
    <message>
        <source>Microphone</source>
        <translation>ማይክሮፎን</translation>
    </message>
    <message>
        <source>System default</source>
        <translation>የስርዓቱ ነባሪ</translation>
    </message>
    <message>
        <source>%1 (not connected)</source>
        <translation>%1 (አልተገናኘም)</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>ሞክር</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>አቁም</translation>
    </message>
    <message>
        <source>Testing… speak now.</source>
        <translation>በመሞከር ላይ… አሁን ይናገሩ።</translation>
    </message>
    <message>
        <source>The microphone works.</source>
        <translation>ማይክሮፎኑ ይሠራል።</translation>
    </message>
    <message>
        <source>No sound came through. Check the microphone.</source>
        <translation>ምንም ድምፅ አልመጣም። ማይክሮፎኑን ያረጋግጡ።</translation>
    </message>
</context>
<context>
    <name>PermissionsSection</name>
    <message>
        <source>Permissions</source>
        <translation>ፈቃዶች</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>ማይክሮፎን</translation>
    </message>
    <message>
        <source>No microphone found</source>
        <translation>ማይክሮፎን አልተገኘም</translation>
    </message>
    <message>
        <source>Choose the microphone in your system's Sound settings.</source>
        <translation>ማይክሮፎኑን በስርዓት ቅንብሮች → ድምጽ ውስጥ ይምረጡ።</translation>
    </message>
    <message>
        <source>Auto-paste into other apps</source>
        <translation>ወደ ሌሎች መተግበሪያዎች ራስ-ሰር መለጠፍ</translation>
    </message>
    <message>
        <source>Meravox can't type into other apps in this session, so transcripts are copied instead: paste them with Ctrl+V. Typing needs an X11 session with the XTEST extension.</source>
        <translation>Meravox በዚህ ክፍለ ጊዜ ወደ ሌሎች መተግበሪያዎች መጻፍ አይችልም፤ ስለዚህ ጽሑፉ ይቀዳል፦ በCtrl+V ይለጥፉት። መጻፍ የXTEST ቅጥያ ያለው የX11 ክፍለ ጊዜ ያስፈልገዋል።</translation>
    </message>
    <message>
        <source>Show setup again</source>
        <translation>የመጀመሪያ ማዋቀሪያን እንደገና አሳይ</translation>
    </message>
</context>
<context>
    <name>PrivacySection</name>
    <message>
        <source>Privacy</source>
        <translation>ግላዊነት</translation>
    </message>
    <message>
        <source>Help improve Amharic AI</source>
        <translation>አማርኛ AI እንዲሻሻል ይርዱ</translation>
    </message>
    <message>
        <source>Share future recordings for training. Turn off anytime.</source>
        <translation>ከአሁን በኋላ ያሉ ቅጂዎችን ለስልጠና ያጋሩ። በማንኛውም ጊዜ ማጥፋት ይችላሉ።</translation>
    </message>
</context>
<context>
    <name>UpdatesSection</name>
    <message>
        <source>Updates</source>
        <translation>ዝማኔዎች</translation>
    </message>
    <message>
        <source>Check for updates automatically</source>
        <translation>ዝማኔዎችን በራስ-ሰር ፈትሽ</translation>
    </message>
    <message>
        <source>Tells you when a new version is out. Nothing installs without asking.</source>
        <translation>አዲስ ስሪት ሲገኝ ያሳውቅዎታል። ምንም በራሱ አይጫንም።</translation>
    </message>
    <message>
        <source>Check now</source>
        <translation>አሁን ፈትሽ</translation>
    </message>
</context>
<context>
    <name>AboutSection</name>
    <message>
        <source>About</source>
        <translation>ስለ መተግበሪያው</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>ስሪት</translation>
    </message>
    <message>
        <source>Built</source>
        <translation>የተገነባበት</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>ቦታ</translation>
    </message>
</context>
<context>
    <name>LoginItemError</name>
    <message>
        <source>Start at login couldn't be turned on: the folder %1 can't be created.</source>
        <translation>ሲገቡ በራስ-ሰር መጀመርን ማብራት አልተቻለም፦ %1 የተባለውን አቃፊ መፍጠር አይቻልም።</translation>
    </message>
    <message>
        <source>Start at login couldn't be turned on: %1 can't be written (%2).</source>
        <translation>ሲገቡ በራስ-ሰር መጀመርን ማብራት አልተቻለም፦ %1 ሊጻፍ አይችልም (%2)።</translation>
    </message>
    <message>
        <source>Start at login couldn't be turned off: %1 can't be removed (%2).</source>
        <translation>ሲገቡ በራስ-ሰር መጀመርን ማጥፋት አልተቻለም፦ %1 ሊሰረዝ አይችልም (%2)።</translation>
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
        <source>or drop an audio file on the Meravox window</source>
        <translation>ወይም የድምጽ ፋይል በMeravox መስኮት ላይ ይጣሉ</translation>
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
<context>
    <name>HistoryView</name>
    <message>
        <source>History</source>
        <translation>ታሪክ</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>ፈልግ</translation>
    </message>
    <message>
        <source>Clear all</source>
        <translation>ሁሉንም አጽዳ</translation>
    </message>
    <message>
        <source>No transcriptions yet</source>
        <translation>ገና ምንም ታሪክ የለም</translation>
    </message>
</context>
<context>
    <name>HistoryCardDelegate</name>
    <message>
        <source>Copy</source>
        <translation>ቅዳ</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>ሰርዝ</translation>
    </message>
</context>
<context>
    <name>WordsChart</name>
    <message>
        <source>Words per day</source>
        <translation>ቃላት በቀን</translation>
    </message>
    <message>
        <source>Words per %1 days</source>
        <translation>ቃላት በ%1 ቀናት</translation>
    </message>
</context>
<context>
    <name>AccountTexts</name>
    <message>
        <source>No account</source>
        <translation>መለያ የለም</translation>
    </message>
    <message>
        <source>Signed in with Apple</source>
        <translation>በ Apple ገብተዋል</translation>
    </message>
    <message>
        <source>Signed in with Google</source>
        <translation>በ Google ገብተዋል</translation>
    </message>
    <message>
        <source>Beta access</source>
        <translation>የቤታ መዳረሻ</translation>
    </message>
    <message>
        <source>Unlimited</source>
        <translation>ያልተገደበ</translation>
    </message>
    <message>
        <source>Free plan · with account</source>
        <translation>ነጻ እቅድ · በመለያ</translation>
    </message>
    <message>
        <source>Free plan</source>
        <translation>ነጻ እቅድ</translation>
    </message>
    <message>
        <source>%1 · %2 min/day</source>
        <translation>%1 · በቀን %2 ደቂቃ</translation>
    </message>
    <message>
        <source>%1 min left today · resets at midnight</source>
        <translation>ዛሬ %1 ደቂቃ ቀርቷል · እኩለ ሌሊት ላይ ይታደሳል</translation>
    </message>
    <message>
        <source>Hours: %1 left</source>
        <translation>ሰዓታት፦ %1 ቀርቷል</translation>
    </message>
    <message>
        <source>%1 h</source>
        <translation>%1 ሰዓት</translation>
    </message>
    <message>
        <source>%1 h %2 m</source>
        <translation>%1 ሰዓት %2 ደቂቃ</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 ሰከንድ</translation>
    </message>
    <message>
        <source>%1 m</source>
        <translation>%1 ደቂቃ</translation>
    </message>
</context>
<context>
    <name>AccountView</name>
    <message>
        <source>Your sign-in isn't kept between runs: the system keyring is locked.</source>
        <translation>መግባትዎ ለሚቀጥለው ጊዜ አይቀመጥም፤ የስርዓቱ የሚስጥር ቁልፍ ማስቀመጫ (keyring) ተቆልፏል።</translation>
    </message>
    <message>
        <source>Unlock keyring…</source>
        <translation>የቁልፍ ማስቀመጫውን ይክፈቱ…</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>መለያ</translation>
    </message>
    <message>
        <source>Create a free account to get 7 minutes a day (3 without). No password needed.</source>
        <translation>ነጻ መለያ ሲፈጥሩ በቀን 7 ደቂቃ ያገኛሉ (ያለ መለያ 3)። የይለፍ ቃል አያስፈልግም።</translation>
    </message>
    <message>
        <source>Continue with Apple</source>
        <translation>በ Apple ይቀጥሉ</translation>
    </message>
    <message>
        <source>Continue with Google</source>
        <translation>በ Google ይቀጥሉ</translation>
    </message>
    <message>
        <source>Finish signing in in your web browser…</source>
        <translation>በድር አሳሽዎ ውስጥ መግባትዎን ያጠናቅቁ…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>ይቅር</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>ውጣ</translation>
    </message>
    <message>
        <source>Delete account</source>
        <translation>መለያ ሰርዝ</translation>
    </message>
    <message>
        <source>Deleting your account can't be undone.</source>
        <translation>መለያ መሰረዝ ዳግም መመለስ አይቻልም።</translation>
    </message>
</context>
<context>
    <name>ProgressDots</name>
    <message>
        <source>Step %1 of %2</source>
        <translation>ደረጃ %1 ከ%2</translation>
    </message>
</context>
<context>
    <name>OnboardingView</name>
    <message>
        <source>Back</source>
        <translation>ተመለስ</translation>
    </message>
</context>
<context>
    <name>OnboardingPageView</name>
    <message>
        <source>Continue</source>
        <translation>ቀጥል</translation>
    </message>
</context>
<context>
    <name>WelcomePage</name>
    <message>
        <source>Get started</source>
        <translation>እንጀምር</translation>
    </message>
    <message>
        <source>Meravox — write with your voice</source>
        <translation>Meravox — በድምፅዎ ይጻፉ</translation>
    </message>
    <message>
        <source>Speak in any app and the text lands where your cursor is. Amharic first.</source>
        <translation>በማንኛውም መተግበሪያ ውስጥ ተናግረው ይጻፉ። አማርኛ በቅድሚያ።</translation>
    </message>
</context>
<context>
    <name>StepsPage</name>
    <message>
        <source>How it works</source>
        <translation>እንዴት እንደሚሠራ</translation>
    </message>
    <message>
        <source>Press %1</source>
        <translation>%1 ይጫኑ</translation>
    </message>
    <message>
        <source>In any app — Firefox, Slack, LibreOffice. Meravox stays in the system tray.</source>
        <translation>በማንኛውም መተግበሪያ ውስጥ — Firefox፣ Slack፣ LibreOffice።</translation>
    </message>
    <message>
        <source>Say what you mean</source>
        <translation>ይናገሩ</translation>
    </message>
    <message>
        <source>A small bar shows it's listening.</source>
        <translation>ትንሽ መስኮት ድምፅዎን ያሳያል።</translation>
    </message>
    <message>
        <source>Press %1 again</source>
        <translation>እንደገና %1</translation>
    </message>
    <message>
        <source>The text is typed straight in where your cursor was.</source>
        <translation>ጽሑፉ በቀጥታ ጠቋሚው ባለበት ይገባል።</translation>
    </message>
</context>
<context>
    <name>PrivacyPage</name>
    <message>
        <source>Your recordings</source>
        <translation>ግላዊነት</translation>
    </message>
    <message>
        <source>Your choice, and you can change it any time in Settings.</source>
        <translation>ምርጫው የእርስዎ ነው። በማንኛውም ጊዜ በቅንብሮች መቀየር ይችላሉ።</translation>
    </message>
    <message>
        <source>Keep them private</source>
        <translation>የግል አጠቃቀም</translation>
    </message>
    <message>
        <source>Your audio is never kept for training.</source>
        <translation>ድምፅዎ ለስልጠና አይቀመጥም።</translation>
    </message>
    <message>
        <source>Help Amharic grow</source>
        <translation>አማርኛ AI እንዲሻሻል ይርዱ</translation>
    </message>
    <message>
        <source>Your clips help improve Amharic speech recognition.</source>
        <translation>ቅጂዎችዎ ሞዴሉን ያሻሽላሉ።</translation>
    </message>
</context>
<context>
    <name>TypingPage</name>
    <message>
        <source>Continue</source>
        <translation>ቀጥል</translation>
    </message>
    <message>
        <source>Waiting for permissions…</source>
        <translation>ፈቃዶችን በመጠበቅ ላይ…</translation>
    </message>
    <message>
        <source>This continues on its own once both are granted.</source>
        <translation>ሁለቱም ሲፈቀዱ ራሱ ይቀጥላል።</translation>
    </message>
    <message>
        <source>Two permissions</source>
        <translation>ሁለት ፈቃዶች</translation>
    </message>
    <message>
        <source>Meravox can't do its job without these.</source>
        <translation>ያለእነዚህ መተግበሪያው መሥራት አይችልም።</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>ማይክሮፎን</translation>
    </message>
    <message>
        <source>To hear what you say.</source>
        <translation>ንግግርዎን ለመስማት።</translation>
    </message>
    <message>
        <source>Allow</source>
        <translation>ፍቀድ</translation>
    </message>
    <message>
        <source>Auto-paste into other apps</source>
        <translation>ወደ ሌሎች መተግበሪያዎች ራስ-ሰር መለጠፍ</translation>
    </message>
    <message>
        <source>To type the text into the app you're using.</source>
        <translation>ጽሑፉን በሌላ መተግበሪያ ውስጥ ለመለጠፍ።</translation>
    </message>
    <message>
        <source>Open Settings</source>
        <translation>ክፈት</translation>
    </message>
    <message>
        <source>Say a few words…</source>
        <translation>ጥቂት ቃላት ይናገሩ…</translation>
    </message>
    <message>
        <source>Nothing was heard. Check the microphone in your system's Sound settings.</source>
        <translation>ምንም ድምፅ አልተሰማም። ማይክሮፎኑን በስርዓት ቅንብሮች → ድምጽ ውስጥ ያረጋግጡ።</translation>
    </message>
    <message>
        <source>No microphone was found. Connect one or choose it in your system's Sound settings.</source>
        <translation>ማይክሮፎን አልተገኘም። አንዱን ያገናኙ ወይም በስርዓት ቅንብሮች → ድምጽ ውስጥ ይምረጡት።</translation>
    </message>
    <message>
        <source>This desktop doesn't let Meravox type into other apps. Your text will be copied for you to paste.</source>
        <translation>ይህ ዴስክቶፕ Meravox ወደ ሌሎች መተግበሪያዎች እንዲጽፍ አይፈቅድም። ጽሑፍዎ እንዲለጥፉት ይቀዳል።</translation>
    </message>
</context>
<context>
    <name>ShortcutPage</name>
    <message>
        <source>Start dictating</source>
        <translation>መጻፍ ጀምር</translation>
    </message>
    <message>
        <source>You're all set</source>
        <translation>ዝግጁ ነዎት</translation>
    </message>
    <message>
        <source>Dictate in any app</source>
        <translation>በማንኛውም መተግበሪያ ውስጥ መጻፍ</translation>
    </message>
    <message>
        <source>Amharic and English</source>
        <translation>አማርኛ እና English</translation>
    </message>
    <message>
        <source>Your transcripts stay on this computer</source>
        <translation>ጽሑፎችዎ በዚህ ኮምፒውተር ላይ ይቀመጣሉ</translation>
    </message>
    <message>
        <source>Shortcut</source>
        <translation>አቋራጭ</translation>
    </message>
    <message>
        <source>Start automatically at login</source>
        <translation>ኮምፒውተሩ ሲከፈት በራስ-ሰር ይጀምር</translation>
    </message>
</context>
</TS>
