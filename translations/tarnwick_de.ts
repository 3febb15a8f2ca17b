<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>BellButton</name>
    <message>
        <source>Alerts off</source>
        <translation>Alarme aus</translation>
    </message>
    <message>
        <source>Alerts on</source>
        <translation>Alarme an</translation>
    </message>
    <message>
        <source>Alerts off: press to turn them on</source>
        <translation>Alarme aus: zum Einschalten drücken</translation>
    </message>
    <message>
        <source>Alerts on: press to turn them off</source>
        <translation>Alarme an: zum Ausschalten drücken</translation>
    </message>
</context>
<context>
    <name>HelpView</name>
    <message>
        <source>1. Move main application window to the screen you wish to monitor. In case you have more than one screen. </source>
        <translation>1. Schieben Sie das Hauptfenster auf den zu überwachenden Bildschirm, falls Sie mehrere Bildschirme haben. </translation>
    </message>
    <message>
        <source>2. Press button &quot;Select watch bounds&quot;. </source>
        <translation>2. Drücken Sie die Schaltfläche „Überwachungsbereich wählen“. </translation>
    </message>
    <message>
        <source>3. Press the left mouse button and draw a rectangle across your area of interest. </source>
        <translation>3. Halten Sie die linke Maustaste gedrückt und ziehen Sie ein Rechteck über den Bereich, der Sie interessiert. </translation>
    </message>
    <message>
        <source>4. Release left mouse button. Once this is done Application will monitor changes that happened in the selected area. </source>
        <translation>4. Lassen Sie die linke Maustaste los. Danach überwacht die Anwendung, ob sich im gewählten Bereich etwas ändert. </translation>
    </message>
    <message>
        <source>      If anything changes on the selected area of interest application will start playing Alert sound and change </source>
        <translation>      Ändert sich etwas im gewählten Bereich, spielt die Anwendung einen Alarmton ab und färbt den </translation>
    </message>
    <message>
        <source>      image border to RED colour. </source>
        <translation>      Bildrahmen ROT. </translation>
    </message>
    <message>
        <source>5. You can stop and resume alerts by pressing the button with the Bell icon on it. </source>
        <translation>5. Mit der Schaltfläche mit dem Glockensymbol schalten Sie die Alarme aus und wieder ein. </translation>
    </message>
    <message>
        <source>6. You can prevent computer from going to sleep mode by pressing &quot;No Sleep Mode&quot; toggle. </source>
        <translation>6. Mit dem Schalter „Kein Ruhezustand“ verhindern Sie, dass der Computer in den Ruhezustand wechselt. </translation>
    </message>
    <message>
        <source>      When it is enabled computer will not go to sleep mode </source>
        <translation>      Solange er eingeschaltet ist, geht der Computer nicht in den Ruhezustand </translation>
    </message>
    <message>
        <source>Tarnwick v1.14 Help</source>
        <translation>Hilfe zu Tarnwick v1.14</translation>
    </message>
    <message>
        <source>This little application will help you to monitor your screen while you are not looking at it.</source>
        <translation>Diese kleine Anwendung hilft Ihnen, Ihren Bildschirm zu überwachen, während Sie nicht hinsehen.</translation>
    </message>
    <message>
        <source>Here is how you can use it</source>
        <translation>So verwenden Sie sie</translation>
    </message>
    <message>
        <source>Thank you for using Tarnwick. We hope it keeps a good eye on your screen while you are away.</source>
        <translation>Danke, dass Sie Tarnwick verwenden. Wir hoffen, es behält Ihren Bildschirm gut im Auge, während Sie weg sind.</translation>
    </message>
    <message>
        <source>If you need further assistance, please contact our support team at support@tarnwick.example.</source>
        <translation>Wenn Sie weitere Hilfe brauchen, schreiben Sie bitte unserem Support-Team an support@tarnwick.example.</translation>
    </message>
</context>
<context>
    <name>ImageView</name>
    <message>
        <source>Preview of the watched area</source>
        <translation>Vorschau des überwachten Bereichs</translation>
    </message>
    <message>
        <source>Capture failed</source>
        <translation>Aufnahme fehlgeschlagen</translation>
    </message>
    <message>
        <source>Not watching</source>
        <translation>Keine Überwachung</translation>
    </message>
    <message>
        <source>Changed</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>Watching</source>
        <translation>Überwachung läuft</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Tarnwick</source>
        <translation>Tarnwick</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;New Window</source>
        <translation>&amp;Neues Fenster</translation>
    </message>
    <message>
        <source>&amp;Close Window</source>
        <translation>Fenster &amp;schließen</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Tarnwick Help</source>
        <translation>Tarnwick-Hilfe</translation>
    </message>
</context>
<context>
    <name>SliderToggle</name>
    <message>
        <source>No Sleep Mode</source>
        <translation>Kein Ruhezustand</translation>
    </message>
</context>
<context>
    <name>WelcomeView</name>
    <message>
        <source>Select watch bounds</source>
        <translation>Überwachungsbereich wählen</translation>
    </message>
</context>
</TS>
