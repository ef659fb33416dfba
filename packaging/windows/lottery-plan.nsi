; The Windows installer (NSIS, built by scripts/windows/package.sh with
; makensis): a per-user install without elevation into
; %LOCALAPPDATA%\Programs\lottery-plan, Start-menu entries whose working
; folder is %LOCALAPPDATA%\lottery-plan (created here; the program keeps its
; bz.ini in the folder it starts in), an uninstaller and its entry in the
; user's "Apps" list. 64-bit Windows 10 and later.
; Defined on the command line: VERSION, STAGE (the files to install), ICON,
; OUTFILE.
; A 64-bit installer (it also runs where no 32-bit Windows layer is installed).
Target amd64-unicode
SetCompressor /SOLID lzma
!include "x64.nsh"
!include "WinVer.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\lottery-plan"

Name "lottery-plan ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\lottery-plan"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "lottery-plan"
VIAddVersionKey /LANG=0 "FileDescription" "lottery-plan installer"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Lottery plan tool developers; fonts under their own licences (fonts\*-copyright.txt)"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  ${IfNot} ${RunningX64}
  ${OrIfNot} ${AtLeastWin10}
    MessageBox MB_ICONSTOP "lottery-plan needs 64-bit Windows 10 or later." /SD IDOK
    Abort
  ${EndIf}
  SetShellVarContext current
FunctionEnd

Section "lottery-plan"
  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The shortcuts start in the user's own data folder (the working folder is
  ; the output path at the time a shortcut is made).
  CreateDirectory "$LOCALAPPDATA\lottery-plan"
  CreateDirectory "$SMPROGRAMS\lottery-plan"
  SetOutPath "$LOCALAPPDATA\lottery-plan"
  CreateShortcut "$SMPROGRAMS\lottery-plan\lottery-plan.lnk" "$INSTDIR\lottery-plan.exe" "" "$INSTDIR\lottery-plan.exe" 0
  CreateShortcut "$SMPROGRAMS\lottery-plan\lottery-plan demo service.lnk" "$INSTDIR\demo-service.exe"
  CreateShortcut "$SMPROGRAMS\lottery-plan\Uninstall lottery-plan.lnk" "$INSTDIR\uninstall.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "lottery-plan"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\lottery-plan.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

; The user's data folder (bz.ini, draw archives) stays.
Section "Uninstall"
  Delete "$SMPROGRAMS\lottery-plan\lottery-plan.lnk"
  Delete "$SMPROGRAMS\lottery-plan\lottery-plan demo service.lnk"
  Delete "$SMPROGRAMS\lottery-plan\Uninstall lottery-plan.lnk"
  RMDir "$SMPROGRAMS\lottery-plan"
  !include "${STAGE}.uninstall.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
