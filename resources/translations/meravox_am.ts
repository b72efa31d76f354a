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
</TS>
