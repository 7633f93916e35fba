; The Windows installer. scripts/windows/installer.sh defines VERSION, OUTFILE, FILES (the lists
; made from the package folder: the files to install, to remove, and to probe), ICON and, for a signed
; release, UNINSTFINALIZE (a command that signs the uninstaller), and runs makensis on this file.
;
; Per user, without administrator rights, so that the app's self-update can replace its own
; executable. /S installs silently. A brightpass.ini beside the installer (an IT department's
; settings) is copied beside the executable.
;
; Neither the installer nor the uninstaller touches anything while the app is running (its files
; are in use and could not all be replaced or removed): they ask the user to close it, and end
; with status 2, having changed nothing, on Cancel or when silent.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include LogicLib.nsh
!include FileFunc.nsh

; The folder and the Add/Remove Programs key keep the name of the first release, so that every
; installer and update finds the installation where it is.
!define APP "Brightpass"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"
; How the window names the app, and its maker (as in resources/CMakeLists.txt).
!define NAME "Talvor Brightpass Configuration App"
!define PUBLISHER "Talvor"
!define COPYRIGHT "© Talvor. All rights reserved."
; The status of an installer or uninstaller that stopped because the app is running (NSIS's own
; status for a script that gave up).
!define STATUS_IN_USE 2

Name "${NAME}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$LOCALAPPDATA\Programs\${APP}"
BrandingText "${NAME} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${NAME}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${NAME} installer"

!ifdef UNINSTFINALIZE
  !uninstfinalize '${UNINSTFINALIZE} "%1"' = 0
!endif

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

!include "${FILES}.probe.nsh"

; Leaves $R0 empty when no file of the package in $INSTDIR is in use, else names one that is.
; A running executable and the DLLs it loaded cannot be opened for writing, while renaming them,
; or a look at the process list, would not tell (the self-update runs the old executable under
; another name).
!macro PROBE path
  ${If} ${FileExists} "${path}"
    ClearErrors
    FileOpen $R1 "${path}" a
    ${If} ${Errors}
      StrCpy $R0 "${path}"
    ${Else}
      FileClose $R1
    ${EndIf}
  ${EndIf}
!macroend

!macro WAIT_UNTIL_CLOSED un
  Function ${un}WaitUntilClosed
    ${Do}
      StrCpy $R0 ""
      !insertmacro PROBE_PACKAGE_FILES
      ${If} $R0 == ""
        Return
      ${EndIf}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "${NAME} is running. Close it and choose Retry, or choose Cancel to change nothing." \
        /SD IDCANCEL IDRETRY retry
      SetErrorLevel ${STATUS_IN_USE}
      Quit
      retry:
    ${Loop}
  FunctionEnd
!macroend
!insertmacro WAIT_UNTIL_CLOSED ""
!insertmacro WAIT_UNTIL_CLOSED "un."

Section
  SetShellVarContext current
  ; Before anything is written: the folder chosen on the directory page is known only here.
  Call WaitUntilClosed

  !include "${FILES}.install.nsh"

  IfFileExists "$EXEDIR\brightpass.ini" 0 +2
    CopyFiles /SILENT "$EXEDIR\brightpass.ini" "$INSTDIR\brightpass.ini"

  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; Earlier installers named the entry after the folder.
  Delete "$SMPROGRAMS\${APP}.lnk"
  CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\brightpass.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\brightpass.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  ; _?= runs the uninstaller where it is, so whoever started it gets its real status; without it
  ; NSIS starts a copy from the temporary folder and reports success before the copy has begun.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" _?=$INSTDIR'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
  ; The copy that finishes an uninstallation (see the uninstall section).
  ${GetOptions} $CMDLINE "/FINISH=" $0
  ${IfNot} ${Errors}
    System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i r0) p .r1'  ; SYNCHRONIZE
    ${If} $1 P<> 0
      System::Call 'kernel32::WaitForSingleObject(p r1, i -1)'
      System::Call 'kernel32::CloseHandle(p r1)'
    ${EndIf}
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Quit
  ${EndIf}
FunctionEnd

Section "Uninstall"
  SetShellVarContext current
  Call un.WaitUntilClosed

  !include "${FILES}.uninstall.nsh"
  Delete "$INSTDIR\brightpass.ini"
  ; What the self-update leaves: the executable it replaced, or one it was writing.
  Delete "$INSTDIR\brightpass.exe.new"
  Delete "$INSTDIR\brightpass.exe.old"
  Delete "$INSTDIR\brightpass.exe.old*"
  Delete "$INSTDIR\uninstall.exe"
  ; Only if empty: files someone else put there stay.
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${NAME}.lnk"
  Delete "$SMPROGRAMS\${APP}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; Started in place (_?=), the uninstaller cannot delete itself while it runs: a copy of it in
  ; the temporary folder (where NSIS would otherwise have run the whole uninstaller) waits for
  ; this process to end and then removes it and the folder.
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    GetTempFileName $0
    CopyFiles /SILENT "$INSTDIR\uninstall.exe" $0
    System::Call 'kernel32::GetCurrentProcessId() i .r1'
    Exec '"$0" /S /FINISH=$1 _?=$INSTDIR'
  ${EndIf}
SectionEnd
