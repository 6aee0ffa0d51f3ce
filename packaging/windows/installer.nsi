; The per-user installer of the Windows program, built by
; scripts/windows-package.sh from the same folder the zip is made of:
;   makensis -INPUTCHARSET UTF8 -DVERSION=2.1 -DFILE_VERSION=2.1.0.0 -DSIZE_KB=... -DICON=... \
;            -DFILES=install-files.nsh -DUNFILES=uninstall-files.nsh \
;            -DOUTFILE=...-setup.exe installer.nsi
; FILES and UNFILES list every file of that folder, so that the uninstaller
; removes exactly what was installed and nothing a user put beside it, above
; all config.dat, which the program writes there and no install touches.
; No administrator rights: everything goes to the user's own folders and
; HKEY_CURRENT_USER.

Unicode true
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma

!ifndef VERSION | FILE_VERSION | SIZE_KB | ICON | FILES | UNFILES | OUTFILE
    !error "VERSION, FILE_VERSION, SIZE_KB, ICON, FILES, UNFILES and OUTFILE are set by scripts/windows-package.sh"
!endif

!define APP "Velmora Downloader"
!define EXE "velmora-downloader.exe"
!define PUBLISHER "Velmora Downloader"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VelmoraDownloader"
!define APPLICATION_KEY "Software\Classes\Applications\${EXE}"
!define ENVIRONMENT_KEY "Environment"

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP}"
; An update goes where the first install went, even a folder chosen then.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${APP} ${VERSION}"

VIProductVersion "${FILE_VERSION}"
VIFileVersion "${FILE_VERSION}"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "WinMessages.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

; What the uninstaller's last page says: what it left in the folder.
Var UninstallNote

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "$UninstallNote"
!insertmacro MUI_UNPAGE_FINISH

; The first is the one for every other language of Windows.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Turkish"

VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${APP}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${APP} ${VERSION} Setup"

LangString SecProgramName ${LANG_ENGLISH} "Program files"
LangString SecProgramName ${LANG_TURKISH} "Program dosyaları"
LangString SecDesktopName ${LANG_ENGLISH} "Desktop shortcut"
LangString SecDesktopName ${LANG_TURKISH} "Masaüstü kısayolu"
LangString SecPathName ${LANG_ENGLISH} "Add to PATH (velmora-cli)"
LangString SecPathName ${LANG_TURKISH} "PATH'e ekle (velmora-cli)"
LangString SecProgramText ${LANG_ENGLISH} "The window program velmora-downloader.exe, the console program velmora-cli.exe beside it, their libraries, the transponder tables, a Start menu shortcut and Open with for .dat and .ini files."
LangString SecProgramText ${LANG_TURKISH} "Pencere programı velmora-downloader.exe, yanında konsol programı velmora-cli.exe, kitaplıkları, transponder tabloları, bir Başlat menüsü kısayolu ve .dat ile .ini dosyaları için Birlikte aç."
LangString SecDesktopText ${LANG_ENGLISH} "A shortcut to Velmora Downloader on your desktop."
LangString SecDesktopText ${LANG_TURKISH} "Masaüstünüzde Velmora Downloader için bir kısayol."
LangString SecPathText ${LANG_ENGLISH} "Adds the installation folder to your user PATH, so that velmora-cli runs from any Command Prompt or PowerShell."
LangString SecPathText ${LANG_TURKISH} "Kurulum klasörünü kullanıcı PATH değişkeninize ekler; böylece velmora-cli her Komut İstemi'nden veya PowerShell'den çalışır."
LangString ShortcutText ${LANG_ENGLISH} "Prepares the configuration of a satellite meter and loads it over a serial port."
LangString ShortcutText ${LANG_TURKISH} "Bir uydu ölçüm cihazının yapılandırmasını hazırlar ve seri port üzerinden yükler."
LangString PathTooLong ${LANG_ENGLISH} "Your PATH is too long for the installer to change. To run velmora-cli from any folder, add $INSTDIR to it yourself."
LangString PathTooLong ${LANG_TURKISH} "PATH değişkeniniz kurulum programının değiştirebileceğinden uzun. velmora-cli'yi her klasörden çalıştırmak için $INSTDIR klasörünü kendiniz ekleyin."
LangString UnPathTooLong ${LANG_ENGLISH} "Your PATH is too long for the uninstaller to change. Remove $INSTDIR from it yourself."
LangString UnPathTooLong ${LANG_TURKISH} "PATH değişkeniniz kaldırma programının değiştirebileceğinden uzun. $INSTDIR klasörünü ondan kendiniz çıkarın."
LangString UnRunning ${LANG_ENGLISH} "Velmora Downloader or velmora-cli is running from $INSTDIR. Close it, then press Retry."
LangString UnRunning ${LANG_TURKISH} "Velmora Downloader veya velmora-cli $INSTDIR klasöründen çalışıyor. Kapatın, sonra Yeniden Dene'ye basın."
LangString UnRemoved ${LANG_ENGLISH} "Velmora Downloader has been removed from your computer."
LangString UnRemoved ${LANG_TURKISH} "Velmora Downloader bilgisayarınızdan kaldırıldı."
LangString UnKept ${LANG_ENGLISH} "Your config.dat and the other files you made in $INSTDIR were kept. Delete that folder yourself when you no longer need them."
LangString UnKept ${LANG_TURKISH} "config.dat dosyanız ve $INSTDIR içinde oluşturduğunuz diğer dosyalar korundu. Artık gerekmediklerinde bu klasörü kendiniz silin."


; $R0 with every entry equal to $R1 (in any case, as Windows compares
; paths) left out, in $R2; $R3 is 1 when there was one. Other entries, empty
; ones too, stay as they were.
!macro PATH_WITHOUT prefix
Function ${prefix}PathWithout
    Push $R4
    Push $R5
    Push $R6
    Push $R7
    StrCpy $R2 ""
    StrCpy $R3 0
    StrCpy $R4 ""
    StrCpy $R5 0
    StrCpy $R7 0
    ${Do}
        StrCpy $R6 $R0 1 $R5
        ${If} $R6 == ";"
        ${OrIf} $R6 == ""
            ${If} $R4 == $R1
                StrCpy $R3 1
            ${ElseIf} $R7 == 0
                StrCpy $R2 $R4
                StrCpy $R7 1
            ${Else}
                StrCpy $R2 "$R2;$R4"
            ${EndIf}
            StrCpy $R4 ""
            ${IfThen} $R6 == "" ${|} ${ExitDo} ${|}
        ${Else}
            StrCpy $R4 "$R4$R6"
        ${EndIf}
        IntOp $R5 $R5 + 1
    ${Loop}
    Pop $R7
    Pop $R6
    Pop $R5
    Pop $R4
FunctionEnd

; The user's own PATH in $R0; $R8 is 1 when it is there but longer than
; NSIS strings hold, and must not be rewritten from a cut copy.
Function ${prefix}ReadUserPath
    Push $R9
    StrCpy $R8 0
    ClearErrors
    ReadRegStr $R0 HKCU "${ENVIRONMENT_KEY}" "Path"
    ${If} ${Errors}
        ; Missing, or too long to read: only the list of values tells.
        StrCpy $R0 ""
        StrCpy $R5 0
        ${Do}
            EnumRegValue $R9 HKCU "${ENVIRONMENT_KEY}" $R5
            ${IfThen} $R9 == "" ${|} ${ExitDo} ${|}
            ${IfThen} $R9 == "Path" ${|} StrCpy $R8 1 ${|}
            IntOp $R5 $R5 + 1
        ${Loop}
    ${Else}
        StrLen $R9 $R0
        IntOp $R9 $R9 + 2
        ${IfThen} $R9 >= ${NSIS_MAX_STRLEN} ${|} StrCpy $R8 1 ${|}
    ${EndIf}
    Pop $R9
FunctionEnd

; Takes the PATH entry this installer added out again, if it is there.
Function ${prefix}RemovePathEntry
    ClearErrors
    ReadRegStr $R1 HKCU "${UNINSTALL_KEY}" "PathEntry"
    ${If} ${Errors}
    ${OrIf} $R1 == ""
        Return
    ${EndIf}
    Call ${prefix}ReadUserPath
    ${If} $R8 == 1
        DetailPrint "$(UnPathTooLong)"
        MessageBox MB_OK|MB_ICONEXCLAMATION "$(UnPathTooLong)" /SD IDOK
        Return
    ${EndIf}
    Call ${prefix}PathWithout
    ${If} $R3 == 1
        ${If} $R2 == ""
            DeleteRegValue HKCU "${ENVIRONMENT_KEY}" "Path"
        ${Else}
            WriteRegExpandStr HKCU "${ENVIRONMENT_KEY}" "Path" $R2
        ${EndIf}
        ; Programs started from now on, Explorer's too, see the new PATH.
        SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
    ${EndIf}
    DeleteRegValue HKCU "${UNINSTALL_KEY}" "PathEntry"
FunctionEnd
!macroend
!insertmacro PATH_WITHOUT ""
!insertmacro PATH_WITHOUT "un."

Section "!$(SecProgramName)" SecProgram
    SectionIn RO
    !include "${FILES}"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0 SW_SHOWNORMAL "" "$(ShortcutText)"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1

    ; "Open with" offers the program for configuration files; the default
    ; program of .dat and .ini stays whatever it was.
    WriteRegStr HKCU "${APPLICATION_KEY}" "FriendlyAppName" "${APP}"
    WriteRegStr HKCU "${APPLICATION_KEY}\DefaultIcon" "" "$INSTDIR\${EXE},0"
    WriteRegStr HKCU "${APPLICATION_KEY}\shell\open\command" "" '"$INSTDIR\${EXE}" "%1"'
    WriteRegStr HKCU "${APPLICATION_KEY}\SupportedTypes" ".dat" ""
    WriteRegStr HKCU "${APPLICATION_KEY}\SupportedTypes" ".ini" ""
    WriteRegStr HKCU "Software\Classes\.dat\OpenWithList\${EXE}" "" ""
    WriteRegStr HKCU "Software\Classes\.ini\OpenWithList\${EXE}" "" ""
    ; SHCNE_ASSOCCHANGED: Explorer reads the choices again.
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section /o "$(SecDesktopName)" SecDesktop
    CreateShortcut "$DESKTOP\${APP}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0 SW_SHOWNORMAL "" "$(ShortcutText)"
SectionEnd

Section /o "$(SecPathName)" SecPath
    Call ReadUserPath
    ${If} $R8 == 1
        DetailPrint "$(PathTooLong)"
        MessageBox MB_OK|MB_ICONEXCLAMATION "$(PathTooLong)" /SD IDOK
        Return
    ${EndIf}
    ; The PATH with the entry added must fit into an NSIS string too.
    StrLen $R2 $R0
    StrLen $R3 $INSTDIR
    IntOp $R2 $R2 + $R3
    IntOp $R2 $R2 + 2
    ${If} $R2 >= ${NSIS_MAX_STRLEN}
        DetailPrint "$(PathTooLong)"
        MessageBox MB_OK|MB_ICONEXCLAMATION "$(PathTooLong)" /SD IDOK
        Return
    ${EndIf}
    StrCpy $R1 "$INSTDIR"
    Call PathWithout
    ; Already there, by the user's hand or an earlier install: nothing to add.
    ${If} $R3 == 1
        Return
    ${EndIf}
    ${If} $R0 == ""
        StrCpy $R0 "$INSTDIR"
    ${ElseIf} $R0 == ";"
        StrCpy $R0 "$R0$INSTDIR"
    ${Else}
        StrCpy $R2 $R0 1 -1
        ${If} $R2 == ";"
            StrCpy $R0 "$R0$INSTDIR"
        ${Else}
            StrCpy $R0 "$R0;$INSTDIR"
        ${EndIf}
    ${EndIf}
    WriteRegExpandStr HKCU "${ENVIRONMENT_KEY}" "Path" $R0
    ; The uninstaller takes out exactly this entry, and only when this
    ; installer put it there.
    WriteRegStr HKCU "${UNINSTALL_KEY}" "PathEntry" "$INSTDIR"
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
SectionEnd

; An update where an option was turned off takes back what it had added.
Section "-Options left off"
    ${IfNot} ${SectionIsSelected} ${SecDesktop}
        Delete "$DESKTOP\${APP}.lnk"
    ${EndIf}
    ${IfNot} ${SectionIsSelected} ${SecPath}
        Call RemovePathEntry
    ${EndIf}
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "$(SecProgramText)"
    !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "$(SecDesktopText)"
    !insertmacro MUI_DESCRIPTION_TEXT ${SecPath} "$(SecPathText)"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; An update starts with the options of the install it updates; /DESKTOP and
; /PATH choose them on the command line, for /S above all.
Function .onInit
    SetShellVarContext current
    ${If} ${FileExists} "$DESKTOP\${APP}.lnk"
        !insertmacro SelectSection ${SecDesktop}
    ${EndIf}
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "PathEntry"
    ${If} $0 != ""
        !insertmacro SelectSection ${SecPath}
    ${EndIf}
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/DESKTOP" $1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${SecDesktop}
    ${EndIf}
    ClearErrors
    ${GetOptions} $0 "/PATH" $1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${SecPath}
    ${EndIf}
FunctionEnd

Function un.onInit
    SetShellVarContext current
FunctionEnd

; $R9 is 1 when a program file can't be opened for writing, as Windows
; keeps the file of a program that runs.
!macro CheckWritable file
    ${If} ${FileExists} "${file}"
        ClearErrors
        FileOpen $R8 "${file}" a
        ${If} ${Errors}
            StrCpy $R9 1
        ${Else}
            FileClose $R8
        ${EndIf}
    ${EndIf}
!macroend
Function un.CheckNotRunning
    StrCpy $R9 0
    !insertmacro CheckWritable "$INSTDIR\${EXE}"
    !insertmacro CheckWritable "$INSTDIR\velmora-cli.exe"
FunctionEnd

; Deletes a key of HKCU that has no subkey and no value, not even a default
; one (which EnumRegValue does not tell from the end of the list).
!macro DeleteKeyIfEmpty key
    EnumRegKey $0 HKCU "${key}" 0
    EnumRegValue $1 HKCU "${key}" 0
    ClearErrors
    ReadRegStr $2 HKCU "${key}" ""
    ${If} ${Errors}
    ${AndIf} $0 == ""
    ${AndIf} $1 == ""
        DeleteRegKey HKCU "${key}"
    ${EndIf}
!macroend

Section "Uninstall"
    ; Windows keeps a running program's file: it is closed first, or nothing
    ; is removed at all.
    Call un.CheckNotRunning
    ${While} $R9 == 1
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(UnRunning)" /SD IDCANCEL IDRETRY retry
        Abort "$(UnRunning)"
        retry:
        Call un.CheckNotRunning
    ${EndWhile}
    !include "${UNFILES}"
    Delete "$INSTDIR\uninstall.exe"
    ; Only when nothing is left in it: config.dat and the user's files stay.
    RMDir "$INSTDIR"

    Delete "$SMPROGRAMS\${APP}.lnk"
    Delete "$DESKTOP\${APP}.lnk"

    DeleteRegKey HKCU "${APPLICATION_KEY}"
    DeleteRegKey HKCU "Software\Classes\.dat\OpenWithList\${EXE}"
    DeleteRegKey HKCU "Software\Classes\.ini\OpenWithList\${EXE}"
    ; The keys this left empty go too; those with another program's entries
    ; or a default program stay.
    !insertmacro DeleteKeyIfEmpty "Software\Classes\.dat\OpenWithList"
    !insertmacro DeleteKeyIfEmpty "Software\Classes\.ini\OpenWithList"
    !insertmacro DeleteKeyIfEmpty "Software\Classes\.dat"
    !insertmacro DeleteKeyIfEmpty "Software\Classes\.ini"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

    Call un.RemovePathEntry
    DeleteRegKey HKCU "${UNINSTALL_KEY}"

    StrCpy $UninstallNote "$(UnRemoved)"
    ${If} ${FileExists} "$INSTDIR\*.*"
        StrCpy $UninstallNote "$UninstallNote$\r$\n$\r$\n$(UnKept)"
        DetailPrint "$(UnKept)"
    ${EndIf}
SectionEnd
