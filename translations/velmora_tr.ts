<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR">
<context>
    <name>MaskedCellEditor</name>
    <message>
        <source>Cu&amp;t</source>
        <translation>&amp;Kes</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>K&amp;opyala</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Yapıştır</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Tümünü Seç</translation>
    </message>
</context>
<context>
    <name>TCommPortDriver</name>
    <message>
        <source>closed</source>
        <translation>kapalı</translation>
    </message>
    <message>
        <source>no such device</source>
        <translation>böyle bir aygıt yok</translation>
    </message>
    <message>
        <source>no permission, or the port is in use by another program</source>
        <translation>izin yok ya da port başka bir program tarafından kullanılıyor</translation>
    </message>
    <message>
        <source>already open</source>
        <translation>zaten açık</translation>
    </message>
    <message>
        <source>not a serial port, or its settings cannot be applied</source>
        <translation>seri port değil ya da ayarları uygulanamıyor</translation>
    </message>
    <message>
        <source>the device is not available</source>
        <translation>aygıt kullanılamıyor</translation>
    </message>
    <message>
        <source>could not be opened (%1)</source>
        <translation>açılamadı (%1)</translation>
    </message>
    <message>
        <source>connection lost (the device was unplugged or closed)</source>
        <translation>bağlantı koptu (aygıt çıkarıldı ya da kapatıldı)</translation>
    </message>
    <message>
        <source>open at %1 baud</source>
        <translation>%1 baud ile açık</translation>
    </message>
    <message>
        <source>its path is too long for the lock file that keeps other programs off the port: bind it by a shorter path</source>
        <translation>yolu, portu diğer programlara kapatan kilit dosyası için çok uzun: daha kısa bir yolla bağlayın</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>&apos;%1&apos; geçerli bir tam sayı değil</translation>
    </message>
    <message>
        <source>Unable to write to %1: it could not be read at start-up</source>
        <translation>%1 dosyasına yazılamıyor: açılışta okunamamıştı</translation>
    </message>
    <message>
        <source>Unable to write to %1: it could not be read</source>
        <translation>%1 dosyasına yazılamıyor: okunamadı</translation>
    </message>
    <message>
        <source>Unable to write to %1</source>
        <translation>%1 dosyasına yazılamıyor</translation>
    </message>
    <message>
        <source>Unable to open %1: the file does not exist</source>
        <translation>%1 açılamıyor: dosya yok</translation>
    </message>
    <message>
        <source>Unable to open %1: it is a folder</source>
        <translation>%1 açılamıyor: bu bir klasör</translation>
    </message>
    <message>
        <source>Unable to open %1: the file cannot be read</source>
        <translation>%1 açılamıyor: dosya okunamıyor</translation>
    </message>
    <message>
        <source>Unable to open %1: it is not a text file</source>
        <translation>%1 açılamıyor: metin dosyası değil</translation>
    </message>
    <message>
        <source>Unable to open %1: it holds no satellites, transponders or LNBs</source>
        <translation>%1 açılamıyor: içinde uydu, transponder ya da LNB yok</translation>
    </message>
    <message>
        <source>Close &amp;without saving</source>
        <translation>&amp;Kaydetmeden kapat</translation>
    </message>
    <message>
        <source>%1 is no longer there; it was taken off the recent files</source>
        <translation>%1 artık yok; son dosyalardan çıkarıldı</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Gönder</translation>
    </message>
    <message>
        <source>Download Successful</source>
        <translation>Yükleme Başarılı</translation>
    </message>
    <message>
        <source>SAT NO</source>
        <translation>UYDU</translation>
    </message>
    <message>
        <source>SATELLITE</source>
        <translation>UYDU ADI</translation>
    </message>
    <message>
        <source>SAT</source>
        <translation>UYDU</translation>
    </message>
    <message>
        <source>TP NO</source>
        <translation>TP NO</translation>
    </message>
    <message>
        <source>FREQUENCY</source>
        <translation>FREKANS</translation>
    </message>
    <message>
        <source>POL</source>
        <translation>POL</translation>
    </message>
    <message>
        <source>SYMBOL RATE</source>
        <translation>SEMBOL HIZI</translation>
    </message>
    <message>
        <source>TP</source>
        <translation>TP</translation>
    </message>
    <message>
        <source>config.dat was changed after a save of it was cut short, so that save was not undone</source>
        <translation>config.dat, yarıda kalan bir kaydetmeden sonra değiştirilmiş; bu yüzden o kaydetme geri alınmadı</translation>
    </message>
    <message>
        <source>%1; %2</source>
        <translation>%1; %2</translation>
    </message>
    <message>
        <source>%1 does not exist</source>
        <translation>%1 yok</translation>
    </message>
    <message>
        <source>SAT%1 TP%2 frequency</source>
        <translation>UYDU%1 TP%2 frekansı</translation>
    </message>
    <message>
        <source>SAT%1 TP%2 symbol rate</source>
        <translation>UYDU%1 TP%2 sembol hızı</translation>
    </message>
    <message>
        <source>LNB%1 low LOF</source>
        <translation>LNB%1 alt LOF</translation>
    </message>
    <message>
        <source>LNB%1 switch frequency</source>
        <translation>LNB%1 geçiş frekansı</translation>
    </message>
    <message>
        <source>LNB%1 high LOF</source>
        <translation>LNB%1 üst LOF</translation>
    </message>
    <message>
        <source>SAT%1 TP%2 frequency: &apos;%3&apos; is not a valid integer value</source>
        <translation>UYDU%1 TP%2 frekansı: &apos;%3&apos; geçerli bir tam sayı değil</translation>
    </message>
    <message>
        <source>SAT%1 TP%2 symbol rate: &apos;%3&apos; is not a valid integer value</source>
        <translation>UYDU%1 TP%2 sembol hızı: &apos;%3&apos; geçerli bir tam sayı değil</translation>
    </message>
    <message>
        <source>LNB%1 low LOF: &apos;%2&apos; is not a valid integer value</source>
        <translation>LNB%1 alt LOF: &apos;%2&apos; geçerli bir tam sayı değil</translation>
    </message>
    <message>
        <source>LNB%1 switch frequency: &apos;%2&apos; is not a valid integer value</source>
        <translation>LNB%1 geçiş frekansı: &apos;%2&apos; geçerli bir tam sayı değil</translation>
    </message>
    <message>
        <source>LNB%1 high LOF: &apos;%2&apos; is not a valid integer value</source>
        <translation>LNB%1 üst LOF: &apos;%2&apos; geçerli bir tam sayı değil</translation>
    </message>
</context>
<context>
    <name>TTransponderTableDialog</name>
    <message>
        <source>Fill SAT%1 from transponder table</source>
        <translation>UYDU%1 transponder tablosundan doldur</translation>
    </message>
    <message>
        <source>1 satellite</source>
        <translation>1 uydu</translation>
    </message>
    <message>
        <source>%1 satellites</source>
        <translation>%1 uydu</translation>
    </message>
    <message>
        <source>%1 in %2</source>
        <translation>%1 (%2 içinde)</translation>
    </message>
    <message>
        <source>&amp;Filter by name or position:</source>
        <translation>Ada ya da konuma göre &amp;süz:</translation>
    </message>
    <message>
        <source>for example turk, 42 or 19.2</source>
        <translation>örneğin turk, 42 ya da 19.2</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Konum</translation>
    </message>
    <message>
        <source>Satellite</source>
        <translation>Uydu</translation>
    </message>
    <message>
        <source>Name in the meter</source>
        <translation>Cihazdaki adı</translation>
    </message>
    <message>
        <source>Same name as</source>
        <translation>Aynı adı taşıyan</translation>
    </message>
    <message>
        <source>Frequency (MHz)</source>
        <translation>Frekans (MHz)</translation>
    </message>
    <message>
        <source>Polarisation</source>
        <translation>Polarizasyon</translation>
    </message>
    <message>
        <source>Symbol rate (kS/s)</source>
        <translation>Sembol hızı (kS/s)</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Sistem</translation>
    </message>
    <message>
        <source>The meter knows H and V only: circular LEFT is written as &quot;H&quot;, RIGHT as &quot;V&quot;.</source>
        <translation>Cihaz yalnızca H ve V bilir: dairesel SOL &quot;H&quot;, SAĞ &quot;V&quot; olarak yazılır.</translation>
    </message>
    <message>
        <source>%1 of %2 satellites, from east to west</source>
        <translation>%2 uydudan %1 tanesi, doğudan batıya</translation>
    </message>
    <message>
        <source>The meter holds frequencies up to %1 MHz and symbol rates up to %2 kS/s.</source>
        <translation>Cihaz %1 MHz&apos;e kadar frekans ve %2 kS/s&apos;ye kadar sembol hızı alır.</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>ve %1 tane daha</translation>
    </message>
    <message>
        <source>Not all of %1 could be read; the list shows what could: %2</source>
        <translation>%1 tümüyle okunamadı; liste okunabilenleri gösteriyor: %2</translation>
    </message>
    <message>
        <source>Four are checked: uncheck one to check this one.</source>
        <translation>Dördü seçili: bunu seçmek için birinin seçimini kaldırın.</translation>
    </message>
    <message>
        <source>Choose a satellite.</source>
        <translation>Bir uydu seçin.</translation>
    </message>
    <message>
        <source>%1 of at most %2 checked%3. OK writes &quot;%4&quot; into SAT%5 and the checked transponders into its TP1 onwards, in frequency order; the others stay as they are.</source>
        <translation>En çok %2 taneden %1 tanesi seçili%3. Tamam, &quot;%4&quot; adını UYDU%5 satırına, seçili transponderleri de frekans sırasıyla TP1&apos;den başlayarak yazar; diğerleri olduğu gibi kalır.</translation>
    </message>
    <message>
        <source>: uncheck one to check another</source>
        <translation>: başka birini seçmek için birinin seçimini kaldırın</translation>
    </message>
    <message>
        <source>L, as H</source>
        <translation>L, H olarak</translation>
    </message>
    <message>
        <source>R, as V</source>
        <translation>R, V olarak</translation>
    </message>
</context>
<context>
    <name>app</name>
    <message>
        <source>Settings: %1</source>
        <translation>Ayarlar: %1</translation>
    </message>
</context>
<context>
    <name>cli</name>
    <message>
        <source>%1: nothing was sent: %2</source>
        <translation>%1: hiçbir şey gönderilmedi: %2</translation>
    </message>
    <message>
        <source>on</source>
        <translation>açık</translation>
    </message>
    <message>
        <source>auto</source>
        <translation>otomatik</translation>
    </message>
    <message>
        <source>off</source>
        <translation>kapalı</translation>
    </message>
    <message>
        <source>no serial port is present</source>
        <translation>hiç seri port yok</translation>
    </message>
    <message>
        <source>present: %1</source>
        <translation>takılı: %1</translation>
    </message>
    <message>
        <source>the transfer log was not written to %1: %2</source>
        <translation>aktarım kaydı %1 dosyasına yazılmadı: %2</translation>
    </message>
    <message>
        <source>no answer from the meter for %1 s after the frame of slot %2: nothing more was sent</source>
        <translation>%2. bloğun çerçevesinden sonra cihaz %1 sn yanıt vermedi: başka bir şey gönderilmedi</translation>
    </message>
    <message>
        <source>%1 was lost during the upload, after the frame of slot %2: %3</source>
        <translation>%1 yükleme sırasında, %2. bloğun çerçevesinden sonra koptu: %3</translation>
    </message>
    <message>
        <source>%1 could not be opened: %2; %3</source>
        <translation>%1 açılamadı: %2; %3</translation>
    </message>
    <message>
        <source>interrupted after the frame of slot %1: nothing more was sent, the port is closed</source>
        <translation>%1. bloğun çerçevesinden sonra durduruldu: başka bir şey gönderilmedi, port kapatıldı</translation>
    </message>
    <message>
        <source>sending %1 to %2</source>
        <translation>%1, %2 üzerinden gönderiliyor</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1: every value fits the meter</source>
        <translation>%1: her değer cihaza sığıyor</translation>
    </message>
    <message>
        <source>satellite %1 &quot;%2&quot;</source>
        <translation>uydu %1 &quot;%2&quot;</translation>
    </message>
    <message>
        <source>  transponder %1: %2 MHz %3, symbol rate %4</source>
        <translation>  transponder %1: %2 MHz %3, sembol hızı %4</translation>
    </message>
    <message>
        <source>LNB %1: preset %2: low LOF %3 MHz, switch %4 MHz, high LOF %5 MHz</source>
        <translation>LNB %1: hazır ayar %2: alt LOF %3 MHz, geçiş %4 MHz, üst LOF %5 MHz</translation>
    </message>
    <message>
        <source>LNB %1 &quot;%2&quot;: low LOF %3 MHz, 22 kHz %4, switch %5 MHz, high LOF %6 MHz</source>
        <translation>LNB %1 &quot;%2&quot;: alt LOF %3 MHz, 22 kHz %4, geçiş %5 MHz, üst LOF %6 MHz</translation>
    </message>
    <message>
        <source>made by %1</source>
        <translation>üretici %1</translation>
    </message>
    <message>
        <source>serial number %1</source>
        <translation>seri numarası %1</translation>
    </message>
    <message>
        <source>USB id %1:%2</source>
        <translation>USB kimliği %1:%2</translation>
    </message>
    <message>
        <source>stable name %1</source>
        <translation>kalıcı adı %1</translation>
    </message>
    <message>
        <source>Usage: velmora-cli COMMAND [FILE] [options]</source>
        <translation>Kullanım: velmora-cli KOMUT [DOSYA] [seçenekler]</translation>
    </message>
    <message>
        <source>Loads a configuration into the satellite meter over a serial port, as the window&apos;s Send does, or looks at one, with no window.</source>
        <translation>Bir yapılandırmayı, penceredeki Gönder gibi, seri port üzerinden uydu cihazına yükler ya da pencere açmadan bir yapılandırmaya bakar.</translation>
    </message>
    <message>
        <source>Commands:</source>
        <translation>Komutlar:</translation>
    </message>
    <message>
        <source>check FILE as Send does, then upload it to the meter</source>
        <translation>DOSYA&apos;yı Gönder gibi denetler, sonra cihaza yükler</translation>
    </message>
    <message>
        <source>list every value of FILE the meter cannot hold</source>
        <translation>DOSYA&apos;da cihazın alamayacağı her değeri listeler</translation>
    </message>
    <message>
        <source>print the satellites, their transponders and the LNBs of FILE</source>
        <translation>DOSYA&apos;daki uyduları, transponderlerini ve LNB&apos;leri yazar</translation>
    </message>
    <message>
        <source>print the 64 frames a Send of FILE would write, in hex</source>
        <translation>DOSYA&apos;nın Gönder ile yazılacak 64 çerçevesini onaltılık olarak yazar</translation>
    </message>
    <message>
        <source>list the serial ports present, with what the system tells of each</source>
        <translation>takılı seri portları, sistemin her biri için bildirdikleriyle listeler</translation>
    </message>
    <message>
        <source>FILE is a configuration file: config.dat itself, or one saved from the window.</source>
        <translation>DOSYA bir yapılandırma dosyasıdır: config.dat&apos;ın kendisi ya da pencereden kaydedilmiş bir dosya.</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Seçenekler:</translation>
    </message>
    <message>
        <source>send: give up when the meter gives no valid answer for this long (default 10)</source>
        <translation>send: cihaz bu kadar süre geçerli yanıt vermezse vazgeçer (varsayılan 10)</translation>
    </message>
    <message>
        <source>send: write the transfer log to FILE, as the window&apos;s transfer log saves it</source>
        <translation>send: aktarım kaydını, penceredeki aktarım kaydının kaydettiği gibi DOSYA&apos;ya yazar</translation>
    </message>
    <message>
        <source>send, show, ports: print JSON on standard output</source>
        <translation>send, show, ports: standart çıktıya JSON yazar</translation>
    </message>
    <message>
        <source>send: print errors only</source>
        <translation>send: yalnızca hataları yazar</translation>
    </message>
    <message>
        <source>print this help</source>
        <translation>bu yardımı yazar</translation>
    </message>
    <message>
        <source>print the version</source>
        <translation>sürümü yazar</translation>
    </message>
    <message>
        <source>Exit codes:</source>
        <translation>Çıkış kodları:</translation>
    </message>
    <message>
        <source>done; for send, the upload is complete</source>
        <translation>tamam; send için yükleme tamamlandı</translation>
    </message>
    <message>
        <source>nothing was sent: the file cannot be read, or a value does not fit the meter</source>
        <translation>hiçbir şey gönderilmedi: dosya okunamıyor ya da bir değer cihaza sığmıyor</translation>
    </message>
    <message>
        <source>the command line is not understood</source>
        <translation>komut satırı anlaşılmadı</translation>
    </message>
    <message>
        <source>the port could not be opened</source>
        <translation>port açılamadı</translation>
    </message>
    <message>
        <source>no answer from the meter for --timeout seconds</source>
        <translation>cihaz --timeout saniye boyunca yanıt vermedi</translation>
    </message>
    <message>
        <source>the port was lost during the upload</source>
        <translation>port yükleme sırasında koptu</translation>
    </message>
    <message>
        <source>interrupted (Ctrl+C): nothing more was sent, DTR dropped, the port closed</source>
        <translation>durduruldu (Ctrl+C): başka bir şey gönderilmedi, DTR düşürüldü, port kapatıldı</translation>
    </message>
    <message>
        <source>No command given.</source>
        <translation>Komut verilmedi.</translation>
    </message>
    <message>
        <source>Unknown command &quot;%1&quot;.</source>
        <translation>Bilinmeyen komut &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>%1 needs a FILE.</source>
        <translation>%1 bir DOSYA ister.</translation>
    </message>
    <message>
        <source>%1 takes no more than that: &quot;%2&quot; is one too many.</source>
        <translation>%1 bundan fazlasını almaz: &quot;%2&quot; fazladan.</translation>
    </message>
    <message>
        <source>%1 does not take --%2.</source>
        <translation>%1, --%2 seçeneğini almaz.</translation>
    </message>
    <message>
        <source>--timeout takes a whole number of seconds from 1 to 86400, not &quot;%1&quot;.</source>
        <translation>--timeout 1 ile 86400 arasında tam sayı saniye alır, &quot;%1&quot; değil.</translation>
    </message>
    <message>
        <source>slot %1 of 63 [%2] %3 s</source>
        <translation>63 bloktan %1. [%2] %3 sn</translation>
    </message>
    <message>
        <source>meter %1: %2</source>
        <translation>cihaz %1: %2</translation>
    </message>
    <message>
        <source>waiting for the next meter on %1: connect it, or press Enter (Ctrl+C ends)</source>
        <translation>%1 üzerinde sonraki cihaz bekleniyor: bağlayın ya da Enter&apos;a basın (Ctrl+C bitirir)</translation>
    </message>
    <message>
        <source>waiting for the next meter on %1 (Ctrl+C ends)</source>
        <translation>%1 üzerinde sonraki cihaz bekleniyor (Ctrl+C bitirir)</translation>
    </message>
    <message numerus="yes">
        <source>%n complete</source>
        <translation>
            <numerusform>%n tamamlandı</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n no answer</source>
        <translation>
            <numerusform>%n yanıt yok</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n port lost</source>
        <translation>
            <numerusform>%n port koptu</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n port not opened</source>
        <translation>
            <numerusform>%n port açılamadı</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n interrupted</source>
        <translation>
            <numerusform>%n durduruldu</numerusform>
        </translation>
    </message>
    <message>
        <source>no meter was served</source>
        <translation>hiçbir cihaza yükleme yapılmadı</translation>
    </message>
    <message>
        <source>send: load meter after meter on the same port, the next when the port goes away and comes back, or on Enter at a terminal; Ctrl+C ends</source>
        <translation>send: aynı porttan cihaz ardına cihaz yükler; port gidip geri geldiğinde ya da terminalde Enter&apos;a basıldığında sonrakine geçer; Ctrl+C bitirir</translation>
    </message>
    <message>
        <source>send --repeat: end after N meters</source>
        <translation>send --repeat: N cihazdan sonra biter</translation>
    </message>
    <message>
        <source>--count takes a whole number above 0, not &quot;%1&quot;.</source>
        <translation>--count 0&apos;dan büyük bir tam sayı alır, &quot;%1&quot; değil.</translation>
    </message>
    <message>
        <source>--count goes with --repeat.</source>
        <translation>--count, --repeat ile birlikte kullanılır.</translation>
    </message>
    <message>
        <source>%1: %2 frames in %3 ms</source>
        <translation>%1: %3 ms&apos;de %2 çerçeve</translation>
    </message>
    <message>
        <source>send: COM1 to COM8, the device config.dat binds it to, or a device (COM12, /dev/ttyUSB0, ttyUSB0, a name in /dev/serial/by-id); without it, the port config.dat has chosen</source>
        <translation>send: COM1 ile COM8 arası (config.dat&apos;ın bağladığı aygıt) ya da bir aygıt (COM12, /dev/ttyUSB0, ttyUSB0, /dev/serial/by-id içinde bir ad); verilmezse config.dat&apos;ın seçtiği port</translation>
    </message>
    <message>
        <source>write a sheet of the satellites, transponders and LNBs of FILE as PDF</source>
        <translation>DOSYA&apos;daki uyduların, transponderlerin ve LNB&apos;lerin çizelgesini PDF olarak yazar</translation>
    </message>
    <message>
        <source>send: after the upload, write the sheet of FILE with how the upload ended as PDF</source>
        <translation>send: yüklemeden sonra DOSYA&apos;nın çizelgesini, yüklemenin nasıl bittiğiyle birlikte PDF olarak yazar</translation>
    </message>
    <message>
        <source>%1 needs OUT.pdf, the file to write.</source>
        <translation>%1 bir OUT.pdf, yazılacak dosyayı ister.</translation>
    </message>
    <message>
        <source>the sheet was not written to %1: %2</source>
        <translation>çizelge %1 dosyasına yazılmadı: %2</translation>
    </message>
    <message>
        <source>%1: the sheet is written to %2</source>
        <translation>%1: çizelge %2 dosyasına yazıldı</translation>
    </message>
    <message>
        <source>%1: cannot be read: %2</source>
        <translation>%1: okunamıyor: %2</translation>
    </message>
    <message>
        <source>%1: nothing was taken: %2</source>
        <translation>%1: hiçbir şey alınmadı: %2</translation>
    </message>
    <message>
        <source>%1: no row could be taken; %2 was not written</source>
        <translation>%1: hiçbir satır alınamadı; %2 yazılmadı</translation>
    </message>
    <message>
        <source>%1 of %2 rows taken into %3, %4 values changed</source>
        <translation>%2 satırdan %1 tanesi %3 dosyasına alındı, %4 değer değişti</translation>
    </message>
    <message>
        <source>show takes --csv or --json, not both.</source>
        <translation>show, --csv ya da --json alır, ikisini birden değil.</translation>
    </message>
    <message>
        <source>--%1 goes with --csv.</source>
        <translation>--%1, --csv ile birlikte kullanılır.</translation>
    </message>
    <message>
        <source>--separator takes &quot;,&quot;, &quot;;&quot; or &quot;tab&quot;, not &quot;%1&quot;.</source>
        <translation>--separator &quot;,&quot;, &quot;;&quot; ya da &quot;tab&quot; alır, &quot;%1&quot; değil.</translation>
    </message>
    <message>
        <source>--header-language takes &quot;en&quot; or &quot;tr&quot;, not &quot;%1&quot;.</source>
        <translation>--header-language &quot;en&quot; ya da &quot;tr&quot; alır, &quot;%1&quot; değil.</translation>
    </message>
    <message>
        <source>import needs --into FILE.</source>
        <translation>import, --into DOSYA ister.</translation>
    </message>
    <message>
        <source>take the satellites and transponders of the CSV list LIST into FILE, a new file when there is none; every row refused is named</source>
        <translation>CSV listesi LIST içindeki uyduları ve transponderleri DOSYA&apos;ya alır, DOSYA yoksa yenisini yazar; reddedilen her satırı bildirir</translation>
    </message>
    <message>
        <source>show: print the transponder list as CSV (UTF-8), for a spreadsheet</source>
        <translation>show: transponder listesini bir hesap tablosu için CSV (UTF-8) olarak yazar</translation>
    </message>
    <message>
        <source>show --csv: the separator, &quot;,&quot;, &quot;;&quot; or &quot;tab&quot;; without it &quot;;&quot; where numbers have a decimal comma, else &quot;,&quot;</source>
        <translation>show --csv: ayırıcı, &quot;,&quot;, &quot;;&quot; ya da &quot;tab&quot;; verilmezse sayılarda ondalık virgül kullanılan yerde &quot;;&quot;, yoksa &quot;,&quot;</translation>
    </message>
    <message>
        <source>show --csv: the header&apos;s words in &quot;en&quot; (English, the default) or &quot;tr&quot; (Turkish)</source>
        <translation>show --csv: başlığın sözcükleri &quot;en&quot; (İngilizce, varsayılan) ya da &quot;tr&quot; (Türkçe)</translation>
    </message>
    <message>
        <source>import: the configuration file the list goes into</source>
        <translation>import: listenin alınacağı yapılandırma dosyası</translation>
    </message>
    <message>
        <source>import: a row of the list was refused (the others were written), or none could be taken (nothing was written)</source>
        <translation>import: listenin bir satırı reddedildi (diğerleri yazıldı) ya da hiçbiri alınamadı (hiçbir şey yazılmadı)</translation>
    </message>
</context>
<context>
    <name>ports::PortBindings</name>
    <message>
        <source>config.dat keeps a device path on one line, and this one has a line break</source>
        <translation>config.dat bir aygıt yolunu tek satırda tutar, bu yolda ise satır sonu var</translation>
    </message>
    <message>
        <source>config.dat keeps at most %1 characters of a device path, and this one has %2</source>
        <translation>config.dat bir aygıt yolunun en çok %1 karakterini tutar, bu yol ise %2 karakter</translation>
    </message>
    <message>
        <source>config.dat drops the blanks at the ends of a device path</source>
        <translation>config.dat bir aygıt yolunun başındaki ve sonundaki boşlukları atar</translation>
    </message>
    <message>
        <source>config.dat drops the quotes around a device path</source>
        <translation>config.dat bir aygıt yolunu çevreleyen tırnakları atar</translation>
    </message>
</context>
<context>
    <name>ports::PortInUse</name>
    <message>
        <source>no device given</source>
        <translation>aygıt belirtilmedi</translation>
    </message>
    <message>
        <source>%1; %2 was not bound: %3</source>
        <translation>%1; %2 bağlanmadı: %3</translation>
    </message>
    <message>
        <source>%1; COM%2 now opens %3</source>
        <translation>%1; COM%2 artık %3 aygıtını açıyor</translation>
    </message>
    <message>
        <source>no serial port is present: plug in the meter, then right-click the port list</source>
        <translation>hiç seri port yok: cihazı takın, sonra port listesine sağ tıklayın</translation>
    </message>
    <message>
        <source>no other serial port is present: plug in the meter, then right-click the port list</source>
        <translation>başka seri port yok: cihazı takın, sonra port listesine sağ tıklayın</translation>
    </message>
    <message>
        <source>%n more</source>
        <translation>%n tane daha</translation>
    </message>
    <message>
        <source>present: %1: right-click the port list to use it</source>
        <translation>takılı: %1: kullanmak için port listesine sağ tıklayın</translation>
    </message>
    <message>
        <source>%1; plug it back in and press F5 (Port &gt; Open again)</source>
        <translation>%1; cihazı yeniden takın ve F5&apos;e basın (Port &gt; Yeniden aç)</translation>
    </message>
    <message>
        <source>%1; plug it back in and press F5 (Port &gt; Open again), or choose another: %2</source>
        <translation>%1; cihazı yeniden takın ve F5&apos;e basın (Port &gt; Yeniden aç) ya da başka birini seçin: %2</translation>
    </message>
</context>
<context>
    <name>session::Checks</name>
    <message>
        <source>SAT%1 TP%2 frequency %3 is more than the meter holds (%4)</source>
        <translation>UYDU%1 TP%2 frekansı %3, cihazın alabileceğinden büyük (%4)</translation>
    </message>
    <message>
        <source>SAT%1 TP%2 symbol rate %3 is more than the meter holds (%4)</source>
        <translation>UYDU%1 TP%2 sembol hızı %3, cihazın alabileceğinden büyük (%4)</translation>
    </message>
    <message>
        <source>SAT%1 TP%2 frequency %3 is less than the meter holds (%4)</source>
        <translation>UYDU%1 TP%2 frekansı %3, cihazın alabileceğinden küçük (%4)</translation>
    </message>
    <message>
        <source>SAT%1 TP%2 symbol rate %3 is less than the meter holds (%4)</source>
        <translation>UYDU%1 TP%2 sembol hızı %3, cihazın alabileceğinden küçük (%4)</translation>
    </message>
    <message>
        <source>LNB%1 low LOF word %2 (22 kHz bits included) is more than the meter holds (%3)</source>
        <translation>LNB%1 alt LOF sözcüğü %2 (22 kHz bitleri dahil), cihazın alabileceğinden büyük (%3)</translation>
    </message>
    <message>
        <source>LNB%1 low LOF word %2 (22 kHz bits included) is less than the meter holds (%3)</source>
        <translation>LNB%1 alt LOF sözcüğü %2 (22 kHz bitleri dahil), cihazın alabileceğinden küçük (%3)</translation>
    </message>
    <message>
        <source>LNB%1 low LOF %2 is more than the meter holds (%3)</source>
        <translation>LNB%1 alt LOF %2, cihazın alabileceğinden büyük (%3)</translation>
    </message>
    <message>
        <source>LNB%1 low LOF %2 is less than the meter holds (%3)</source>
        <translation>LNB%1 alt LOF %2, cihazın alabileceğinden küçük (%3)</translation>
    </message>
    <message>
        <source>LNB%1 switch frequency %2 is more than the meter holds (%3)</source>
        <translation>LNB%1 geçiş frekansı %2, cihazın alabileceğinden büyük (%3)</translation>
    </message>
    <message>
        <source>LNB%1 switch frequency %2 is less than the meter holds (%3)</source>
        <translation>LNB%1 geçiş frekansı %2, cihazın alabileceğinden küçük (%3)</translation>
    </message>
    <message>
        <source>LNB%1 high LOF %2 is more than the meter holds (%3)</source>
        <translation>LNB%1 üst LOF %2, cihazın alabileceğinden büyük (%3)</translation>
    </message>
    <message>
        <source>LNB%1 high LOF %2 is less than the meter holds (%3)</source>
        <translation>LNB%1 üst LOF %2, cihazın alabileceğinden küçük (%3)</translation>
    </message>
</context>
<context>
    <name>session::ListWords</name>
    <message>
        <source>satellite</source>
        <translation>uydu</translation>
    </message>
    <message>
        <source>name</source>
        <translation>ad</translation>
    </message>
    <message>
        <source>transponder</source>
        <translation>transponder</translation>
    </message>
    <message>
        <source>frequency</source>
        <translation>frekans</translation>
    </message>
    <message>
        <source>polarisation</source>
        <translation>polarizasyon</translation>
    </message>
    <message>
        <source>symbol rate</source>
        <translation>sembol hızı</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a number</source>
        <translation>&apos;%1&apos; bir sayı değil</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a satellite from %2 to %3</source>
        <translation>&apos;%1&apos;, %2 ile %3 arasında bir uydu değil</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a transponder from %2 to %3</source>
        <translation>&apos;%1&apos;, %2 ile %3 arasında bir transponder değil</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is outside what the meter holds (%2 to %3)</source>
        <translation>&apos;%1&apos; cihazın alabileceğinin dışında (%2 ile %3 arası)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a polarisation (H or V)</source>
        <translation>&apos;%1&apos; bir polarizasyon değil (H ya da V)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is longer than the %2 characters a name may have</source>
        <translation>&apos;%1&apos;, bir adın alabileceği %2 karakterden uzun</translation>
    </message>
    <message>
        <source>&apos;%1&apos; has a character the program cannot store (Windows-1254)</source>
        <translation>&apos;%1&apos; içinde programın saklayamadığı bir karakter var (Windows-1254)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; holds a line break or another control character</source>
        <translation>&apos;%1&apos; içinde satır sonu ya da başka bir denetim karakteri var</translation>
    </message>
    <message>
        <source>empty, but the row needs it</source>
        <translation>boş, ama satır bunu gerektiriyor</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is in a field the header does not name</source>
        <translation>&apos;%1&apos;, başlığın adlandırmadığı bir alanda</translation>
    </message>
    <message>
        <source>a quote opened in this row is not closed before the end of the file</source>
        <translation>bu satırda açılan bir tırnak dosyanın sonuna kadar kapanmıyor</translation>
    </message>
    <message>
        <source>it has no header line</source>
        <translation>başlık satırı yok</translation>
    </message>
    <message>
        <source>its header has no column %1 (in Turkish %2)</source>
        <translation>başlığında %1 sütunu yok (Türkçesi %2)</translation>
    </message>
    <message>
        <source>its header names the column %1 twice</source>
        <translation>başlığı %1 sütununu iki kez adlandırıyor</translation>
    </message>
    <message>
        <source>its header names no column to take: name, frequency, polarisation or symbol_rate</source>
        <translation>başlığı alınacak bir sütun adlandırmıyor: ad, frekans, polarizasyon ya da sembol_hizi</translation>
    </message>
    <message>
        <source>SAT%1 %2: %3 -&gt; %4</source>
        <translation>UYDU%1 %2: %3 -&gt; %4</translation>
    </message>
    <message>
        <source>SAT%1 TP%2 %3: %4 -&gt; %5</source>
        <translation>UYDU%1 TP%2 %3: %4 -&gt; %5</translation>
    </message>
</context>
<context>
    <name>session::StatusText</name>
    <message>
        <source>sending slot %1 of 63</source>
        <translation>63 bloktan %1. gönderiliyor</translation>
    </message>
    <message>
        <source>download complete</source>
        <translation>yükleme tamamlandı</translation>
    </message>
    <message>
        <source>not open (%1); nothing was sent; %2</source>
        <translation>açık değil (%1); hiçbir şey gönderilmedi; %2</translation>
    </message>
    <message>
        <source>%1; nothing was sent: %2</source>
        <translation>%1; hiçbir şey gönderilmedi: %2</translation>
    </message>
    <message>
        <source>sending slot %1 of 63: no answer from the meter for %2 s; check the cable and the meter, then press Send to start over</source>
        <translation>63 bloktan %1. gönderiliyor: cihaz %2 sn&apos;dir yanıt vermiyor; kabloyu ve cihazı kontrol edin, sonra baştan başlamak için Gönder&apos;e basın</translation>
    </message>
    <message>
        <source>sending slot %1 of 63: no answer from the meter for %2 s; check the cable and the meter</source>
        <translation>63 bloktan %1. gönderiliyor: cihaz %2 sn&apos;dir yanıt vermiyor; kabloyu ve cihazı kontrol edin</translation>
    </message>
    <message>
        <source>; 1 damaged answer ignored</source>
        <translation>; bozuk 1 yanıt yok sayıldı</translation>
    </message>
    <message numerus="yes">
        <source>; %n damaged answers ignored</source>
        <translation>
            <numerusform>; bozuk %n yanıt yok sayıldı</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>sheet</name>
    <message>
        <source>on</source>
        <translation>açık</translation>
    </message>
    <message>
        <source>auto</source>
        <translation>otomatik</translation>
    </message>
    <message>
        <source>off</source>
        <translation>kapalı</translation>
    </message>
    <message>
        <source>%1 of %2 frames acknowledged</source>
        <translation>%2 çerçevenin %1 tanesi onaylandı</translation>
    </message>
    <message>
        <source>no answer from the meter after the frame of slot %1: %2 of %3 frames acknowledged</source>
        <translation>%1. bloğun çerçevesinden sonra cihaz yanıt vermedi: %3 çerçevenin %2 tanesi onaylandı</translation>
    </message>
    <message>
        <source>the port was lost after the frame of slot %1: %2 of %3 frames acknowledged</source>
        <translation>port %1. bloğun çerçevesinden sonra koptu: %3 çerçevenin %2 tanesi onaylandı</translation>
    </message>
    <message>
        <source>the port could not be opened: nothing was sent</source>
        <translation>port açılamadı: hiçbir şey gönderilmedi</translation>
    </message>
    <message>
        <source>interrupted after the frame of slot %1: %2 of %3 frames acknowledged</source>
        <translation>%1. bloğun çerçevesinden sonra durduruldu: %3 çerçevenin %2 tanesi onaylandı</translation>
    </message>
    <message>
        <source>the PDF could not be drawn</source>
        <translation>PDF çizilemedi</translation>
    </message>
    <message>
        <source>Written %1 by Velmora Downloader %2</source>
        <translation>Velmora Downloader %2 ile %1 tarihinde yazıldı</translation>
    </message>
    <message>
        <source>Satellites and transponders</source>
        <translation>Uydular ve transponderler</translation>
    </message>
    <message>
        <source>Satellite</source>
        <translation>Uydu</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Ad</translation>
    </message>
    <message>
        <source>TP</source>
        <translation>TP</translation>
    </message>
    <message>
        <source>Frequency (MHz)</source>
        <translation>Frekans (MHz)</translation>
    </message>
    <message>
        <source>Polarisation</source>
        <translation>Polarizasyon</translation>
    </message>
    <message>
        <source>Symbol rate (kS/s)</source>
        <translation>Sembol hızı (kS/s)</translation>
    </message>
    <message>
        <source>LNBs</source>
        <translation>LNB&apos;ler</translation>
    </message>
    <message>
        <source>LNB</source>
        <translation>LNB</translation>
    </message>
    <message>
        <source>Low LOF (MHz)</source>
        <translation>Alt LOF (MHz)</translation>
    </message>
    <message>
        <source>Switch (MHz)</source>
        <translation>Geçiş (MHz)</translation>
    </message>
    <message>
        <source>High LOF (MHz)</source>
        <translation>Üst LOF (MHz)</translation>
    </message>
    <message>
        <source>22 kHz</source>
        <translation>22 kHz</translation>
    </message>
    <message>
        <source>preset %1</source>
        <translation>hazır ayar %1</translation>
    </message>
    <message>
        <source>Last upload</source>
        <translation>Son yükleme</translation>
    </message>
    <message>
        <source>Port: %1</source>
        <translation>Port: %1</translation>
    </message>
    <message>
        <source>Started: %1</source>
        <translation>Başlangıç: %1</translation>
    </message>
    <message>
        <source>Time: %1 ms</source>
        <translation>Süre: %1 ms</translation>
    </message>
    <message>
        <source>Result: %1</source>
        <translation>Sonuç: %1</translation>
    </message>
</context>
<context>
    <name>ui::AboutBox</name>
    <message>
        <source>config.dat</source>
        <translation>config.dat</translation>
    </message>
    <message>
        <source>Velmora Downloader %1
Prepares the configuration of a satellite meter and loads it into the meter over a serial port.

Qt %2

Settings: %3
Configuration in use: %4

The licence texts of Qt and the libraries the program uses are in %5.</source>
        <translation>Velmora Downloader %1
Uydu ölçüm cihazının ayarlarını hazırlar ve seri port üzerinden cihaza yükler.

Qt %2

Ayarlar: %3
Kullanılan yapılandırma: %4

Qt&apos;nin ve programın kullandığı kütüphanelerin lisans metinleri şurada: %5.</translation>
    </message>
    <message>
        <source>About Velmora Downloader</source>
        <translation>Velmora Downloader Hakkında</translation>
    </message>
</context>
<context>
    <name>ui::ConfigurationFiles</name>
    <message>
        <source>Configuration files (*.dat *.ini)</source>
        <translation>Yapılandırma dosyaları (*.dat *.ini)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Tüm dosyalar (*)</translation>
    </message>
    <message>
        <source>Open configuration</source>
        <translation>Yapılandırma aç</translation>
    </message>
    <message>
        <source>opened %1; the other file dropped was not opened</source>
        <translation>%1 açıldı; bırakılan diğer dosya açılmadı</translation>
    </message>
    <message>
        <source>opened %1; the other %2 files dropped were not opened</source>
        <translation>%1 açıldı; bırakılan diğer %2 dosya açılmadı</translation>
    </message>
    <message>
        <source>Put the default satellites, transponders and LNBs into the window?</source>
        <translation>Varsayılan uydular, transponderler ve LNB&apos;ler pencereye konsun mu?</translation>
    </message>
    <message>
        <source>The port and its settings stay as they are. The file in use changes only when it is saved.</source>
        <translation>Port ve ayarları olduğu gibi kalır. Kullanılan dosya yalnızca kaydedildiğinde değişir.</translation>
    </message>
    <message>
        <source>&amp;Reset</source>
        <translation>&amp;Sıfırla</translation>
    </message>
    <message>
        <source>the default configuration is shown; it is written when saved</source>
        <translation>varsayılan yapılandırma gösteriliyor; kaydedildiğinde yazılır</translation>
    </message>
    <message>
        <source>Save the changes to %1?</source>
        <translation>%1 dosyasındaki değişiklikler kaydedilsin mi?</translation>
    </message>
    <message>
        <source>Do&amp;n&apos;t Save</source>
        <translation>&amp;Kaydetme</translation>
    </message>
    <message>
        <source>Save configuration as</source>
        <translation>Yapılandırmayı farklı kaydet</translation>
    </message>
    <message>
        <source>saved %1</source>
        <translation>%1 kaydedildi</translation>
    </message>
    <message>
        <source>opened %1</source>
        <translation>%1 açıldı</translation>
    </message>
    <message>
        <source>The port and its settings stay as they are. config.dat receives the defaults when the window closes; use File &gt; Save As... first to keep another copy of this configuration.</source>
        <translation>Port ve ayarları olduğu gibi kalır. Pencere kapanınca config.dat varsayılanları alır; bu yapılandırmanın başka bir kopyasını saklamak için önce Dosya &gt; Farklı Kaydet... kullanın.</translation>
    </message>
    <message>
        <source>the default configuration is shown; config.dat receives it when the window closes</source>
        <translation>varsayılan yapılandırma gösteriliyor; pencere kapanınca config.dat onu alır</translation>
    </message>
    <message>
        <source>the file in use at the last close could not be opened again, so config.dat&apos;s configuration is shown: %1</source>
        <translation>son kapanışta kullanılan dosya yeniden açılamadı, bu yüzden config.dat&apos;ın yapılandırması gösteriliyor: %1</translation>
    </message>
</context>
<context>
    <name>ui::FillFromTableMenu</name>
    <message>
        <source>Fill from transponder table…</source>
        <translation>Transponder tablosundan doldur…</translation>
    </message>
    <message>
        <source>Fill SAT%1&apos;s name and transponders from the tables in %2</source>
        <translation>UYDU%1 adını ve transponderlerini %2 içindeki tablolardan doldur</translation>
    </message>
    <message>
        <source>No transponder tables found. Install the package %1 (on Debian: sudo apt install %1), or put its dvb-s folder beside the program: %2</source>
        <translation>Transponder tablosu bulunamadı. %1 paketini kurun (Debian&apos;da: sudo apt install %1) ya da paketin dvb-s klasörünü programın yanına koyun: %2</translation>
    </message>
</context>
<context>
    <name>ui::ImportPreview</name>
    <message>
        <source>Import %1</source>
        <translation>%1 içe aktar</translation>
    </message>
    <message>
        <source>%1 of %2 rows can be taken; %3 values would change.</source>
        <translation>%2 satırın %1 tanesi alınabilir; %3 değer değişecek.</translation>
    </message>
    <message>
        <source>&amp;Changes:</source>
        <translation>&amp;Değişiklikler:</translation>
    </message>
    <message>
        <source>Satellite</source>
        <translation>Uydu</translation>
    </message>
    <message>
        <source>Transponder</source>
        <translation>Transponder</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Değer</translation>
    </message>
    <message>
        <source>Now</source>
        <translation>Şimdi</translation>
    </message>
    <message>
        <source>From the list</source>
        <translation>Listeden</translation>
    </message>
    <message>
        <source>&amp;Refused rows:</source>
        <translation>&amp;Reddedilen satırlar:</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Satır</translation>
    </message>
    <message>
        <source>Column</source>
        <translation>Sütun</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Neden</translation>
    </message>
    <message>
        <source>none</source>
        <translation>yok</translation>
    </message>
</context>
<context>
    <name>ui::Language</name>
    <message>
        <source>&amp;System</source>
        <translation>&amp;Sistem</translation>
    </message>
</context>
<context>
    <name>ui::ListFiles</name>
    <message>
        <source>CSV, semicolons (*.csv)</source>
        <translation>CSV, noktalı virgüllü (*.csv)</translation>
    </message>
    <message>
        <source>CSV, commas (*.csv)</source>
        <translation>CSV, virgüllü (*.csv)</translation>
    </message>
    <message>
        <source>Export list</source>
        <translation>Listeyi dışa aktar</translation>
    </message>
    <message>
        <source>Unable to write to %1: %2</source>
        <translation>%1 dosyasına yazılamıyor: %2</translation>
    </message>
    <message>
        <source>exported %1</source>
        <translation>%1 dışa aktarıldı</translation>
    </message>
    <message>
        <source>Import list</source>
        <translation>Liste içe aktar</translation>
    </message>
    <message>
        <source>CSV files (*.csv *.txt)</source>
        <translation>CSV dosyaları (*.csv *.txt)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Tüm dosyalar (*)</translation>
    </message>
    <message>
        <source>Unable to read %1: %2</source>
        <translation>%1 okunamıyor: %2</translation>
    </message>
    <message>
        <source>Nothing of %1 was taken: %2</source>
        <translation>%1 dosyasından hiçbir şey alınmadı: %2</translation>
    </message>
    <message>
        <source>imported %1: %2 of %3 rows taken, %4 values changed</source>
        <translation>%1 içe aktarıldı: %3 satırın %2 tanesi alındı, %4 değer değişti</translation>
    </message>
    <message>
        <source>Export sheet as PDF</source>
        <translation>Sayfayı PDF olarak dışa aktar</translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation>PDF dosyaları (*.pdf)</translation>
    </message>
</context>
<context>
    <name>ui::LnbPanel</name>
    <message>
        <source>Lnb Name</source>
        <translation>LNB Adı</translation>
    </message>
    <message>
        <source>Low LOF</source>
        <translation>Alt LOF</translation>
    </message>
    <message>
        <source>Switch FRQ</source>
        <translation>Geçiş FRK</translation>
    </message>
    <message>
        <source>High LOF</source>
        <translation>Üst LOF</translation>
    </message>
    <message>
        <source>%1: low LOF %2, switch frequency %3, high LOF %4</source>
        <translation>%1: alt LOF %2, geçiş frekansı %3, üst LOF %4</translation>
    </message>
</context>
<context>
    <name>ui::MainMenus</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Dosya</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>&amp;Aç...</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Kaydet</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>&amp;Farklı Kaydet...</translation>
    </message>
    <message>
        <source>&amp;Reset to defaults...</source>
        <translation>&amp;Varsayılanlara dön...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>Çı&amp;kış</translation>
    </message>
    <message>
        <source>&amp;Port</source>
        <translation>&amp;Port</translation>
    </message>
    <message>
        <source>&amp;Transfer log...</source>
        <translation>&amp;Aktarım kaydı...</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Yardım</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>&amp;Dil</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;Hakkında</translation>
    </message>
    <message>
        <source>&amp;Export list...</source>
        <translation>Listeyi &amp;dışa aktar...</translation>
    </message>
    <message>
        <source>&amp;Import list...</source>
        <translation>Liste &amp;içe aktar...</translation>
    </message>
    <message>
        <source>Export shee&amp;t as PDF...</source>
        <translation>Sayfayı PDF ola&amp;rak dışa aktar...</translation>
    </message>
</context>
<context>
    <name>ui::PortMenu</name>
    <message>
        <source>Serial ports...</source>
        <translation>&amp;Seri portlar...</translation>
    </message>
    <message>
        <source>Open again</source>
        <translation>&amp;Yeniden aç</translation>
    </message>
</context>
<context>
    <name>ui::PortsDialog</name>
    <message>
        <source>Serial ports</source>
        <translation>Seri portlar</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Aygıt</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Açıklama</translation>
    </message>
    <message>
        <source>Manufacturer</source>
        <translation>Üretici</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>Seri numarası</translation>
    </message>
    <message>
        <source>USB id</source>
        <translation>USB kimliği</translation>
    </message>
    <message>
        <source>&amp;Keep the binding if the device does not open now</source>
        <translation>Aygıt şimdi açılmasa da bağlantıyı &amp;koru</translation>
    </message>
    <message>
        <source>&amp;Device:</source>
        <translation>&amp;Aygıt:</translation>
    </message>
    <message>
        <source>&amp;Bind to:</source>
        <translation>&amp;Bağla:</translation>
    </message>
    <message>
        <source>Bind</source>
        <translation>Bağla</translation>
    </message>
    <message>
        <source>De&amp;fault device</source>
        <translation>&amp;Varsayılan aygıt</translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation>&amp;Yenile</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Kapat</translation>
    </message>
    <message>
        <source>No serial port is present: type the device&apos;s path, or plug in the meter and press Refresh.</source>
        <translation>Hiç seri port yok: aygıtın yolunu yazın ya da cihazı takıp Yenile&apos;ye basın.</translation>
    </message>
    <message>
        <source>%1 was not bound: %2</source>
        <translation>%1 bağlanmadı: %2</translation>
    </message>
</context>
<context>
    <name>ui::RecentFiles</name>
    <message>
        <source>&amp;%1 %2</source>
        <translation>&amp;%1 %2</translation>
    </message>
</context>
<context>
    <name>ui::StatusLine</name>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>; changed during the upload: press Send to load it</source>
        <translation>; yükleme sırasında değişti: yüklemek için Gönder&apos;e basın</translation>
    </message>
    <message>
        <source>; %1 is used from the next start</source>
        <translation>; bir sonraki açılışta %1 kullanılacak</translation>
    </message>
    <message>
        <source>; changed since: press Send to load it</source>
        <translation>; yüklemeden sonra değişti: yüklemek için Gönder&apos;e basın</translation>
    </message>
</context>
<context>
    <name>ui::TransferLogWindow</name>
    <message>
        <source>sent</source>
        <translation>giden</translation>
    </message>
    <message>
        <source>received</source>
        <translation>gelen</translation>
    </message>
    <message>
        <source>port</source>
        <translation>port</translation>
    </message>
    <message>
        <source>upload</source>
        <translation>yükleme</translation>
    </message>
    <message>
        <source>not an acknowledgement</source>
        <translation>onay değil</translation>
    </message>
    <message>
        <source>damaged checksum</source>
        <translation>bozuk sağlama toplamı</translation>
    </message>
    <message>
        <source>echo of a frame</source>
        <translation>bir çerçevenin yankısı</translation>
    </message>
    <message>
        <source>no room in the receive buffer</source>
        <translation>alma tamponunda yer yok</translation>
    </message>
    <message>
        <source>held when the upload ended with its port</source>
        <translation>yükleme portuyla birlikte bittiğinde bekleyen</translation>
    </message>
    <message>
        <source>opened</source>
        <translation>açıldı</translation>
    </message>
    <message>
        <source>could not be opened</source>
        <translation>açılamadı</translation>
    </message>
    <message>
        <source>lost</source>
        <translation>koptu</translation>
    </message>
    <message>
        <source>opened again</source>
        <translation>yeniden açıldı</translation>
    </message>
    <message>
        <source>closed</source>
        <translation>kapandı</translation>
    </message>
    <message>
        <source>complete</source>
        <translation>tamamlandı</translation>
    </message>
    <message>
        <source>started over by Send</source>
        <translation>Gönder ile baştan başlatıldı</translation>
    </message>
    <message>
        <source>ended with its port (lost, closed or opened again)</source>
        <translation>portuyla birlikte bitti (koptu, kapandı ya da yeniden açıldı)</translation>
    </message>
    <message>
        <source>still waiting for the acknowledgement of slot %1</source>
        <translation>%1. bloğun onayı hâlâ bekleniyor</translation>
    </message>
    <message>
        <source>frame of slot %1: %2</source>
        <translation>%1. bloğun çerçevesi: %2</translation>
    </message>
    <message>
        <source>acknowledgement: %1</source>
        <translation>onay: %1</translation>
    </message>
    <message>
        <source>discarded, %1: %2</source>
        <translation>atıldı, %1: %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>upload %1 %2: %3 frames sent, %4 acknowledgements, %5 bytes discarded, %6 ms</source>
        <translation>yükleme %1 %2: %3 çerçeve gönderildi, %4 onay, %5 bayt atıldı, %6 ms</translation>
    </message>
    <message>
        <source>%1 ms  %2  %3</source>
        <translation>%1 ms  %2  %3</translation>
    </message>
    <message>
        <source>Save transfer log</source>
        <translation>Aktarım kaydını kaydet</translation>
    </message>
    <message>
        <source>Text files (*.txt);;All files (*)</source>
        <translation>Metin dosyaları (*.txt);;Tüm dosyalar (*)</translation>
    </message>
    <message>
        <source>Transfer log</source>
        <translation>Aktarım kaydı</translation>
    </message>
    <message>
        <source>Copy &amp;all</source>
        <translation>&amp;Tümünü kopyala</translation>
    </message>
    <message>
        <source>&amp;Save...</source>
        <translation>&amp;Kaydet...</translation>
    </message>
    <message>
        <source>(%1 earlier records are no longer kept)</source>
        <translation>(önceki %1 kayıt artık tutulmuyor)</translation>
    </message>
    <message>
        <source>the file may not be written: it is read-only or not a plain file</source>
        <translation>dosyaya yazılamaz: salt okunur ya da sıradan bir dosya değil</translation>
    </message>
    <message>
        <source>the file cannot be reached</source>
        <translation>dosyaya ulaşılamıyor</translation>
    </message>
    <message>
        <source>the folder %1 does not exist</source>
        <translation>%1 klasörü yok</translation>
    </message>
    <message>
        <source>no permission to write in %1</source>
        <translation>%1 içine yazma izni yok</translation>
    </message>
    <message>
        <source>the disk may be full, or the file is in use by another program</source>
        <translation>disk dolu olabilir ya da dosya başka bir program tarafından kullanılıyor</translation>
    </message>
    <message>
        <source>The transfer log was not saved to %1: %2. The log is kept; save it elsewhere.</source>
        <translation>Aktarım kaydı %1 konumuna kaydedilmedi: %2. Kayıt duruyor; başka bir yere kaydedin.</translation>
    </message>
    <message>
        <source>upload %1 started at %2</source>
        <translation>yükleme %1 başladı, saat %2</translation>
    </message>
    <message>
        <source>upload %1 started at %2 with %3</source>
        <translation>yükleme %1 başladı, saat %2, dosya %3</translation>
    </message>
    <message>
        <source>none</source>
        <translation>yok</translation>
    </message>
    <message>
        <source>Velmora Downloader %1, transfer log of %2</source>
        <translation>Velmora Downloader %1, %2 tarihli aktarım kaydı</translation>
    </message>
    <message>
        <source>file in use: %1</source>
        <translation>kullanılan dosya: %1</translation>
    </message>
    <message>
        <source>port in use: %1</source>
        <translation>kullanılan port: %1</translation>
    </message>
</context>
</TS>
