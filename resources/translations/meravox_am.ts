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
    <name>ShortcutError</name>
    <message>
        <source>Another application already uses this shortcut. Choose a different one.</source>
        <translation>ሌላ መተግበሪያ ይህን አቋራጭ እየተጠቀመ ነው። ሌላ ይምረጡ።</translation>
    </message>
    <message>
        <source>This shortcut can&apos;t be used. Combine a key with Ctrl, Alt or Super.</source>
        <translation>ይህን አቋራጭ መጠቀም አይቻልም። አንድ ቁልፍ ከCtrl፣ Alt ወይም Super ጋር ያጣምሩ።</translation>
    </message>
    <message>
        <source>Global shortcuts aren&apos;t available on this desktop. Bind &quot;meravox --toggle&quot; to a key in your system&apos;s keyboard settings.</source>
        <translation>በዚህ ዴስክቶፕ ላይ ዓለም አቀፍ አቋራጮች አይገኙም። &quot;meravox --toggle&quot;ን በስርዓቱ የቁልፍ ሰሌዳ ቅንብሮች ውስጥ ለአንድ ቁልፍ ይመድቡ።</translation>
    </message>
</context>
</TS>
