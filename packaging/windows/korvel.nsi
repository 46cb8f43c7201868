; The Windows installer: a per-user install (no administrator rights) of the programs that
; scripts/build-windows lays out, made with makensis from that script. It expects
;   KORVEL_SOURCE   the folder holding bin\ and share\ as installed
;   KORVEL_OUTPUT   the installer file to write
;   KORVEL_FILES    an include file with the installed files (InstallFiles, RemoveFiles macros)
; and the build's settings from the generated installer.nsh beside it (version, publisher).
Unicode true
; A 64-bit installer for 64-bit programs (and Wine without 32-bit support can test it).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true
ManifestDPIAwareness "PerMonitorV2,System"
ManifestSupportedOS Win10
ManifestLongPathAware true

!include "${KORVEL_SETTINGS}"
!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvel"
; The window holds this named mutex while it runs (app/main.cpp); its files cannot be replaced or
; removed meanwhile.
!define RUNNING_MUTEX "Korvel_Search"
; Exit codes a deployment script can tell from success (0): the uninstaller found nothing installed
; in its folder; a silent run found the window open and touched nothing; a file of the program could
; not be removed (another program holds it), so the program and its entry stay.
!define EXIT_NOT_INSTALLED 2
!define EXIT_PROGRAM_RUNNING 3
!define EXIT_NOT_ALL_REMOVED 4

Name "${KORVEL_PRODUCT_NAME}"
OutFile "${KORVEL_OUTPUT}"
; The user's own programs folder, as per-user installs of Windows itself use.
InstallDir "$LOCALAPPDATA\Programs\Korvel"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${KORVEL_PRODUCT_NAME} ${KORVEL_VERSION}"

VIProductVersion "${KORVEL_VERSION}.0"
VIAddVersionKey /LANG=1041 "ProductName" "${KORVEL_PRODUCT_NAME}"
VIAddVersionKey /LANG=1041 "ProductVersion" "${KORVEL_VERSION}"
VIAddVersionKey /LANG=1041 "FileVersion" "${KORVEL_VERSION}"
VIAddVersionKey /LANG=1041 "FileDescription" "${KORVEL_PRODUCT_NAME} セットアップ"
VIAddVersionKey /LANG=1041 "CompanyName" "${KORVEL_PUBLISHER}"
VIAddVersionKey /LANG=1041 "LegalCopyright" "${KORVEL_COPYRIGHT}"

!define MUI_ICON "${KORVEL_ICON}"
!define MUI_UNICON "${KORVEL_ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "${KORVEL_PRODUCT_NAME} ${KORVEL_VERSION} をこのコンピューターのあなたのユーザーにインストールします。$\r$\n$\r$\n管理者の権限は要りません。プログラムはあなたのプログラム フォルダーに入り、スタート メニューに「${KORVEL_PRODUCT_NAME}」が加わります。$\r$\n$\r$\n続けるには [次へ] を押してください。"
!define MUI_COMPONENTSPAGE_NODESC
; NSIS's Japanese texts spell コンピュータ; ours, and Windows', コンピューター.
!define MUI_FINISHPAGE_TEXT "${KORVEL_PRODUCT_NAME} は、このコンピューターにインストールされました。$\r$\n$\r$\n「完了」をクリックしセットアップを閉じます。"
!define MUI_FINISHPAGE_TEXT_REBOOT "${KORVEL_PRODUCT_NAME} のインストールを完了するには、このコンピューターを再起動する必要があります。今すぐ再起動しますか？"
!define MUI_FINISHPAGE_RUN "$INSTDIR\bin\korvel.exe"
!define MUI_FINISHPAGE_RUN_TEXT "${KORVEL_PRODUCT_NAME} を起動する"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!define MUI_PAGE_HEADER_SUBTEXT "${KORVEL_PRODUCT_NAME} をこのコンピューターから削除します。"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"
; NSIS's Japanese button is half-width (ｱﾝｲﾝｽﾄｰﾙ); every other text of the wizard is full-width.
LangString ^UninstallBtn ${LANG_JAPANESE} "アンインストール(&U)"

!include "${KORVEL_FILES}"

; Waits until コルベル is closed: Retry asks again, Cancel ends the run before any file is touched.
; A silent run cannot ask: it ends at once with EXIT_PROGRAM_RUNNING.
!macro WaitForClosedProgram prefix
Function ${prefix}WaitForClosedProgram
  retry:
    ; SYNCHRONIZE access is enough to learn that the mutex exists.
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MUTEX}") p .r0'
    ${If} $0 == 0
      Return
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r0)'
    ${If} ${Silent}
      SetErrorLevel ${EXIT_PROGRAM_RUNNING}
      Quit
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "${KORVEL_PRODUCT_NAME} が起動しています。$\r$\n$\r$\n${KORVEL_PRODUCT_NAME} を終了してから [再試行] を押してください。[キャンセル] を押すと何も変更せずに終わります。" \
      IDRETRY retry
    SetErrorLevel ${EXIT_PROGRAM_RUNNING}
    Quit
FunctionEnd
!macroend
!insertmacro WaitForClosedProgram ""
!insertmacro WaitForClosedProgram "un."

; The shortcuts start the window in the user's Documents: a first save lands there, never in the
; program's folder (a shortcut's working folder is the output path when it is made).
!macro CreateProgramShortcut link
  SetOutPath "$DOCUMENTS"
  CreateShortcut "${link}" "$INSTDIR\bin\korvel.exe" "" "$INSTDIR\bin\korvel.exe" 0
  SetOutPath "$INSTDIR"
!macroend

Section "${KORVEL_PRODUCT_NAME} (必須)" SectionProgram
  SectionIn RO
  SetShellVarContext current
  Call WaitForClosedProgram
  !insertmacro InstallFiles
  WriteUninstaller "$INSTDIR\uninstall.exe"
  !insertmacro CreateProgramShortcut "$SMPROGRAMS\${KORVEL_PRODUCT_NAME}.lnk"

  ; The entry in Settings' list of installed apps (and Programs and Features).
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${KORVEL_PRODUCT_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${KORVEL_VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${KORVEL_PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\bin\korvel.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  ; _?= runs the uninstaller in place: without it, it starts a copy of itself in the temporary folder
  ; and exits with 0 at once, so its caller never learns whether anything was removed.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Off unless chosen on the components page, or /DESKTOP on a silent install's command line.
Section /o "デスクトップにショートカットを作る" SectionDesktop
  SetShellVarContext current
  !insertmacro CreateProgramShortcut "$DESKTOP\${KORVEL_PRODUCT_NAME}.lnk"
SectionEnd

Function .onInit
  Call WaitForClosedProgram
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/DESKTOP" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${SectionDesktop} ${SF_SELECTED}
  ${EndIf}
FunctionEnd

; Only what was installed goes: a file the user saved into the program's folder stays, and so do
; result files anywhere else. Settings and the user's copy of the reference database stay unless
; the user says otherwise (a silent uninstall keeps them).
Function un.onInit
  Call un.WaitForClosedProgram
  ; Nothing of the program in the folder and no entry naming it: there is nothing to remove.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${IfNot} ${FileExists} "$INSTDIR\bin\korvel.exe"
  ${AndIfNot} ${FileExists} "$INSTDIR\bin\korvel-cli.exe"
  ${AndIf} $0 != $INSTDIR
    MessageBox MB_OK|MB_ICONEXCLAMATION "${KORVEL_PRODUCT_NAME} はこのフォルダーにインストールされていません。$\r$\n$\r$\n$INSTDIR" /SD IDOK
    SetErrorLevel ${EXIT_NOT_INSTALLED}
    Quit
  ${EndIf}
FunctionEnd

Section "Uninstall"
  SetShellVarContext current
  Call un.WaitForClosedProgram
  ClearErrors
  !insertmacro RemoveFiles
  ; A file another program holds (korvel-cli.exe running, a viewer) stays, and with it the program's
  ; shortcuts and entry, so that the uninstall can be run again once it is free.
  ${If} ${Errors}
    SetErrorLevel ${EXIT_NOT_ALL_REMOVED}
    MessageBox MB_OK|MB_ICONEXCLAMATION "${KORVEL_PRODUCT_NAME} のファイルの一部を削除できませんでした。他のプログラムが使用しています。$\r$\n$\r$\nそのプログラムを終了してから、もう一度アンインストールしてください。" /SD IDOK
    Abort
  ${EndIf}
  !insertmacro RemoveFolders
  Delete "$SMPROGRAMS\${KORVEL_PRODUCT_NAME}.lnk"
  Delete "$DESKTOP\${KORVEL_PRODUCT_NAME}.lnk"
  Delete "$INSTDIR\uninstall.exe"
  ; Run in place (_?=), the uninstaller cannot delete its own file: it moves it out of the way, to
  ; the temporary folder; where the system refuses that, a hidden command removes it, and the
  ; folder when nothing else is left, once this process has ended.
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    GetTempFileName $1
    Delete $1
    Rename "$INSTDIR\uninstall.exe" $1
  ${EndIf}
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    ExecShell "" "$SYSDIR\cmd.exe" '/c ping -n 3 127.0.0.1 >nul & del /f /q "$INSTDIR\uninstall.exe" & rmdir "$INSTDIR"' SW_HIDE
  ${EndIf}
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"

  ${If} ${FileExists} "$APPDATA\korvel\*.*"
  ${OrIf} ${FileExists} "$LOCALAPPDATA\korvel\*.*"
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
      "${KORVEL_PRODUCT_NAME} の設定 (前回の選択) と、更新した参照データベースも削除しますか?$\r$\n$\r$\n[いいえ] を選ぶと残します。作成した CSV ファイルはどちらでも残ります。" \
      /SD IDNO IDNO keep_settings
    RMDir /r "$APPDATA\korvel"
    RMDir /r "$LOCALAPPDATA\korvel"
  keep_settings:
  ${EndIf}
SectionEnd
