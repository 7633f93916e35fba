; The Windows installer. scripts/windows/installer.sh defines VERSION, OUTFILE and FILES (the list
; of the package's files, made from build-windows/package) and runs makensis on this file.
;
; Per user, without administrator rights, so that the app's self-update can replace its own
; executable. /S installs silently. A brightpass.ini beside the installer (an IT department's
; settings) is copied beside the executable.

!pragma warning disable 9100 ; no copyright line in the version information
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define APP "Brightpass"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP}"
BrandingText "${APP} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${APP}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${APP} installer"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section
  SetShellVarContext current
  !include "${FILES}.install.nsh"

  IfFileExists "$EXEDIR\brightpass.ini" 0 +2
    CopyFiles /SILENT "$EXEDIR\brightpass.ini" "$INSTDIR\brightpass.ini"

  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\brightpass.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\brightpass.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  !include "${FILES}.uninstall.nsh"
  Delete "$INSTDIR\brightpass.ini"
  ; What the self-update leaves: the executable it replaced, or one it was writing.
  Delete "$INSTDIR\brightpass.exe.new"
  Delete "$INSTDIR\brightpass.exe.old"
  Delete "$INSTDIR\brightpass.exe.old*"
  Delete "$INSTDIR\uninstall.exe"
  ; Only if empty: files someone else put there stay.
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${APP}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
