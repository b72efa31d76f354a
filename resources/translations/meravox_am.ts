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
    <name>ModelInstallError</name>
    <message>
        <source>The English model isn't installed. Install the package pocketsphinx-en-us.</source>
        <translation>የእንግሊዝኛ ሞዴሉ አልተጫነም። pocketsphinx-en-us የተባለውን ጥቅል ይጫኑ።</translation>
    </message>
</context>
</TS>
